/*
 * Carries one settings section between a file and the members. Construction reads it at once;
 * unArchive() overwrites the members, unsaved changes included, and archive() writes them back key
 * by key. Setters change memory only, so a new value reaches the file when archive() runs. An
 * object that has been held for long writes its old values over newer ones in the file, so read,
 * change and archive in close succession.
 */
#include "core/settings/KOVBasicSetting.h"

#include "core/settings/SettingsFileAccess.h"

#include "platform/foundation/Paths.h"

namespace {

constexpr const char* kSection = "NORMAL_SET";
// Read buffers of the text keys (the value is cut to one byte less).
constexpr int kVersionBuffer = 32;
// The extra byte lets a path of exactly kMaxPathBytes through uncut.
constexpr int kPathBuffer = SettingsFileAccess::kMaxPathBytes + 1;
constexpr int kHostBuffer = 256;

const QString kDefaultVersion = QStringLiteral("V0.0.0");

} // namespace

KOVBasicSetting::KOVBasicSetting(const QString& path)
    : m_path(path)
{
    // Needs m_path, which is set by now. This replaces the initial values given in the class, so
    // the defaults that take effect are those passed in unArchive().
    unArchive();
}

std::uint64_t KOVBasicSetting::defaultOption() { return BasicSettingOptionSaveLayout; }

QString KOVBasicSetting::defaultCapturePathName() { return Paths::pictures(); }

void KOVBasicSetting::unArchive()
{
    using namespace SettingsFileAccess;
    // The key names and the section must match those in archive(); a key added to one needs its
    // line in the other.
    m_capturePathName = readText(kSection, "CAPTURE_PATHNAME", defaultCapturePathName(), kPathBuffer, m_path);
    m_netType = readNumber(kSection, "NET_TYPE", 0, m_path);
    m_wndStreamType = readNumber(kSection, "WND_STREAM_TYPE", 0, m_path);
    m_pollTime = readNumber(kSection, "POLL_TIME", 5, m_path);
    m_latestUserId = readNumber(kSection, "LATEST_USER_ID", 0, m_path);
    // Read as a signed 32-bit number and widened with its sign: -1 sets every bit.
    m_options = std::uint64_t(std::int64_t(readNumber(kSection, "OPTIONS", int(defaultOption()), m_path)));
    m_serverPort = readNumber(kSection, "SERVERPORT", 3000, m_path);
    m_version = readText(kSection, "VERSION", kDefaultVersion, kVersionBuffer, m_path);
    m_firmwareSiteScheme
        = readText(kSection, "FIRMWARE_SITE_SCHEME", QStringLiteral("https"), kHostBuffer, m_path);
    m_firmwareSiteHost = readText(kSection, "FIRMWARE_SITE_HOST", QString(), kHostBuffer, m_path);
    m_firmwareSitePort = readNumber(kSection, "FIRMWARE_SITE_PORT", 0, m_path);
}

// A key that was missing and read as its default is written out here, so a default changed later
// no longer reaches that file.
bool KOVBasicSetting::archive() const
{
    using namespace SettingsFileAccess;
    const auto number = [](int n) { return QByteArray::number(n); };
    bool all = true;
    // &= evaluates its right side even when all is already false, so one failed key does not stop
    // the later writes; && would skip them.
    all &= write(kSection, "VERSION", m_version.toUtf8(), m_path);
    all &= write(kSection, "CAPTURE_PATHNAME", m_capturePathName.toUtf8(), m_path);
    all &= write(kSection, "NET_TYPE", number(m_netType), m_path);
    all &= write(kSection, "WND_STREAM_TYPE", number(m_wndStreamType), m_path);
    all &= write(kSection, "POLL_TIME", number(m_pollTime), m_path);
    all &= write(kSection, "LATEST_USER_ID", number(m_latestUserId), m_path);
    all &= write(kSection, "OPTIONS", QByteArray::number(qulonglong(m_options)), m_path);
    all &= write(kSection, "SERVERPORT", number(m_serverPort), m_path);
    all &= write(kSection, "FIRMWARE_SITE_SCHEME", m_firmwareSiteScheme.toUtf8(), m_path);
    all &= write(kSection, "FIRMWARE_SITE_HOST", m_firmwareSiteHost.toUtf8(), m_path);
    all &= write(kSection, "FIRMWARE_SITE_PORT", number(m_firmwareSitePort), m_path);
    return all;
}
