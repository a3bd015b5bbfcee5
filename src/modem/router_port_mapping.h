#pragma once
// The answer port opened on the home router while this machine answers calls
// or plays one it answered: asked for when listening starts, the first
// protocol that opens it used, its lease renewed at half time (and a failed
// ask tried again then), removed when nobody waits and no answered call is on.
// [Modem] PortMapping=0 leaves the router alone; PortMappingLease gives the
// lease in seconds (an hour at most, the default).
#include "port_mapper.h"
#include "router_reply.h"
#include "modem/hayes/modem_scheduler.h"
#include "settings/settings_store.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestro {

inline constexpr uint32_t kPortMappingLeaseMaxSeconds = 3600;
inline constexpr uint32_t kPortMappingLeaseMinSeconds = 2;

bool ReadPortMappingOn(SettingsStore& settings);
uint32_t ReadPortMappingLease(SettingsStore& settings);
// When to ask again after a lease of `granted` seconds (0: until removed) of `asked`.
int64_t RenewalDelayMs(uint32_t granted, uint32_t asked);

class RouterPortMapping {
public:
    // Makes the router's mapper the first time it is needed (null: none to be had).
    using MapperMaker = std::function<std::unique_ptr<PortMapper>()>;
    // This machine's addresses (for its global IPv6 address).
    using Addresses = std::function<std::vector<std::string>()>;

    RouterPortMapping(ModemScheduler& scheduler, MapperMaker makeMapper, Addresses addresses);
    ~RouterPortMapping();
    RouterPortMapping(const RouterPortMapping&) = delete;
    RouterPortMapping& operator=(const RouterPortMapping&) = delete;

    // The port is to be open on the router for `leaseSeconds` at a time; nothing
    // happens when there is no router mapper to be had.
    void Want(uint16_t port, uint32_t leaseSeconds);
    // Not any more: the mapping is removed.
    void Release();
    bool wanted() const { return port_ != 0; }

    // The router's answer so far (Asking while none); nothing while not wanted.
    std::optional<RouterMapping> status() const;
    // Called after each change of status().
    void SetOnChange(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    void Ask(bool renewal);
    void OnReply(uint64_t generation, const RouterReply& reply);
    void Changed();

    ModemScheduler& scheduler_;
    MapperMaker makeMapper_;
    Addresses addresses_;
    std::unique_ptr<PortMapper> mapper_;
    ModemTimer renewal_;
    uint16_t port_ = 0;
    uint32_t lease_ = kPortMappingLeaseMaxSeconds;
    uint64_t generation_ = 0;
    std::array<std::optional<RouterMapping>, kRouterProtocolCount> replies_{};
    std::optional<RouterMapping> opened_;  // the mapping in use
    RouterMapping failed_;                 // the most telling failure while none is open
    std::function<void()> changed_;
};

} // namespace kestro
