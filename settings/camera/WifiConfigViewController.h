#pragma once

// The camera's wireless pane: the network the camera joins with its encryption and keys
// (read as WifiConfig, written as WifiSetting, NET_CFG_WIFI), a scan for access points
// (NET_CFG_WIFI_SCAN) and the access points found, ten to a page (NET_CFG_WIFI_LIST),
// whose click takes a network's name and encryption into the form. A name or key that
// is not ASCII or does not fit its field is refused, never sent empty. The sheet offers
// the pane only to cameras with Wi-Fi. Main thread.

#include "admin/SettingViewController.h"
#include "core/widgets/ExtendedTableViewDelegate.h"
#include "core/widgets/KOVTableView.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>

#include <cstdint>

// One access point of a scan, from its text "name+MAC+signal+field+encryption".
struct tagWifiAPInfo {
    QString ssid; // at most 63 characters
    QString mac; // at most 17 characters
    int signal = 0; // a percentage
    std::int8_t field = 0; // not used
    std::int8_t encryptType = 0;
};

class WifiConfigViewController : public SettingViewController, public ExtendedTableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = WIFI_LIST_PAGE_MAX;
    // The page buttons, by tag.
    enum JumpTag { JumpPrevious = 0, JumpNext = 1, JumpTyped = 2 };
    // The table's columns, by identifier.
    static const QString kColumnSsid;
    static const QString kColumnSignal;
    static const QString kColumnEncrypType;

    explicit WifiConfigViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~WifiConfigViewController() override;

    QString description() const override; // "WifiConfig_Wireless"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // ---- Actions
    void scan();
    void jump(int tag);
    void encrypTypeSelect();
    // Reads the page of the scan that starts at `startNo`.
    void fetchWifiListWithStartNo(int startNo);

    void setWifiConfig(const WifiConfig& config);
    WifiConfig wifiConfig() const { return m_wifiConfig; }
    void setWifiList(const WifiList& list);
    WifiList wifiList() const { return m_wifiList; }
    int totalPageCnt() const { return m_totalPageCnt; }
    void setTotalPageCnt(int count);
    int curPage() const { return m_curPage; }
    void setCurPage(int page);

    void updateWifiConfigUI();
    void updatePswViewUI();
    // The record to write; nothing when a text is not ASCII or does not fit its field.
    std::optional<WifiSetting> wifiSettingFromUI() const;

    // ---- The table
    int numberOfRowsInTableView() const;
    void tableViewDidClickedRow(KOVTableView* tableView, int row) override;
    static bool getInfo(tagWifiAPInfo* info, const QByteArray& ap);
    static QString stringFromEncrypType(int type);
    // The level 0..4 of a signal, and the name of its image ("wifi0" .. "wifi4").
    static int signalLevel(int signal);
    static QString signalImageName(int signal);
    // The text of access point `row` of the page shown (within its 128 bytes).
    QByteArray accessPoint(int row) const;

    // ---- Outlets (not owned)
    KOVTableView* wifiListTV() const { return m_wifiListTV; }
    QStandardItemModel* wifiListModel() const { return m_model; }
    QLabel* totalPageCntTF() const { return m_totalPageCntTF; }
    QLineEdit* curPageTF() const { return m_curPageTF; }
    QPushButton* scanButton() const { return m_scanButton; }
    QLineEdit* ssidTF() const { return m_ssidTF; }
    QComboBox* encrypTypeBtn() const { return m_encrypTypeBtn; }
    QWidget* pswView() const { return m_pswView; }
    QWidget* wepZone() const { return m_wepZone; }
    QWidget* wpaZone() const { return m_wpaZone; }
    QComboBox* authModeBtn() const { return m_authModeBtn; }
    QComboBox* keyFormatBtn() const { return m_keyFormatBtn; }
    QComboBox* defaultKeyBtn() const { return m_defaultKeyBtn; }
    QLineEdit* keyTF(int number) const; // 1 to 4
    QComboBox* keyLenBtn(int number) const; // 1 to 4
    QLineEdit* pskTF() const { return m_pskTF; }

protected:
    void loadView() override;

private:
    void updateWifiListUI();

    WifiConfig m_wifiConfig {};
    WifiList m_wifiList {};
    int m_totalPageCnt = 0;
    int m_curPage = 0;
    QPointer<KOVTableView> m_wifiListTV;
    QPointer<QStandardItemModel> m_model;
    QPointer<QLabel> m_totalPageCntTF;
    QPointer<QLineEdit> m_curPageTF, m_ssidTF, m_pskTF;
    QPointer<QLineEdit> m_keyTF[4];
    QPointer<QPushButton> m_scanButton;
    QPointer<QComboBox> m_encrypTypeBtn, m_authModeBtn, m_keyFormatBtn, m_defaultKeyBtn;
    QPointer<QComboBox> m_keyLenBtn[4];
    QPointer<QWidget> m_pswView, m_wepZone, m_wpaZone;
};
