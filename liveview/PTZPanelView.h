#pragma once

// The controls of the live view's PTZ panel, laid out: the direction buttons
// (ptzZone over the background ptzBkView), the zoom buttons (zoomZone), the focus
// buttons and their label, the speed slider, and the preset and cruise area
// (cruiseZone) with its two pop-ups and five buttons. The panel is kHeight points
// high. The buttons carry their tags: PTZ buttons 0 .. 14 (the live view maps them
// to command codes), preset buttons 0 add, 1 delete, 2 go, cruise buttons 0 start,
// 1 stop. The live view reads and steers the controls. Main thread.

#include <QWidget>

#include <vector>

class PTZButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class PTZPanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 466;

    explicit PTZPanelView(QWidget* parent = nullptr);

    QWidget* ptzZone() const { return m_ptzZone; }
    QLabel* ptzBkView() const { return m_ptzBkView; }
    QWidget* zoomZone() const { return m_zoomZone; }
    PTZButton* foscusAdd() const { return m_foscusAdd; }
    PTZButton* foscusSub() const { return m_foscusSub; }
    QLabel* foscusTip() const { return m_foscusTip; }
    QSlider* horizontalSlider() const { return m_horizontalSlider; }
    QWidget* cruiseZone() const { return m_cruiseZone; }
    QComboBox* presetPointListBtn() const { return m_presetPointListBtn; }
    QComboBox* cruiseMapListBtn() const { return m_cruiseMapListBtn; }
    QPushButton* presetAddBT() const { return m_presetAddBT; }
    QPushButton* presetDelete() const { return m_presetDelete; }
    QPushButton* presetRun() const { return m_presetRun; }
    QPushButton* cruiseStartBT() const { return m_cruiseStartBT; }
    QPushButton* cruiseStopBT() const { return m_cruiseStopBT; }
    QPushButton* patrolSetting() const { return m_patrolSetting; }
    QLineEdit* presetNameTF() const { return m_presetNameTF; }
    // Every hold-to-move button, by tag.
    const std::vector<PTZButton*>& ptzButtons() const { return m_ptzButtons; }
    PTZButton* ptzButton(int tag) const;
    // The preset and cruise buttons; their tag is the "tag" property.
    static int tagOf(const QObject* sender);

private:
    PTZButton* makeButton(int tag, const QString& text, QWidget* parent);
    QPushButton* makeAction(const char* name, const QString& key, int tag, QWidget* parent);

    QWidget* m_ptzZone = nullptr;
    QLabel* m_ptzBkView = nullptr;
    QWidget* m_zoomZone = nullptr;
    PTZButton* m_foscusAdd = nullptr;
    PTZButton* m_foscusSub = nullptr;
    QLabel* m_foscusTip = nullptr;
    QSlider* m_horizontalSlider = nullptr;
    QWidget* m_cruiseZone = nullptr;
    QComboBox* m_presetPointListBtn = nullptr;
    QComboBox* m_cruiseMapListBtn = nullptr;
    QPushButton* m_presetAddBT = nullptr;
    QPushButton* m_presetDelete = nullptr;
    QPushButton* m_presetRun = nullptr;
    QPushButton* m_cruiseStartBT = nullptr;
    QPushButton* m_cruiseStopBT = nullptr;
    QPushButton* m_patrolSetting = nullptr;
    QLineEdit* m_presetNameTF = nullptr;
    std::vector<PTZButton*> m_ptzButtons;
};
