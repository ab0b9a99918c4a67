#pragma once

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace tavrio {

// Every modal dialog and standard file dialog of the program is shown through these functions,
// so widget tests and unattended runs can answer them without waiting on a window. By default
// they show the real dialogs.

// Shows the dialog modally (QDialog::exec) and returns its result code.
int ExecModal(QDialog& dialog);
using TModalRunner = std::function<int(QDialog&)>;
// Installs a runner in place of exec(); an empty function restores the real one.
void SetModalRunner(TModalRunner runner);

// A standard file dialog. `filter` is in the "Name (*.a)|*.a;*.b|Other|*.c" form (pairs of a
// description and its patterns joined by "|"); `defaultExtension` (without the dot) is added to
// a typed name without one. Returns the chosen file, or nothing when cancelled.
struct TFileDialogRequest {
    enum class TKind { Open, Save };
    TKind Kind = TKind::Open;
    QString Caption;
    QString Filter;
    QString DefaultExtension;
    QString InitialFile;
};
std::optional<QString> AskFileName(QWidget* parent, const TFileDialogRequest& request);
using TFileDialogRunner = std::function<std::optional<QString>(const TFileDialogRequest&)>;
void SetFileDialogRunner(TFileDialogRunner runner);

// "Name (*.a)|*.a;*.b|Other|*.c" -> "Name (*.a) (*.a *.b);;Other (*.c)", the form Qt's file
// dialogs take. A description that already shows its patterns keeps them as they are.
QString ToQtFileFilter(const QString& filter);

}  // namespace tavrio
