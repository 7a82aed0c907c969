/*
 * Holds the process-wide presenter in a function-local static. shared() creates the Qt one
 * whenever the slot is empty, which is how install(nullptr) restores it.
 */
#include "admin/AdminDialogs.h"

#include "admin/QtAdminDialogs.h"

namespace {

std::unique_ptr<AdminDialogs>& installed()
{
    static std::unique_ptr<AdminDialogs> dialogs;
    return dialogs;
}

} // namespace

AdminDialogs& AdminDialogs::shared()
{
    std::unique_ptr<AdminDialogs>& dialogs = installed();
    if (!dialogs)
        dialogs = std::make_unique<QtAdminDialogs>();
    return *dialogs;
}

// The former presenter is destroyed here, so a reference from shared() must not be kept across
// this call.
void AdminDialogs::install(std::unique_ptr<AdminDialogs> dialogs) { installed() = std::move(dialogs); }
