#pragma once

// The camera's SD card pane (Refresh only): the card's state and space from DevState
// (NET_CFG_DEV_STATE), the address under which the camera offers the card by FTP from
// IpInfo (NET_CFG_IP_INFO), and formatting the card (NET_CFG_SD_FORMAT) after a
// confirmation, on cameras of platform family 3. A camera of unknown model reads
// nothing. A format that succeeded reads the card again. Main thread; what the read
// brings reaches the pane by value.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <cstddef>

class SdSheetController : public SettingViewController {
    Q_OBJECT
public:
    // The FTP port the camera offers its card on.
    static constexpr int kCardFtpPort = 50021;
    // The platform family whose cameras can format their card.
    static constexpr int kFormattingPlatform = 3;

    explicit SdSheetController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "SD Card Management"
    std::uint64_t option() const override; // Refresh
    void fetch() override;
    void push() override; // nothing

    static int getPlatform(int model);
    void setDeviceState(const DevState& state);
    static QString stringFromSdCardState(int state);
    // "%ldKB" below 1024, then "%.1fMB", "%.1fGB", "%.1fTB" of a space text's kilobytes.
    static QString stringFromKUnitSpace(const char* text, std::size_t size);
    // "FTP Server:[ ftp://<address>:50021]".
    static QString ftpServerText(const IpInfo& info);

    // The format button: asks first; only the second button (OK) formats.
    void onFormat();
    void format();

    const DevState& deviceState() const { return m_deviceState; }
    const IpInfo& ipInfo() const { return m_ipInfo; }
    int platform() const { return m_platform; }
    QLabel* msgTf() const { return m_msgTf; }
    QLabel* sdState() const { return m_sdState; }
    QLabel* sdFreeSpace() const { return m_sdFreeSpace; }
    QLabel* sdTotalSpace() const { return m_sdTotalSpace; }
    QLabel* ftpServer() const { return m_ftpServer; }
    QPushButton* sdFormatButton() const { return m_sdFormatButton; }

protected:
    void loadView() override;

private:
    struct Reading {
        bool knownModel = false;
        DevState state {};
        IpInfo ipInfo {};
    };
    void showModel(int model);

    DevState m_deviceState {};
    IpInfo m_ipInfo {};
    int m_platform = 0;
    QPointer<QLabel> m_msgTf;
    QPointer<QLabel> m_sdState;
    QPointer<QLabel> m_sdFreeSpace;
    QPointer<QLabel> m_sdTotalSpace;
    QPointer<QLabel> m_ftpServer;
    QPointer<QPushButton> m_sdFormatButton;
};
