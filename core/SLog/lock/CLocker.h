#pragma once

// Holds a CMutex locked for the scope it lives in.

class CMutex;

class CLocker {
public:
    explicit CLocker(CMutex& mutex);
    ~CLocker();
    CLocker(const CLocker&) = delete;
    CLocker& operator=(const CLocker&) = delete;

private:
    CMutex& m_mutex;
};
