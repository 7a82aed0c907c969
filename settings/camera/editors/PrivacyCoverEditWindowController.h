#pragma once

// The privacy-mask editor: up to four mask rectangles drawn over the channel's live
// picture in the rectangle editing view. It edits its own copy of the mask record;
// masks are in mask units, 0..10025 across from the left and -40..10000 down from the
// top. The used slots open as entries in slot order, and Done packs the entries into
// slots 0, 1 ... in order, a mask the operator left alone with the corners it came
// with, and clears the slots after them. Main thread only.

#include "settings/camera/editors/LivePictureDialog.h"

#include "sdk/include/TarvexNetSDK.h"

#include <QRectF>
#include <QVector>

class PrivacyCoverEditView;
class QPushButton;

class PrivacyCoverEditWindowController : public LivePictureDialog {
    Q_OBJECT
public:
    static constexpr double kMaskWidth = 10025.0;
    static constexpr double kMaskHeight = 10040.0;
    // The top edge of the picture in mask units.
    static constexpr double kMaskTop = -40.0;

    PrivacyCoverEditWindowController(
        const QString& nibName, std::int64_t channelId, const OsdMaskArea& areas, QWidget* parent = nullptr);

    std::int64_t chnId() const { return channelId(); }
    const OsdMaskArea& areas() const { return m_areas; }
    AVPLAYLayer* openglView() const { return pictureLayer(); }
    PrivacyCoverEditView* privacyCoverEditView() const { return m_privacyCoverEditView; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* doneButton() const { return m_doneButton; }

    // The actions of the Delete and Done buttons.
    void deleteAction();
    void doneAction();

    // Mask (x, y, w, h) and texture rectangles; flip YES measures mask units down from the top.
    static QRectF rectToTexture(const QRectF& mask, bool flip);
    static QRectF rectFromTexture(const QRectF& texture, bool flip);
    // Slot i of a record as a mask rectangle (smaller corner, sizes), the zero rectangle when
    // it has no width or no height.
    static QRectF slotRect(const OsdMaskArea& areas, int slot);

private:
    void setPrivacyCoverEditView(PrivacyCoverEditView* view);
    void writeAreas();

    OsdMaskArea m_areas;
    // The slot each entry was loaded from.
    QVector<int> m_entrySlots;
    PrivacyCoverEditView* m_privacyCoverEditView = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_doneButton = nullptr;
};
