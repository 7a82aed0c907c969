/*
 * Moves the recording settings between the fields of an object and one section of an INI file, key
 * by key. Construction loads them and archive() writes the current fields back under the same
 * keys, so a key changed in one direction has to be changed in the other. Nothing is saved by
 * itself: changes made through the setters are lost when unAchive() runs before archive().
 */
#include "core/settings/KOVRecordSetting.h"

#include "core/settings/SettingsFileAccess.h"

#include "platform/foundation/Paths.h"

namespace {

constexpr const char* kSection = "RECORD_DISK";
constexpr int kPathBuffer = SettingsFileAccess::kMaxPathBytes + 1; // the value is cut to one byte less

} // namespace

KOVRecordSetting::KOVRecordSetting(const QString& path)
    : m_path(path)
{
    unAchive();
}

QString KOVRecordSetting::defaultVideoPathName() { return Paths::movies(); }

void KOVRecordSetting::unAchive()
{
    using namespace SettingsFileAccess;
    m_recordingPathName = readText(kSection, "DISK_PATH_0", defaultVideoPathName(), kPathBuffer, m_path);
    m_enable = readNumber(kSection, "EnableRecording", 1, m_path);
    m_recordingRestrict = readNumber(kSection, "TYPE", 0, m_path);
    m_recordingSize = readNumber(kSection, "SIZE", 64, m_path);
    m_recordingTime = readNumber(kSection, "TIME", 5, m_path);
    m_diskCount = readNumber(kSection, "COUNT", 1, m_path);
    m_alarmRecordTimerInterval = readNumber(kSection, "ALARM_RECORD_TIMER_INTERVAL", 120, m_path);
    // A one-byte flag: only the low byte of the number counts.
    m_enableLoopRecord = (readNumber(kSection, "ENABLE LOOP RECORD", 0, m_path) & 0xFF) != 0;
    m_loopRecordDeleteFileSize = readNumber(kSection, "LOOP RECORD DEL SIZE", 500, m_path);
}

bool KOVRecordSetting::archive() const
{
    using namespace SettingsFileAccess;
    const auto number = [](int n) { return QByteArray::number(n); };
    // The &= on the next lines does not short-circuit, so a write still runs after an earlier one
    // has failed; with && the remaining keys would be skipped.
    bool all = true;
    all &= write(kSection, "EnableRecording", number(m_enable), m_path);
    all &= write(kSection, "DISK_PATH_0", m_recordingPathName.toUtf8(), m_path);
    all &= write(kSection, "TYPE", number(m_recordingRestrict), m_path);
    all &= write(kSection, "SIZE", number(m_recordingSize), m_path);
    all &= write(kSection, "TIME", number(m_recordingTime), m_path);
    all &= write(kSection, "COUNT", number(m_diskCount), m_path);
    all &= write(kSection, "ALARM_RECORD_TIMER_INTERVAL", number(m_alarmRecordTimerInterval), m_path);
    // Stored as 1 or 0 whatever was read before: a 3 in the file loads as true and is saved as 1,
    // while 256 has a zero low byte, loads as false and is saved as 0.
    all &= write(kSection, "ENABLE LOOP RECORD", number(m_enableLoopRecord ? 1 : 0), m_path);
    all &= write(kSection, "LOOP RECORD DEL SIZE", number(m_loopRecordDeleteFileSize), m_path);
    return all;
}
