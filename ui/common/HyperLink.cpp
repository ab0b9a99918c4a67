/*
 * A clickable label that reacts to a left-button release inside it, or to Return, Enter or Space
 * while focused. On either it emits clicked, then runs the installed handler or, failing that,
 * opens its URL and turns purple. Opening sends the text through LinkToUrl, which tells an address
 * from a local file, and then through one opener shared by every link and by the static helpers.
 * When no opener is installed, the desktop's default handler opens the link.
 */
#include "ui/common/HyperLink.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

#include "platform/UiServices.h"
#include "ui/common/QtText.h"

namespace tavrio {

namespace {

// A function-local static, so the opener exists on first use and SetUrlOpener and every link read
// and write the same one.
THyperLink::TUrlOpener& UrlOpener() {
    static THyperLink::TUrlOpener opener;
    return opener;
}

// A link with a scheme of two or more letters is an address; anything else names a file.
QUrl LinkToUrl(const QString& link) {
    const QUrl url(link, QUrl::TolerantMode);
    // A one-letter scheme is excluded so that a drive path such as "C:\data\a.xls", which parses
    // with scheme "c", is opened as a file, while a "mailto:" or "https:" text stays an address.
    if (url.isValid() && url.scheme().size() > 1) {
        return url;
    }
    return QUrl::fromLocalFile(link);
}

}  // namespace

THyperLink::THyperLink(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont linkFont = font();
    linkFont.setUnderline(true);
    setFont(linkFont);
    SetColour(QColor(Qt::blue));
}

void THyperLink::SetURL(const QString& url) {
    FURL = url;
    setToolTip(url);
}

void THyperLink::SetColour(const QColor& colour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
}

void THyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // The release only counts while the pointer is still over the label, so pressing and then
    // dragging off the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Click();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void THyperLink::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        Click();
        return;
    }
    QLabel::keyPressEvent(event);
}

void THyperLink::Click() {
    // Emitted before either branch, so listeners hear every click, including ones where a handler
    // replaces the opening.
    emit clicked();
    if (FOnClick) {
        FOnClick();
        return;
    }
    if (FURL.isEmpty()) {
        return;
    }
    OpenLink(FURL);
    FVisited = true;
    SetColour(QColor(0x80, 0x00, 0x80));
}

bool THyperLink::OpenLink(const QString& link) {
    const QUrl url = LinkToUrl(link);
    // Only a file is checked for existence beforehand; an address is handed on unchecked.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        ShowMessage("The specified file was not found.");
        return false;
    }
    const bool opened = UrlOpener() ? UrlOpener()(url.toString()) : QDesktopServices::openUrl(url);
    if (!opened) {
        ShowMessage("There is no application associated with the given filename extension.");
    }
    return opened;
}

bool THyperLink::OpenLinkQuietly(const QString& link) {
    const QUrl url = LinkToUrl(link);
    return UrlOpener() ? UrlOpener()(url.toString()) : QDesktopServices::openUrl(url);
}

void THyperLink::SetUrlOpener(TUrlOpener opener) {
    UrlOpener() = std::move(opener);
}

}  // namespace tavrio
