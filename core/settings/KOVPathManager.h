#pragma once

// The system's well-known files and folders, on this platform's folders (Paths):
// the settings file and the database in the application-support folder, and the
// console logs under the log folder. Class members only; thread-safe.

#include <QString>

class KOVPathManager {
public:
    // Paths::applicationSupport(), made when missing; empty when there is none
    // or it cannot be made.
    static QString applicationSupportDirectory();

    // The settings file and the database, directly in the application-support
    // folder. Without that folder the failure is logged and the process ends with
    // a non-zero status. The argument is accepted and ignored.
    static QString kovConfPath(bool create = false);
    static QString kovDatabasePath(bool create = false);

    // The log folder (Paths::logs()); not created here.
    static QString kovLogsDir();
    // kovLogsDir() followed by "kov_client_logs", made with its parents; empty
    // when it cannot be made.
    static QString kovClientLogsDir();
};
