#pragma once

#include <QApplication>

namespace tavrio {

// The program's application object. Qt does not let an exception cross its event loop, so every
// event is dispatched inside a handler that catches what a command handler throws and passes it
// to HandleException: the user sees nothing, the program keeps running.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The program's title where the program shows it: the caption of its message boxes. "Tavrio"
// until a stopped import makes it "TavrioImport Stop" for the rest of the program's run. Window
// captions never carry it: the application sets no display name, which the toolkit would add
// to every window's title.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

}  // namespace tavrio
