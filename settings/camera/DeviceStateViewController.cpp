/*
 * Turns one state record from the camera into a column of localized texts. fetch checks the SD
 * capability and reads the record on the request's thread; the record then goes to setDeviceState,
 * which stores it and fills the value labels through the static stringFrom functions. Those depend
 * only on their arguments, so a subclass can reuse them with other records. The SD rows can be
 * hidden independently of the record.
 */
#include "settings/camera/DeviceStateViewController.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"

#include <QFormLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString localized(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }

// "%@ %s": the looked-up text, one space and the record's text field.
QString withField(const char* key, const char* field, std::size_t size)
{
    // strnlen stops at the first NUL or at the field's size, so a field filled to its last byte is
    // not read past its end.
    return localized(key) + QLatin1Char(' ') + QString::fromLatin1(field, qsizetype(strnlen(field, size)));
}

} // namespace

DeviceStateViewController::DeviceStateViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString DeviceStateViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("DeviceInfo_Status"));
}

std::uint64_t DeviceStateViewController::option() const { return SVCOptionRefresh; }

void DeviceStateViewController::loadView()
{
    auto* form = new QFormLayout(this);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Adds one line to the form and hands the value label back through the reference. The caption
    // is handed back only for rows whose caption is later set or hidden.
    const auto row
        = [&](const char* captionKey, QPointer<QLabel>& value, QPointer<QLabel>* caption = nullptr) {
              auto* label = new QLabel(
                  captionKey ? KOVLocalizedString(QString::fromLatin1(captionKey)) : QString(), this);
              value = new QLabel(this);
              if (caption)
                  *caption = label;
              form->addRow(label, value);
          };
    row(KOV_KEY("DeviceState_Motion_Lab"), m_motionDetectAlarm);
    // No caption key here: the label starts empty and viewDidLoad gives it its text.
    row(nullptr, m_soundDetectAlarm, &m_soundDetectLab);
    row(KOV_KEY("DeviceState_Record_Lab"), m_record);
    row(KOV_KEY("DeviceState_SdState_Lab"), m_sdState, &m_sdStateLab);
    row(KOV_KEY("DeviceState_SdFree_Lab"), m_sdFreeSpace, &m_sdFreeSpaceLab);
    row(KOV_KEY("DeviceState_SdTotal_Lab"), m_sdTotalSpace, &m_sdTotalSpaceLab);
    row(KOV_KEY("DeviceState_Ntp_Lab"), m_ntpState);
    row(KOV_KEY("DeviceState_Ddns_Lab"), m_ddnsState);
    row(KOV_KEY("DeviceState_Upnp_Lab"), m_upnpState);
    row(KOV_KEY("DeviceState_Wifi_Lab"), m_wifiConnectedAP);
    row(KOV_KEY("DeviceState_Infrared_Lab"), m_infraLedState);
}

void DeviceStateViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    if (m_soundDetectLab)
        m_soundDetectLab->setText(KOVLocalizedString(QStringLiteral("DeviceState_SoundAlarm_Lab")));
}

void DeviceStateViewController::hiddenSDCardView()
{
    // The labels are hidden, not deleted, so setDeviceState can go on setting their text; setText
    // does not make a hidden label visible again.
    for (QLabel* label : { m_sdStateLab.data(), m_sdFreeSpaceLab.data(), m_sdTotalSpaceLab.data(),
             m_sdState.data(), m_sdFreeSpace.data(), m_sdTotalSpace.data() }) {
        if (label)
            label->hide();
    }
}

void DeviceStateViewController::fetch()
{
    std::fprintf(stderr, "device state fetch\n");
    // The block queued to the main thread may run after the pane is gone. The guarded pointer is
    // then null and the hiding is skipped; a plain "this" would dangle.
    QPointer<DeviceStateViewController> self(this);
    fetchWith<DevState>(
        [self](const RequestContext& context) -> std::optional<DevState> {
            const auto ability = context.center.abilityOfDevice(&context.device, 0);
            std::fprintf(stderr, "sdFlag = %d\n", ability ? int(ability->sdFlag) : 0);
            // Queued ahead of the answer: the rows are hidden before the values appear.
            if (!ability || ability->sdFlag == 0) {
                DispatchQueue::main().async([self] {
                    if (self)
                        self->hiddenSDCardView();
                });
            }
            // Zeroed so that no field starts out undefined. A failed read returns nullopt and
            // setDeviceState is not called, so the labels keep their earlier texts.
            DevState state {};
            if (!CameraConfig::get(context, NET_CFG_DEV_STATE, state))
                return std::nullopt;
            return state;
        },
        [this](DevState& state) { setDeviceState(state); });
}

void DeviceStateViewController::push() { }

void DeviceStateViewController::setDeviceState(const DevState& s)
{
    m_deviceState = s;
    // A label pointer is null before loadView has run or once the label is destroyed; that value
    // is then skipped.
    const auto show = [](QLabel* label, const QString& text) {
        if (label)
            label->setText(text);
    };
    show(m_motionDetectAlarm, stringFromMotionDetectState(s.motionDetectAlarm));
    show(m_soundDetectAlarm, stringFromMotionDetectState(s.soundAlarm));
    show(m_record, stringFromRecordState(s.record));
    show(m_ntpState, stringFromNtpState(s.ntpState));
    // The array's size goes along with the text because the field may lack a terminator.
    show(m_ddnsState, stringFromDDNSState(s.ddnsState, s.url, sizeof s.url));
    // UPnP shares the NTP table: 0 disabled, 1 updated, 2 failed.
    show(m_upnpState, stringFromNtpState(s.upnpState));
    show(m_wifiConnectedAP,
        stringFromWifiState(s.isWiiConnected, s.wifiConnectedAP, sizeof s.wifiConnectedAP));
    show(m_infraLedState, stringFromInfraLedState(s.infraLedState));
    show(m_sdState, stringFromSdCardState(s.sdState));
    show(m_sdFreeSpace, stringFromKUnitSpace(s.sdFreeSpace, sizeof s.sdFreeSpace));
    show(m_sdTotalSpace, stringFromKUnitSpace(s.sdTotalSpace, sizeof s.sdTotalSpace));
}

// Serves both motion and sound. An unlisted state such as 3 gives an empty string, which also
// clears the label's previous text.
QString DeviceStateViewController::stringFromMotionDetectState(int state)
{
    switch (state) {
    case 0:
        return localized(KOV_KEY("disable"));
    case 1:
        return localized(KOV_KEY("no alarm"));
    case 2:
        return localized(KOV_KEY("detect alarm"));
    default:
        return {};
    }
}

QString DeviceStateViewController::stringFromRecordState(int state)
{
    // Two outcomes only: every value except 0 reads as recording, so there is no empty result
    // here, unlike in the switch tables.
    return localized(state == 0 ? KOV_KEY("not recording") : KOV_KEY("recording"));
}

QString DeviceStateViewController::stringFromNtpState(int state)
{
    switch (state) {
    case 0:
        return localized(KOV_KEY("disable"));
    case 1:
        return localized(KOV_KEY("update success"));
    case 2:
        return localized(KOV_KEY("update failed"));
    default:
        return {};
    }
}

// Only success names the host: state 1 with "cam1" gives the localized "update success", a space
// and "cam1". State 2 falls through to the NTP table and gives "update failed" with the host
// ignored.
QString DeviceStateViewController::stringFromDDNSState(int state, const char* url, std::size_t size)
{
    return state == 1 ? withField(KOV_KEY("update success"), url, size) : stringFromNtpState(state);
}

// The access point's name is used only for state 1; for 0 the field is not looked at, so a
// leftover name does not show.
QString DeviceStateViewController::stringFromWifiState(int state, const char* ap, std::size_t size)
{
    switch (state) {
    case 0:
        return localized(KOV_KEY("not connected"));
    case 1:
        return withField(KOV_KEY("connected"), ap, size);
    default:
        return {};
    }
}

QString DeviceStateViewController::stringFromInfraLedState(int state)
{
    // As with recording, any value except 0 counts as on.
    return localized(state == 0 ? KOV_KEY("off") : KOV_KEY("on"));
}

QString DeviceStateViewController::stringFromSdCardState(int state)
{
    switch (state) {
    case 0:
        return localized(KOV_KEY("no sd card"));
    case 1:
        return localized(KOV_KEY("sd card"));
    case 2:
        return localized(KOV_KEY("sd card read only"));
    default:
        return {};
    }
}

// Picks the largest unit that leaves at least 1, counting in steps of 1024. "1023" gives "1023KB",
// "1536" gives "1.5MB" and "1048576" gives "1.0GB", because 1024.0 MB no longer passes the test
// below 1024. Empty text, or text that does not start with a number, parses as 0 and gives "0KB".
QString DeviceStateViewController::stringFromKUnitSpace(const char* text, std::size_t size)
{
    // strtoll needs a terminated string and the field may not have one, so the text is copied
    // first.
    const std::string digits(text, strnlen(text, size));
    const long long v = std::strtoll(digits.c_str(), nullptr, 10);
    if (v <= 1023)
        return QString::asprintf("%lldKB", v);
    const double mb = double(v) / 1024.0;
    if (mb < 1024.0)
        return QString::asprintf("%.1fMB", mb);
    // Worked out from the KB count again: 1048576 KB make one GB and 1073741824 KB one TB.
    const double gb = double(v) / 1048576.0;
    if (gb < 1024.0)
        return QString::asprintf("%.1fGB", gb);
    return QString::asprintf("%.1fTB", double(v) / 1073741824.0);
}
