#pragma once

// The camera's PTZ start-up pane: where a pan-tilt camera goes when it starts (nowhere,
// its home position, a stored preset, or on models 50 and 5094 its guard position), the
// start-up mode of NET_CFG_PTZ_SELFTEST_MODE with, for "Go to preset position", the
// preset of NET_CFG_PTZ_SELFTEST_PRESET. The option pop-up's items carry the mode as
// their tag. Save writes the mode, then for a preset the chosen preset's name; it is
// refused until a fetch succeeded (the controls hold placeholders before). Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QPointer>
#include <QStringList>

class PTZStartupOptionViewController : public SettingViewController {
    Q_OBJECT
    // YES exactly while the chosen start-up option is "Go to preset position": the preset
    // pop-up is shown (and used by Save) only then.
    Q_PROPERTY(bool hidePresetOption READ isHidePresetOption NOTIFY hidePresetOptionChanged)
public:
    // The start-up mode tags (the values of NET_CFG_PTZ_SELFTEST_MODE).
    enum StartUpTag { DisableTag = 0, HomeTag = 1, PresetTag = 2, GuardTag = 3 };

    explicit PTZStartupOptionViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~PTZStartupOptionViewController() override;

    QString description() const override; // "PTZStartupOption_Title"
    std::uint64_t option() const override { return SVCOptionRefresh | SVCOptionSave; }
    void fetch() override;
    void push() override;

    // The models whose third option is the guard position instead of a preset.
    static bool hasGuardPosition(int model) { return model == 50 || model == 5094; }
    // The three option titles for the current model.
    QStringList availableSelfTestMode() const;
    // Refills the option pop-up for the current model (item i tagged i, the third tagged
    // 3 on the guard models) and chooses the stored mode's item again.
    void updateStartUpOption();
    void setModel(int model) override;

    int selfTestMode() const { return m_selfTestMode; }
    // Stores the mode, chooses its item (none when no item carries it) and updates hidePresetOption.
    void setSelfTestMode(int mode);
    QString selfTestPresetName() const { return m_selfTestPresetName; }
    // Stores the name and refills the preset pop-up, choosing that preset when listed.
    void setSelfTestPresetName(const QString& name);
    const PresetPointList& presetPointList() const { return m_presetPointList; }
    void setPresetPointList(const PresetPointList& list) { m_presetPointList = list; }
    // The option pop-up's action.
    void startOptionButtonAction();
    bool isHidePresetOption() const { return m_hidePresetOption; }

    QComboBox* startUpOptionsBtn() const { return m_startUpOptionsBtn; }
    // Stores the option pop-up and fills it for the current model.
    void setStartUpOptionsBtn(QComboBox* popup);
    QComboBox* presetOptionBtn() const { return m_presetOptionBtn; }

signals:
    void hidePresetOptionChanged(bool on);

protected:
    void loadView() override;
    // Save writes the option pop-up's choice, which holds a placeholder before a read.
    bool pushNeedsFetch() const override { return true; }

private:
    void setHidePresetOption(bool on);
    void updateStartUpModeUI();
    void updateStartUpPresetUI();

    int m_selfTestMode = DisableTag;
    QString m_selfTestPresetName;
    PresetPointList m_presetPointList {};
    bool m_hidePresetOption = false;
    QPointer<QComboBox> m_startUpOptionsBtn, m_presetOptionBtn;
    QPointer<QLabel> m_presetLabel;
};
