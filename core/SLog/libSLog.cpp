#include "core/SLog/libSLog.h"

#include "core/SLog/CSLog.h"
#include "core/SLog/lock/CLocker.h"
#include "core/SLog/lock/CMutex.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Serialises every caller: they share CSLog's one line buffer and its file.
CMutex g_mutex;

} // namespace

void SLog_Log(int level, const char* file, int line, const char* format, ...)
{
    CLocker lock(g_mutex);
    char message[CSLog::kLineBytes] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args); // cut at the buffer's size
        va_end(args);
    }
    CSLog::Log(level, file, line, message);
}

// Path and prefix take the lock too, so that a change while another thread logs
// never shows a half-copied text.
void SLog_SetPath(const char* path)
{
    CLocker lock(g_mutex);
    CSLog::SetPath(path);
}

void SLog_SetPrefix(const char* prefix)
{
    CLocker lock(g_mutex);
    CSLog::SetPrifix(prefix);
}
