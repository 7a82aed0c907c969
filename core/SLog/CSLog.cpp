#include "core/SLog/CSLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <sys/time.h>

char CSLog::m_buffer[CSLog::kLineBytes] = {};
char CSLog::m_path[CSLog::kPathBytes] = {};
char CSLog::m_prefix[CSLog::kPrefixBytes] = {};
bool CSLog::m_bSave = false;

namespace {

const char* levelTag(int level)
{
    switch (level) {
    case 1:
        return " W ";
    case 2:
        return " E ";
    default:
        return " I ";
    }
}

// The length of `text` cut to at most `room` bytes without splitting a UTF-8 character.
size_t utf8Cut(const char* text, size_t length, size_t room)
{
    if (length <= room)
        return length;
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

} // namespace

void CSLog::Log(int level, const char* file, int line, const char* message)
{
    std::memset(m_buffer, 0, sizeof m_buffer);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    GetTime(year, month, day, hour, minute, second, millisecond);
    const unsigned thread = static_cast<unsigned>(GetThreadId() & 0xFFFFFFFFu);

    char head[128] = {};
    int headLength = std::snprintf(head, sizeof head, "%4d/%02d/%02d %02d:%02d:%02d.%03d %08x%s", year, month,
        day, hour, minute, second, millisecond, thread, levelTag(level));
    if (m_prefix[0] != '\0')
        headLength += std::snprintf(head + headLength, sizeof head - size_t(headLength), "%s ", m_prefix);

    // The file name comes from the caller and may be long: it is cut so that the message keeps
    // its room, and snprintf answers the length it wanted, so the part that fits is what counts.
    constexpr int kMaxFileNameBytes = 200;
    char tail[kMaxFileNameBytes + 32] = {};
    int tailLength
        = std::snprintf(tail, sizeof tail, " (%.*s, %d)\n", kMaxFileNameBytes, GetFileName(file), line);
    tailLength = std::clamp(tailLength, 0, int(sizeof tail) - 1);

    // A long message is cut so that the line keeps its file, line number and line end.
    const size_t fixed = size_t(headLength) + 2 + size_t(tailLength);
    const size_t room = fixed < sizeof m_buffer - 1 ? sizeof m_buffer - 1 - fixed : 0;
    const size_t messageLength = utf8Cut(message, std::strlen(message), room);

    size_t at = 0;
    const auto append = [&](const char* text, size_t length) {
        length = std::min(length, sizeof m_buffer - 1 - at);
        std::memcpy(m_buffer + at, text, length);
        at += length;
    };
    append(head, size_t(headLength));
    append("- ", 2);
    append(message, messageLength);
    append(tail, size_t(tailLength));
    if (at > 0 && m_buffer[at - 1] != '\n')
        m_buffer[at - 1] = '\n'; // a line cut at the buffer's end still ends the line
    m_buffer[at] = '\0';

    OutputString(m_buffer);
    if (m_bSave) {
        Save();
        LimitFileSize();
    }
}

void CSLog::SetPath(const char* path)
{
    std::memset(m_path, 0, sizeof m_path);
    if (path)
        std::strncpy(m_path, path, sizeof m_path - 1);
    m_bSave = true;
}

void CSLog::SetPrifix(const char* prefix)
{
    std::memset(m_prefix, 0, sizeof m_prefix);
    if (prefix)
        std::strncpy(m_prefix, prefix, sizeof m_prefix - 1);
}

void CSLog::OutputString(const char* line)
{
    std::fwrite(line, 1, std::strlen(line), stdout);
    std::fflush(stdout);
}

void CSLog::Save()
{
    std::FILE* file = std::fopen(m_path, "a");
    if (!file)
        return;
    std::fwrite(m_buffer, 1, std::strlen(m_buffer), file);
    std::fclose(file);
}

void CSLog::LimitFileSize()
{
    std::FILE* file = std::fopen(m_path, "a");
    if (!file)
        return;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    if (size >= kMaxFileBytes) {
        std::FILE* emptied = std::fopen(m_path, "w");
        if (emptied)
            std::fclose(emptied);
    }
}

void CSLog::GetTime(int& year, int& month, int& day, int& hour, int& minute, int& second, int& millisecond)
{
    struct timeval now { };
    gettimeofday(&now, nullptr);
    struct tm local { };
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local); // the Gregorian calendar, whatever the user's regional settings
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    millisecond = int(now.tv_usec / 1000);
}

unsigned long CSLog::GetThreadId() { return static_cast<unsigned long>(pthread_self()); }

const char* CSLog::GetFileName(const char* path)
{
    if (!path)
        return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}
