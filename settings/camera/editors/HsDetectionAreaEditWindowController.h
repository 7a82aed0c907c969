#pragma once

// The grid detection-area editor: the picture divided into 10 x 10 cells over the live
// picture; a click or drag toggles the cells it covers (or, with outsideDetectEnable,
// clears them and marks all others). It edits only the `areas` rows of its own copy of
// the grid record: bit c of row r is the cell of row r (0 at the top), column c (0 at
// the left); bits 10 to 31 are carried through. Main thread only.

#include "settings/camera/editors/AreaEditViewDelegate.h"
#include "settings/camera/editors/DetectionAreasEditWindowController.h"

#include "sdk/include/TarvexNetSDK.h"

#include <array>

class AreaEditView;

class HsDetectionAreaEditWindowController : public DetectionAreasEditWindowController,
                                            public AreaEditViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    HsDetectionAreaEditWindowController(const QString& nibName, std::int64_t channelId,
        const MotionDetectConfig& detectConfig, QWidget* parent = nullptr);
    ~HsDetectionAreaEditWindowController() override;

    const MotionDetectConfig* detectConfig() const { return &m_detectConfig; }
    const std::array<std::int32_t, kRows>& areas() const { return m_areas; }
    bool outsideDetectEnable() const { return m_outsideDetectEnable; }
    void setOutsideDetectEnable(bool enable) { m_outsideDetectEnable = enable; }
    AreaEditView* areaEditView() const { return m_areaEditView; }

    void preDone() override;

    bool editViewShouldCoverAtRow(AreaEditView* view, int row, int column) override;
    void alterCoverFromRowStart(
        int rowStart, int colStart, int rowEnd, int colEnd, AreaEditView* view) override;

private:
    MotionDetectConfig m_detectConfig;
    std::array<std::int32_t, kRows> m_areas {};
    bool m_outsideDetectEnable = false;
    AreaEditView* m_areaEditView = nullptr;
};
