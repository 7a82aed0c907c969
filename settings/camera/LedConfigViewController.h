#pragma once

// The camera's IR-cut mode pane: the mode popup and, in the manual mode (1), the two
// radio buttons that switch the infrared lights (tag 0: NET_CFG_IR_LED_ON with 0, tag 1:
// NET_CFG_IR_LED_OFF with 1). No Save: each choice of the operator is written at once on
// the pane's serial queue, in order; the controls show the stored IRCutState, which only a
// read or the camera's IR-cut notice replaces, and a failed write puts them back to it
// with one alert. A state other than 0 and 1 shows neither radio on. Main thread.

#include "admin/SettingViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPointer>
#include <QWidget>

#include <memory>

class CameraLiveWriter;

class LedConfigViewController : public SettingViewController {
    Q_OBJECT
public:
    static constexpr int kManualMode = 1;

    explicit LedConfigViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~LedConfigViewController() override;

    QString description() const override; // "LedConfig_Mode"
    std::uint64_t option() const override; // none
    void fetch() override; // NET_CFG_IRCUT_STATE

    // ---- Live actions (the operator's choices)
    virtual void ledModeSelected(int index);
    virtual void ledStateSelected();

    const IRCutState& ircutState() const { return m_ircutState; }
    void setIrcutState(const IRCutState& state);

    QComboBox* ledModeBtn() const { return m_ledModeBtn; }
    QWidget* manualZone() const { return m_manualZone; }
    QAbstractButton* radio(int tag) const;

    // The tag of the first radio of `view` that is on, 0 when none is.
    static int selectionOfRadioGroupView(const QWidget* view);
    // Turns on the radios of `view` tagged `index` and every other one off.
    void selectRadioGroupView(QWidget* view, int index);

    int liveWritesPending() const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    virtual void writeLive(int code, int32_t value);
    // The controls from the stored record (also after a failed live write).
    virtual void updateIRCutStateUI();

private:
    IRCutState m_ircutState {};
    QPointer<QComboBox> m_ledModeBtn;
    QPointer<QWidget> m_manualZone;
    QPointer<QButtonGroup> m_radios;
    std::unique_ptr<CameraLiveWriter> m_writer;
    NotificationObserver m_observer;
};
