#pragma once

// Where recording files lie and how they are named:
//   <recording folder>/RECORD_ROOT_FOLDER/<id>_<name>/<kind>__PlaceHolder          while open
//   <recording folder>/RECORD_ROOT_FOLDER/<id>_<name>/<kind>__<begin>___<end>.kov  once closed
// with begin and end in local time, "yyyy-MM-dd_HH-mm-ss".

#include <QDateTime>
#include <QString>

// Folder under the recording folder that holds every channel folder.
inline constexpr char RECORD_ROOT_FOLDER[] = "com.kov.client.recordings";

class RecordFilePaths {
public:
    // The recording folder joined with RECORD_ROOT_FOLDER.
    static QString rootFolder(const QString& recordingPathName);

    // "%d_%@" of the channel's id and name, made one safe path component: "/",
    // backslash and control characters become "_", so no name leads outside the
    // root; a name that is only dots keeps nothing special ("5_.." is a plain name).
    // The component is cut to the longest whole-character UTF-8 prefix of 255 bytes.
    static QString channelFolderName(int channelId, const QString& channelName);

    // "%d__PlaceHolder"
    static QString placeholderName(int type);

    // "%d__%@___%@.kov" with begin and end as local "yyyy-MM-dd_HH-mm-ss"; an end
    // in the begin's second or before it is written as the second after the begin's.
    static QString finalName(int type, const QDateTime& begin, const QDateTime& end);

    static QString formatFileDate(const QDateTime& date);

    // Renames `from` to `to` without ever replacing a file: when `to` is taken,
    // "-1", "-2" ... are put in front of its ".kov" (or behind a name without it).
    // The path used, or empty when the file could not be moved.
    static QString moveToFreeName(const QString& from, const QString& to);
};
