/*
 * Specialises the motion-detection pane: it moves the settings as MotionDetectConfig under
 * NET_CFG_MOTION_DETECT, saves what hsMotionDetectConfigFromUI() gathers, and builds its area
 * editor with makeEditor(false, 0).
 */
#include "settings/camera/HsMotionDetectViewController.h"

HsMotionDetectViewController::HsMotionDetectViewController(const QString& nibName, QWidget* parent)
    : MotionDetectViewController(nibName, parent)
{
}

void HsMotionDetectViewController::fetch() { fetchRecord<MotionDetectConfig>(NET_CFG_MOTION_DETECT, true); }

void HsMotionDetectViewController::push()
{
    pushRecord(NET_CFG_MOTION_DETECT, hsMotionDetectConfigFromUI(), true);
}

DetectionAreasEditWindowController* HsMotionDetectViewController::daewc() { return makeEditor(false, 0); }
