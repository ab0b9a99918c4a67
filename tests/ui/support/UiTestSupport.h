#pragma once

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStringList>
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

inline QByteArray ReadAll(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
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
#define TAVRIO_UI_TEST_MAIN(TestObject)                       \
    int main(int argc, char** argv) {                         \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { \
            qputenv("QT_QPA_PLATFORM", "offscreen");          \
        }                                                     \
        tavrio::TApplication application(argc, argv);         \
        tavrio::InstallQtServices();                          \
        TestObject test;                                      \
        return QTest::qExec(&test, argc, argv);               \
    }
