/*
 * Runs a camera's wireless pane in two halves that meet at one point. The form half loads a
 * WifiConfig into the widgets and reads the widgets back into a WifiSetting for the camera; the
 * list half starts a scan, reads one page of results at a time and parses each text into a table
 * row. A click on a row joins them by replacing the held config, and so the form, with that
 * network. The setters write straight to the widgets, so loadView must have run before fetch, a
 * scan or a page change.
 */
#include "settings/camera/WifiConfigViewController.h"

#include "core/helpers/IntegerText.h"
#include "core/widgets/KOVImages.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/NetViewController.h"
#include "settings/camera/PopUpTags.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <utility>

const QString WifiConfigViewController::kColumnSsid = QStringLiteral("ssid");
const QString WifiConfigViewController::kColumnSignal = QStringLiteral("signal");
const QString WifiConfigViewController::kColumnEncrypType = QStringLiteral("encrypType");

namespace {

// Counts key1 to key4 of the records and the elements of m_keyTF and m_keyLenBtn. Those are
// declared with their own fixed sizes, so raising this number alone would index past them.
constexpr int kKeys = 4;
constexpr int kMaxSsid = 63;
constexpr int kMaxMac = 17;

// A text copied into a record field when it is ASCII and fits with its NUL.
template <std::size_t N> bool putAscii(char (&field)[N], const QString& text)
{
    // The ASCII test comes first because toLatin1 cannot represent every character; once it has
    // passed, each character is one byte and the length test in putText sees the true length.
    return NetViewController::isAscii(text) && NetViewController::putText(field, text.toLatin1());
}

} // namespace

WifiConfigViewController::WifiConfigViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

WifiConfigViewController::~WifiConfigViewController()
{
    // The table is a child widget, destroyed by the QWidget base after this part of the object is
    // gone, so it must not keep a pointer to its delegate. The pointer is null when loadView never
    // ran.
    if (m_wifiListTV)
        m_wifiListTV->setExtendedDelegate(nullptr);
}

QString WifiConfigViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("WifiConfig_Wireless"));
}

std::uint64_t WifiConfigViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

QLineEdit* WifiConfigViewController::keyTF(int number) const
{
    // Callers count from 1 and the array from 0: number 4 gives m_keyTF[3], while 0 and 5 give a
    // null pointer.
    return number >= 1 && number <= kKeys ? m_keyTF[number - 1].data() : nullptr;
}

QComboBox* WifiConfigViewController::keyLenBtn(int number) const
{
    return number >= 1 && number <= kKeys ? m_keyLenBtn[number - 1].data() : nullptr;
}

void WifiConfigViewController::loadView()
{
    auto* column = new QVBoxLayout(this);
    // The access points: scan, table, pages.
    m_wifiListTV = new KOVTableView(this);
    // The column order name, signal, encryption is repeated as 0, 1, 2 in updateWifiListUI; change
    // both together.
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({ KOVLocalizedString(QStringLiteral("WifiConfig_SSID")),
        KOVLocalizedString(QStringLiteral("WifiConfig_Signal")),
        KOVLocalizedString(QStringLiteral("WifiConfig_Encryption")) });
    m_wifiListTV->setModel(m_model);
    m_wifiListTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_wifiListTV->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_wifiListTV->setSelectionMode(QAbstractItemView::SingleSelection);
    m_wifiListTV->horizontalHeader()->setStretchLastSection(true);
    m_wifiListTV->verticalHeader()->hide();
    // Routes row clicks to tableViewDidClickedRow; the destructor takes it back.
    m_wifiListTV->setExtendedDelegate(this);
    column->addWidget(m_wifiListTV, 1);
    auto* pages = new QHBoxLayout;
    m_scanButton = new QPushButton(KOVLocalizedString(QStringLiteral("WifiConfig_Scan")), this);
    connect(m_scanButton, &QPushButton::clicked, this, [this] { scan(); });
    pages->addWidget(m_scanButton);
    pages->addStretch();
    // Each call appends its button to the row at once, so the order of the calls below, with the
    // page field and total between them, is the order on screen. The click handler keeps only the
    // tag.
    const auto pageButton = [this, pages](const char* titleKey, int tag) {
        auto* button = new QPushButton(KOVLocalizedString(QLatin1String(titleKey)), this);
        connect(button, &QPushButton::clicked, this, [this, tag] { jump(tag); });
        pages->addWidget(button);
    };
    pageButton(KOV_KEY("WifiConfig_Previous"), JumpPrevious);
    m_curPageTF = new QLineEdit(this);
    m_curPageTF->setFixedWidth(40);
    pages->addWidget(m_curPageTF);
    pages->addWidget(new QLabel(QStringLiteral("/"), this));
    m_totalPageCntTF = new QLabel(this);
    pages->addWidget(m_totalPageCntTF);
    pageButton(KOV_KEY("WifiConfig_Next"), JumpNext);
    pageButton(KOV_KEY("WifiConfig_Go"), JumpTyped);
    column->addLayout(pages);

    // The settings form and its password area.
    auto* formHost = new QWidget(this);
    auto* form = NetViewController::paneForm(formHost);
    m_ssidTF = new QLineEdit(formHost);
    m_ssidTF->setFixedWidth(NetViewController::kFieldWidth);
    form->addRow(new QLabel(KOVLocalizedString(QStringLiteral("WifiConfig_SSID")), formHost), m_ssidTF);
    m_encrypTypeBtn = new QComboBox(formHost);
    m_encrypTypeBtn->setFixedWidth(NetViewController::kFieldWidth);
    QVector<PopUpTags::Item> types;
    // The tag of each item is the encryption value itself, so a selection goes into the record
    // without translation. The loop relies on the values from WIFI_ENCRYPT_NONE to
    // WIFI_ENCRYPT_WPA_WPA2 being consecutive.
    for (int type = WIFI_ENCRYPT_NONE; type <= WIFI_ENCRYPT_WPA_WPA2; ++type)
        types.append({ stringFromEncrypType(type), type });
    PopUpTags::fill(m_encrypTypeBtn, types);
    // The activated signal comes only from the operator's choice, not from a selection made in
    // code, which is why updateWifiConfigUI refreshes the password area itself.
    connect(m_encrypTypeBtn, &QComboBox::activated, this, [this] { encrypTypeSelect(); });
    form->addRow(
        new QLabel(KOVLocalizedString(QStringLiteral("WifiConfig_Encryption")), formHost), m_encrypTypeBtn);
    m_pswView = new QWidget(formHost);
    auto* area = new QVBoxLayout(m_pswView);
    area->setContentsMargins(0, 0, 0, 0);
    form->addRow(m_pswView);

    m_wepZone = new QWidget(m_pswView);
    auto* wep = NetViewController::paneForm(m_wepZone);
    const auto popup = [](QWidget* owner, QFormLayout* layout, const QString& caption,
                           const QVector<PopUpTags::Item>& items) {
        auto* box = new QComboBox(owner);
        box->setFixedWidth(NetViewController::kFieldWidth);
        PopUpTags::fill(box, items);
        layout->addRow(new QLabel(caption, owner), box);
        return box;
    };
    m_authModeBtn = popup(m_wepZone, wep, KOVLocalizedString(QStringLiteral("WifiConfig_AuthMode")),
        { { KOVLocalizedString(QStringLiteral("WifiConfig_Open")), 0 },
            { KOVLocalizedString(QStringLiteral("WifiConfig_Shared")), 1 },
            { KOVLocalizedString(QStringLiteral("WifiConfig_Auto")), 2 } });
    m_keyFormatBtn = popup(m_wepZone, wep, KOVLocalizedString(QStringLiteral("WifiConfig_KeyFormat")),
        { { KOVLocalizedString(QStringLiteral("WifiConfig_Hex")), 0 }, { QStringLiteral("ASCII"), 1 } });
    // Captions count from 1 and tags from 0: the item for key 1 carries tag 0, and that is what
    // defaultKey holds.
    QVector<PopUpTags::Item> keys;
    for (int i = 0; i < kKeys; ++i)
        keys.append(
            { QStringLiteral("%1 %2").arg(KOVLocalizedString(QStringLiteral("WifiConfig_Key"))).arg(i + 1),
                i });
    m_defaultKeyBtn
        = popup(m_wepZone, wep, KOVLocalizedString(QStringLiteral("WifiConfig_DefaultKey")), keys);
    for (int i = 0; i < kKeys; ++i) {
        m_keyTF[i] = new QLineEdit(m_wepZone);
        m_keyTF[i]->setEchoMode(QLineEdit::Password);
        m_keyTF[i]->setFixedWidth(NetViewController::kFieldWidth);
        wep->addRow(
            new QLabel(
                QStringLiteral("%1 %2").arg(KOVLocalizedString(QStringLiteral("WifiConfig_Key"))).arg(i + 1),
                m_wepZone),
            m_keyTF[i]);
        m_keyLenBtn[i] = popup(m_wepZone, wep, KOVLocalizedString(QStringLiteral("WifiConfig_KeyLength")),
            { { KOVLocalizedString(QStringLiteral("WifiConfig_64Bit")), 0 },
                { KOVLocalizedString(QStringLiteral("WifiConfig_128Bit")), 1 } });
    }
    m_wpaZone = new QWidget(m_pswView);
    auto* wpa = NetViewController::paneForm(m_wpaZone);
    m_pskTF = new QLineEdit(m_wpaZone);
    m_pskTF->setEchoMode(QLineEdit::Password);
    m_pskTF->setFixedWidth(NetViewController::kFieldWidth);
    wpa->addRow(new QLabel(KOVLocalizedString(QStringLiteral("WifiConfig_Key")), m_wpaZone), m_pskTF);
    area->addWidget(m_wepZone);
    area->addWidget(m_wpaZone);
    column->addWidget(formHost);

    // Needs the page widgets made above. Until a list arrives the pane shows page 1 of 0, and with
    // a total of 0 jump refuses every target.
    setCurPage(0);
    setTotalPageCnt(0);
    // Gives the two zones their first visibility; without it both would show until a config is
    // loaded.
    updatePswViewUI();
}

// ---------------------------------------------------------------------------------------------------
// Settings

void WifiConfigViewController::setWifiConfig(const WifiConfig& config)
{
    // Stored before the widgets are filled, because updateWifiConfigUI reads the member and not
    // the argument.
    m_wifiConfig = config;
    updateWifiConfigUI();
}

void WifiConfigViewController::updateWifiConfigUI()
{
    const WifiConfig& c = m_wifiConfig;
    m_ssidTF->setText(safetyText(c.ssid));
    PopUpTags::selectItemWithTag(m_encrypTypeBtn, c.encryptType);
    m_pskTF->setText(safetyText(c.psk));
    PopUpTags::selectItemWithTag(m_authModeBtn, c.authMode);
    PopUpTags::selectItemWithTag(m_keyFormatBtn, c.keyFormat);
    PopUpTags::selectItemWithTag(m_defaultKeyBtn, c.defaultKey);
    const char* keys[kKeys] = { c.key1, c.key2, c.key3, c.key4 };
    const int lengths[kKeys] = { c.key1Len, c.key2Len, c.key3Len, c.key4Len };
    for (int i = 0; i < kKeys; ++i) {
        // In the keys array the fields have become plain pointers, so the bound has to be passed
        // by hand. The size of key1 serves for all four, which holds only while they are declared
        // alike.
        m_keyTF[i]->setText(safetyText(keys[i], sizeof c.key1));
        PopUpTags::selectItemWithTag(m_keyLenBtn[i], lengths[i]);
    }
    // Comes after the encryption popup is set, since the visible zone is worked out from that
    // popup.
    updatePswViewUI();
}

void WifiConfigViewController::updatePswViewUI()
{
    const int type = PopUpTags::selectedTag(m_encrypTypeBtn, m_wifiConfig.encryptType);
    // Both zones stay alive; the one the encryption has no use for is out of the area.
    m_wepZone->setHidden(type != WIFI_ENCRYPT_WEP);
    // A range test, so the WPA values must stay consecutive: WPA, WPA2 and WPA/WPA2 show this
    // zone, WEP shows the other, and no encryption hides both.
    m_wpaZone->setHidden(!(type >= WIFI_ENCRYPT_WPA && type <= WIFI_ENCRYPT_WPA_WPA2));
}

void WifiConfigViewController::encrypTypeSelect() { updatePswViewUI(); }

std::optional<WifiSetting> WifiConfigViewController::wifiSettingFromUI() const
{
    const WifiConfig& c = m_wifiConfig;
    // Zeroed first, so bytes that no field below fills go out as zero.
    WifiSetting s {};
    s.encryptType = PopUpTags::selectedTag(m_encrypTypeBtn, c.encryptType);
    s.authMode = PopUpTags::selectedTag(m_authModeBtn, c.authMode);
    s.keyFormat = PopUpTags::selectedTag(m_keyFormatBtn, c.keyFormat);
    s.defaultKey = PopUpTags::selectedTag(m_defaultKeyBtn, c.defaultKey);
    s.key1Len = PopUpTags::selectedTag(m_keyLenBtn[0], c.key1Len);
    s.key2Len = PopUpTags::selectedTag(m_keyLenBtn[1], c.key2Len);
    s.key3Len = PopUpTags::selectedTag(m_keyLenBtn[2], c.key3Len);
    s.key4Len = PopUpTags::selectedTag(m_keyLenBtn[3], c.key4Len);
    // All six texts are checked whatever the encryption, including those in a hidden zone. The
    // first one that fails ends the check, and the half-filled record is dropped.
    if (!putAscii(s.ssid, m_ssidTF->text()) || !putAscii(s.psk, m_pskTF->text())
        || !putAscii(s.key1, m_keyTF[0]->text()) || !putAscii(s.key2, m_keyTF[1]->text())
        || !putAscii(s.key3, m_keyTF[2]->text()) || !putAscii(s.key4, m_keyTF[3]->text()))
        return std::nullopt;
    return s;
}

void WifiConfigViewController::fetch()
{
    // A successful read replaces the whole form, so edits not yet saved are overwritten.
    fetchWith<WifiConfig>(CameraConfig::reading<WifiConfig>(NET_CFG_WIFI),
        [this](WifiConfig& config) { setWifiConfig(config); });
}

void WifiConfigViewController::push()
{
    // A name or key the camera cannot store is refused: sent empty, it would take the
    // camera off its network.
    const std::optional<WifiSetting> setting = wifiSettingFromUI();
    // Nothing has been sent at this point, and the form keeps what was typed so that it can be
    // corrected.
    if (!setting) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
            KOVLocalizedString(QStringLiteral("Net_Text_Too_Long")));
        return;
    }
    // The success handler is empty because the form already shows what was written. m_wifiConfig
    // keeps the record last loaded until the next fetch or row click.
    pushWith<WifiSetting>(CameraConfig::writing(NET_CFG_WIFI, *setting), [](WifiSetting&) {});
}

// ---------------------------------------------------------------------------------------------------
// Scan and pages

void WifiConfigViewController::scan()
{
    lookupWith<bool>(
        [](const RequestContext& context) -> std::optional<bool> {
            // No slot is filled: this request yields only success or failure, and the networks
            // found are read afterwards by fetchWifiListWithStartNo.
            NetConfigParam block {};
            if (!context.center.getConfig(&block, NET_CFG_WIFI_SCAN, &context.device))
                return std::nullopt;
            return true;
        },
        // The page read begins before the scan's answer ends: the pane stays busy throughout.
        [this](bool&) { fetchWifiListWithStartNo(0); },
        [this] {
            alert(KOVLocalizedString(QStringLiteral("WifiConfig_Scan_Wifi_Failed")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}

void WifiConfigViewController::fetchWifiListWithStartNo(int startNo)
{
    using Page = std::pair<int, WifiList>;
    // The start number travels with its list, so the handler derives the page from the request
    // that was answered and not from m_curPage, which changes only when a page arrives.
    lookupWith<Page>(
        [startNo](const RequestContext& context) -> std::optional<Page> {
            Page page { startNo, WifiList {} };
            // A local copy, because the captured number is const in this lambda and the slot takes
            // a plain pointer. It also leaves page.first as requested, whatever the call does with
            // its slot.
            int start = startNo;
            NetConfigParam block {};
            block.slot[0] = &start;
            block.slot[1] = &page.second;
            if (!context.center.getConfig(&block, NET_CFG_WIFI_LIST, &context.device))
                return std::nullopt;
            return page;
        },
        [this](Page& page) {
            // Rounded up without adding to the camera's count (which may be INT_MAX).
            const int total = std::max(0, page.second.totalCnt);
            // With ten to a page, 23 networks give 2 + 1 = 3 pages and 20 give exactly 2; a
            // negative count was raised to 0 and gives none.
            setTotalPageCnt(total / kPageSize + (total % kPageSize != 0 ? 1 : 0));
            // Start 20 is page 2 here, shown to the operator as 3.
            setCurPage(page.first / kPageSize);
            setWifiList(page.second);
        });
}

void WifiConfigViewController::jump(int tag)
{
    // In 64 bits: a typed page reads as low as INT_MIN.
    qint64 target = 0;
    switch (tag) {
    case JumpPrevious:
        target = qint64(m_curPage) - 1;
        break;
    case JumpNext:
        target = qint64(m_curPage) + 1;
        break;
    case JumpTyped:
        // The operator counts from 1, so a typed 3 becomes target 2.
        target = qint64(IntegerText::intValue(m_curPageTF->text())) - 1;
        break;
    // An unknown tag leaves the target at 0 and reads the first page again, if there is one.
    default:
        break;
    }
    // Checked before the narrowing to int below. With 3 pages, targets 0 to 2 pass; Previous on
    // the first page, Next on the last and a typed 4 do nothing, and the typed text stays in the
    // field.
    if (target < 0 || target >= m_totalPageCnt)
        return;
    // Target 2 starts at entry 20. With a total taken from a fetched list the start stays below
    // the camera's count, so the product fits an int.
    fetchWifiListWithStartNo(int(target) * kPageSize);
}

void WifiConfigViewController::setTotalPageCnt(int count)
{
    m_totalPageCnt = count;
    m_totalPageCntTF->setText(QString::number(count));
}

// The member counts from 0 and the field from 1. Callers pass the zero-based page.
void WifiConfigViewController::setCurPage(int page)
{
    m_curPage = page;
    m_curPageTF->setText(QString::number(page + 1));
}

void WifiConfigViewController::setWifiList(const WifiList& list)
{
    m_wifiList = list;
    updateWifiListUI();
}

// ---------------------------------------------------------------------------------------------------
// The table

int WifiConfigViewController::numberOfRowsInTableView() const
{
    // The count comes from the camera and bounds every access to the ap array, so it is held to
    // one page: 12 becomes 10 and -1 becomes 0.
    return std::clamp(m_wifiList.curCnt, 0, kPageSize);
}

QByteArray WifiConfigViewController::accessPoint(int row) const
{
    // A row outside the page gives an empty text, which getInfo then refuses, so callers need no
    // range check of their own.
    if (row < 0 || row >= numberOfRowsInTableView())
        return {};
    const char* text = m_wifiList.ap[row];
    // The length is capped because a text may fill its whole field without a closing NUL.
    return QByteArray(text, qsizetype(strnlen(text, WIFI_AP_TEXT_LEN)));
}

void WifiConfigViewController::updateWifiListUI()
{
    const int rows = numberOfRowsInTableView();
    // Also drops the rows left over when the previous page was longer.
    m_model->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        tagWifiAPInfo info;
        // A text that does not parse still gets a row with blank cells. Skipping it would shift
        // the rows below, and a click would then look up the wrong access point.
        const bool parsed = getInfo(&info, accessPoint(row));
        auto* ssid = new QStandardItem;
        auto* signal = new QStandardItem;
        auto* type = new QStandardItem;
        if (parsed) {
            ssid->setText(info.ssid);
            const QString image = signalImageName(info.signal);
            // The image name is kept beside the picture, so a cell's level can be read back from
            // the model.
            signal->setData(image, Qt::UserRole);
            signal->setData(KOVImages::imageNamed(image), Qt::DecorationRole);
            type->setText(stringFromEncrypType(info.encryptType));
        }
        // The model takes ownership of the items and deletes those they replace.
        m_model->setItem(row, 0, ssid);
        m_model->setItem(row, 1, signal);
        m_model->setItem(row, 2, type);
    }
}

void WifiConfigViewController::tableViewDidClickedRow(KOVTableView*, int row)
{
    tagWifiAPInfo info;
    // A click on a blank row or outside the list leaves the form as it was.
    if (!getInfo(&info, accessPoint(row)))
        return;
    // Starts from a zeroed record, so the passphrase and keys of the previous network are cleared
    // and not carried over to the one clicked.
    WifiConfig config {};
    NetViewController::putText(config.ssid, info.ssid.toLatin1());
    config.encryptType = info.encryptType;
    // Only the form changes; the camera learns of the choice when push runs.
    setWifiConfig(config);
}

// Splits one scan text into its five fields: "Home+mac+78+0+2" gives the name Home, signal 78 and
// encryption 2. On refusal the result is false and info is left untouched, since nothing is
// assigned before the checks pass.
bool WifiConfigViewController::getInfo(tagWifiAPInfo* info, const QByteArray& ap)
{
    if (!info)
        return false;
    for (const char c : ap) {
        // The cast matters where char is signed: such a byte would be negative and never reach
        // 0x80.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    const QStringList parts = QString::fromLatin1(ap).split(QLatin1Char('+'));
    // An empty text splits into one part and is refused here too.
    if (parts.size() != 5)
        return false;
    info->ssid = parts.at(0).left(kMaxSsid);
    info->mac = parts.at(1).left(kMaxMac);
    info->signal = IntegerText::intValue(parts.at(2));
    info->field = static_cast<std::int8_t>(IntegerText::intValue(parts.at(3)));
    info->encryptType = static_cast<std::int8_t>(IntegerText::intValue(parts.at(4)));
    return true;
}

QString WifiConfigViewController::stringFromEncrypType(int type)
{
    switch (type) {
    case WIFI_ENCRYPT_WEP:
        return QStringLiteral("WEP");
    case WIFI_ENCRYPT_WPA:
        return QStringLiteral("WPA");
    case WIFI_ENCRYPT_WPA2:
        return QStringLiteral("WPA2");
    case WIFI_ENCRYPT_WPA_WPA2:
        return QStringLiteral("WPA/WPA2");
    // Serves WIFI_ENCRYPT_NONE as well as values this list does not know.
    default:
        return KOVLocalizedString(QStringLiteral("None"));
    }
}

int WifiConfigViewController::signalLevel(int signal)
{
    // Caps the top: 100 / 20 would be 5, a level past the highest. Below that, 45 gives 2 and 99
    // gives 4.
    if (signal > 99)
        return 4;
    // Division truncates toward zero, so -19 to -1 already give 0; only from -20 down would the
    // result turn negative.
    if (signal < -19)
        return 0;
    return signal / 20;
}

QString WifiConfigViewController::signalImageName(int signal)
{
    return QStringLiteral("wifi%1").arg(signalLevel(signal));
}
