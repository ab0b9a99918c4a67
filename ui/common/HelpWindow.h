#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
class QTreeWidget;

namespace tavrio {

// The program's help viewer: the topics of the help folder in a text browser with Back,
// Forward, Home (the index) and Contents (the list of topics beside the page).
class THelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit THelpWindow(const QString& helpFolder, QWidget* parent = nullptr);
    // Shows the topic (a path relative to the help folder, such as "using/import.html").
    void ShowTopic(const QString& topic);
    QString CurrentTopic() const;
    QTextBrowser* Browser() const { return FBrowser; }

protected:
    // Keeps the user's size and position for the next help window.
    void hideEvent(QHideEvent* event) override;

private:
    QString FFolder;
    QTextBrowser* FBrowser;
    QTreeWidget* FContents;
};

}  // namespace tavrio
