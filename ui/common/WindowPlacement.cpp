/*
 * Keeps a window's geometry and a splitter's state in the user's settings under
 * "Windows/<key>/geometry" and "Windows/<key>/splitter". It also fits windows into the available
 * area of their screen. RestorePlacement applies the kept geometry, or a default size centred on
 * the screen, and then always calls FitIntoScreen. Screen changes between runs are therefore
 * corrected on restore.
 */
#include "ui/common/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QWidget>
#include <algorithm>

namespace tavrio {

namespace {

QString Key(const QString& key, const char* what) {
    return QStringLiteral("Windows/%1/%2").arg(key, QString::fromLatin1(what));
}

QRect AvailableArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    // With no screen at all the area is empty, and both FitIntoScreen and the centring are
    // skipped.
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace

void FitIntoScreen(QWidget& window) {
    const QRect area = AvailableArea(window);
    if (area.isEmpty()) {
        return;
    }
    // The frame of a window not yet shown is unknown: a window that is not yet on screen keeps
    // a margin for it, which its first show then takes.
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    const int frameWidth = window.isVisible() ? frame.width() - inner.width() : 0;
    const int frameHeight = window.isVisible() ? frame.height() - inner.height() : 0;
    // The max keeps the bound at least 1×1 when the frame is as large as the area.
    const QSize largest(std::max(1, area.width() - frameWidth),
                        std::max(1, area.height() - frameHeight));
    const QSize minimum = window.minimumSize();
    QSize size = inner.size().boundedTo(largest);
    // A minimum larger than the screen gives way to the screen.
    if (minimum.width() > size.width() || minimum.height() > size.height()) {
        // The minimum is lowered first because Qt does not resize a widget below its minimum size,
        // so the resize would not take.
        window.setMinimumSize(minimum.boundedTo(size));
    }
    if (size != inner.size()) {
        window.resize(size);
    }
    const QSize outer(size.width() + frameWidth, size.height() + frameHeight);
    QPoint topLeft = window.isVisible() ? frame.topLeft() : inner.topLeft();
    // right() + 1 is the first column outside the area. Example: an area 1920 wide from 0 and an
    // outer width of 800 allow x from 0 to 1120, so x = 1500 moves to 1120. The bound cannot fall
    // below left() because the outer size was limited to the area.
    topLeft.setX(std::clamp(topLeft.x(), area.left(), area.right() + 1 - outer.width()));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), area.bottom() + 1 - outer.height()));
    // The window is moved only when the clamp changed the position, so a window already inside
    // stays untouched.
    if (topLeft != (window.isVisible() ? frame.topLeft() : inner.topLeft())) {
        window.move(topLeft);
    }
}

void RestorePlacement(QWidget& window, const QString& key, QSize defaultSize) {
    const QByteArray kept = QSettings().value(Key(key, "geometry")).toByteArray();
    // restoreGeometry returns false for data it cannot read, which falls back to the default as an
    // empty value does.
    if (kept.isEmpty() || !window.restoreGeometry(kept)) {
        const QRect area = AvailableArea(window);
        // Example: a default of 1200×800 on an area of 1024×768 gives 1024×768.
        window.resize(area.isEmpty() ? defaultSize : defaultSize.boundedTo(area.size()));
        if (!area.isEmpty()) {
            window.move(area.center() - window.rect().center());
        }
    }
    FitIntoScreen(window);
}

void SavePlacement(const QWidget& window, const QString& key) {
    QSettings().setValue(Key(key, "geometry"), window.saveGeometry());
}

void RestoreSplitter(QSplitter& splitter, const QString& key) {
    const QByteArray kept = QSettings().value(Key(key, "splitter")).toByteArray();
    // With nothing kept the splitter keeps the sizes it has.
    if (!kept.isEmpty()) {
        splitter.restoreState(kept);
    }
}

void SaveSplitter(const QSplitter& splitter, const QString& key) {
    QSettings().setValue(Key(key, "splitter"), splitter.saveState());
}

}  // namespace tavrio
