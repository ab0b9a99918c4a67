#pragma once

#include <QMenu>
#include <QStringList>

#include "ui/common/ChildWindow.h"

namespace tavrio::uitest {

// A child window that records what the main window asks of it, standing in for the query
// window (and, with a File menu, for a window that brings its own).
class TTestChildWindow : public TQueryWindow {
public:
    explicit TTestChildWindow(bool withFileMenu = false) {
        setObjectName(QStringLiteral("TestChild"));
        if (withFileMenu) {
            FMenu = new QMenu(QStringLiteral("&File"), this);
            FMenu->setObjectName(QStringLiteral("mnuChildFile"));
            FMenu->addAction(QStringLiteral("Save Session"));
        }
    }
    void SetSqlText(const QString& sql) override {
        Calls.append(QStringLiteral("SetSqlText ") + sql);
    }
    void LoadSqlFile(const QString& file) override { Calls.append(QStringLiteral("Load ") + file); }
    void RunSql() override { Calls.append(QStringLiteral("RunSql")); }
    bool CanClose() override { return AllowClose; }
    QMenu* FileMenu() override { return FMenu; }

    QStringList Calls;
    bool AllowClose = true;

private:
    QMenu* FMenu = nullptr;
};

}  // namespace tavrio::uitest
