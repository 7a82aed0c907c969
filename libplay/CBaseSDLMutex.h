#pragma once

// An SDL mutex owned by the object: made with it, destroyed with it. SDL
// mutexes are recursive, so the owner may lock it again on the same thread.

struct SDL_mutex;

class CBaseSDLMutex {
public:
    CBaseSDLMutex();
    ~CBaseSDLMutex();
    CBaseSDLMutex(const CBaseSDLMutex&) = delete;
    CBaseSDLMutex& operator=(const CBaseSDLMutex&) = delete;

    void lock();
    void unlock();
    SDL_mutex* handle() const { return m_mutex; }

private:
    SDL_mutex* m_mutex = nullptr;
};
