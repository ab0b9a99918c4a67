#pragma once

#include <QList>
#include <QString>
#include <Qt>

class QMdiArea;
class QMdiSubWindow;
class QTabBar;

namespace tavrio {

class TChildWindow;

// The main window's child windows and their tabs: each child is a sub-window of the MDI area
// with a tab in the tab bar above it, in the order opened, and the tab of the active window is
// the current one. The tab bar shows while there are tabs.
class TWindowTabs {
public:
    TWindowTabs(QMdiArea& area, QTabBar& tabs);

    // Adds the child as a sub-window (deleted when it closes) with its tab, made current, and
    // returns the sub-window, not yet shown. The tab follows the child's tabCaptionChanged.
    QMdiSubWindow* Add(TChildWindow& child, const QString& caption);
    // The sub-windows and the child windows in tab order, and the active child.
    QList<QMdiSubWindow*> SubWindows() const;
    QList<TChildWindow*> Children() const;
    TChildWindow* Active() const;

    // The tab's window becomes active (shown again when minimized).
    void ActivateTab(int index);
    // The tab follows the window made active.
    void FollowActive(QMdiSubWindow* window);
    // The closing window's tab goes; the tab before it (else the last) and its window become
    // current.
    void Remove(QMdiSubWindow* window);

    // The windows that are not minimized, side by side (vertical) or one above the other
    // (horizontal), filling the area; the minimized ones in a row along its bottom.
    void Tile(Qt::Orientation orientation);
    void ArrangeIcons();

private:
    int TabIndexOf(const QMdiSubWindow* window) const;
    QMdiSubWindow* SubWindowOfTab(int index) const;

    QMdiArea& FArea;
    QTabBar& FTabs;
};

}  // namespace tavrio
