/*
 * Lists the recorder's disks, edits the two recording options and starts the format of a chosen
 * disk. fetch() reads a RecorderDisks, and setDiskInfo() stores it in m_diskInfo and redraws the
 * table and both boxes from it. push() sends the options chosen in the boxes and, once written,
 * copies them into m_diskInfo. The same record decides whether the selected row may be formatted,
 * both when the selection changes and again at the click.
 */
#include "settings/recorder/DiskInfoViewController.h"

#include "admin/AdminDialogs.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/NetViewController.h"
#include "settings/recorder/RecorderConfig.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The confirmation's buttons, as read: Cancel first, OK second.
constexpr int kFormatConfirmed = 1;

QString text(const char* key) { return KOVLocalizedString(QLatin1String(key)); }

// An unlisted type gives an empty string, so the cell stays blank.
QString diskType(int type)
{
    switch (type) {
    case 0:
        return text("SATA Hard Drive");
    case 1:
        return text("ESATA Hard Drive");
    case 2:
        return text("USB Drive");
    default:
        return {};
    }
}

// Asked only for a disk that is not busy; objectValue() puts "Recording" first. An unlisted status
// gives a blank cell.
QString diskStatus(int status)
{
    switch (status) {
    case 0:
        return text("Unformatted");
    case 1:
        return text("Video Disk");
    case 2:
        return text("Backup Disk");
    default:
        return {};
    }
}

// Selects the item of `index`, or none when no item carries it.
void selectValue(QComboBox* popup, int index)
{
    // The recorder's value is the item's position, so a pre-record time of 3 selects "3s". With
    // six items a value of 7 gives -1, which diskConfigFromUI() takes as "keep the value read".
    if (popup)
        popup->setCurrentIndex(index >= 0 && index < popup->count() ? index : -1);
}

} // namespace

DiskInfoViewController::DiskInfoViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QStringList DiskInfoViewController::columnIdentifiers()
{
    // objectValue() compares against these strings, and loadView() sets its header labels by
    // position, so the order here and there must stay the same.
    return { QStringLiteral("num"), QStringLiteral("type"), QStringLiteral("status"), QStringLiteral("free"),
        QStringLiteral("total") };
}

QString DiskInfoViewController::description() const { return text("DiskInfo_Title"); }

void DiskInfoViewController::loadView()
{
    auto* column = new QVBoxLayout(this);
    m_diskInfoTV = new QTableWidget(0, int(columnIdentifiers().size()), this);
    m_diskInfoTV->setHorizontalHeaderLabels({ text("DiskInfo_Num"), text("DiskInfo_Type"),
        text("DiskInfo_Status"), text("DiskInfo_Free"), text("DiskInfo_Total") });
    m_diskInfoTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_diskInfoTV->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_diskInfoTV->setSelectionMode(QAbstractItemView::SingleSelection);
    m_diskInfoTV->verticalHeader()->hide();
    m_diskInfoTV->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(m_diskInfoTV);

    auto* options = new QWidget(this);
    auto* form = NetViewController::paneForm(options);
    m_diskRewriteBtn = new QComboBox(options);
    m_diskRewriteBtn->setFixedWidth(NetViewController::kFieldWidth);
    // The order of the titles is the value sent to the recorder: 0 stops recording, 1 overwrites
    // the earliest.
    setControlWithTitles(m_diskRewriteBtn, { text("Stop Recording"), text("Cover The Earliest Record") });
    form->addRow(new QLabel(text("DiskInfo_DiskFull"), options), m_diskRewriteBtn);
    m_previewTimeBtn = new QComboBox(options);
    m_previewTimeBtn->setFixedWidth(NetViewController::kFieldWidth);
    setControlWithTitles(m_previewTimeBtn,
        { text("KOV_Off"), QStringLiteral("1s"), QStringLiteral("2s"), QStringLiteral("3s"),
            QStringLiteral("4s"), QStringLiteral("5s") });
    form->addRow(new QLabel(text("DiskInfo_PreRecord"), options), m_previewTimeBtn);
    m_formatBtn = new QPushButton(text("DiskInfo_Format"), options);
    // Stays off until a row that may be formatted is selected.
    m_formatBtn->setEnabled(false);
    form->addRow(QString(), m_formatBtn);
    column->addWidget(options);

    connect(
        m_diskInfoTV, &QTableWidget::itemSelectionChanged, this, [this] { tableViewSelectionDidChange(); });
    connect(m_formatBtn, &QPushButton::clicked, this, [this] { formatDisk(); });
}

void DiskInfoViewController::setDiskInfo(const RecorderDisks& disks)
{
    // Stored before the redraw, because objectValue() and the selection handler both read
    // m_diskInfo.
    m_diskInfo = disks;
    updateDiskInfoUI();
}

void DiskInfoViewController::updateDiskInfoUI()
{
    // The widgets exist only after loadView(); data set earlier is just kept.
    if (m_diskInfoTV) {
        // A row chosen in the old list must not stay chosen for whatever disk now stands in its
        // place.
        m_diskInfoTV->clearSelection();
        m_diskInfoTV->setRowCount(m_diskInfo.info.diskCnt);
        const QStringList identifiers = columnIdentifiers();
        for (int row = 0; row < m_diskInfo.info.diskCnt; ++row) {
            // The table owns its items and deletes the one that setItem() replaces.
            for (int c = 0; c < identifiers.size(); ++c)
                m_diskInfoTV->setItem(
                    row, c, new QTableWidgetItem(objectValue(identifiers[c], row).toString()));
        }
    }
    selectValue(m_diskRewriteBtn, m_diskInfo.info.diskConfig.diskRewrite);
    selectValue(m_previewTimeBtn, m_diskInfo.info.diskConfig.previewTime);
    // Called directly because clearing an empty selection sends no signal, yet the button must
    // follow the new record.
    tableViewSelectionDidChange();
}

QVariant DiskInfoViewController::objectValue(const QString& identifier, int row) const
{
    // Checked before the cast: a negative row would turn into a huge index.
    if (row < 0 || row >= m_diskInfo.info.diskCnt)
        return {};
    const auto r = size_t(row);
    if (identifier == QLatin1String("num"))
        return row + 1;
    if (identifier == QLatin1String("type"))
        return diskType(m_diskInfo.info.type[r]);
    // Busy wins over the stored state: a busy disk with status 1 shows "Recording", not "Video
    // Disk".
    if (identifier == QLatin1String("status"))
        return m_diskInfo.info.isBusy[r] == 1 ? text("Recording") : diskStatus(m_diskInfo.info.status[r]);
    if (identifier == QLatin1String("free"))
        return capacityString(m_diskInfo.freeSpace[r]);
    if (identifier == QLatin1String("total"))
        return capacityString(m_diskInfo.totalSpace[r]);
    return {};
}

int DiskInfoViewController::selectedRow() const
{
    if (!m_diskInfoTV)
        return -1;
    const QList<QTableWidgetItem*> selected = m_diskInfoTV->selectedItems();
    // Selection is by whole single rows, so the first selected item already tells the row.
    return selected.isEmpty() ? -1 : selected.front()->row();
}

void DiskInfoViewController::tableViewSelectionDidChange()
{
    if (m_formatBtn)
        m_formatBtn->setEnabled(m_diskInfo.formattable(selectedRow()));
}

NvrDiskConfig DiskInfoViewController::diskConfigFromUI() const
{
    // Starts from the values read, so a box without a selection sends back what the recorder
    // reported.
    NvrDiskConfig config { m_diskInfo.info.diskConfig.diskRewrite, m_diskInfo.info.diskConfig.previewTime };
    if (m_diskRewriteBtn && m_diskRewriteBtn->currentIndex() >= 0)
        config.diskRewrite = m_diskRewriteBtn->currentIndex();
    if (m_previewTimeBtn && m_previewTimeBtn->currentIndex() >= 0)
        config.previewTime = m_previewTimeBtn->currentIndex();
    return config;
}

void DiskInfoViewController::fetch()
{
    fetchWith<RecorderDisks>(
        [](const RequestContext& context) -> std::optional<RecorderDisks> {
            // The request part captures nothing of the pane; the widgets are touched in the second
            // function, which receives the result.
            const auto reply = RecorderConfig::get(context, NVR_CFG_DISK_CONFIG, RecorderConfig::kLongReply);
            if (!reply)
                return std::nullopt;
            return disksFromReply(*reply);
        },
        [this](RecorderDisks& read) { setDiskInfo(read); });
}

void DiskInfoViewController::push()
{
    // Read from the boxes before the request is made and captured by value, so a change made while
    // it runs does not alter what is sent or stored.
    const NvrDiskConfig config = diskConfigFromUI();
    pushWith<NvrDiskConfig>(
        [config](const RequestContext& context) -> std::optional<NvrDiskConfig> {
            if (!RecorderConfig::set(context, NVR_CFG_DISK_CONFIG, config))
                return std::nullopt;
            return config;
        },
        [this](NvrDiskConfig& written) {
            // Just the two options are taken over; the disk list stays as last read.
            m_diskInfo.info.diskConfig.diskRewrite = written.diskRewrite;
            m_diskInfo.info.diskConfig.previewTime = written.previewTime;
        });
}

void DiskInfoViewController::formatDisk()
{
    // The row is checked at the click: the list may have changed since it was chosen.
    const int row = selectedRow();
    // Also covers a click with no row selected, where selectedRow() gives -1.
    if (!m_diskInfo.formattable(row)) {
        alert(text("DiskInfo_Formatdisk_Failed"), text("DiskInfo_Select_Disk"));
        return;
    }
    const int answer = AdminDialogs::shared().confirm(window(),
        { text("DiskInfo_Formatdisk_Tip"), text("DiskInfo_Format_Lossallfile"), AdminDialogs::Style::Warning,
            { text("Cancel"), text("OK") } });
    // The answer is the button's position, so Cancel (0) and any other value leave the disk alone.
    if (answer != kFormatConfirmed)
        return;
    // The row counts from 0, while the table's number column counts from 1: the disk shown as 3 is
    // sent as 2.
    const NvrDiskFormat format { row, 0 };
    // Not the pane's Save: a format started while a Save is on its way must not drop the
    // Save's answer (its failure alert included).
    lookupWith<NvrDiskFormat>(
        [format](const RequestContext& context) -> std::optional<NvrDiskFormat> {
            if (!RecorderConfig::set(context, NVR_CFG_DISK_FORMAT, format))
                return std::nullopt;
            return format;
        },
        [this](NvrDiskFormat&) { alert(text("DiskInfo_Formatdisk_Success"), QString()); },
        [this] { alert(text("DiskInfo_Formatdisk_Failed"), text("KOV_TimeOut")); });
}
