/*
 * Keeps the registered shell in an atomic pointer that does not own it.
 */
#include "core/app/AppDelegate.h"

#include <atomic>

namespace {
std::atomic<AppDelegate*> g_shared { nullptr };
}

AppDelegate* AppDelegate::shared() { return g_shared.load(); }

void AppDelegate::setShared(AppDelegate* delegate) { g_shared.store(delegate); }
