#pragma once

// The recorder's firmware pane (no Refresh, no Save): either the recorder's own
// firmware from a local file (NVR_CFG_UPGRADE; the library sends the file), followed by
// the restart wait (NVRRestartWait, the upgrade row), or the firmware of one camera bound
// to a recorder channel, chosen from the table of the recorder's enabled and connected
// cameras (at most 12 channels; each row read with NVR_CFG_CHANNEL_INFO). Two radio
// buttons choose the mode; each time the view is shown the pane returns to the recorder
// mode, and the camera mode is offered unless the recorder is a "QR4420XA" or its device
// record cannot be read. Only a listed camera of a channel the recorder has, whose "vid" is
// not 0, can be upgraded; its result shows in its row. While an upgrade or its wait runs,
// the mode and a new showing of the view change nothing, and the sheet cannot be closed.
// No request of this pane raises an alert. Main thread.

#include "admin/SettingViewController.h"
#include "settings/recorder/NVRRestartWait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <vector>

// One camera row of the upgrade table.
struct ipcInfo4Upgrade {
    QString channel; // the channel number in decimal
    QString deviceName;
    QString sysVer;
    QString appVer;
    QString result; // empty until this camera was upgraded here
    int iEnable = 0;
    int iStatus = 0;
    int iVid = 0;
};

class NVRUpgradeViewController : public SettingViewController {
    Q_OBJECT
public:
    // The model whose cameras the recorder cannot upgrade.
    static constexpr const char* kNoCameraUpgradeModel = "QR4420XA";
    enum Column { ColumnChannel, ColumnDevName, ColumnSysVer, ColumnAppVer, ColumnResult, ColumnCount };

    explicit NVRUpgradeViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~NVRUpgradeViewController() override;

    QString description() const override; // "NVRUpgrade_Title"
    std::uint64_t option() const override { return 0; }
    void fetch() override { }
    void push() override { }

    // Each time the view is shown: the table emptied, the recorder mode, the camera mode
    // offered by the device record. Nothing while an upgrade or its wait runs.
    void viewDidAppear();
    // A radio button of tag 0 (recorder) or 1 (cameras).
    void upgradeChoose(int tag);
    void browseNVRUpdateFile();
    void NVRUpgradeStartup();
    void browseFile4IPCUpgrade();
    void IPCUpgrade();
    // The table's selection (-1: none).
    void selectionChanged(int row);

    // The rows of the recorder's cameras (device I/O, on the request's thread).
    static std::vector<ipcInfo4Upgrade> getIPCInfo(const RequestContext& context);

    bool isBusy() const { return m_upgrading || m_wait.isRunning(); }
    const std::vector<ipcInfo4Upgrade>& rows() const { return m_ipcInfoArray; }
    int channelMask() const { return m_iChannel4Upgrade; }
    int selectedRow() const { return m_iSelectedRow; }

    QRadioButton* radioBtnNVRUpgrade() const { return m_radioBtnNVRUpgrade; }
    QLineEdit* textNVRUpgradeFilePath() const { return m_textNVRUpgradeFilePath; }
    QPushButton* btnNVRBrowse() const { return m_btnNVRBrowse; }
    QPushButton* btnNVRUpgrade() const { return m_btnNVRUpgrade; }
    QRadioButton* radioIPCUpgrade() const { return m_radioIPCUpgrade; }
    QLineEdit* textIPCUpgradeFilePath() const { return m_textIPCUpgradeFilePath; }
    QPushButton* btnIPCBrowse() const { return m_btnIPCBrowse; }
    QPushButton* btnIPCUpgrade() const { return m_btnIPCUpgrade; }
    QLabel* upgradeResult() const { return m_upgradeResult; }
    QTableWidget* tableView() const { return m_tableView; }

protected:
    void loadView() override;
    void showEvent(QShowEvent* event) override;

private:
    void ipcUpgradeEnable(bool enabled);
    void allBtnEnabledAboutNVR(bool enabled);
    void allBtnEnabledAboutIPC(bool enabled);
    void radioNVRBtnEnable(bool enabled);
    void btnEnableWhenNVRUpgrade(bool enabled);
    void btnEnableWhenIPCUpgrade(bool enabled);
    void loadIPCData();
    void reloadTable();
    void showResult(const char* key);
    QString fileSelect();

    NVRRestartWait m_wait { this };
    std::vector<ipcInfo4Upgrade> m_ipcInfoArray;
    bool m_camerasOffered = false; // the recorder upgrades its cameras (the last look-up said so)
    int m_iChannel4Upgrade = -1;
    int m_iSelectedRow = -1;
    int m_iSelectedTag = 0;
    bool m_upgrading = false;
    bool m_reloading = false;
    QPointer<QRadioButton> m_radioBtnNVRUpgrade;
    QPointer<QLineEdit> m_textNVRUpgradeFilePath;
    QPointer<QPushButton> m_btnNVRBrowse;
    QPointer<QPushButton> m_btnNVRUpgrade;
    QPointer<QRadioButton> m_radioIPCUpgrade;
    QPointer<QLineEdit> m_textIPCUpgradeFilePath;
    QPointer<QPushButton> m_btnIPCBrowse;
    QPointer<QPushButton> m_btnIPCUpgrade;
    QPointer<QLabel> m_IPCPathTitle;
    QPointer<QLabel> m_upgradeResult;
    QPointer<QTableWidget> m_tableView;
};
