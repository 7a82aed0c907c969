/*
 * Brings a set of simulated devices up as a whole: start() makes and starts them one by one, then
 * the discovery responder, and a failure on the way takes down what already runs. Discovery
 * answers are built on request from m_devices through a callback, so stop() ends the responder
 * before it clears that list. The download site is started separately but ends in the same stop().
 */
#include "devsim/device/Simulator.h"

#include "TarvexNetSDK.h"
#include "devsim/http/FirmwareDownloadSite.h"
#include "devsim/media/VideoClip.h"

#include <arpa/inet.h>

namespace kov::devsim {

Simulator::Simulator(DeviceSet set)
    : m_set(std::move(set))
{
}

Simulator::~Simulator() { stop(); }

bool Simulator::start(bool discovery, std::string& error)
{
    if (!VideoClip::mainStream() || !VideoClip::subStream()) {
        error = "the H.264 encoder is not available";
        return false;
    }
    for (const DeviceProfile& profile : m_set.devices) {
        auto device = std::make_unique<SimDevice>(profile);
        device->setAccountsChangedHook(m_accountsHook);
        if (!device->start()) {
            error = "cannot listen on " + profile.address + ":" + std::to_string(profile.port) + " for \""
                + profile.name + "\"";
            // The device that failed is not in m_devices yet, so this ends the ones started before
            // it.
            stop();
            return false;
        }
        m_devices.push_back(std::move(device));
    }
    if (!discovery)
        return true;
    if (!m_discovery.start(m_set.discoveryAddress, m_set.discoveryPort, [this] { return discoverable(); })) {
        error = "cannot answer the device search on " + m_set.discoveryAddress + ":"
            + std::to_string(m_set.discoveryPort);
        stop();
        return false;
    }
    return true;
}

std::vector<wire::DiscoveredDevice> Simulator::discoverable()
{
    std::vector<wire::DiscoveredDevice> found;
    for (const auto& d : m_devices) {
        const DeviceProfile& s = d->profile();
        wire::DiscoveredDevice f;
        f.mac = s.mac;
        f.name = s.name;
        in_addr a {};
        inet_pton(AF_INET, d->address().c_str(), &a);
        f.ipv4 = ntohl(a.s_addr);
        f.deviceType = s.kind == DeviceKind::Recorder ? SEARCH_DEVICE_NVR : SEARCH_DEVICE_IPC;
        f.mediaPort = s.mediaPort;
        f.webPort = d->port();
        f.uid = s.serial;
        found.push_back(f);
    }
    return found;
}

bool Simulator::startDownloadSite(uint16_t port)
{
    std::vector<std::string> models;
    for (const auto& d : m_set.devices) {
        if (d.kind == DeviceKind::Camera && !d.modelName.empty())
            models.push_back(d.modelName);
    }
    // The models come from the set, so no device need be running; the route is in place before the
    // site listens.
    FirmwareDownloadSite::addRoutes(m_downloadSite.server(), std::move(models));
    return m_downloadSite.start(m_set.discoveryAddress, port);
}

void Simulator::stop()
{
    m_downloadSite.stop();
    m_discovery.stop();
    for (auto& d : m_devices)
        d->stop();
    m_devices.clear();
}

// The first match wins when names repeat. The pointer is valid until stop() destroys the devices.
SimDevice* Simulator::deviceNamed(const std::string& name)
{
    for (auto& d : m_devices) {
        if (d->profile().name == name)
            return d.get();
    }
    return nullptr;
}

} // namespace kov::devsim
