#pragma once

#include <QLabel>
#include <QString>
#include <functional>

namespace tavrio {

// A label that opens a link (a web address, a "mailto:" address or a file) with the desktop's
// program for it. Blue and underlined with the hand cursor; purple once clicked.
class THyperLink : public QLabel {
    Q_OBJECT

public:
    explicit THyperLink(QWidget* parent = nullptr);

    QString URL() const { return FURL; }
    void SetURL(const QString& url);
    // Replaces the default click (opening URL, then turning purple).
    void SetOnClick(std::function<void()> handler) { FOnClick = std::move(handler); }
    bool Visited() const { return FVisited; }

    // Opens the text with the desktop's program for it. A failure is shown in a message box:
    // "The specified file was not found." for a file that does not exist, else "There is no
    // application associated with the given filename extension.". Whether it opened.
    static bool OpenLink(const QString& link);
    // Opens it as OpenLink does, but says nothing when it fails (the caller does).
    static bool OpenLinkQuietly(const QString& link);

    // How links are opened: QDesktopServices::openUrl unless tests install their own.
    using TUrlOpener = std::function<bool(const QString& link)>;
    static void SetUrlOpener(TUrlOpener opener);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Click();
    void SetColour(const QColor& colour);

    QString FURL;
    std::function<void()> FOnClick;
    bool FVisited = false;
};

}  // namespace tavrio
