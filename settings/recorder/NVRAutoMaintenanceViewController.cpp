/*
 * Shows the recorder's maintenance record in four pop-ups and builds one from them on save. An
 * item's index is the value itself, so no translation is needed in either direction. The pop-ups
 * must be filled before a record is shown, because selectIndex ignores an index they lack:
 * loadView fills the time ones and viewDidLoad, through setSubView, the day one. dateAction ties
 * the time pop-ups to the day and is called by hand after each change made in code.
 */
#include "settings/recorder/NVRAutoMaintenanceViewController.h"

#include "core/SLog/libSLog.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/NetViewController.h"
#include "settings/recorder/RecorderConfig.h"

#include <QFormLayout>
#include <QHBoxLayout>

namespace {

// Selects item `index` when the pop-up has it; any other value leaves the pop-up as it was.
void selectIndex(QComboBox* popup, int index)
{
    if (popup && index >= 0 && index < popup->count())
        popup->setCurrentIndex(index);
}

// QComboBox gives -1 when nothing is selected; this turns it, and a missing pop-up, into 0, so
// push never sends a negative value.
int selectedIndex(const QComboBox* popup) { return popup ? std::max(popup->currentIndex(), 0) : 0; }

} // namespace

NVRAutoMaintenanceViewController::NVRAutoMaintenanceViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString NVRAutoMaintenanceViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("NVRAutoMaintenance_Title"));
}

void NVRAutoMaintenanceViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_dateLab = new QLabel(this);
    m_dateButton = new QComboBox(this);
    m_dateButton->setFixedWidth(NetViewController::kFieldWidth);
    form->addRow(m_dateLab, m_dateButton);
    m_timeLab = new QLabel(this);
    auto* time = new QHBoxLayout;
    m_hhButton = new QComboBox(this);
    m_mmButton = new QComboBox(this);
    m_ssButton = new QComboBox(this);
    // The layout's items: hours 0..23, minutes and seconds 0..59, index = value.
    setControlWithRange(m_hhButton, 0, 24);
    setControlWithRange(m_mmButton, 0, 60);
    setControlWithRange(m_ssButton, 0, 60);
    for (QComboBox* popup : { m_hhButton.data(), m_mmButton.data(), m_ssButton.data() })
        time->addWidget(popup);
    time->addStretch();
    form->addRow(m_timeLab, time);
    // activated comes only from a user's choice, not from setCurrentIndex, which is why showRecord
    // calls dateAction itself. QOverload picks the variant with the index.
    connect(m_dateButton, QOverload<int>::of(&QComboBox::activated), this, [this] { dateAction(); });
}

void NVRAutoMaintenanceViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    SLog_Log(0, __FILE__, __LINE__, "automatic maintenance pane loaded");
    setSubView();
}

void NVRAutoMaintenanceViewController::setSubView()
{
    if (m_dateLab)
        m_dateLab->setText(KOVLocalizedString(QStringLiteral("NVRAutoMaintenance_DateLab")));
    if (m_timeLab)
        m_timeLab->setText(KOVLocalizedString(QStringLiteral("NVRAutoMaintenance_TimeLab")));
    // The order is part of the record's format, since the index is sent as the day: 0 is never, 1
    // every day, 2 Sunday, so Wednesday is 5. Reordering the keys would change the day saved.
    static const char* const days[kDays] = { KOV_KEY("NVRAutoMaintenance_Time_Never"),
        KOV_KEY("NVRAutoMaintenance_Time_All"), KOV_KEY("NVRAutoMaintenance_Time_Sunday"),
        KOV_KEY("NVRAutoMaintenance_Time_Monday"), KOV_KEY("NVRAutoMaintenance_Time_Tuesday"),
        KOV_KEY("NVRAutoMaintenance_Time_Wednesday"), KOV_KEY("NVRAutoMaintenance_Time_Thursday"),
        KOV_KEY("NVRAutoMaintenance_Time_Friday"), KOV_KEY("NVRAutoMaintenance_Time_Saturday") };
    QStringList titles;
    for (const char* key : days)
        titles.append(KOVLocalizedString(QLatin1String(key)));
    setControlWithTitles(m_dateButton, titles);
    // Puts the time pop-ups in step with the day before any record has been read.
    dateAction();
}

void NVRAutoMaintenanceViewController::setTimeEnabled(bool enabled)
{
    for (QComboBox* popup : { m_hhButton.data(), m_mmButton.data(), m_ssButton.data() }) {
        if (popup)
            popup->setEnabled(enabled);
    }
}

void NVRAutoMaintenanceViewController::dateAction() { setTimeEnabled(selectedIndex(m_dateButton) != 0); }

void NVRAutoMaintenanceViewController::showRecord(const NvrAutoMaintenance& record)
{
    // For the day never, the time in the record is ignored: date 0 with hour 3 shows 00:00:00.
    if (record.date == 0) {
        for (QComboBox* popup :
            { m_dateButton.data(), m_hhButton.data(), m_mmButton.data(), m_ssButton.data() })
            selectIndex(popup, 0);
    } else {
        // Each field is applied by itself. A record with date 3 and hour 24 selects Monday but
        // leaves the hour pop-up where it was.
        selectIndex(m_dateButton, record.date);
        selectIndex(m_hhButton, record.hour);
        selectIndex(m_mmButton, record.minute);
        selectIndex(m_ssButton, record.second);
    }
    dateAction();
}

void NVRAutoMaintenanceViewController::fetch()
{
    fetchWith<NvrAutoMaintenance>(
        [](const RequestContext& context) -> std::optional<NvrAutoMaintenance> {
            const auto reply
                = RecorderConfig::get(context, NVR_CFG_AUTO_MAINTENANCE, RecorderConfig::kLongReply);
            // No usable reply fails the read, so showRecord is not called and the pop-ups keep
            // what they show.
            if (!reply)
                return std::nullopt;
            NvrAutoMaintenance record {};
            record.date = reply->intValue(QStringLiteral("date"));
            record.hour = reply->intValue(QStringLiteral("hour"));
            record.minute = reply->intValue(QStringLiteral("minute"));
            record.second = reply->intValue(QStringLiteral("second"));
            return record;
        },
        [this](NvrAutoMaintenance& record) { showRecord(record); });
}

void NVRAutoMaintenanceViewController::push()
{
    // Reads the pop-ups here, before the request starts, so the lambda works on a copy and touches
    // no widget. Disabled time pop-ups are read too: after choosing never with 03:00:00 still
    // selected, the record has date 0 and hour 3.
    NvrAutoMaintenance record {};
    record.date = selectedIndex(m_dateButton);
    record.hour = selectedIndex(m_hhButton);
    record.minute = selectedIndex(m_mmButton);
    record.second = selectedIndex(m_ssButton);
    SLog_Log(0, __FILE__, __LINE__, "automatic maintenance: date = %d, %02d:%02d:%02d", record.date,
        record.hour, record.minute, record.second);
    pushWith<NvrAutoMaintenance>(
        [record](const RequestContext& context) -> std::optional<NvrAutoMaintenance> {
            const bool ok
                = RecorderConfig::set(context, NVR_CFG_AUTO_MAINTENANCE, record, RecorderConfig::kLongReply)
                      .has_value();
            SLog_Log(0, __FILE__, __LINE__, "automatic maintenance saved: %d", ok ? 1 : 0);
            if (!ok)
                return std::nullopt;
            // Hands back the record that was sent, not one read from the recorder, so the answer
            // below follows the day that was saved.
            return record;
        },
        [this](NvrAutoMaintenance& saved) { setTimeEnabled(saved.date != 0); });
}
