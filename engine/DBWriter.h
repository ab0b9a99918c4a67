#pragma once

#include <string>
#include <vector>

#include "engine/DataWriter.h"
#include "engine/LoadType.h"
#include "platform/NameValueList.h"

namespace tavrio {

class TSqlCreator;

// The settings of a database target. None of the objects is owned; all must outlive the run.
// Only the creator and the load type are read by the Access writer (the lists are the
// builder's concern).
class TDBWriter : public TDataWriter {
public:
    void SetLoadType(TLoadType loadType) { LoadType = loadType; }
    void SetFields(const std::vector<std::string>* fields) { Fields = fields; }
    void SetFieldTypes(const TNameValueList* fieldTypes) { FieldTypes = fieldTypes; }
    void SetDateFormats(const TNameValueList* dateFormats) { DateFormats = dateFormats; }
    void SetNullIfs(const TNameValueList* nullIfs) { NullIfs = nullIfs; }
    void SetCreator(TSqlCreator* creator) { Creator = creator; }
    // How a target with load options moves its rows; others write row by row and ignore it.
    virtual void SetLoadOption(TLoadOption option) { (void)option; }
    // A check: the whole run is one transaction, which Close and Abort roll back, so the table
    // is left as it was; failures are reported as a real run reports them.
    void SetCheckOnly(bool checkOnly) { CheckOnly = checkOnly; }

    // After a Replace that did not complete and kept nothing: what the table holds instead.
    std::string AbortNote() const override;

protected:
    TLoadType LoadType = TLoadType::Append;
    const std::vector<std::string>* Fields = nullptr;
    const TNameValueList* FieldTypes = nullptr;
    const TNameValueList* DateFormats = nullptr;
    const TNameValueList* NullIfs = nullptr;
    TSqlCreator* Creator = nullptr;
    // Set when a Replace ended without its rows: the table keeps the rows it had.
    bool ReplaceUndone = false;
    bool CheckOnly = false;

    // Whether the run is one transaction, kept (a Replace) or rolled back (a check) at its end.
    bool HoldsWholeRun() const { return LoadType == TLoadType::Replace || CheckOnly; }
};

}  // namespace tavrio
