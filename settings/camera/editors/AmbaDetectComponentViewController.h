#pragma once

// One zone row of the rectangle detection-area editor: the caption "ZONE" and the zone
// number, the zone's switch and its sensitivity. `valid` follows the check box both
// ways; the sensitivity popup's items carry the camera's sensitivity codes. Main thread only.

#include "platform/foundation/Localization.h"

#include <QWidget>

#include <cstdint>
#include <iterator>

class QCheckBox;
class QComboBox;
class QLabel;

class AmbaDetectComponentViewController : public QWidget {
    Q_OBJECT
public:
    // The sensitivity codes of the rectangle record, lowest to highest.
    static constexpr std::int32_t kSensitivityCodes[] = { 1, 2, 3, 4, 5 };
    // The keys of their titles, in the same order (the motion panes' sensitivity items too).
    static constexpr const char* kSensitivityTitles[] = {
        KOV_KEY("MotionSensitivity_Lowest"),
        KOV_KEY("MotionSensitivity_Low"),
        KOV_KEY("MotionSensitivity_Medium"),
        KOV_KEY("MotionSensitivity_High"),
        KOV_KEY("MotionSensitivity_Highest"),
    };
    static_assert(std::size(kSensitivityTitles) == std::size(kSensitivityCodes));

    AmbaDetectComponentViewController(const QString& nibName, std::int64_t index, QWidget* parent = nullptr);

    std::int64_t index() const { return m_index; }
    std::int32_t valid() const { return m_valid; }
    void setValid(std::int32_t valid);
    std::int32_t sensitivity() const { return m_sensitivity; }
    // Stores the code and selects the popup item with that code.
    void setSensitivity(std::int32_t sensitivity);
    // The code of the selected item; the stored code when the camera's value has no item.
    std::int32_t sensitivityFromUI() const;

    QCheckBox* validBtn() const { return m_validBtn; }
    QLabel* captionTF() const { return m_captionTF; }
    QComboBox* sensitivityBtn() const { return m_sensitivityBtn; }

private:
    const std::int64_t m_index;
    std::int32_t m_valid = 0;
    std::int32_t m_sensitivity = 0;
    QCheckBox* m_validBtn = nullptr;
    QLabel* m_captionTF = nullptr;
    QComboBox* m_sensitivityBtn = nullptr;
};
