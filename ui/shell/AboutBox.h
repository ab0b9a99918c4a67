#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;

namespace tavrio {

class THyperLink;
class TVersionLabel;

// The about window: the program's icon, name, version, notice, a link and comments.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProductName;
    TVersionLabel* ProductVersion;
    QLabel* Copyright;
    QLabel* HyperType;
    THyperLink* HyperLink;
    QLabel* Comments;
    QLabel* ProgramIcon;

    // "Homepage:" opens the link's caption, "Support:" a mail to it; other types open nothing.
    void HyperLinkClick();
};

// Shows the about window with the texts it holds.
class TAboutBoxDialog : public QObject {
    Q_OBJECT

public:
    explicit TAboutBoxDialog(QObject* parent = nullptr) : QObject(parent) {}

    QString ProductName;
    QString Copyright;
    QString Comments;
    QString HyperType;
    QString URL;

    // Shows the about window modally over `owner`; releases it when it closes. Always true.
    bool Execute(QWidget* owner = nullptr);
    // The window while Execute runs, else nullptr.
    TAboutBox* Window() const { return FWindow; }

private:
    QPointer<TAboutBox> FWindow;
};

}  // namespace tavrio
