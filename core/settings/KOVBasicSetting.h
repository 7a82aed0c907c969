#pragma once

// The [NORMAL_SET] section of the settings file as an object: options, snapshot
// folder, polling time and the version that last started. Never shared: each
// user makes its own from the file, and writes the whole section back with
// archive(). Used by one thread at a time.

#include "core/model/BasicSettingOptions.h"

#include <QString>

#include <cstdint>

class KOVBasicSetting {
public:
    // Stores the path and reads the section at once (defaults for missing keys).
    explicit KOVBasicSetting(const QString& path);

    // Reads the section again into the properties.
    void unArchive();
    // Writes every key of the section; false when a key could not be written
    // (the others are written all the same).
    bool archive() const;

    static std::uint64_t defaultOption(); // 1: only BasicSettingOptionSaveLayout
    static QString defaultCapturePathName(); // the user's Pictures folder

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    QString version() const { return m_version; }
    void setVersion(const QString& version) { m_version = version; }
    QString capturePathName() const { return m_capturePathName; }
    void setCapturePathName(const QString& name) { m_capturePathName = name; }
    int netType() const { return m_netType; }
    void setNetType(int netType) { m_netType = netType; }
    int wndStreamType() const { return m_wndStreamType; }
    void setWndStreamType(int type) { m_wndStreamType = type; }
    int pollTime() const { return m_pollTime; }
    void setPollTime(int seconds) { m_pollTime = seconds; }
    int latestUserId() const { return m_latestUserId; }
    void setLatestUserId(int id) { m_latestUserId = id; }
    std::uint64_t options() const { return m_options; }
    void setOptions(std::uint64_t options) { m_options = options; }
    int serverPort() const { return m_serverPort; }
    void setServerPort(int port) { m_serverPort = port; }
    // The maker's firmware download site: scheme ("http" or "https"), host and port (0: the
    // scheme's own). No host: there is no site to open.
    QString firmwareSiteScheme() const { return m_firmwareSiteScheme; }
    void setFirmwareSiteScheme(const QString& scheme) { m_firmwareSiteScheme = scheme; }
    QString firmwareSiteHost() const { return m_firmwareSiteHost; }
    void setFirmwareSiteHost(const QString& host) { m_firmwareSiteHost = host; }
    int firmwareSitePort() const { return m_firmwareSitePort; }
    void setFirmwareSitePort(int port) { m_firmwareSitePort = port; }

private:
    QString m_path;
    QString m_version;
    QString m_capturePathName;
    int m_netType = 0;
    int m_wndStreamType = 0;
    int m_pollTime = 5;
    int m_latestUserId = 0;
    std::uint64_t m_options = 1;
    int m_serverPort = 3000;
    QString m_firmwareSiteScheme = QStringLiteral("https");
    QString m_firmwareSiteHost;
    int m_firmwareSitePort = 0;
};
