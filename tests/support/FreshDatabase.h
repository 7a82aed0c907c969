#pragma once

// The shared database anew for a screen test: closed, every file of the application-support folder
// of the test program's temporary home removed (database, key, settings file), then opened again
// with its default rows. The suite links the core (kov_core).

#include "core/db/KOVDatabase.h"
#include "core/settings/KOVPathManager.h"
#include "platform/foundation/Paths.h"

#include <QDir>

namespace kovtest {

inline bool openFreshDatabase()
{
    KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
    database.disconnect();
    QDir support(Paths::applicationSupport());
    for (const QString& name : support.entryList(QDir::Files))
        support.remove(name);
    return database.openAtPath(KOVPathManager::kovDatabasePath());
}

} // namespace kovtest
