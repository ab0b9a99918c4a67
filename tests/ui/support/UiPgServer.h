#pragma once

#include "support/PgServerProcess.h"

namespace tavrio::uitest {

// The throw-away PostgreSQL server of a widget test program: started by the first test that asks
// for it and stopped when the program ends. Running() is false (and Error says why) when it
// could not start.
inline const tavrio::testing::TPgTestServer& UiPgServer() {
    struct THolder {
        tavrio::testing::TPgTestServer Server = tavrio::testing::StartPgServer();
        ~THolder() { tavrio::testing::StopPgServer(Server); }
    };
    static THolder holder;
    return holder.Server;
}

}  // namespace tavrio::uitest
