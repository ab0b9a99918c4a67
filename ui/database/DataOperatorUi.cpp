/*
 * Wraps data operator calls that the windows make, turning the exceptions they raise into a
 * message box or the provider notice and returning a plain result instead.
 */
#include "ui/database/DataOperatorUi.h"

#include <exception>

#include "database/AccessConnectionString.h"
#include "database/DataOperator.h"
#include "platform/UiServices.h"

namespace tavrio {

bool LogonWithDialog(TDataOperator& data) {
    // The result comes from the operator's state afterwards, not from how the dialog was closed.
    LogonDialogService().ShowLogon();
    return data.IsConnected();
}

std::vector<std::string> ListTables(TDataOperator& data, std::string_view schema) {
    try {
        return data.GetTableList(schema);
    } catch (const std::exception& e) {
        ShowMessage(e.what());
        return {};
    }
}

bool CreateDatabaseFile(TDataOperator& data, const std::string& fileName, const std::string& user,
                        const std::string& password) {
    // The extension alone picks between the two create calls and between the two ways of reporting
    // a failure.
    const bool accdb = FileExtension(fileName) == ".accdb";
    try {
        if (accdb) {
            data.CreateAccdbFile(fileName, user, password);
        } else {
            data.CreateMdbFile(fileName, user, password);
        }
        return true;
    } catch (const std::exception& e) {
        if (accdb) {
            ProviderNoticeService().ShowNotice(e.what());
        } else {
            ShowMessage(e.what());
        }
        return false;
    }
}

}  // namespace tavrio
