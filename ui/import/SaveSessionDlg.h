#pragma once

#include <QString>

class QWidget;

namespace tavrio {

class TExcelLoadConfig;

// "Save Session": asks for a session file (.xlf by default, `filter` offered) and writes the
// session into it; a file that cannot be written is told in a message box.
void SaveSessionAs(QWidget* parent, const TExcelLoadConfig& session, const QString& filter);

}  // namespace tavrio
