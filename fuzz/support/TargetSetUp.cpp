// The engine's set-up hook, linked into every target (and called by the plain
// driver before the first input): the process set-up, then the target's own.

#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kovfuzz::setUpProcess();
    kovfuzz::setUpTarget();
    return 0;
}
