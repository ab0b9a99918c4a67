/*
 * Stores the chosen load option as a text value in the user's settings and reads it back.
 */
#include "ui/common/LoadOptionSetting.h"

#include <QSettings>

namespace tavrio {

namespace {

const char kKey[] = "Options/LoadOption";

}  // namespace

TLoadOption ChosenLoadOption() {
    const QString value = QSettings().value(QString::fromLatin1(kKey)).toString();
    // Any other text, including a missing or damaged value, reads as Copy; "insert" in any letter
    // case reads as Insert.
    return value.compare(QStringLiteral("Insert"), Qt::CaseInsensitive) == 0 ? TLoadOption::Insert
                                                                              : TLoadOption::Copy;
}

void SetChosenLoadOption(TLoadOption option) {
    QSettings().setValue(QString::fromLatin1(kKey), option == TLoadOption::Insert
                                                        ? QStringLiteral("Insert")
                                                        : QStringLiteral("Copy"));
}

}  // namespace tavrio
