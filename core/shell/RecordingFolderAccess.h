#pragma once

// Access to the recording folder the preferences chose, restored before the
// application object starts: the user default "bookmarkDataPath" holds the
// folder's path, and the default whose key is that path holds its bookmark.

#include <QString>

class UserDefaults;

class RecordingFolderAccess {
public:
    static const QString kBookmarkDataPathKey;

    // The folder now accessible; empty when no bookmark is kept or it no longer
    // resolves (start-up goes on without that folder).
    static QString restore(UserDefaults& defaults);
};
