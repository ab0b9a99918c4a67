/*
 * Copies ChosenLoadOption into a session that has no load option, and only when the config has
 * load options.
 */
#include "ui/import/SessionLoadOption.h"

#include "engine/Config.h"
#include "engine/ExcelLoadConfig.h"
#include "ui/common/LoadOptionSetting.h"

namespace tavrio {

void TakeChosenLoadOption(const TConfig& config, TExcelLoadConfig& session) {
    if (config.HasLoadOptions && !session.LoadOption) {
        session.LoadOption = ChosenLoadOption();
    }
}

}  // namespace tavrio
