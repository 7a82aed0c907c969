#pragma once

// The rectangle detection-area editor: up to three zones drawn over the live picture in
// the rectangle editing view (entry i is zone i, numbered i + 1), each with a row for
// its switch and sensitivity. It edits the zone arrays of its own copy of the
// rectangle record; zones are in detection units, 0..10000 across from the left and
// down from the top, (x, y) the top-left corner. A zone the operator left alone is
// written back as it came. Main thread only.

#include "settings/camera/editors/DetectionAreasEditWindowController.h"

#include "sdk/include/TarvexNetSDK.h"

#include <QRectF>
#include <QVector>

class AmbaDetectComponentViewController;
class PrivacyCoverEditView;

class AmbaDetectionAreaEditWindowController : public DetectionAreasEditWindowController {
    Q_OBJECT
public:
    // Detection units across the whole picture.
    static constexpr double kDetectionUnits = 10000.0;

    AmbaDetectionAreaEditWindowController(const QString& nibName, std::int64_t channelId,
        const MotionDetectConfig1& detectConfig, QWidget* parent = nullptr);

    const MotionDetectConfig1* detectConfig() const { return &m_detectConfig; }
    // The zone rows, made on first use.
    const QVector<AmbaDetectComponentViewController*>& components();
    PrivacyCoverEditView* privacyCoverEditView() const { return m_privacyCoverEditView; }
    QWidget* placeHolder1() const { return m_placeHolders[0]; }
    QWidget* placeHolder2() const { return m_placeHolders[1]; }
    QWidget* placeHolder3() const { return m_placeHolders[2]; }
    QPushButton* deleteButton() const { return m_deleteButton; }

    // The action of the Delete button: empties the selected zone.
    void deleteAction();
    void preDone() override;

    // Detection and texture rectangles; flip YES measures detection units down from the top.
    static QRectF rectToTexture(const QRectF& detection, bool flip);
    static QRectF rectFromTexture(const QRectF& texture, bool flip);
    // Zone i of a record as a detection rectangle, the zero rectangle when it has no size.
    static QRectF zoneRect(const MotionDetectConfig1& config, int zone);

private:
    void setPlaceHolder(QWidget* placeHolder, std::int64_t index);
    void setPrivacyCoverEditView(PrivacyCoverEditView* view);

    MotionDetectConfig1 m_detectConfig;
    QVector<AmbaDetectComponentViewController*> m_components;
    QWidget* m_placeHolders[ANBAMOTIONCOUNT] {};
    PrivacyCoverEditView* m_privacyCoverEditView = nullptr;
    QPushButton* m_deleteButton = nullptr;
};
