/*
 * Keeps the cell marks as one bit mask per row and answers the overlay's questions from them. A
 * press changes only the working rows in m_areas, which the overlay reads back on its next
 * repaint. The record itself is written in preDone(), so ending the window without it leaves the
 * record as it was handed in.
 */
#include "settings/camera/editors/HsDetectionAreaEditWindowController.h"

#include "settings/camera/editors/AreaEditView.h"

#include "libplay/VidGridLayer/AVPLAYLayer.h"

#include <algorithm>

namespace {
constexpr int kColumns = 10;
} // namespace

HsDetectionAreaEditWindowController::HsDetectionAreaEditWindowController(
    const QString& nibName, std::int64_t channelId, const MotionDetectConfig& detectConfig, QWidget* parent)
    : DetectionAreasEditWindowController(nibName, channelId, parent)
    , m_detectConfig(detectConfig)
{
    std::copy(std::begin(m_detectConfig.areas), std::end(m_detectConfig.areas), m_areas.begin());
    m_areaEditView = new AreaEditView();
    m_areaEditView->setDelegate(this);
    setOverlay(m_areaEditView);
}

HsDetectionAreaEditWindowController::~HsDetectionAreaEditWindowController()
{
    // The overlay outlives this part of the editor by a moment (the window deletes its children).
    m_areaEditView->setDelegate(nullptr);
}

void HsDetectionAreaEditWindowController::preDone()
{
    std::copy(m_areas.begin(), m_areas.end(), std::begin(m_detectConfig.areas));
}

bool HsDetectionAreaEditWindowController::editViewShouldCoverAtRow(AreaEditView*, int row, int column)
{
    // The check also keeps the row index and the shift below in range.
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns)
        return false;
    return (std::uint32_t(m_areas[size_t(row)]) >> column) & 1u;
}

void HsDetectionAreaEditWindowController::alterCoverFromRowStart(
    int rowStart, int colStart, int rowEnd, int colEnd, AreaEditView*)
{
    for (int r = 0; r < kRows; ++r) {
        auto mask = std::uint32_t(m_areas[size_t(r)]);
        for (int c = 0; c < kColumns; ++c) {
            const std::uint32_t bit = 1u << c;
            // Both ends are inclusive. Walking the grid rather than the range drops cells outside
            // it, such as a colEnd of 12.
            const bool inside = rowStart <= r && r <= rowEnd && colStart <= c && c <= colEnd;
            if (!m_outsideDetectEnable) {
                if (inside)
                    mask ^= bit;
            } else if (inside) {
                // For columns 1 to 2 and a row mask of 3, toggling gives 3 ^ 6 = 5, while this
                // mode gives 1023 - 6 = 1017. Rows outside the range get all ten bits here.
                mask &= ~bit;
            } else {
                mask |= bit;
            }
        }
        m_areas[size_t(r)] = std::int32_t(mask);
    }
    // The overlay is a direct child of the picture, so this reaches it and makes the new marks
    // visible.
    for (QWidget* child : renderView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->update();
}
