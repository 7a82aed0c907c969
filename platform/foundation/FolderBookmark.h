#pragma once

// A bookmark of a folder the operator chose (the recording folder): made for an
// existing folder, kept in the user defaults, and resolved at the next start to
// the folder it names. The data records the folder's absolute path and its
// identity on disk (device and inode), so a folder made anew at that path
// resolves as stale. Class members only; thread-safe.

#include <QByteArray>
#include <QString>

#include <optional>

class FolderBookmark {
public:
    // Longest bookmark data that resolve() reads.
    static constexpr qsizetype kMaxDataBytes = 16 * 1024;

    // The bookmark data of `folder`; empty when it is not an existing folder.
    static QByteArray bookmarkDataForFolder(const QString& folder);

    struct Resolved {
        QString path; // absolute
        bool stale = false; // a folder is there, but not the one bookmarked
    };
    // The folder the data names; nothing for data that is not a bookmark and for a
    // folder that is no longer there.
    static std::optional<Resolved> resolve(const QByteArray& data);

    // Access to the folder for this process. Access here is the file permissions'
    // business, so this only answers whether the folder can be entered and read.
    static bool startAccessing(const QString& path);
};
