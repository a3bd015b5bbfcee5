#include "router_port_mapper.h"

#include <QObject>
#include <QMetaObject>

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#include <natpmp.h>

#include <arpa/inet.h>
#include <sys/select.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kestro {

namespace {

// How long UPnP discovery waits for routers to answer, and what it asks for.
constexpr int kDiscoveryWaitMs = 2000;
constexpr const char* kGatewayDevice = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";
// NAT-PMP's tries end after this (libnatpmp alone would go on for 128 s).
constexpr auto kNatPmpLimit = std::chrono::milliseconds(2500);
// Further ports tried when another machine holds the one asked for (UPnP 718)
// and the router has no IGD2 AddAnyPortMapping.
constexpr int kPortsAbove = 4;
constexpr const char* kDescription = "Kestro (answer port)";
constexpr int kUpnpConflict = 718;
constexpr int kUpnpOnlyPermanentLeases = 725;

std::string Bounded(const char* text, std::size_t size)
{
    return std::string(text, strnlen(text, size));
}

// A number the router sent as text; -1 when it is not one.
long long ParseNumber(const char* text, std::size_t size)
{
    const std::string t = Bounded(text, size);
    if (t.empty() || t.size() > 9) return -1;
    long long value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The router found by UPnP discovery, kept for renewals and removal.
struct Igd {
    bool found = false;
    UPNPUrls urls{};
    IGDdatas data{};
    char lanAddress[64] = {};
    ~Igd() { Forget(); }
    void Forget()
    {
        if (found) FreeUPNPUrls(&urls);
        found = false;
        urls = {};
        data = {};
    }
};

} // namespace

struct RouterPortMapper::Worker {
    QObject context;  // lives on the thread that made the mapper: replies are delivered there
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool quit = false;
    std::atomic<bool> stopping{false};
    // NAT-PMP opened the port in the ask going on: UPnP then adds no mapping of
    // its own for the same port (two entries the router may keep apart).
    std::atomic<bool> natPmpOpened{false};

    // Only on the worker thread (and the UPnP half of a Map, joined before the next job).
    Igd igd;   // found over IPv4: the port mapping
    Igd igd6;  // found over IPv6: the pinhole, which the router opens only when asked from the address it opens
    std::optional<uint16_t> upnpPort;      // mapped through UPnP
    uint16_t upnpInternalPort = 0;
    std::string pinholeId;                 // IGD2 pinhole
    std::optional<uint16_t> natPmpPort;    // mapped through NAT-PMP
    uint16_t natPmpInternalPort = 0;

    Worker()
    {
        thread = std::thread([this] { Run(); });
    }
    ~Worker()
    {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_one();
        thread.join();
    }

    void Post(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

    void Run()
    {
        while (true) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return quit || !jobs.empty(); });
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    void Reply(const Replied& replied, const RouterReply& reply)
    {
        QMetaObject::invokeMethod(&context, [replied, reply] { replied(reply); }, Qt::QueuedConnection);
    }

    // --- UPnP IGD ---

    bool Discover(Igd& into, bool ipv6)
    {
        if (into.found) return true;
        int error = 0;
        // One search, for the gateway device (an IGD of version 2 answers it too):
        // upnpDiscover would search for four kinds in turn, each waiting the
        // whole time when no router answers.
        UPNPDev* devices = upnpDiscoverDevice(kGatewayDevice, kDiscoveryWaitMs, nullptr, nullptr,
                                              UPNP_LOCAL_PORT_ANY, ipv6 ? 1 : 0, 2, &error);
        if (!devices) return false;
        const int found = UPNP_GetValidIGD(devices, &into.urls, &into.data, into.lanAddress, sizeof into.lanAddress);
        freeUPNPDevlist(devices);
        if (found == 0) return false;
        into.found = true;
        if (found != 1 && found != 2) {
            into.Forget();
            return false;
        }
        return true;
    }

    int AddUpnp(uint16_t external, uint16_t internal, uint32_t lease, uint16_t& granted, uint32_t& grantedLease)
    {
        const std::string ext = std::to_string(external), in = std::to_string(internal);
        const std::string asked = std::to_string(lease);
        const char* leaseText = asked.c_str();
        const char* url = igd.urls.controlURL;
        const char* service = igd.data.first.servicetype;
        int r = UPNP_AddPortMapping(url, service, ext.c_str(), in.c_str(), igd.lanAddress, kDescription, "TCP",
                                    nullptr, leaseText);
        grantedLease = lease;
        if (r == kUpnpOnlyPermanentLeases) {
            // A router that takes only mappings until removed: one it is.
            leaseText = "0";
            grantedLease = 0;
            r = UPNP_AddPortMapping(url, service, ext.c_str(), in.c_str(), igd.lanAddress, kDescription, "TCP",
                                    nullptr, leaseText);
        }
        granted = external;
        if (r != kUpnpConflict) return r;
        // Another machine holds the port: the router's choice (IGD2), else a few above.
        char reserved[16] = {};
        r = UPNP_AddAnyPortMapping(url, service, ext.c_str(), in.c_str(), igd.lanAddress, kDescription, "TCP",
                                   nullptr, leaseText, reserved);
        if (r == 0) {
            const long long port = ParseNumber(reserved, sizeof reserved);
            granted = port >= 1 && port <= 65535 ? uint16_t(port) : 0;  // 0: judged a bad answer
            return 0;
        }
        for (int above = 1; above <= kPortsAbove && external + above <= 65535; ++above) {
            const std::string next = std::to_string(external + above);
            r = UPNP_AddPortMapping(url, service, next.c_str(), in.c_str(), igd.lanAddress, kDescription, "TCP",
                                    nullptr, leaseText);
            if (r != kUpnpConflict) {
                granted = uint16_t(external + above);
                return r;
            }
        }
        return kUpnpConflict;
    }

    RouterReply MapUpnp(const MapRequest& request)
    {
        RouterReply reply;
        reply.protocol = RouterProtocol::Upnp;
        bool again = igd.found;  // a router known from before may have changed: discover once more on failure
        while (true) {
            if (!Discover(igd, false)) return reply;
            if (natPmpOpened) {
                reply.answered = false;  // too late to be used: nothing more is asked
                return reply;
            }
            reply.answered = true;
            char external[64] = {};
            UPNP_GetExternalIPAddress(igd.urls.controlURL, igd.data.first.servicetype, external);
            reply.externalAddress = Bounded(external, sizeof external);
            uint16_t granted = 0;
            uint32_t lease = 0;
            reply.error = AddUpnp(request.externalPort, request.internalPort, request.leaseSeconds, granted, lease);
            if (reply.error < 0 && again) {
                again = false;
                igd.Forget();
                reply = RouterReply{};
                reply.protocol = RouterProtocol::Upnp;
                continue;
            }
            reply.externalPort = granted;
            reply.leaseSeconds = lease;
            break;
        }
        if (reply.error == 0) {
            if (upnpPort && *upnpPort != reply.externalPort) DeleteUpnpMapping();
            upnpPort = uint16_t(reply.externalPort);
            upnpInternalPort = request.internalPort;
        }
        return reply;
    }

    // Opens (or renews) the IPv6 firewall pinhole for the answer port where the
    // router offers one (IGD version 2); nothing is told of it.
    void OpenPinhole(const MapRequest& request)
    {
        if (request.ipv6Address.empty() || stopping || !Discover(igd6, true)) return;
        const char* url = igd6.urls.controlURL_6FC;
        const char* service = igd6.data.IPv6FC.servicetype;
        if (!url || !url[0]) return;
        const std::string port = std::to_string(request.internalPort), lease = std::to_string(request.leaseSeconds);
        if (!pinholeId.empty()) {
            if (UPNP_UpdatePinhole(url, service, pinholeId.c_str(), lease.c_str()) == 0) return;
            pinholeId.clear();
        }
        char id[16] = {};
        const int r = UPNP_AddPinhole(url, service, "", "0", request.ipv6Address.c_str(), port.c_str(), "6",
                                      lease.c_str(), id);
        if (r == 0 && ParseNumber(id, sizeof id) >= 0) pinholeId = Bounded(id, sizeof id);
    }

    void DeleteUpnpMapping()
    {
        if (!upnpPort || !igd.found) return;
        const std::string port = std::to_string(*upnpPort);
        UPNP_DeletePortMapping(igd.urls.controlURL, igd.data.first.servicetype, port.c_str(), "TCP", nullptr);
        upnpPort.reset();
    }

    // --- NAT-PMP ---

    // Waits for the answer to the request just sent, within the limit; libnatpmp's code.
    int AwaitNatPmp(natpmp_t& natpmp, natpmpresp_t& response)
    {
        const auto deadline = std::chrono::steady_clock::now() + kNatPmpLimit;
        int r = NATPMP_TRYAGAIN;
        while (r == NATPMP_TRYAGAIN) {
            if (stopping || std::chrono::steady_clock::now() >= deadline) return NATPMP_ERR_NOGATEWAYSUPPORT;
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(natpmp.s, &fds);
            timeval timeout{};
            getnatpmprequesttimeout(&natpmp, &timeout);
            // Short waits, so that stopping is seen.
            if (timeout.tv_sec > 0 || timeout.tv_usec > 100000) timeout = {0, 100000};
            select(natpmp.s + 1, &fds, nullptr, nullptr, &timeout);
            r = readnatpmpresponseorretry(&natpmp, &response);
        }
        return r;
    }

    RouterReply MapNatPmp(const MapRequest& request)
    {
        RouterReply reply;
        reply.protocol = RouterProtocol::NatPmp;
        natpmp_t natpmp;
        if (initnatpmp(&natpmp, 0, 0) < 0) return reply;
        natpmpresp_t response{};
        int r = sendpublicaddressrequest(&natpmp);
        if (r >= 0) r = AwaitNatPmp(natpmp, response);
        if (r == 0 && response.type == NATPMP_RESPTYPE_PUBLICADDRESS) {
            reply.answered = true;
            char text[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &response.pnu.publicaddress.addr, text, sizeof text))
                reply.externalAddress = Bounded(text, sizeof text);
        } else if (r <= NATPMP_ERR_UNDEFINEDERROR && r != NATPMP_TRYAGAIN) {
            reply.answered = true;
            reply.error = r;
        }
        if (!reply.answered) {
            closenatpmp(&natpmp);
            return reply;
        }
        response = {};
        r = sendnewportmappingrequest(&natpmp, NATPMP_PROTOCOL_TCP, request.internalPort, request.externalPort,
                                      request.leaseSeconds);
        if (r >= 0) r = AwaitNatPmp(natpmp, response);
        closenatpmp(&natpmp);
        if (r == 0 && response.type == NATPMP_RESPTYPE_TCPPORTMAPPING &&
            response.pnu.newportmapping.privateport == request.internalPort) {
            reply.error = 0;
            reply.externalPort = response.pnu.newportmapping.mappedpublicport;
            reply.leaseSeconds = response.pnu.newportmapping.lifetime;
            if (reply.externalPort > 0 && reply.leaseSeconds > 0) {
                if (natPmpPort && *natPmpPort != reply.externalPort) DeleteNatPmpMapping();
                natPmpPort = uint16_t(reply.externalPort);
                natPmpInternalPort = request.internalPort;
                natPmpOpened = true;
            }
        } else if (r < 0) {
            reply.error = r == NATPMP_ERR_NOGATEWAYSUPPORT || r == NATPMP_ERR_RECVFROM ? NATPMP_ERR_NOGATEWAYSUPPORT : r;
            if (reply.error == 0) reply.error = NATPMP_ERR_UNDEFINEDERROR;
        } else {
            reply.error = NATPMP_ERR_UNDEFINEDERROR;
        }
        return reply;
    }

    void DeleteNatPmpMapping()
    {
        if (!natPmpPort) return;
        natpmp_t natpmp;
        if (initnatpmp(&natpmp, 0, 0) >= 0) {
            natpmpresp_t response{};
            if (sendnewportmappingrequest(&natpmp, NATPMP_PROTOCOL_TCP, natPmpInternalPort, *natPmpPort, 0) >= 0) {
                const bool was = stopping.exchange(false);  // a removal is waited for even while stopping
                AwaitNatPmp(natpmp, response);
                stopping = was;
            }
            closenatpmp(&natpmp);
        }
        natPmpPort.reset();
    }

    // --- Jobs ---

    void MapJob(const MapRequest& request, const Replied& replied)
    {
        natPmpOpened = false;
        std::thread upnp;
        if (request.upnp || !request.ipv6Address.empty()) {
            upnp = std::thread([this, request, replied] {
                if (request.upnp) Reply(replied, MapUpnp(request));
                OpenPinhole(request);
            });
        }
        if (request.natPmp) Reply(replied, MapNatPmp(request));
        if (upnp.joinable()) upnp.join();
    }

    void UnmapJob()
    {
        if (!pinholeId.empty() && igd6.found && igd6.urls.controlURL_6FC)
            UPNP_DeletePinhole(igd6.urls.controlURL_6FC, igd6.data.IPv6FC.servicetype, pinholeId.c_str());
        pinholeId.clear();
        DeleteUpnpMapping();
        DeleteNatPmpMapping();
    }
};

RouterPortMapper::RouterPortMapper() : worker_(std::make_unique<Worker>()) {}

RouterPortMapper::~RouterPortMapper()
{
    worker_->stopping = true;
    worker_->Post([worker = worker_.get()] { worker->UnmapJob(); });
    worker_.reset();
}

void RouterPortMapper::Map(const MapRequest& request, Replied replied)
{
    worker_->Post([worker = worker_.get(), request, replied = std::move(replied)] { worker->MapJob(request, replied); });
}

void RouterPortMapper::Unmap()
{
    worker_->Post([worker = worker_.get()] { worker->UnmapJob(); });
}

} // namespace kestro
