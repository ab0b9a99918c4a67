#pragma once

#include <QRect>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace tavrio {
class TDataOperator;
}

namespace tavrio::shots {

// What every shot gets: where to save, and a demo database that the data operator is logged on
// to (the demo table People exists, filled from examples/demo.xls). The demo files and the
// database lie in the Documents folder of a home of the run's own, so the file boxes show
// ~/Documents/demo.xls rather than folders of the machine.
struct TShotContext {
    explicit TShotContext(TDataOperator& data) : Data(data) {}

    // The run's data operator; the windows of a shot are made on it.
    TDataOperator& Data;
    QString OutDir;
    QString Database;
    QString WorkFolder;
    // A file of the run's Documents folder (the demo files are copied there).
    QString Document(const QString& name) const;
    // Lets the window settle (layouts, paints) for about `ms` milliseconds.
    void Settle(int ms = 150) const;
    // The widget's window as it is on screen (frame excluded).
    void Save(QWidget* widget, const QString& name) const;
    // A rectangle of the screen, for windows over windows.
    void SaveScreen(const QRect& area, const QString& name) const;
    // A file of the repository.
    static QString Source(const QString& relative);
};

// Shows each modal dialog without waiting on it: `then` runs while the dialog is on screen, then
// it is closed as cancelled. Lasts until the next shot.
void WhileShown(const std::function<void(QDialog&)>& then);

using TShot = std::function<void(TShotContext&)>;
int RegisterShot(const char* name, TShot shot);

}  // namespace tavrio::shots

// Defines a shot, run in the order of registration within a file; files run in name order.
#define TAVRIO_SCREENSHOT(name)                                                                    \
    static void name(tavrio::shots::TShotContext& context);                                        \
    [[maybe_unused]] static const int name##Registered = tavrio::shots::RegisterShot(#name, name); \
    static void name(tavrio::shots::TShotContext& context)
