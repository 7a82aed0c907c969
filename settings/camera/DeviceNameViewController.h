#pragma once

// The camera's name pane: one field, read and written as a 128-byte GB18030 text
// with NET_CFG_DEVICE_NAME. The field's filter takes 0 to 20 letters, digits, "_"
// and "-" as typed; a name read from the camera is shown as it is and, saved
// unchanged, written back with the same bytes (cut to 127 bytes at a character
// boundary). A failed write is reported. Main thread.

#include "admin/SettingViewController.h"
#include "core/helpers/XStringFomatter.h"

#include <QLineEdit>
#include <QPointer>

class DeviceNameViewController : public SettingViewController {
    Q_OBJECT
public:
    static constexpr int kNameBytes = 128;
    static constexpr int kMaxTypedLength = 20;

    explicit DeviceNameViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "DeviceName_Name"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // The name shown: the setter stores it and shows it; the getter reads the field.
    QString devName();
    void setDevName(const QString& name);

    QLineEdit* deviceName() const { return m_deviceName; }
    XStringFomatter* deviceNameFormatter() const { return m_deviceNameFormatter; }

protected:
    void loadView() override;

private:
    QPointer<QLineEdit> m_deviceName;
    QPointer<XStringFomatter> m_deviceNameFormatter;
    QString m_devName;
};
