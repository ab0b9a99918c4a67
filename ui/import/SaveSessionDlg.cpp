/*
 * Asks for a file name in a save dialog and hands it, as UTF-8, to the session's SaveToFile.
 */
#include "ui/import/SaveSessionDlg.h"

#include <QObject>
#include <exception>

#include "engine/ExcelLoadConfig.h"
#include "platform/UiServices.h"
#include "ui/common/Dialogs.h"
#include "ui/common/QtText.h"

namespace tavrio {

void SaveSessionAs(QWidget* parent, const TExcelLoadConfig& session, const QString& filter) {
    TFileDialogRequest request;
    request.Kind = TFileDialogRequest::TKind::Save;
    request.Caption = QObject::tr("Save Session");
    request.DefaultExtension = QStringLiteral("xlf");
    request.Filter = filter;
    const std::optional<QString> file = AskFileName(parent, request);
    // A cancelled dialog writes nothing.
    if (!file) {
        return;
    }
    try {
        session.SaveToFile(ToUtf8(*file));
    } catch (const std::exception& e) {
        ShowMessage(e.what());
    }
}

}  // namespace tavrio
