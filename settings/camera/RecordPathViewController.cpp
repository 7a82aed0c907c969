/*
 * Lets the user choose where the camera records and shows the space on its card. fetch rebuilds
 * the pop-up, then its task reads the capabilities, the card state and the path record. The task
 * posts the card flag to the main queue first, because the meaning of the pop-up indexes depends
 * on it, and showReading then selects the item. push starts from the record last read, replaces
 * only its path and keeps the record that comes back. m_sdFlag and the pop-up's items have to stay
 * in step.
 */
#include "settings/camera/RecordPathViewController.h"

#include "gateway/DispatchCenter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/NetViewController.h"

#include <QFormLayout>

#include <cstdio>
#include <cstring>
#include <limits>

RecordPathViewController::RecordPathViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString RecordPathViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("RecordPath_Title"));
}

std::uint64_t RecordPathViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void RecordPathViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_pathLab = new QLabel(this);
    m_pathPopUpButton = new QComboBox(this);
    m_pathPopUpButton->setFixedWidth(NetViewController::kFieldWidth);
    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so showReading
    // has to set the space label's visibility itself.
    connect(m_pathPopUpButton, &QComboBox::activated, this, [this] { popupButton(); });
    form->addRow(m_pathLab, m_pathPopUpButton);
    m_sdCardSpaceLab = new QLabel(this);
    m_sdCardSpaceLab->hide();
    form->addRow(QString(), m_sdCardSpaceLab);
    m_noteLab = new QLabel(this);
    m_noteLab->setWordWrap(true);
    form->addRow(QString(), m_noteLab);
}

void RecordPathViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    setSubView();
}

void RecordPathViewController::setSubView()
{
    // The QPointers are null until loadView has created the labels and again once a label is
    // destroyed, so they are checked before use.
    if (m_pathLab)
        m_pathLab->setText(KOVLocalizedString(QStringLiteral("RecordPath_PathLab")));
    if (m_noteLab)
        m_noteLab->setText(KOVLocalizedString(QStringLiteral("RecordPath_Path_Note")));
}

void RecordPathViewController::fillItems()
{
    if (!m_pathPopUpButton)
        return;
    // Starting from an empty list brings back the card item that applySdFlag may have removed for
    // an earlier reading. The order of the three items must match Item.
    m_pathPopUpButton->clear();
    m_pathPopUpButton->addItem(KOVLocalizedString(QStringLiteral("RecordPath_PathNO")));
    m_pathPopUpButton->addItem(KOVLocalizedString(QStringLiteral("RecordPath_Path_SDCard")));
    m_pathPopUpButton->addItem(KOVLocalizedString(QStringLiteral("RecordPath_Path_FTP")));
}

void RecordPathViewController::popupButton()
{
    if (m_sdCardSpaceLab)
        m_sdCardSpaceLab->setVisible(
            m_sdFlag && m_pathPopUpButton && m_pathPopUpButton->currentIndex() == ItemSDCard);
}

std::int64_t RecordPathViewController::kilobytes(const char* field, std::size_t size)
{
    std::size_t length = strnlen(field, size);
    // Only one trailing character is dropped here; the loop below stops at any other non-digit, so
    // "12.5K" gives 12.
    if (length > 0 && (field[length - 1] < '0' || field[length - 1] > '9'))
        --length;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (std::size_t i = 0; i < length && field[i] >= '0' && field[i] <= '9'; ++i) {
        const int digit = field[i] - '0';
        // Tests before multiplying, since signed overflow is undefined. With value
        // 922337203685477580 a digit 7 still fits and gives exactly kMax, while a digit 8 returns
        // kMax here.
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

QString RecordPathViewController::gigabytes(std::int64_t kilobytes)
{
    // Two divisions by 1024 turn kilobytes into gigabytes: 1572864 becomes 1536, then 1.5, shown
    // as "1.5".
    const float gb = float(kilobytes) / 1024.0f / 1024.0f;
    return QString::asprintf("%0.1f", double(gb));
}

QString RecordPathViewController::spaceText(const DevState& state)
{
    return QStringLiteral("%1GB/%2GB")
        .arg(gigabytes(kilobytes(state.sdFreeSpace, sizeof state.sdFreeSpace)),
            gigabytes(kilobytes(state.sdTotalSpace, sizeof state.sdTotalSpace)));
}

// Inverse of indexForPath for the places the pop-up offers. Index 1 means the card when sdFlag is
// set and FTP when it is not; an index that fits no item returns the path passed in.
int RecordPathViewController::pathForIndex(int index, bool sdFlag, int path)
{
    if (index == ItemNone)
        return RECORD_PATH_NONE;
    if (sdFlag && index == ItemSDCard)
        return RECORD_PATH_SD;
    if ((sdFlag && index == ItemFTP) || (!sdFlag && index == 1))
        return RECORD_PATH_FTP;
    return path;
}

int RecordPathViewController::indexForPath(int path, bool sdFlag)
{
    switch (path) {
    case RECORD_PATH_NONE:
        return ItemNone;
    case RECORD_PATH_SD:
        // Without a card item there is nothing to select for a card path, so the caller gets -1
        // instead of index 1, which would show FTP.
        return sdFlag ? int(ItemSDCard) : -1;
    case RECORD_PATH_FTP:
        return sdFlag ? int(ItemFTP) : 1;
    default:
        return -1;
    }
}

void RecordPathViewController::applySdFlag(bool sdFlag)
{
    m_sdFlag = sdFlag;
    // The count check makes a repeated call harmless: after the card item is gone, index 1 is FTP
    // and must not be removed too. A true flag adds nothing back; that takes fillItems.
    if (!sdFlag && m_pathPopUpButton && m_pathPopUpButton->count() == 3)
        m_pathPopUpButton->removeItem(ItemSDCard);
}

void RecordPathViewController::fetch()
{
    fillItems();
    QPointer<RecordPathViewController> self(this);
    fetchWith<Reading>(
        [self](const RequestContext& context) -> std::optional<Reading> {
            const auto ability = context.center.abilityOfDevice(&context.device, 0);
            // Capabilities that can't be had count as no card slot.
            const bool sdFlag = ability && ability->sdFlag != 0;
            std::fprintf(stderr, "record path: sdFlag = %d\n", int(sdFlag));
            // Queued ahead of the answer, also when the read fails.
            DispatchQueue::main().async([self, sdFlag] {
                if (self)
                    self->applySdFlag(sdFlag);
            });
            Reading reading;
            // Without a slot the card state is not requested, and reading.state stays zeroed.
            if (sdFlag) {
                if (!CameraConfig::get(context, NET_CFG_DEV_STATE, reading.state))
                    return std::nullopt;
                if (reading.state.sdState == 1) {
                    // The space label changes ahead of the answer.
                    DispatchQueue::main().async([self, text = spaceText(reading.state)] {
                        if (self && self->m_sdCardSpaceLab)
                            self->m_sdCardSpaceLab->setText(text);
                    });
                }
            }
            if (!CameraConfig::get(context, NET_CFG_RECORD_PATH, reading.path))
                return std::nullopt;
            return reading;
        },
        [this](Reading& reading) { showReading(reading); });
}

void RecordPathViewController::showReading(const Reading& reading)
{
    m_recordPath = reading.path;
    const int path = reading.path.path;
    // m_sdFlag already belongs to this reading, because applySdFlag was queued before the answer.
    const int index = indexForPath(path, m_sdFlag);
    if (m_pathPopUpButton && index >= 0)
        m_pathPopUpButton->setCurrentIndex(index);
    if (!m_sdCardSpaceLab)
        return;
    // For sdState 1 the space text was set by the queued task; 0 replaces it with the no-card
    // message, and other states leave the label's text alone.
    if (m_sdFlag && path == RECORD_PATH_SD) {
        m_sdCardSpaceLab->show();
        if (reading.state.sdState == 0)
            m_sdCardSpaceLab->setText(KOVLocalizedString(QStringLiteral("RecordPath_Path_NO_SDCard")));
    } else if (index >= 0 || !m_sdFlag) {
        // An unknown path on a camera with a slot gets here with index -1 and leaves the label's
        // visibility unchanged, like the selection.
        m_sdCardSpaceLab->hide();
    }
}

void RecordPathViewController::push()
{
    // Working on a copy keeps m_recordPath as last read if the save fails, and carries the
    // record's other fields back unchanged.
    RecordPath record = m_recordPath;
    const int index = m_pathPopUpButton ? m_pathPopUpButton->currentIndex() : -1;
    record.path = pathForIndex(index, m_sdFlag, record.path);
    pushWith<RecordPath>(
        [record](const RequestContext& context) -> std::optional<RecordPath> {
            // Captures are const inside this lambda, so the call gets its own copy, which is then
            // returned as the answer.
            RecordPath sent = record;
            if (!CameraConfig::set(context, NET_CFG_RECORD_PATH, sent))
                return std::nullopt;
            return sent;
        },
        [this](RecordPath& answered) {
            m_recordPath = answered;
            if (answered.setResult == kSetResultRecording)
                alert(KOVLocalizedString(QStringLiteral("IDS_RC_PATH_ERROR_RECORDING")), QString());
        });
}
