// The seed program: makes the fuzz targets' seeds with the system's own writers
// and one regression input per mended fault (see SeedOutput.h), in the folder
// given as its only argument. Run by the tests before the replays, and by
// `make fuzz` before the engine starts.

#include "fuzz/seeds/SeedOutput.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    kovfuzz::setUpProcess();
    SeedOutput out(QString::fromLocal8Bit(argv[1]));
    makeRecordingSeeds(out);
    makeSettingsSeeds(out);
    makeDatabaseSeeds(out);
    makeLinkSeeds(out);
    return out.ok() ? 0 : 1;
}
