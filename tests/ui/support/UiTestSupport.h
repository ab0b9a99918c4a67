#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/UiServices.h"
#include "support/CapturedMessages.h"
#include "ui/common/Application.h"
#include "ui/common/Dialogs.h"
#include "ui/common/QtServices.h"

// What the widget tests share: the program's application object on the offscreen platform,
// message boxes and modal dialogs answered without a window waiting, temporary folders.
namespace tavrio::uitest {

using testing::TCapturedMessages;

// Modal dialogs answered at once: each shown dialog's object name is recorded and, when a
// handler is set for it, the handler runs with the dialog (to click in it) and its answer is
// returned; otherwise the dialog is rejected.
class TModalAnswers {
public:
    TModalAnswers() {
        SetModalRunner([this](QDialog& dialog) {
            Shown.append(dialog.objectName());
            const auto handler = Handlers.find(dialog.objectName());
            if (handler != Handlers.end()) {
                return handler->second(dialog);
            }
            return static_cast<int>(QDialog::Rejected);
        });
    }
    ~TModalAnswers() { SetModalRunner({}); }

    QStringList Shown;
    std::map<QString, std::function<int(QDialog&)>> Handlers;
};

// File dialogs answered with the next of a list of names (nothing: cancelled).
class TFileAnswers {
public:
    TFileAnswers() {
        SetFileDialogRunner([this](const TFileDialogRequest& request) -> std::optional<QString> {
            Requests.push_back(request);
            if (Answers.isEmpty()) {
                return std::nullopt;
            }
            return Answers.takeFirst();
        });
    }
    ~TFileAnswers() { SetFileDialogRunner({}); }

    QStringList Answers;
    std::vector<TFileDialogRequest> Requests;
};

// The child of `parent` with this object name and type; fails the test when there is none.
template <typename T>
T* Find(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    }
    return found;
}

// The texts of a grid's column headings ("" for a column without a heading item).
inline QStringList HeaderTexts(const QTableWidget* grid) {
    QStringList texts;
    for (int column = 0; grid && column < grid->columnCount(); ++column) {
        const QTableWidgetItem* item = grid->horizontalHeaderItem(column);
        texts.append(item ? item->text() : QString());
    }
    return texts;
}

// The texts of a combo box's items, in order.
inline QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; box && i < box->count(); ++i) {
        items.append(box->itemText(i));
    }
    return items;
}

inline QByteArray ReadAll(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// A log file's entries without their time stamps (an entry may hold line breaks).
inline QStringList LogLines(const QString& logFile) {
    QStringList lines =
        QString::fromUtf8(ReadAll(logFile)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    static const QRegularExpression stamp(
        QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\] "));
    QStringList entries;
    for (QString& line : lines) {
        if (stamp.match(line).hasMatch()) {
            entries << line.remove(stamp);
        } else if (!entries.isEmpty()) {
            entries.last() += QLatin1Char('\n') + line;  // a message of several lines
        } else {
            return {QStringLiteral("line without time stamp: ") + line};
        }
    }
    return entries;
}

inline QString TestData(const char* relative) {
    return QDir(QStringLiteral(TAVRIO_TEST_DATA)).filePath(QString::fromUtf8(relative));
}

inline QString SourceFile(const char* relative) {
    return QDir(QStringLiteral(TAVRIO_SOURCE_DIR)).filePath(QString::fromUtf8(relative));
}

}  // namespace tavrio::uitest

// main() of a widget test program: the program's own application object (so errors escaping
// handlers are caught as in the program), the window services installed, then the test object.
// The user's settings (recent files, window sizes, logons) are the test program's own, in a
// folder of its own: never the real ones, nor those of another test program running beside it.
#define TAVRIO_UI_TEST_MAIN(TestObject)                                              \
    int main(int argc, char** argv) {                                                \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                 \
        }                                                                            \
        QTemporaryDir settingsFolder;                                                \
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {  \
            QSettings::setPath(format, QSettings::UserScope, settingsFolder.path()); \
        }                                                                            \
        tavrio::TApplication application(argc, argv);                                \
        tavrio::InstallQtServices();                                                 \
        TestObject test;                                                             \
        return QTest::qExec(&test, argc, argv);                                      \
    }
