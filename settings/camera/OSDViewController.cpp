/*
 * Builds the two zones in code and carries settings between a stored record, the controls and the
 * camera. loadView creates the widgets and viewDidLoad then sets their starting state, so code
 * that touches the controls has to run after both. A read lands in the stored record and from
 * there in the controls; a save starts from the stored record and lays the controls' values over
 * it. The mask areas have no control of their own: the pane holds them and replaces them when the
 * editor finishes.
 */
#include "settings/camera/OSDViewController.h"

#include "core/model/CDevice.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/EditorChannel.h"
#include "settings/camera/editors/PrivacyCoverEditWindowController.h"

#include <QFormLayout>

#include <array>
#include <cstring>

namespace {

constexpr int kControlWidth = 160;
constexpr int kZoneMargin = 12;
using OsdValues = std::array<std::int32_t, NET_CFG_OSD_VALUE_COUNT>;

// Off must come first and On second: the item indexes serve as the values kOff = 0 and kOn = 1.
QStringList offOn()
{
    return { KOVLocalizedString(QStringLiteral("OSD_Off")), KOVLocalizedString(QStringLiteral("OSD_On")) };
}

QComboBox* offOnPopup(QWidget* parent, const QString& name)
{
    auto* popup = new QComboBox(parent);
    popup->setObjectName(name);
    popup->setFixedWidth(kControlWidth);
    SettingViewController::setControlWithTitles(popup, offOn());
    return popup;
}

} // namespace

OSDViewController::OSDViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

// The editor is created with window(), not this pane, so it has to be closed here explicitly.
OSDViewController::~OSDViewController() { closeEditor(); }

QString OSDViewController::description() const { return KOVLocalizedString(QStringLiteral("OSD_OSD")); }

std::uint64_t OSDViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void OSDViewController::loadView()
{
    // The zones sit at fixed places, the privacy zone under the OSD zone.
    m_zone1 = new QWidget(this);
    m_zone1->setObjectName(QStringLiteral("zone1"));
    m_zone1->setGeometry(0, 0, kZoneWidth, kOsdZoneHeight);
    auto* osdForm = new QFormLayout(m_zone1);
    osdForm->setContentsMargins(kZoneMargin, kZoneMargin, kZoneMargin, 0);
    m_chnNameLabel = new QLabel(KOVLocalizedString(QStringLiteral("OSD_ChannelName")), m_zone1);
    m_chnNameTF = new QLineEdit(m_zone1);
    m_chnNameTF->setObjectName(QStringLiteral("chnNameTF"));
    m_chnNameTF->setFixedWidth(kControlWidth);
    // One byte of devName stays free for the terminating zero.
    m_chnNameTF->setMaxLength(int(sizeof(OSDConfigMsg::devName)) - 1);
    m_timeStampEnableBtn = offOnPopup(m_zone1, QStringLiteral("timeStampEnableBtn"));
    m_deviceNameEnableBtn = offOnPopup(m_zone1, QStringLiteral("deviceNameEnableBtn"));
    osdForm->addRow(m_chnNameLabel, m_chnNameTF);
    osdForm->addRow(KOVLocalizedString(QStringLiteral("OSD_TimeStamp")), m_timeStampEnableBtn);
    osdForm->addRow(KOVLocalizedString(QStringLiteral("OSD_DeviceName")), m_deviceNameEnableBtn);

    m_zone2 = new QWidget(this);
    m_zone2->setObjectName(QStringLiteral("zone2"));
    m_zone2->setGeometry(0, kOsdZoneHeight, kZoneWidth, kPrivacyZoneHeight);
    auto* privacyForm = new QFormLayout(m_zone2);
    privacyForm->setContentsMargins(kZoneMargin, kZoneMargin, kZoneMargin, 0);
    m_osdMaskEnableBtn = offOnPopup(m_zone2, QStringLiteral("osdMaskEnableBtn"));
    // activated fires for a user's choice and not for setCurrentIndex, which is why
    // setOsdMaskEnable refreshes the edit button itself.
    connect(m_osdMaskEnableBtn, &QComboBox::activated, this, [this] { selectPrivacyCoverOption(); });
    m_privacyCoverEditBtn
        = new QPushButton(KOVLocalizedString(QStringLiteral("OSD_EditPrivacyZone")), m_zone2);
    m_privacyCoverEditBtn->setObjectName(QStringLiteral("privacyCoverEditBtn"));
    m_privacyCoverEditBtn->setFixedWidth(kControlWidth);
    connect(m_privacyCoverEditBtn, &QPushButton::clicked, this, [this] { editPrivacyCoverArea(); });
    privacyForm->addRow(KOVLocalizedString(QStringLiteral("OSD_PrivacyMask")), m_osdMaskEnableBtn);
    privacyForm->addRow(QString(), m_privacyCoverEditBtn);
}

void OSDViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    const bool recorder = device() && device()->type != DeviceTypeIPC;
    m_chnNameLabel->setVisible(recorder);
    m_chnNameTF->setVisible(recorder);
    // No mask state stands before one was read.
    m_osdMaskEnableBtn->setEnabled(false);
    m_osdMaskEnableBtn->setCurrentIndex(-1);
    m_privacyCoverEditBtn->hide();
    setupZones();
}

// The move below is relative, so this must run once per loaded view: y goes from 120 to 120 - 120
// = 0, and a second run would put the zone at -120.
void OSDViewController::setupZones()
{
    if (!enablePrivacyCover()) {
        m_zone2->hide();
        return;
    }
    if (enableOSD())
        return;
    m_zone1->hide();
    // The privacy zone moves up into the OSD zone's place (top-left coordinates).
    m_zone2->move(m_zone2->x(), m_zone2->y() - m_zone1->height());
}

void OSDViewController::setOsdConfigMsg(const OSDConfigMsg& msg)
{
    m_osdConfigMsg = msg;
    updateOsdConfigMsgUI();
}

void OSDViewController::updateOsdConfigMsgUI()
{
    // A value other than 1 shows as Off; a stored 2, for example, comes back from
    // osdConfigMsgFromUI as 0.
    m_timeStampEnableBtn->setCurrentIndex(m_osdConfigMsg.isEnableTimeStamp == kOn ? kOn : kOff);
    m_deviceNameEnableBtn->setCurrentIndex(m_osdConfigMsg.isEnableDevName == kOn ? kOn : kOff);
    m_chnNameTF->setText(safetyText(m_osdConfigMsg.devName));
}

OSDConfigMsg OSDViewController::osdConfigMsgFromUI() const
{
    // Starting from the stored record keeps the fields that have no control and, when the typed
    // name is not taken, the old devName.
    OSDConfigMsg msg = m_osdConfigMsg;
    msg.isEnableTimeStamp = m_timeStampEnableBtn->currentIndex() == kOn ? kOn : kOff;
    msg.isEnableDevName = m_deviceNameEnableBtn->currentIndex() == kOn ? kOn : kOff;
    const QString name = m_chnNameTF->text();
    bool ascii = true;
    for (const QChar c : name)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        const QByteArray bytes = name.toLatin1().left(int(sizeof msg.devName) - 1);
        // Clearing first removes the old tail and leaves a terminating zero: writing "Door" over
        // "Entrance" would otherwise give "Doorance".
        std::memset(msg.devName, 0, sizeof msg.devName);
        std::memcpy(msg.devName, bytes.constData(), std::size_t(bytes.size()));
    }
    return msg;
}

void OSDViewController::setOsdMaskEnable(std::int32_t enable)
{
    m_osdMaskEnable = enable;
    m_osdMaskEnableBtn->setEnabled(true);
    m_osdMaskEnableBtn->setCurrentIndex(enable == kOn ? kOn : kOff);
    updatePrivacyCoverUI();
}

std::int32_t OSDViewController::osdMaskEnableFromUI() const
{
    return m_osdMaskEnableBtn->currentIndex() == kOn ? kOn : kOff;
}

void OSDViewController::updatePrivacyCoverUI()
{
    // With nothing selected the index is -1, which hides the button just as Off does; On (1) shows
    // it.
    m_privacyCoverEditBtn->setVisible(m_osdMaskEnableBtn->currentIndex() > kOff);
}

void OSDViewController::selectPrivacyCoverOption() { updatePrivacyCoverUI(); }

PrivacyCoverEditWindowController* OSDViewController::pcewc() const { return m_pcewc; }

void OSDViewController::editPrivacyCoverArea()
{
    if (m_pcewc)
        return;
    m_pcewc = new PrivacyCoverEditWindowController(QStringLiteral("PrivacyCoverEditWindowController"),
        EditorChannel::idAt(device(), chn()), m_osdMaskArea, window());
    m_pcewc->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the result arrives through finished, which QDialog emits for
    // acceptance and rejection alike.
    connect(m_pcewc, &QDialog::finished, this, [this] { editorEnded(); });
    m_pcewc->open();
}

void OSDViewController::editorEnded()
{
    if (!m_pcewc)
        return;
    // Read before closeEditor, which clears m_pcewc and schedules the editor's deletion.
    m_osdMaskArea = m_pcewc->areas();
    closeEditor();
}

void OSDViewController::closeEditor()
{
    if (!m_pcewc)
        return;
    // The member is cleared first, so a nested call during done() returns at the check above.
    PrivacyCoverEditWindowController* editor = m_pcewc;
    m_pcewc = nullptr;
    // When the pane is going away, done() must not call back into it through finished.
    disconnect(editor, nullptr, this, nullptr);
    if (editor->isVisible())
        editor->done(QDialog::Rejected);
    // A direct delete could destroy the editor while its own finished signal is still being
    // delivered, since editorEnded leads here.
    editor->deleteLater();
}

void OSDViewController::fetch()
{
    fetchWith<OsdValues>(CameraConfig::reading<OsdValues>(NET_CFG_OSD), [this](OsdValues& values) {
        OSDConfigMsg msg {};
        msg.isEnableTimeStamp = values[0];
        msg.isEnableDevName = values[1];
        setOsdConfigMsg(msg);
    });
}

void OSDViewController::push()
{
    // Both are taken before the write starts; the completion stores exactly this msg, even if a
    // control changed meanwhile.
    const OSDConfigMsg msg = osdConfigMsgFromUI();
    const OsdValues values = { msg.isEnableTimeStamp, msg.isEnableDevName, 0, 0, 0 };
    pushWith<OsdValues>(
        CameraConfig::writing(NET_CFG_OSD, values), [this, msg](OsdValues&) { m_osdConfigMsg = msg; });
}
