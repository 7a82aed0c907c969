/*
 * Ties the motion pane's loading, saving and area editor to one fixed record, with the base class
 * doing the transfers.
 */
#include "settings/camera/AmbaMotionDetectViewController.h"

AmbaMotionDetectViewController::AmbaMotionDetectViewController(const QString& nibName, QWidget* parent)
    : MotionDetectViewController(nibName, parent)
{
}

void AmbaMotionDetectViewController::fetch()
{
    // Must name the same code as push(), so that the pane saves to the record it read.
    fetchRecord<MotionDetectConfig1>(NET_CFG_MOTION_DETECT1, true);
}

void AmbaMotionDetectViewController::push()
{
    pushRecord(NET_CFG_MOTION_DETECT1, ambaMotionDetectConfigFromUI(), true);
}

DetectionAreasEditWindowController* AmbaMotionDetectViewController::daewc() { return makeEditor(true, 0); }
