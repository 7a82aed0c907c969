#pragma once

// The camera's state (read only, Refresh): alarms, recording, SD card, NTP, DDNS,
// UPnP, Wi-Fi and infrared LEDs from DevState (NET_CFG_DEV_STATE). The SD rows are
// hidden for a camera whose capabilities show no SD slot (or are not known),
// before the values arrive and also when the read fails. A value the text table
// does not list shows empty. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QLabel>
#include <QPointer>

class DeviceStateViewController : public SettingViewController {
    Q_OBJECT
public:
    explicit DeviceStateViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "DeviceInfo_Status"
    std::uint64_t option() const override; // Refresh
    void fetch() override;
    void push() override; // nothing

    virtual void setDeviceState(const DevState& state);
    const DevState& deviceState() const { return m_deviceState; }
    // Hides the three SD captions and values for the pane's life.
    void hiddenSDCardView();

    // The value texts (localized; empty for an unlisted value).
    static QString stringFromMotionDetectState(int state);
    static QString stringFromSoundDetectState(int state) { return stringFromMotionDetectState(state); }
    static QString stringFromRecordState(int state);
    static QString stringFromNtpState(int state);
    static QString stringFromDDNSState(int state, const char* url, std::size_t size);
    static QString stringFromWifiState(int state, const char* ap, std::size_t size);
    static QString stringFromInfraLedState(int state);
    static QString stringFromSdCardState(int state);
    // A decimal count of KB: "%ldKB" up to 1023, then "%.1fMB", "%.1fGB", "%.1fTB".
    static QString stringFromKUnitSpace(const char* text, std::size_t size);

    QLabel* motionDetectAlarm() const { return m_motionDetectAlarm; }
    QLabel* soundDetectLab() const { return m_soundDetectLab; }
    QLabel* soundDetectAlarm() const { return m_soundDetectAlarm; }
    QLabel* record() const { return m_record; }
    QLabel* sdStateLab() const { return m_sdStateLab; }
    QLabel* sdFreeSpaceLab() const { return m_sdFreeSpaceLab; }
    QLabel* sdTotalSpaceLab() const { return m_sdTotalSpaceLab; }
    QLabel* sdState() const { return m_sdState; }
    QLabel* sdFreeSpace() const { return m_sdFreeSpace; }
    QLabel* sdTotalSpace() const { return m_sdTotalSpace; }
    QLabel* ntpState() const { return m_ntpState; }
    QLabel* ddnsState() const { return m_ddnsState; }
    QLabel* upnpState() const { return m_upnpState; }
    QLabel* wifiConnectedAP() const { return m_wifiConnectedAP; }
    QLabel* infraLedState() const { return m_infraLedState; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    DevState m_deviceState {};
    QPointer<QLabel> m_motionDetectAlarm;
    QPointer<QLabel> m_soundDetectLab;
    QPointer<QLabel> m_soundDetectAlarm;
    QPointer<QLabel> m_record;
    QPointer<QLabel> m_sdStateLab;
    QPointer<QLabel> m_sdFreeSpaceLab;
    QPointer<QLabel> m_sdTotalSpaceLab;
    QPointer<QLabel> m_sdState;
    QPointer<QLabel> m_sdFreeSpace;
    QPointer<QLabel> m_sdTotalSpace;
    QPointer<QLabel> m_ntpState;
    QPointer<QLabel> m_ddnsState;
    QPointer<QLabel> m_upnpState;
    QPointer<QLabel> m_wifiConnectedAP;
    QPointer<QLabel> m_infraLedState;
};
