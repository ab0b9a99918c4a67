/*
 * Keeps a QTabBar in step with the sub-windows of a QMdiArea. A tab and its window are linked only
 * through the child widget's address, which is stored as the tab's data and as the child's "tag"
 * property, so every lookup scans the tabs or the sub-windows one by one. Wherever this code
 * changes the current tab itself, it blocks the tab bar's signals so those changes emit nothing.
 * ActivateTab carries activation from tab to window, and FollowActive carries it from window to
 * tab.
 */
#include "ui/shell/WindowTabs.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

#include "ui/common/ChildWindow.h"

namespace tavrio {

namespace {

// A tab knows its window by the child's address.
quintptr TagOf(const QWidget* child) {
    return reinterpret_cast<quintptr>(child);
}

}  // namespace

TWindowTabs::TWindowTabs(QMdiArea& area, QTabBar& tabs) : FArea(area), FTabs(tabs) {}

QMdiSubWindow* TWindowTabs::Add(TChildWindow& child, const QString& caption) {
    QMdiSubWindow* window = FArea.addSubWindow(&child);
    // The sub-window deletes itself and its child when closed. Remove must run while the
    // sub-window still holds its child, because lookups read window->widget().
    window->setAttribute(Qt::WA_DeleteOnClose);
    const quintptr tag = TagOf(&child);
    child.setProperty("tag", QVariant::fromValue(tag));
    {
        // Signals stay blocked while the tab is added and made current, so no currentChanged is
        // emitted for it.
        const QSignalBlocker blocker(&FTabs);
        const int index = FTabs.addTab(caption);
        FTabs.setTabData(index, QVariant::fromValue(tag));
        FTabs.setTabToolTip(index, caption);
        FTabs.setCurrentIndex(index);
    }
    FTabs.show();
    // The tab index is looked up again on each caption change because removing other tabs shifts
    // indices. With the tab bar as context, the connection ends when the tab bar is destroyed.
    QObject::connect(&child, &TChildWindow::tabCaptionChanged, &FTabs,
                     [this, window](const QString& text) {
                         const int tab = TabIndexOf(window);
                         if (tab >= 0) {
                             FTabs.setTabText(tab, text);
                             FTabs.setTabToolTip(tab, text);
                         }
                     });
    return window;
}

QList<QMdiSubWindow*> TWindowTabs::SubWindows() const {
    QList<QMdiSubWindow*> windows;
    for (int i = 0; i < FTabs.count(); ++i) {
        // Tabs with no matching sub-window are skipped.
        if (QMdiSubWindow* window = SubWindowOfTab(i)) {
            windows.append(window);
        }
    }
    return windows;
}

QList<TChildWindow*> TWindowTabs::Children() const {
    QList<TChildWindow*> children;
    for (QMdiSubWindow* window : SubWindows()) {
        // Each sub-window returned here matched a tag set by Add, so its widget is a TChildWindow.
        children.append(static_cast<TChildWindow*>(window->widget()));
    }
    return children;
}

TChildWindow* TWindowTabs::Active() const {
    QMdiSubWindow* window = FArea.activeSubWindow();
    return window ? qobject_cast<TChildWindow*>(window->widget()) : nullptr;
}

int TWindowTabs::TabIndexOf(const QMdiSubWindow* window) const {
    const quintptr tag = TagOf(window->widget());
    for (int i = 0; i < FTabs.count(); ++i) {
        if (FTabs.tabData(i).value<quintptr>() == tag) {
            return i;
        }
    }
    return -1;
}

QMdiSubWindow* TWindowTabs::SubWindowOfTab(int index) const {
    const quintptr tag = FTabs.tabData(index).value<quintptr>();
    for (QMdiSubWindow* window : FArea.subWindowList()) {
        if (TagOf(window->widget()) == tag) {
            return window;
        }
    }
    return nullptr;
}

void TWindowTabs::ActivateTab(int index) {
    // A negative index, such as the -1 of an empty tab bar, is ignored.
    if (index < 0) {
        return;
    }
    if (QMdiSubWindow* window = SubWindowOfTab(index)) {
        if (window->isMinimized()) {
            window->showMaximized();
        }
        FArea.setActiveSubWindow(window);
    }
}

void TWindowTabs::FollowActive(QMdiSubWindow* window) {
    // A null window, as when the area has no active sub-window, changes nothing.
    if (!window) {
        return;
    }
    const int index = TabIndexOf(window);
    if (index >= 0 && index != FTabs.currentIndex()) {
        const QSignalBlocker blocker(&FTabs);
        FTabs.setCurrentIndex(index);
    }
}

void TWindowTabs::Remove(QMdiSubWindow* window) {
    const int index = TabIndexOf(window);
    if (index < 0) {
        return;
    }
    {
        const QSignalBlocker blocker(&FTabs);
        FTabs.removeTab(index);
    }
    if (FTabs.count() > 0) {
        // Example: closing tab 2 of four makes tab 1 current, and closing tab 0 makes the new last
        // tab current.
        const int next = index > 0 ? index - 1 : FTabs.count() - 1;
        {
            const QSignalBlocker blocker(&FTabs);
            FTabs.setCurrentIndex(next);
        }
        // The tab is selected with signals blocked, then its window is activated directly.
        ActivateTab(next);
    } else {
        FTabs.hide();
    }
}

void TWindowTabs::Tile(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : FArea.subWindowList()) {
        if (!window->isMinimized()) {
            // Windows leave the maximized state before being placed, so the geometry set below
            // holds.
            window->showNormal();
            windows.append(window);
        }
    }
    if (windows.isEmpty()) {
        return;
    }
    const QRect area = FArea.viewport()->rect();
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        if (orientation == Qt::Horizontal) {
            // Integer division leaves the remainder unused: three windows in a 100-pixel-high area
            // get 33 pixels each, ending at 99.
            const int height = area.height() / count;
            windows[i]->setGeometry(0, i * height, area.width(), height);
        } else {
            const int width = area.width() / count;
            windows[i]->setGeometry(i * width, 0, width, area.height());
        }
    }
}

void TWindowTabs::ArrangeIcons() {
    int x = 0;
    const int bottom = FArea.viewport()->height();
    for (QMdiSubWindow* window : FArea.subWindowList()) {
        if (window->isMinimized()) {
            // Icons go left to right along the bottom edge with no wrapping, and each is aligned
            // by its own height.
            window->move(x, bottom - window->height());
            x += window->width();
        }
    }
}

}  // namespace tavrio
