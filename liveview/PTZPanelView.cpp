/*
 * Builds the PTZ panel's controls in the constructor and files them under two separate tag
 * schemes. Hold-to-move buttons go through makeButton(), which enters them in a table indexed by
 * tag that ptzButton() reads. Preset and cruise buttons go through makeAction(), which stores the
 * tag as a dynamic property that tagOf() reads back from a sender. No signals are connected here;
 * the accessors hand the controls out for that.
 */
#include "liveview/PTZPanelView.h"

#include "liveview/PTZButton.h"

#include "platform/foundation/Localization.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Side of the square shared by the background label and the button zone, which keeps the picture
// and the 3 by 3 grid aligned.
constexpr int kDirectionSide = 150;
const char* kTagProperty = "tag";

} // namespace

PTZPanelView::PTZPanelView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ptzPanel"));
    setFixedHeight(kHeight);
    // The table gets its size before the first button is made, because makeButton() writes into
    // existing slots. By the end all are filled: 0 to 8 directions and centre, 9 and 10 zoom, 11
    // and 12 focus, 13 and 14 iris.
    m_ptzButtons.assign(15, nullptr);

    // Directions: the eight moves around the centre button (tag 8).
    auto* directionArea = new QWidget(this);
    directionArea->setFixedSize(kDirectionSide, kDirectionSide);
    // Made before ptzZone on purpose: later siblings stack on top in Qt, so the reverse order
    // would lay the picture over the buttons.
    m_ptzBkView = new QLabel(directionArea);
    m_ptzBkView->setObjectName(QStringLiteral("ptzBkView"));
    m_ptzBkView->setGeometry(0, 0, kDirectionSide, kDirectionSide);
    m_ptzBkView->setScaledContents(true);
    m_ptzZone = new QWidget(directionArea);
    m_ptzZone->setObjectName(QStringLiteral("ptzZone"));
    m_ptzZone->setGeometry(0, 0, kDirectionSide, kDirectionSide);
    auto* directions = new QGridLayout(m_ptzZone);
    directions->setContentsMargins(4, 4, 4, 4);
    // Tag, text, row, column.
    const struct {
        // Tags 0 to 7 run clockwise from the top: 0 is at row 0, column 1, then 2 at row 1, column
        // 2, 4 at row 2, column 1, and 6 at row 1, column 0. The odd tags are the corners between
        // them.
        int tag;
        const char* text;
        int row, column;
    } moves[] = { { 0, "\u25B2", 0, 1 }, { 1, "\u25E5", 0, 2 }, { 2, "\u25B6", 1, 2 }, { 3, "\u25E2", 2, 2 },
        { 4, "\u25BC", 2, 1 }, { 5, "\u25E3", 2, 0 }, { 6, "\u25C0", 1, 0 }, { 7, "\u25E4", 0, 0 },
        { 8, "\u25CF", 1, 1 } };
    for (const auto& move : moves)
        directions->addWidget(
            makeButton(move.tag, QString::fromUtf8(move.text), m_ptzZone), move.row, move.column);

    // Zoom and iris.
    m_zoomZone = new QWidget(this);
    m_zoomZone->setObjectName(QStringLiteral("zoomZone"));
    auto* zoom = new QGridLayout(m_zoomZone);
    zoom->setContentsMargins(0, 0, 0, 0);
    zoom->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("VideoMonitoring_Zoom")), m_zoomZone), 0, 0);
    zoom->addWidget(makeButton(9, QStringLiteral("+"), m_zoomZone), 0, 1);
    zoom->addWidget(makeButton(10, QStringLiteral("-"), m_zoomZone), 0, 2);
    zoom->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("VideoMonitoring_Iris")), m_zoomZone), 1, 0);
    // Iris shares the zoom grid, but its tags follow those of focus, so the position in the layout
    // says nothing about the tag.
    zoom->addWidget(makeButton(13, QStringLiteral("+"), m_zoomZone), 1, 1);
    zoom->addWidget(makeButton(14, QStringLiteral("-"), m_zoomZone), 1, 2);

    // Focus.
    auto* focus = new QHBoxLayout;
    m_foscusTip = new QLabel(KOVLocalizedString(QStringLiteral("VideoMonitoring_Focus")), this);
    m_foscusTip->setObjectName(QStringLiteral("foscusTip"));
    m_foscusAdd = makeButton(11, QStringLiteral("+"), this);
    m_foscusAdd->setObjectName(QStringLiteral("foscusAdd"));
    m_foscusSub = makeButton(12, QStringLiteral("-"), this);
    m_foscusSub->setObjectName(QStringLiteral("foscusSub"));
    focus->addWidget(m_foscusTip);
    focus->addWidget(m_foscusAdd);
    focus->addWidget(m_foscusSub);
    focus->addStretch(1);

    // Speed.
    auto* speed = new QHBoxLayout;
    speed->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("VideoMonitoring_Speed")), this));
    m_horizontalSlider = new QSlider(Qt::Horizontal, this);
    m_horizontalSlider->setObjectName(QStringLiteral("horizontalSlider"));
    // Speeds are whole numbers from 1 to 10, starting at 5; the slider cannot yield 0.
    m_horizontalSlider->setRange(1, 10);
    m_horizontalSlider->setValue(5);
    speed->addWidget(m_horizontalSlider, 1);

    // Presets and cruises.
    m_cruiseZone = new QWidget(this);
    m_cruiseZone->setObjectName(QStringLiteral("cruiseZone"));
    auto* cruise = new QGridLayout(m_cruiseZone);
    cruise->setContentsMargins(0, 0, 0, 0);
    cruise->addWidget(
        new QLabel(KOVLocalizedString(QStringLiteral("VideoMonitoring_Preset_List")), m_cruiseZone), 0, 0, 1,
        3);
    m_presetPointListBtn = new QComboBox(m_cruiseZone);
    m_presetPointListBtn->setObjectName(QStringLiteral("presetPointListBtn"));
    cruise->addWidget(m_presetPointListBtn, 1, 0, 1, 3);
    // Action tags restart in each group: 0 is add here and start among the cruise buttons, so a
    // handler must know which group its sender belongs to.
    m_presetAddBT
        = makeAction("presetAddBT", QStringLiteral(KOV_KEY("VideoMonitoring_Preset_Add")), 0, m_cruiseZone);
    m_presetDelete = makeAction(
        "presetDelete", QStringLiteral(KOV_KEY("VideoMonitoring_Preset_Delete")), 1, m_cruiseZone);
    m_presetRun
        = makeAction("presetRun", QStringLiteral(KOV_KEY("VideoMonitoring_Preset_Go")), 2, m_cruiseZone);
    cruise->addWidget(m_presetAddBT, 2, 0);
    cruise->addWidget(m_presetDelete, 2, 1);
    cruise->addWidget(m_presetRun, 2, 2);
    cruise->addWidget(
        new QLabel(KOVLocalizedString(QStringLiteral("VideoMonitoring_Cruise_List")), m_cruiseZone), 3, 0, 1,
        3);
    m_cruiseMapListBtn = new QComboBox(m_cruiseZone);
    m_cruiseMapListBtn->setObjectName(QStringLiteral("cruiseMapListBtn"));
    cruise->addWidget(m_cruiseMapListBtn, 4, 0, 1, 3);
    m_cruiseStartBT = makeAction(
        "cruiseStartBT", QStringLiteral(KOV_KEY("VideoMonitoring_Cruise_Start")), 0, m_cruiseZone);
    m_cruiseStopBT
        = makeAction("cruiseStopBT", QStringLiteral(KOV_KEY("VideoMonitoring_Cruise_Stop")), 1, m_cruiseZone);
    m_patrolSetting = makeAction(
        "patrolSetting", QStringLiteral(KOV_KEY("VideoMonitoring_Patrol_Setting")), -1, m_cruiseZone);
    m_patrolSetting->hide();
    cruise->addWidget(m_cruiseStartBT, 5, 0);
    cruise->addWidget(m_cruiseStopBT, 5, 1);
    // A child in no layout would appear at the panel's top left corner along with its parent,
    // hence the explicit hide.
    m_presetNameTF = new QLineEdit(this);
    m_presetNameTF->setObjectName(QStringLiteral("presetNameTF"));
    m_presetNameTF->hide();

    // The focus, speed and top rows were made without a parent; addLayout() passes their ownership
    // to this layout.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(directionArea);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(m_zoomZone);
    layout->addLayout(focus);
    layout->addLayout(speed);
    layout->addWidget(m_cruiseZone);
    // The closing stretch takes up the spare height of the fixed-height panel, so the rows stay
    // packed at the top.
    layout->addStretch(1);
}

PTZButton* PTZPanelView::makeButton(int tag, const QString& text, QWidget* parent)
{
    auto* button = new PTZButton(tag, parent);
    button->setText(text);
    // at() throws for a tag outside the table, including a negative one, which the cast turns into
    // a huge index. A tag used twice would replace the earlier button in the table.
    m_ptzButtons.at(size_t(tag)) = button;
    return button;
}

// These buttons never enter m_ptzButtons, so ptzButton() cannot find them and their tags may
// overlap with those of the PTZ buttons.
QPushButton* PTZPanelView::makeAction(const char* name, const QString& key, int tag, QWidget* parent)
{
    auto* button = new QPushButton(KOVLocalizedString(key), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty(kTagProperty, tag);
    return button;
}

PTZButton* PTZPanelView::ptzButton(int tag) const
{
    // The sign is tested before the cast. Tag 14 gives the iris minus button, while -1 and 15 give
    // null.
    return tag >= 0 && size_t(tag) < m_ptzButtons.size() ? m_ptzButtons[size_t(tag)] : nullptr;
}

int PTZPanelView::tagOf(const QObject* sender)
{
    // A null sender gives -1. An object without the property gives 0, because an invalid QVariant
    // converts to 0, and 0 is also the add and start tag; pass only buttons made by makeAction().
    return sender ? sender->property(kTagProperty).toInt() : -1;
}
