#pragma once

// The camera's ONVIF pane: the ONVIF and RTSP ports (PortInfo, NET_CFG_PORT_INFO) and, by
// the camera's model class, the switch of its ONVIF agent (read as "OnvifAgentStat",
// switched with NET_CFG_ONVIF_AGENT_ENABLE / _DISABLE) or its authentication flag
// (NET_CFG_ONVIF_ANONYMOUS). A control is written only when the last read read it; a
// save after a failed read of the port record is refused. A saved port restarts the
// camera's service: the pane counts kRestartSteps steps down, busy, before it reports
// completion. Models without ONVIF get the not-supported cover. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <chrono>

class OnvifSheetController : public SettingViewController {
    Q_OBJECT
public:
    enum class ModelClass {
        Agent, // 3001..3999, 6001..6999: the agent switch and the RTSP port
        Authentication, // 1..2999, 5001..5999, 7001..7999: the authentication choice
        Other, // the ONVIF port only
    };
    static ModelClass modelClass(int model);
    // The ports the ONVIF port may not take.
    static bool isUnsafePort(int port);
    // The highest port the fields take, and the one that has a message of its own.
    static constexpr int kHighestPort = 65533;
    static constexpr int kRefusedPort = 88;
    // The restart countdown: kRestartSteps steps of restartStep() (1 s) each.
    static constexpr int kRestartSteps = 20;
    static constexpr std::chrono::milliseconds kRestartStep { 1000 };
    static std::chrono::milliseconds restartStep();
    // Tests shorten the steps; zero goes back to kRestartStep.
    static void setRestartStep(std::chrono::milliseconds step);

    explicit OnvifSheetController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "ONVIF"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // The ONVIF port checks in order, each refusal with its alert; true: the port may be saved.
    bool portCheck();
    // The port fields' clamp: the integer value within 0..kHighestPort.
    void textFieldDidChangeValue(QLineEdit* field);
    // The switch: both port fields enabled exactly while it is on.
    void onClickEnableOnvif();
    void enableOnvifGroupHide(bool hidden);
    void rtspPortHide(bool hidden);
    void onvifAuthHide(bool hidden);
    // Shows an authentication flag reply: "isEnable" selects its item when "result" is 0.
    void onGetConfig(const QByteArray& reply);

    int iModel() const { return m_model; }
    int iP2PPort() const { return m_p2pPort; }
    PortInfo portInfo() const { return m_portInfo; }

    // ---- Outlets (not owned)
    QLabel* enableOnvifTitle() const { return m_enableOnvifTitle; }
    QCheckBox* enableOnvifCheck() const { return m_enableOnvifCheck; }
    QLabel* msg() const { return m_msg; }
    QLabel* rtspPortTitle() const { return m_rtspPortTitle; }
    QLineEdit* rtspPort() const { return m_rtspPort; }
    QLabel* tfPortLab() const { return m_tfPortLab; }
    QLineEdit* tfPort() const { return m_tfPort; }
    QLabel* authBtnLab() const { return m_authBtnLab; }
    QComboBox* authBtn() const { return m_authBtn; }
    QLabel* onvifNoteLab() const { return m_onvifNoteLab; }
    QLabel* onvifPortErrorLab() const { return m_onvifPortErrorLab; }

Q_SIGNALS:
    // The status text changed (the countdown's steps, completion).
    void msgChanged(const QString& text);

protected:
    void loadView() override;
    void viewDidLoad() override;
    // The port record is sent back whole: no save before it was read.
    bool pushNeedsFetch() const override { return true; }

private:
    // The second step of a read: the port record and, when asked, the authentication flag.
    void readPorts(bool readAuthentication);
    void setMsg(const QString& text);
    void refused(const char* textKey);

    int m_model = 0;
    int m_p2pPort = 0;
    PortInfo m_portInfo {};
    bool m_agentRead = false; // the last read read "OnvifAgentStat"
    bool m_authRead = false; // the last read read the authentication flag
    int m_reportedAuth = 0;
    QPointer<QLabel> m_enableOnvifTitle, m_msg, m_rtspPortTitle, m_tfPortLab, m_authBtnLab, m_onvifNoteLab,
        m_onvifPortErrorLab;
    QPointer<QCheckBox> m_enableOnvifCheck;
    QPointer<QLineEdit> m_rtspPort, m_tfPort;
    QPointer<QComboBox> m_authBtn;
};
