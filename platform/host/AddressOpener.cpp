/*
 * Keeps one opener for the whole process in a function-local pointer, which shared() reads and
 * install() replaces.
 */
#include "platform/host/AddressOpener.h"

#include <QDesktopServices>

namespace {

class DesktopAddressOpener final : public AddressOpener {
public:
    bool open(const QUrl& address) override { return QDesktopServices::openUrl(address); }
};

std::unique_ptr<AddressOpener>& installed()
{
    static std::unique_ptr<AddressOpener> opener = std::make_unique<DesktopAddressOpener>();
    return opener;
}

} // namespace

AddressOpener& AddressOpener::shared() { return *installed(); }

void AddressOpener::install(std::unique_ptr<AddressOpener> opener)
{
    // The previous opener is destroyed here, so references from an earlier shared() end with it.
    installed() = opener ? std::move(opener) : std::make_unique<DesktopAddressOpener>();
}
