#pragma once

// The camera's factory-reset pane: one button that resets the camera to its factory
// settings after a confirmation (NET_CFG_RESTORE_FACTORY) and hands the reconnection
// ("restore to factory", 100 s, logged out with reset) to the sheet. It uses neither
// Refresh nor Save. The recorder's reset pane derives from it: it sends its own command
// in performReset and then calls onRestore. Main thread.

#include "admin/SettingViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

class RestoreToFactoryViewController : public SettingViewController {
    Q_OBJECT
public:
    static constexpr int kReloadWait = 100;

    explicit RestoreToFactoryViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "RestoreToFactory_Title"
    std::uint64_t option() const override; // none
    void fetch() override; // nothing
    void push() override; // nothing

    // The button: the confirmation, then performReset.
    void factoryReset();
    // The reset command, then onRestore or the failure alert. Subclasses replace it.
    virtual void performReset();
    // Tells the sheet the device is being reset.
    virtual void onRestore();

    QPushButton* resetButton() const { return m_resetButton; }

protected:
    void loadView() override;

private:
    QPointer<QLabel> m_caption;
    QPointer<QPushButton> m_resetButton;
};
