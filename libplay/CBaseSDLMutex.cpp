/*
 * Wraps SDL's mutex calls; if SDL_CreateMutex gives no mutex, the handle stays null and lock and
 * unlock do nothing.
 */
#include "libplay/CBaseSDLMutex.h"

#include <SDL2/SDL_mutex.h>

CBaseSDLMutex::CBaseSDLMutex()
    : m_mutex(SDL_CreateMutex())
{
}

CBaseSDLMutex::~CBaseSDLMutex()
{
    if (m_mutex)
        SDL_DestroyMutex(m_mutex);
}

void CBaseSDLMutex::lock()
{
    if (m_mutex)
        SDL_LockMutex(m_mutex);
}

void CBaseSDLMutex::unlock()
{
    if (m_mutex)
        SDL_UnlockMutex(m_mutex);
}
