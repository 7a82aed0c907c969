#pragma once

// A running device set: one SimDevice per entry, each on its own loopback
// address and port, and the discovery responder for all of them. Tests make
// one in process; kov-devsim runs one until stopped. The devices are steered
// through device().

#include "devsim/device/DiscoveryResponder.h"
#include "devsim/device/SimDevice.h"
#include "devsim/http/HttpSite.h"
#include "devsim/model/DeviceProfile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kov::devsim {

class Simulator {
public:
    explicit Simulator(DeviceSet set);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Starts every device (and, with `discovery`, the responder on the set's
    // discovery port, a free one when that is 0). Encodes the video clips first.
    bool start(bool discovery, std::string& error);
    // Called whenever a device of the set changed an account (on that session's thread); set before start.
    void setAccountsChangedHook(std::function<void()> hook) { m_accountsHook = std::move(hook); }
    void stop();
    // The maker's firmware download site for the cameras' models, on the discovery address and
    // `port` (0: a free one); false when it cannot listen there.
    bool startDownloadSite(uint16_t port);
    HttpSite& downloadSite() { return m_downloadSite; }

    size_t deviceCount() const { return m_devices.size(); }
    SimDevice& device(size_t index) { return *m_devices.at(index); }
    SimDevice* deviceNamed(const std::string& name);
    uint16_t discoveryPort() const { return m_discovery.port(); }
    const std::string& discoveryAddress() const { return m_set.discoveryAddress; }

private:
    // The devices as the search finds them now.
    std::vector<wire::DiscoveredDevice> discoverable();

    DeviceSet m_set;
    std::vector<std::unique_ptr<SimDevice>> m_devices;
    DiscoveryResponder m_discovery;
    HttpSite m_downloadSite;
    std::function<void()> m_accountsHook;
};

} // namespace kov::devsim
