#pragma once

// Opens a web address outside the program: the desktop's default browser. Tests
// install a recording opener, so no browser starts. Main thread.

#include <QUrl>

#include <memory>

class AddressOpener {
public:
    virtual ~AddressOpener() = default;

    // The installed opener; the desktop's until a test installs another.
    static AddressOpener& shared();
    // Installs `opener` for the rest of the process (nullptr: the desktop's again).
    static void install(std::unique_ptr<AddressOpener> opener);

    // False when the desktop could not take the address.
    virtual bool open(const QUrl& address) = 0;
};
