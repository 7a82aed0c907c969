#pragma once

// The temporary home of a benchmark program: HOME and the XDG folders point into a folder of its
// own, so a benchmark never reads or writes the real home. Call before the application object.

#include <QTemporaryDir>
#include <QtGlobal>

namespace bench {

inline void useHome(const QTemporaryDir& home)
{
    for (const char* variable :
        { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" })
        qputenv(variable, home.path().toLocal8Bit());
}

} // namespace bench
