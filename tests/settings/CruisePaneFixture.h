#pragma once

// The fixture of the camera PTZ cruise pane's suites: the camera pane fixture with the
// pane opened on the simulated pan-tilt camera as the sheet opens it and read once, its
// request log and alerts cleared after that read.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/PTZCruiseViewController.h"

namespace settingstest {

class CruisePaneFixture : public CameraPaneFixture {
protected:
    PTZCruiseViewController* openCruisePane()
    {
        auto* pane = openPane<PTZCruiseViewController>(QStringLiteral("PTZCruiseViewController"));
        EXPECT_TRUE(fetched(pane));
        simulated(kCamera).clearConfigRequests();
        dialogs->shown.clear();
        return pane;
    }
};

} // namespace settingstest
