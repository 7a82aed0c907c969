/*
 * Loads the used slots of a mask record into the rectangle editing view and writes the operator's
 * result back into the window's own copy of the record. Mask rectangles become texture rectangles
 * on the way in, and only new ones are converted back on the way out. m_entrySlots ties the two
 * ends together: its position is the entry index, its value the slot the entry came from. The
 * caller's record is not touched; the result is read through areas() after Done.
 */
#include "settings/camera/editors/PrivacyCoverEditWindowController.h"

#include "settings/camera/editors/EditorUnits.h"
#include "settings/camera/editors/PrivacyCoverEditView.h"

#include "platform/foundation/Localization.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <cstdlib>

namespace {
constexpr int kEnded = 1;
// A free slot as Done writes an entry without a rectangle: both corners at (0, 10000).
constexpr std::int32_t kFreeX = 0;
constexpr std::int32_t kFreeY = 10000;
} // namespace

PrivacyCoverEditWindowController::PrivacyCoverEditWindowController(
    const QString& nibName, std::int64_t channelId, const OsdMaskArea& areas, QWidget* parent)
    : LivePictureDialog(nibName, channelId, parent)
    , m_areas(areas)
{
    setWindowTitle(KOVLocalizedString(QStringLiteral("PrivacyMask_Title")));
    m_deleteButton = new QPushButton(KOVLocalizedString(QStringLiteral("Delete")), this);
    m_doneButton = new QPushButton(KOVLocalizedString(QStringLiteral("Done")), this);
    m_doneButton->setDefault(true);
    buttonRow()->insertWidget(0, m_deleteButton);
    buttonRow()->addWidget(m_doneButton);
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteAction(); });
    connect(m_doneButton, &QPushButton::clicked, this, [this] { doneAction(); });
    // Comes last and relies on m_areas, which the initializer list has already filled: the slots
    // are read from it here.
    setPrivacyCoverEditView(new PrivacyCoverEditView());
}

void PrivacyCoverEditWindowController::setPrivacyCoverEditView(PrivacyCoverEditView* view)
{
    m_privacyCoverEditView = view;
    // Must come before the loop: the view's default limit is 3, and addArea() ignores what exceeds
    // the limit.
    view->setRcCountLimit(TVX_MAX_OSDMASKAREA_COUNT);
    for (int slot = 0; slot < TVX_MAX_OSDMASKAREA_COUNT; ++slot) {
        const QRectF mask = slotRect(m_areas, slot);
        if (PrivacyCoverEditView::isEmptyRect(mask))
            continue;
        view->addArea(rectToTexture(mask, true));
        // Appended in step with addArea(), so entry index and list position agree. With slots 1
        // and 3 in use the list is {1, 3}.
        m_entrySlots.append(slot);
    }
    setOverlay(view);
}

void PrivacyCoverEditWindowController::deleteAction()
{
    const std::int64_t selected = m_privacyCoverEditView->indexOfSelectedArea();
    if (selected == PrivacyCoverEditView::NSNotFound)
        return;
    m_privacyCoverEditView->removeAreaAtIndex(selected);
    // Replaces the selection that removeAreaAtIndex() has just moved. The removed entry keeps its
    // place, so m_entrySlots still fits.
    m_privacyCoverEditView->selectAreaAtIndex(0);
}

void PrivacyCoverEditWindowController::doneAction()
{
    writeAreas();
    done(kEnded);
}

void PrivacyCoverEditWindowController::writeAreas()
{
    const OsdMaskArea loaded = m_areas;
    OsdMaskArea written = m_areas;
    const QVector<QRectF> entries = m_privacyCoverEditView->allAreas();
    int j = 0;
    for (; j < entries.size() && j < TVX_MAX_OSDMASKAREA_COUNT; ++j) {
        // Tested before the empty check because allAreas() reports a loaded mask too small for the
        // present view size as zero; this branch still keeps it. It also spares untouched masks
        // the conversion to texture and back.
        if (m_privacyCoverEditView->isLoadedArea(j) && j < m_entrySlots.size()) {
            // Left alone: the corners it came with, moved to its packed slot.
            const int slot = m_entrySlots[j];
            written.x1[j] = loaded.x1[slot];
            written.y1[j] = loaded.y1[slot];
            written.x2[j] = loaded.x2[slot];
            written.y2[j] = loaded.y2[slot];
            continue;
        }
        if (PrivacyCoverEditView::isEmptyRect(entries[j])) {
            written.x1[j] = written.x2[j] = kFreeX;
            written.y1[j] = written.y2[j] = kFreeY;
            continue;
        }
        // A texture rectangle (0.25, 0.5, 0.5, 0.25) gives x 2506.25, y 2470, width 5012.5 and
        // height 2510. The far corner is converted from the sum, here 7518.75 and 4980, not from
        // an already converted width.
        const QRectF mask = rectFromTexture(entries[j], true);
        written.x1[j] = EditorUnits::truncated(mask.x());
        written.y1[j] = EditorUnits::truncated(mask.y());
        written.x2[j] = EditorUnits::truncated(mask.x() + mask.width());
        written.y2[j] = EditorUnits::truncated(mask.y() + mask.height());
    }
    for (; j < TVX_MAX_OSDMASKAREA_COUNT; ++j)
        written.x1[j] = written.y1[j] = written.x2[j] = written.y2[j] = 0;
    m_areas = written;
}

QRectF PrivacyCoverEditWindowController::slotRect(const OsdMaskArea& areas, int slot)
{
    // In 64 bits: the corners are outside input and their difference may not fit in 32.
    const std::int64_t x1 = areas.x1[slot], x2 = areas.x2[slot];
    const std::int64_t y1 = areas.y1[slot], y2 = areas.y2[slot];
    const std::int64_t w = std::llabs(x1 - x2);
    const std::int64_t h = std::llabs(y1 - y2);
    // Free slots end here, whether cleared to zeros or written with both corners at (0, 10000).
    if (w == 0 || h == 0)
        return QRectF();
    return QRectF(double(std::min(x1, x2)), double(std::min(y1, y2)), double(w), double(h));
}

QRectF PrivacyCoverEditWindowController::rectToTexture(const QRectF& m, bool flip)
{
    // Flipping also subtracts the height, since the origin moves from the top edge to the bottom
    // one. The top half of the picture, y -40 and height 5020, gives 1 - 0 - 0.5 = 0.5.
    const double ty = flip ? 1.0 - (m.y() - kMaskTop) / kMaskHeight - m.height() / kMaskHeight
                           : (m.y() - kMaskTop) / kMaskHeight;
    return QRectF(m.x() / kMaskWidth, ty, m.width() / kMaskWidth, m.height() / kMaskHeight);
}

QRectF PrivacyCoverEditWindowController::rectFromTexture(const QRectF& t, bool flip)
{
    const double y
        = flip ? (1.0 - t.y() - t.height()) * kMaskHeight + kMaskTop : t.y() * kMaskHeight + kMaskTop;
    return QRectF(t.x() * kMaskWidth, y, t.width() * kMaskWidth, t.height() * kMaskHeight);
}
