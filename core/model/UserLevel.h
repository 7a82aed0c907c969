#pragma once

// Level of a UserGroup. Rights are tested by comparison: below UserLevelOperator is administrator only
// (adding devices, preferences), below UserLevelGuest may act in the live view.
enum UserLevel : int {
    UserLevelAdmin = 0,
    UserLevelOperator = 1,
    UserLevelGuest = 2,
};
