/*
 * Shows and sets the recorder's buzzer for one alarm type at a time. Two pieces of state must be
 * kept apart: m_curAlarmType is the type last asked for, while m_otherAlarmConfig is the record
 * last read or written. Choosing a type moves the first and starts a read; success replaces the
 * second, and failure sets the first back from it. push compares the pop-up with the held record
 * before writing.
 */
#include "settings/recorder/OtherAlarmViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/camera/NetViewController.h"
#include "settings/recorder/RecorderConfig.h"

#include <QFormLayout>
#include <QLabel>

OtherAlarmViewController::OtherAlarmViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QStringList OtherAlarmViewController::alarmTypes()
{
    // The position in this list is sent to the recorder as the type code, so inserting or
    // reordering entries would make the titles name the wrong alarms.
    return { KOV_KEY("HDD Loss"), KOV_KEY("HDD Full"), KOV_KEY("HDD Error"), KOV_KEY("Video Loss"),
        KOV_KEY("Network Exception") };
}

QString OtherAlarmViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("OtherAlarm_Title"));
}

void OtherAlarmViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_alarmTypesBtn = new QComboBox(this);
    m_alarmTypesBtn->setFixedWidth(NetViewController::kFieldWidth);
    QStringList titles;
    for (const QString& key : alarmTypes())
        titles.append(KOVLocalizedString(key));
    setControlWithTitles(m_alarmTypesBtn, titles);
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("OtherAlarm_Type")), this), m_alarmTypesBtn);
    m_buzzerBtn = new QCheckBox(KOVLocalizedString(QStringLiteral("OtherAlarm_Buzzer")), this);
    form->addRow(QString(), m_buzzerBtn);
    // QComboBox::activated comes from a user's choice and not from setCurrentIndex, so putting the
    // pop-up back in updateOtherAlarmConfigUI starts no read.
    connect(m_alarmTypesBtn, &QComboBox::activated, this, [this] { alarmTypeOption(); });
}

void OtherAlarmViewController::fetch()
{
    // A refresh goes back to type 0 whatever the pop-up shows; the pop-up follows when the read
    // succeeds.
    m_curAlarmType = 0;
    performFetchAlarmConfigWithType(0);
}

void OtherAlarmViewController::alarmTypeOption()
{
    if (m_curAlarmType == alarmType())
        return;
    // Set before the reply arrives, so choosing the same type again while its read is under way
    // sends no second request.
    m_curAlarmType = alarmType();
    performFetchAlarmConfigWithType(m_curAlarmType);
}

void OtherAlarmViewController::performFetchAlarmConfigWithType(int type)
{
    fetchWith<NvrOtherAlarmConfig>(
        [type](const RequestContext& context) -> std::optional<NvrOtherAlarmConfig> {
            const int32_t input = type;
            const auto reply = RecorderConfig::getWith(context, NVR_CFG_OTHER_ALARM, input);
            if (!reply)
                return std::nullopt;
            // The type comes from the request and only the buzzer from the reply, so the record
            // names the type that was asked for.
            return NvrOtherAlarmConfig { type, reply->intValue(QStringLiteral("buzzer")) };
        },
        [this](NvrOtherAlarmConfig& read) { setOtherAlarmConfig(read); },
        [this] {
            // The type shown stays the one whose setting the pane holds, so choosing the
            // failed one again asks again.
            m_curAlarmType = m_otherAlarmConfig.alarmType;
            // With type 1 held and a read of type 3 failing, the pop-up returns to 1. The check
            // box returns to the held value as well, dropping a change not yet saved.
            updateOtherAlarmConfigUI();
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}

void OtherAlarmViewController::setOtherAlarmConfig(const NvrOtherAlarmConfig& config)
{
    m_otherAlarmConfig = config;
    updateOtherAlarmConfigUI();
}

void OtherAlarmViewController::updateOtherAlarmConfigUI()
{
    if (m_alarmTypesBtn)
        m_alarmTypesBtn->setCurrentIndex(m_otherAlarmConfig.alarmType);
    if (m_buzzerBtn)
        m_buzzerBtn->setChecked(m_otherAlarmConfig.buzzer != 0);
}

NvrOtherAlarmConfig OtherAlarmViewController::alarmConfigFromUI() const
{
    return NvrOtherAlarmConfig { alarmType(), buzzer() ? 1 : 0 };
}

void OtherAlarmViewController::push()
{
    // After type 3 is chosen and before its reply arrives, the pop-up says 3 while the held record
    // may still say 1. Saving is refused then, since the check box still belongs to type 1.
    const NvrOtherAlarmConfig config = alarmConfigFromUI();
    // Only the type whose setting was read is written.
    if (config.alarmType != m_otherAlarmConfig.alarmType) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
            KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")));
        return;
    }
    pushWith<NvrOtherAlarmConfig>(
        [config](const RequestContext& context) -> std::optional<NvrOtherAlarmConfig> {
            if (!RecorderConfig::set(context, NVR_CFG_OTHER_ALARM, config))
                return std::nullopt;
            // Handing the record back lets the pane update its held copy only once the recorder
            // has taken the write.
            return config;
        },
        [this](NvrOtherAlarmConfig& written) { m_otherAlarmConfig = written; });
}
