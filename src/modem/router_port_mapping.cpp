/*
 * Keeps one port open on the router by asking, judging the replies and asking again on a timer.
 * Want starts a round through Ask, OnReply settles it and sets the next one, and Release ends it
 * all. A generation number, raised by each Ask and Release, ties replies to their round so that
 * late ones are dropped.
 */
#include "router_port_mapping.h"

#include <algorithm>

namespace kestro {

namespace {

std::string FirstGlobalIpv6(const std::vector<std::string>& addresses)
{
    for (const std::string& address : addresses)
        if (IsGlobalIpv6(address)) return address;
    return {};
}

} // namespace

bool ReadPortMappingOn(SettingsStore& settings)
{
    // Any value but exactly "0", a missing one included, counts as on.
    return settings.ReadSetting("Modem", "PortMapping", "1") != "0";
}

uint32_t ReadPortMappingLease(SettingsStore& settings)
{
    const std::string text = settings.ReadSetting("Modem", "PortMappingLease", "");
    // At most five digits keeps stoul within range: "99999" is cut to 3600 and "0" raised to 2,
    // while "-5" or "1h" gives the default.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return kPortMappingLeaseMaxSeconds;
    return std::clamp<uint32_t>(uint32_t(std::stoul(text)), kPortMappingLeaseMinSeconds, kPortMappingLeaseMaxSeconds);
}

int64_t RenewalDelayMs(uint32_t granted, uint32_t asked)
{
    // A router may grant less than was asked: 120 s of 3600 is renewed after 60000 ms. A grant of
    // 0 goes by the asked lease, 1800000 ms.
    const uint32_t lease = granted == 0 ? asked : std::min(granted, asked);
    return std::max<int64_t>(1000, int64_t(lease) * 1000 / 2);
}

RouterPortMapping::RouterPortMapping(ModemScheduler& scheduler, MapperMaker makeMapper, Addresses addresses)
    : scheduler_(scheduler), makeMapper_(std::move(makeMapper)), addresses_(std::move(addresses)), renewal_(scheduler)
{
}

RouterPortMapping::~RouterPortMapping()
{
    // Cleared first, so that Release does not call back into an owner that may be going away too.
    changed_ = nullptr;
    Release();
}

void RouterPortMapping::Want(uint16_t port, uint32_t leaseSeconds)
{
    if (port == 0) return;
    leaseSeconds = std::clamp(leaseSeconds, kPortMappingLeaseMinSeconds, kPortMappingLeaseMaxSeconds);
    // Repeating the same wish leaves the running mapping and its timer alone; a new port or lease
    // removes the old mapping first.
    if (port_ == port && lease_ == leaseSeconds) return;
    if (port_ != 0) Release();
    // No router to be asked (the line I/O has none): nothing is said of one.
    if (!mapper_ && makeMapper_) mapper_ = makeMapper_();
    if (!mapper_) return;
    port_ = port;
    lease_ = leaseSeconds;
    Ask(false);
    Changed();
}

void RouterPortMapping::Release()
{
    if (port_ == 0) return;
    port_ = 0;
    // Replies still under way for the old port no longer match and are ignored.
    ++generation_;
    renewal_.Stop();
    if (mapper_) mapper_->Unmap();
    replies_ = {};
    opened_.reset();
    failed_ = {};
    Changed();
}

std::optional<RouterMapping> RouterPortMapping::status() const
{
    if (port_ == 0) return std::nullopt;
    if (opened_) return opened_;
    return failed_;
}

void RouterPortMapping::Ask(bool renewal)
{
    const uint64_t generation = ++generation_;
    MapRequest request;
    request.internalPort = port_;
    // A renewal names the external port the router gave, which may differ from the one asked for.
    request.externalPort = renewal && opened_ ? opened_->externalPort : port_;
    request.leaseSeconds = lease_;
    if (renewal && opened_) {
        // Only the protocol in use is asked again.
        request.upnp = opened_->protocol == RouterProtocol::Upnp;
        request.natPmp = opened_->protocol == RouterProtocol::NatPmp;
    } else {
        replies_ = {};
    }
    if (addresses_) request.ipv6Address = FirstGlobalIpv6(addresses_());
    mapper_->Map(request, [this, generation](const RouterReply& reply) { OnReply(generation, reply); });
}

void RouterPortMapping::OnReply(uint64_t generation, const RouterReply& reply)
{
    if (generation != generation_ || port_ == 0) return;
    const RouterMapping judged = JudgeRouterReply(reply, lease_);
    if (opened_ && judged.protocol != opened_->protocol) return;  // the other protocol, too late
    const bool renewing = opened_.has_value();
    if (judged.outcome == RouterOutcome::Opened) {
        opened_ = judged;
        // The timer runs on the lease granted, not the one asked for.
        renewal_.Start(RenewalDelayMs(judged.leaseSeconds, lease_), [this] { Ask(true); });
        Changed();
        return;
    }
    if (renewing) {
        // The mapping is gone and the router will not give it back now: say
        // so, and ask both again at the next renewal.
        opened_.reset();
        failed_ = judged;
        replies_ = {};
        renewal_.Start(RenewalDelayMs(0, lease_), [this] { Ask(false); });
        Changed();
        return;
    }
    // One protocol's failure is held back until the other has answered too, since that one may
    // still open the port. Only when both have failed is the more telling failure shown and a new
    // round set for half the lease.
    replies_[int(judged.protocol)] = judged;
    if (!std::all_of(replies_.begin(), replies_.end(), [](const auto& r) { return r.has_value(); })) return;
    failed_ = MoreTelling(*replies_[0], *replies_[1]);
    renewal_.Start(RenewalDelayMs(0, lease_), [this] { Ask(false); });
    Changed();
}

void RouterPortMapping::Changed()
{
    if (changed_) changed_();
}

} // namespace kestro
