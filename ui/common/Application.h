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

}  // namespace tavrio
