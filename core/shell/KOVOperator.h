#pragma once

// The mode of the login panel: why it is shown.
enum KOVOperator : unsigned {
    KOVOperatorLogin = 0, // start-up
    KOVOperatorLogout = 1, // confirming quitting
    KOVOperatorSwitchUser = 2,
    KOVOperatorUnlock = 3,
};
