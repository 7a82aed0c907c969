#pragma once

// The frame of the motion detection-area editors: the channel's live picture with the
// editor's overlay over it, Done (the subclass's preDone() writes its record, then the
// window ends with 1) and Cancel (the window ends with 1 and the record stays as handed
// in). The owner reads the subclass's record back after the window ends. Main thread only.

#include "settings/camera/editors/LivePictureDialog.h"

class QPushButton;

class DetectionAreasEditWindowController : public LivePictureDialog {
    Q_OBJECT
public:
    DetectionAreasEditWindowController(
        const QString& nibName, std::int64_t channelId, QWidget* parent = nullptr);

    // The view that shows the picture; the overlay is its child.
    AVPLAYLayer* renderView() const { return pictureLayer(); }
    QPushButton* doneButton() const { return m_doneButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // Writes the edits into the held record; nothing here.
    virtual void preDone() { }

    // The actions of the Done and Cancel buttons.
    void doneAction();
    void cancelAction();

private:
    QPushButton* m_doneButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
