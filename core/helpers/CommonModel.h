#pragma once

// Maps a camera's model number to its platform family; families 3 and 4 offer wide dynamic range.
class CommonModel {
public:
    static int getPlatform(int model);
};
