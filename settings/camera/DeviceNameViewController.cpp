/*
 * Shows the camera's name in one text field and writes it back. A fetch decodes the record's bytes
 * and passes the text to setDevName; a save takes devName, which prefers the field's current text,
 * and encodes it into a fresh record. The typing filter limits what a user enters, while the byte
 * limit in push keeps any text, typed or fetched, inside the record.
 */
#include "settings/camera/DeviceNameViewController.h"

#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/DeviceText.h"
#include "settings/camera/NetViewController.h"

#include <QFormLayout>
#include <QLabel>

#include <cstring>

namespace {

struct DeviceNameRecord {
    char name[DeviceNameViewController::kNameBytes];
};

} // namespace

DeviceNameViewController::DeviceNameViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString DeviceNameViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("DeviceName_Name"));
}

std::uint64_t DeviceNameViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void DeviceNameViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_deviceName = new QLineEdit(this);
    m_deviceName->setFixedWidth(NetViewController::kFieldWidth);
    m_deviceNameFormatter = new XStringFomatter(m_deviceName);
    m_deviceNameFormatter->setMaxLength(kMaxTypedLength);
    m_deviceNameFormatter->setRegex(QStringLiteral("^[a-zA-Z0-9_-]{0,20}$"));
    m_deviceName->setValidator(m_deviceNameFormatter);
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("DeviceName_Label")), this), m_deviceName);
}

QString DeviceNameViewController::devName()
{
    if (m_deviceName)
        m_devName = m_deviceName->text();
    return m_devName;
}

// The stored copy serves until loadView has made the field. setText is not stopped by the
// validator, so a fetched name outside the typing rules still appears.
void DeviceNameViewController::setDevName(const QString& name)
{
    m_devName = name;
    if (m_deviceName)
        m_deviceName->setText(safetyText(name));
}

void DeviceNameViewController::fetch()
{
    fetchWith<DeviceNameRecord>(CameraConfig::reading<DeviceNameRecord>(NET_CFG_DEVICE_NAME),
        [this](DeviceNameRecord& record) { setDevName(DeviceText::fromGb18030(record.name)); });
}

void DeviceNameViewController::push()
{
    // Zeroed first because the copy below brings no terminator: at most 127 bytes are copied, so
    // the last one stays NUL.
    DeviceNameRecord record {};
    const QByteArray bytes = DeviceText::toGb18030(devName(), kNameBytes - 1);
    std::memcpy(record.name, bytes.constData(), size_t(bytes.size()));
    pushWith<DeviceNameRecord>(CameraConfig::writing(NET_CFG_DEVICE_NAME, record), {});
}
