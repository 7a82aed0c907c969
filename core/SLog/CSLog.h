#pragma once

// The workings of the diagnostic log (libSLog.h): static members only, shared by
// the whole process. Log() and the file operations run with the log's lock held.

#include <cstddef>

class CSLog {
public:
    static constexpr size_t kLineBytes = 1024;
    static constexpr size_t kPathBytes = 512;
    static constexpr size_t kPrefixBytes = 32;
    static constexpr long kMaxFileBytes = 0x500000; // 5 MiB: the file is emptied there

    CSLog() { }
    ~CSLog() { }

    // Builds the line for an already formatted message and writes it out.
    static void Log(int level, const char* file, int line, const char* message);
    static void SetPath(const char* path);
    static void SetPrifix(const char* prefix);

    static void OutputString(const char* line);
    static void Save();
    static void LimitFileSize();
    static void GetTime(
        int& year, int& month, int& day, int& hour, int& minute, int& second, int& millisecond);
    static unsigned long GetThreadId();
    static const char* GetFileName(const char* path);

    static char m_buffer[kLineBytes];
    static char m_path[kPathBytes];
    static char m_prefix[kPrefixBytes];
    static bool m_bSave;
};
