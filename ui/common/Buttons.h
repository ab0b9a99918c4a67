#pragma once

#include <QPushButton>
#include <QString>

namespace tavrio {

// A push button named `name` for tests and shortcuts, its accessible name its caption; it does
// not take Enter as the dialog's default button unless made so.
inline QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    return button;
}

}  // namespace tavrio
