#pragma once

// The recorder's camera channels: the channel table (one row per channel, up to 12;
// the selected row grows into its ChannelInfoCellView editor) and the cameras the
// recorder sees on its network (a KOVTableView whose clicks the pane takes). A click
// on a camera copies it into the selected channel's editor; Add binds the edited camera
// (NVR_CFG_ADD_IPC), Remove unbinds the selected channel (NVR_CFG_REMOVE_IPC), and the
// check box switches the recorder's automatic adding (NVR_CFG_AUTO_ADD_IPC); each is
// followed by a read of the channels. Every request runs on the global queue, the
// camera list read included; the password goes only into the record sent. Main thread.

#include "admin/SettingViewController.h"
#include "core/widgets/ExtendedTableViewDelegate.h"
#include "core/widgets/KOVTableView.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>

#include <array>
#include <vector>

class ChannelInfoCellView;

class IPCManageViewController : public SettingViewController, public ExtendedTableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxCameras = 128;
    static constexpr double kExpandedRowHeight = 254.0;
    static constexpr double kRowHeight = 31.0;

    // The pane's channel list: the rows shown, and which rows' reads the gateway refused.
    struct ChannelList {
        std::array<NvrChannelEntry, 12> chnInfo {};
        std::array<bool, 12> refused {};
        int cnt = 0;
    };

    explicit IPCManageViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~IPCManageViewController() override;

    QString description() const override; // "IPCManage_Title"
    std::uint64_t option() const override { return SVCOptionRefresh; }
    void fetch() override;
    void push() override { }

    // Binds the picked camera to the chosen channel, or unbinds the chosen channel. One at a
    // time: while one is on its way both buttons are off and a second call does nothing.
    void add();
    void remove();
    void switchAutoAdd();
    // Reads the recorder's camera list again.
    void discovery();

    // 0 when the entry may be sent; 1 no name, 2 no address, 3 web port above 65535, 4 no user name.
    static int parserChannelInfo(const NvrChannelEntry& entry);
    static QString errMsg(int error);

    void tableViewDidClickedRow(KOVTableView* tableView, int row) override;

    const ChannelList& nvrIPCList() const { return m_list; }
    const std::vector<IpcListNode>& ipcList() const { return m_ipcList; }
    bool autoAddIPC() const { return m_autoAddIPC; }
    QTableWidget* chnInfoTV() const { return m_chnInfoTV; }
    KOVTableView* ipcTV() const { return m_ipcTV; }
    QCheckBox* autoAddTitle() const { return m_autoAddTitle; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* removeButton() const { return m_removeButton; }
    QPushButton* discoveryButton() const { return m_discoveryButton; }
    // The editor of channel row `row`, when the row exists.
    ChannelInfoCellView* editor(int row) const;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    struct Read {
        bool autoAddSupported = true;
        ChannelList list;
        int autoAdd = 0;
    };

    void setNvrIPCList(const ChannelList& list);
    void setIpcList(std::vector<IpcListNode> list);
    void updateRowHeights();
    int selectedChannelRow() const;
    // Sends an Add or Remove (a write of the pane's), with its failure alert, then reads the
    // channels again.
    void bindCommand(std::function<bool(const RequestContext&)> send, const char* failureKey);
    void setBindingEnabled(bool enabled);
    static QString cameraTitle(const IpcListNode& node);

    ChannelList m_list;
    std::vector<IpcListNode> m_ipcList;
    bool m_autoAddIPC = false;
    bool m_binding = false; // an Add or Remove on its way
    QPointer<QTableWidget> m_chnInfoTV;
    QPointer<KOVTableView> m_ipcTV;
    QPointer<QStandardItemModel> m_ipcModel;
    QPointer<QCheckBox> m_autoAddTitle;
    QPointer<QPushButton> m_addButton;
    QPointer<QPushButton> m_removeButton;
    QPointer<QPushButton> m_discoveryButton;
};
