#pragma once

// The camera's PTZ speed pane: how fast the camera pans and tilts (one of five speeds,
// NET_CFG_PTZ_SPEED) and, on cameras whose product record has the focus bit, automatic
// focus on or off (NET_CFG_AUTO_FOCUS). Every request runs on the pane's own serial
// queue "ipc.queue.ptz", so a Save pressed during a fetch runs after it. Save sends a
// speed only when one is selected (a speed the camera reported outside 0..4 selects
// none) and the focus only as the last fetch found it: the switch when its state was
// read, "off" to a camera without automatic focus, nothing when either read failed.
// The recorder's PTZ speed pane derives from it. Main thread; the queue is released
// off the main thread, so closing the pane never waits for a request.

#include "admin/SettingViewController.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QStringList>

#include <memory>

class PTZSpeedViewController : public SettingViewController {
    Q_OBJECT
public:
    static constexpr int kSpeeds = 5; // 0 very fast .. 4 very slow
    static constexpr int kFocusOpen = 0; // switcher items
    static constexpr int kFocusClose = 1;
    // The XML reply buffer of NET_CFG_AUTO_FOCUS.
    static constexpr int kReplySize = 1024;

    explicit PTZSpeedViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~PTZSpeedViewController() override;

    QString description() const override; // "PTZSpeed_Title"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // The speed titles (localized), by value.
    static QStringList availableSpeed();
    int speed() const { return m_speed; }
    // Stores the speed and shows it: 0..4 selects that item, any other value leaves the
    // pop-up without a selection.
    void setSpeed(int speed);
    void updateSpeedUI();
    // The selected item's index; -1 without one.
    int ptzSpeedFromUI() const;
    void displayAutoFocus(bool shown);
    void autoFocusAddItems();
    void onChange();

    // Device I/O, on the request's thread. YES when the product record reads and has
    // the focus bit; nothing when it cannot be read.
    static std::optional<bool> supportAutoFocus(const RequestContext& context);
    // YES when the read succeeds, the reply parses, its "result" is 0 and its "switch"
    // above 0; NO when it says off; nothing when it cannot be read or refuses.
    static std::optional<bool> getAutoFocusEnabled(const RequestContext& context);
    static bool setAutoFocusEnabled(const RequestContext& context, bool enabled);

    QComboBox* speedBtn() const { return m_speedBtn; }
    QLabel* autoFocusTitle() const { return m_autoFocusTitle; }
    QComboBox* autoFocusSwitcher() const { return m_autoFocusSwitcher; }
    QLabel* channelLab() const { return m_channelLab; }
    QComboBox* channelButton() const { return m_channelButton; }
    // Stores the speed pop-up and fills it with the speed titles.
    void setSpeedBtn(QComboBox* popup);

protected:
    void loadView() override;
    // Makes the serial queue and hides the channel controls; the base's set-up is not run.
    void viewDidLoad() override;
    // The pane's serial queue (made on first use).
    DispatchQueue& requestQueue() override;
    void serialQueueInit();
    bool pushNeedsFetch() const override { return true; }

private:
    // What Save may send of the focus, as the last fetch found it.
    enum class FocusWrite { None, Off, Switch };

    int m_speed = -1;
    FocusWrite m_focusWrite = FocusWrite::None;
    std::shared_ptr<DispatchQueue> m_queue;
    QPointer<QComboBox> m_speedBtn, m_autoFocusSwitcher, m_channelButton;
    QPointer<QLabel> m_autoFocusTitle, m_channelLab;
};
