/*
 * Edits the zones of a private copy of a motion record through two sets of widgets that share one
 * index: side rows for switch and sensitivity, and rectangles in a drawing overlay. Construction
 * loads both from the copy, and preDone writes both back into it, after which the caller can read
 * detectConfig. Rectangles are converted between detection units and the overlay's 0 to 1 texture
 * space, with the vertical axis flipped.
 */
#include "settings/camera/editors/AmbaDetectionAreaEditWindowController.h"

#include "settings/camera/editors/AmbaDetectComponentViewController.h"
#include "settings/camera/editors/EditorUnits.h"
#include "settings/camera/editors/PrivacyCoverEditView.h"

#include "platform/foundation/Localization.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

AmbaDetectionAreaEditWindowController::AmbaDetectionAreaEditWindowController(
    const QString& nibName, std::int64_t channelId, const MotionDetectConfig1& detectConfig, QWidget* parent)
    : DetectionAreasEditWindowController(nibName, channelId, parent)
    , m_detectConfig(detectConfig)
{
    for (std::int64_t i = 0; i < ANBAMOTIONCOUNT; ++i) {
        auto* placeHolder = new QWidget(this);
        sidePanel()->addWidget(placeHolder);
        setPlaceHolder(placeHolder, i);
    }
    sidePanel()->addStretch(1);
    m_deleteButton = new QPushButton(KOVLocalizedString(QStringLiteral("Delete")), this);
    buttonRow()->insertWidget(0, m_deleteButton);
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteAction(); });
    setPrivacyCoverEditView(new PrivacyCoverEditView());
}

const QVector<AmbaDetectComponentViewController*>& AmbaDetectionAreaEditWindowController::components()
{
    // Rows are filled from m_detectConfig only when they are made; later calls return the same
    // rows with the operator's changes intact.
    if (m_components.isEmpty()) {
        for (std::int64_t i = 0; i < ANBAMOTIONCOUNT; ++i) {
            auto* row = new AmbaDetectComponentViewController(
                QStringLiteral("AmbaDetectComponentViewController"), i, this);
            row->setValid(m_detectConfig.valid[i]);
            row->setSensitivity(m_detectConfig.sensitivity[i]);
            m_components.append(row);
        }
    }
    return m_components;
}

void AmbaDetectionAreaEditWindowController::setPlaceHolder(QWidget* placeHolder, std::int64_t index)
{
    m_placeHolders[index] = placeHolder;
    if (index >= components().size())
        return;
    auto* layout = new QVBoxLayout(placeHolder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(components()[index]);
}

void AmbaDetectionAreaEditWindowController::setPrivacyCoverEditView(PrivacyCoverEditView* view)
{
    m_privacyCoverEditView = view;
    view->setRcCountLimit(ANBAMOTIONCOUNT);
    view->setNeedDisplayIndex(true);
    // Zones without a size are added as well, so that entry i of the view stays zone i.
    for (int i = 0; i < ANBAMOTIONCOUNT; ++i)
        view->addArea(rectToTexture(zoneRect(m_detectConfig, i), true));
    setOverlay(view);
}

void AmbaDetectionAreaEditWindowController::deleteAction()
{
    const std::int64_t selected = m_privacyCoverEditView->indexOfSelectedArea();
    if (selected != PrivacyCoverEditView::NSNotFound)
        m_privacyCoverEditView->removeAreaAtIndex(selected);
}

void AmbaDetectionAreaEditWindowController::preDone()
{
    const auto& rows = components();
    for (int i = 0; i < ANBAMOTIONCOUNT; ++i) {
        m_detectConfig.valid[i] = rows[i]->valid();
        m_detectConfig.sensitivity[i] = rows[i]->sensitivityFromUI();
    }
    const QVector<QRectF> areas = m_privacyCoverEditView->allAreas();
    // Bounded by both counts, as the view decides how many areas it returns.
    for (int i = 0; i < ANBAMOTIONCOUNT && i < areas.size(); ++i) {
        if (m_privacyCoverEditView->isLoadedArea(i))
            continue; // left alone: written back as it came
        // An emptied zone is stored as y 10000 with no size, which is what flipping an all-zero
        // texture rectangle gives: (1 - 0 - 0) * 10000.
        const QRectF zone = PrivacyCoverEditView::isEmptyRect(areas[i]) ? QRectF(0, kDetectionUnits, 0, 0)
                                                                        : rectFromTexture(areas[i], true);
        m_detectConfig.x[i] = EditorUnits::truncated(zone.x());
        m_detectConfig.y[i] = EditorUnits::truncated(zone.y());
        m_detectConfig.width[i] = EditorUnits::truncated(zone.width());
        m_detectConfig.height[i] = EditorUnits::truncated(zone.height());
    }
}

QRectF AmbaDetectionAreaEditWindowController::zoneRect(const MotionDetectConfig1& config, int zone)
{
    const QRectF r(config.x[zone], config.y[zone], config.width[zone], config.height[zone]);
    return PrivacyCoverEditView::isEmptyRect(r) ? QRectF() : r;
}

QRectF AmbaDetectionAreaEditWindowController::rectToTexture(const QRectF& d, bool flip)
{
    const double u = kDetectionUnits;
    // The flip moves the origin to the opposite horizontal edge, so the height is subtracted too:
    // y 2000 with height 3000 gives 1 - 0.2 - 0.3 = 0.5.
    const double ty = flip ? 1.0 - d.y() / u - d.height() / u : d.y() / u;
    return QRectF(d.x() / u, ty, d.width() / u, d.height() / u);
}

QRectF AmbaDetectionAreaEditWindowController::rectFromTexture(const QRectF& t, bool flip)
{
    const double u = kDetectionUnits;
    // Inverse of rectToTexture for the same flip: 0.5 with height 0.3 gives (1 - 0.5 - 0.3) *
    // 10000, back to about 2000. Rounding may leave a small fraction, which preDone passes through
    // EditorUnits::truncated.
    const double y = flip ? (1.0 - t.y() - t.height()) * u : t.y() * u;
    return QRectF(t.x() * u, y, t.width() * u, t.height() * u);
}
