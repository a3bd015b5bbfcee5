// The answer port on the home router, on the engine: what a router's answer
// means (checked field by field), what the status line says, and when the
// mapping is asked for, used, renewed and removed, with a scripted router and
// the built-in modem's in-memory network in virtual time.
#include "modem/port_mapped_network.h"
#include "modem/router_port_mapping.h"
#include "modem/router_reply.h"
#include "modem/router_status_text.h"
#include "modem/hayes/memory_network.h"
#include "modem/hayes/virtual_modem_scheduler.h"
#include "settings/memory_settings_store.h"

#include <QtTest>

#include <deque>

using namespace kestro;

// QTest's data columns store values by metatype, so both enums used as column types are declared
// here, at global scope as the macro requires.
Q_DECLARE_METATYPE(RouterOutcome)
Q_DECLARE_METATYPE(RouterProtocol)

namespace {

// Port and lease are taken as long long so that a row can hand over values no real port or lease
// holds, such as 70000 or -5. A narrower parameter would wrap them before the judge saw them.
RouterReply Reply(RouterProtocol protocol, bool answered, int error, const std::string& address, long long port,
                  long long lease)
{
    RouterReply r;
    r.protocol = protocol;
    r.answered = answered;
    r.error = error;
    r.externalAddress = address;
    r.externalPort = port;
    r.leaseSeconds = lease;
    return r;
}

RouterReply Opened(RouterProtocol protocol, long long port, long long lease = 3600)
{
    return Reply(protocol, true, 0, "209.165.200.226", port, lease);
}

// A router that answers what the test tells it, when the test tells it.
class ScriptedMapper : public PortMapper {
public:
    // The request is kept with its callback, so a test can inspect the one and call the other
    // later, twice or not at all.
    struct Ask {
        MapRequest request;
        Replied replied;
    };
    // The mapping owns the mapper through a unique_ptr, so the mapper publishes itself in the
    // test's pointer and nulls that pointer when destroyed. The pointer variable must therefore
    // outlive the mapper.
    explicit ScriptedMapper(ScriptedMapper** self) : self_(self) { *self_ = this; }
    ~ScriptedMapper() override { *self_ = nullptr; }
    // Only queues the ask and does not reply from inside the call, which lets tests look at the
    // state between asking and being answered.
    void Map(const MapRequest& request, Replied replied) override { asks.push_back({request, std::move(replied)}); }
    void Unmap() override { ++unmaps; }

    std::deque<Ask> asks;
    int unmaps = 0;

private:
    ScriptedMapper** self_;
};

// A mapping over a scripted router; the machine has a LAN and a global IPv6 address.
struct Fixture {
    // Members are destroyed in reverse order, so the mapping goes first, while the scheduler it
    // was given and the pointer its mapper clears still exist. Keep the mapping declared after
    // both.
    VirtualModemScheduler scheduler;
    ScriptedMapper* router = nullptr;
    int changes = 0;
    RouterPortMapping mapping{scheduler, [this] { return std::make_unique<ScriptedMapper>(&router); },
                              [] { return std::vector<std::string>{"192.168.77.10", "2001:db8:77::10"}; }};
    Fixture() { mapping.SetOnChange([this] { ++changes; }); }
    // Answers the oldest ask.
    void Answer(const RouterReply& reply)
    {
        // A failed QVERIFY returns from this helper only: the failure is recorded, but the calling
        // test carries on.
        QVERIFY(router && !router->asks.empty());
        // The ask is copied and taken off the queue before its callback runs, so anything the
        // callback does to the queue, such as adding a new ask, cannot disturb the one being
        // answered.
        auto ask = router->asks.front();
        router->asks.pop_front();
        ask.replied(reply);
    }
    // A missing status reads as Asking here. Tests that must tell "no mapping wanted" from "no
    // answer yet" look at mapping.status() itself.
    RouterOutcome outcome() const { return mapping.status() ? mapping.status()->outcome : RouterOutcome::Asking; }
};

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot with the same name plus
// _data. The tests share no state: each builds the scheduler, mapper or settings it needs.
class TestRouterMapping : public QObject {
    Q_OBJECT
private slots:
    // --- What a router's answer means ---

    void aRoutersAnswerIsJudgedFieldByField_data()
    {
        // Rows must stream their values in this column order and with exactly these types, hence
        // the LL suffix on ports and leases, which are qlonglong columns.
        QTest::addColumn<RouterProtocol>("protocol");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("address");
        QTest::addColumn<qlonglong>("port");
        QTest::addColumn<qlonglong>("lease");
        QTest::addColumn<RouterOutcome>("outcome");
        // The shown port and lease are compared only for Opened rows; the zeros in the other rows
        // are fillers.
        QTest::addColumn<int>("shownPort");
        QTest::addColumn<int>("shownLease");
        const auto U = RouterProtocol::Upnp, N = RouterProtocol::NatPmp;
        const auto O = RouterOutcome::Opened;
        QTest::newRow("upnp mapped") << U << true << 0 << "209.165.200.226" << 29870LL << 3600LL << O << 29870 << 3600;
        // A port other than the one asked for is still a success, and the port shown is the
        // router's: 29871 in, 29871 out.
        QTest::newRow("nat-pmp grants another port") << N << true << 0 << "209.165.200.226" << 29871LL << 3600LL << O
                                                     << 29871 << 3600;
        // The lease is capped at the 3600 s asked for: 86400 granted is shown as 3600. The cap
        // does not touch shorter leases or the 0 of the next row.
        QTest::newRow("longer lease than asked is held to it")
            << N << true << 0 << "209.165.200.226" << 29870LL << 86400LL << O << 29870 << 3600;
        QTest::newRow("permanent lease") << U << true << 0 << "209.165.200.226" << 29870LL << 0LL << O << 29870 << 0;
        QTest::newRow("nobody answered") << U << false << 0 << "" << 0LL << 0LL << RouterOutcome::NoRouter << 0 << 0;
        // An error with a public address present is a refusal, whichever protocol reports it. The
        // two later rows that carry an error but no address are judged SharedAddress instead.
        QTest::newRow("upnp 606 not authorized") << U << true << 606 << "209.165.200.226" << 0LL << 0LL
                                                 << RouterOutcome::Refused << 0 << 0;
        QTest::newRow("upnp 718 conflict left") << U << true << 718 << "209.165.200.226" << 0LL << 0LL
                                                << RouterOutcome::Refused << 0 << 0;
        QTest::newRow("nat-pmp not authorized") << N << true << -51 << "209.165.200.226" << 0LL << 0LL
                                                << RouterOutcome::Refused << 0 << 0;
        QTest::newRow("upnp cgnat: no address, 501") << U << true << 501 << "" << 0LL << 0LL
                                                     << RouterOutcome::SharedAddress << 0 << 0;
        QTest::newRow("nat-pmp network failure") << N << true << -52 << "" << 0LL << 0LL
                                                 << RouterOutcome::SharedAddress << 0 << 0;
        QTest::newRow("shared address though mapped") << N << true << 0 << "100.64.0.2" << 29870LL << 3600LL
                                                       << RouterOutcome::SharedAddress << 0 << 0;
        QTest::newRow("private address behind another router")
            << U << true << 0 << "192.168.1.1" << 29870LL << 3600LL << RouterOutcome::SharedAddress << 0 << 0;
        QTest::newRow("unspecified address, mapped") << U << true << 0 << "0.0.0.0" << 29870LL << 3600LL
                                                     << RouterOutcome::BadAnswer << 0 << 0;
        // A valid address at the start is not enough; the whole text must parse, since it ends up
        // in the status line.
        QTest::newRow("address not an address") << U << true << 0 << "209.165.200.226; rm" << 29870LL << 3600LL
                                                 << RouterOutcome::BadAnswer << 0 << 0;
        QTest::newRow("address too long") << U << true << 0 << QString(200, '1') << 29870LL << 3600LL
                                          << RouterOutcome::BadAnswer << 0 << 0;
        QTest::newRow("mapped without an address") << U << true << 0 << "" << 29870LL << 3600LL
                                                   << RouterOutcome::BadAnswer << 0 << 0;
        // Success with port 0 contradicts itself, as nobody can dial port 0.
        QTest::newRow("port 0") << N << true << 0 << "209.165.200.226" << 0LL << 3600LL << RouterOutcome::BadAnswer
                                << 0 << 0;
        // The range has to be checked before the value is narrowed: 70000 cut to 16 bits would
        // pass as port 4464 (70000 - 65536).
        QTest::newRow("port above 65535") << U << true << 0 << "209.165.200.226" << 70000LL << 3600LL
                                          << RouterOutcome::BadAnswer << 0 << 0;
        // Zero means a permanent lease, so only values below zero are bad here.
        QTest::newRow("negative lease") << U << true << 0 << "209.165.200.226" << 29870LL << -5LL
                                        << RouterOutcome::BadAnswer << 0 << 0;
    }
    void aRoutersAnswerIsJudgedFieldByField()
    {
        QFETCH(RouterProtocol, protocol);
        QFETCH(bool, answered);
        QFETCH(int, error);
        QFETCH(QString, address);
        QFETCH(qlonglong, port);
        QFETCH(qlonglong, lease);
        QFETCH(RouterOutcome, outcome);
        QFETCH(int, shownPort);
        QFETCH(int, shownLease);
        // The last argument is the lease that was asked for, the upper bound for the lease
        // reported back.
        const RouterMapping m =
            JudgeRouterReply(Reply(protocol, answered, error, address.toStdString(), port, lease), 3600);
        QCOMPARE(m.outcome, outcome);
        // For the other outcomes only the outcome itself is promised; the remaining fields are
        // left unchecked.
        if (outcome == RouterOutcome::Opened) {
            QCOMPARE(QString::fromStdString(m.externalAddress), address);
            QCOMPARE(int(m.externalPort), shownPort);
            QCOMPARE(int(m.leaseSeconds), shownLease);
        }
    }

    void addressesAreTold_data()
    {
        QTest::addColumn<QString>("text");
        // The kind travels as an int so that one column can hold both an Ipv4Kind and the -1 of a
        // failed parse. This relies on the enum's values not being negative.
        QTest::addColumn<int>("kind");  // -1: not an IPv4 address
        QTest::addColumn<bool>("globalIpv6");
        QTest::newRow("public") << "209.165.200.226" << int(Ipv4Kind::Global) << false;
        QTest::newRow("cgnat low") << "100.64.0.1" << int(Ipv4Kind::Shared) << false;
        QTest::newRow("cgnat high") << "100.127.255.254" << int(Ipv4Kind::Shared) << false;
        QTest::newRow("just above cgnat") << "100.128.0.1" << int(Ipv4Kind::Global) << false;
        QTest::newRow("10/8") << "10.1.2.3" << int(Ipv4Kind::Private) << false;
        QTest::newRow("172.16/12") << "172.31.0.1" << int(Ipv4Kind::Private) << false;
        QTest::newRow("172.32 is public") << "172.32.0.1" << int(Ipv4Kind::Global) << false;
        QTest::newRow("192.168/16") << "192.168.77.10" << int(Ipv4Kind::Private) << false;
        QTest::newRow("loopback") << "127.0.0.1" << int(Ipv4Kind::Unusable) << false;
        QTest::newRow("link-local") << "169.254.1.1" << int(Ipv4Kind::Unusable) << false;
        QTest::newRow("multicast") << "239.255.255.250" << int(Ipv4Kind::Unusable) << false;
        // Some parsers read a leading zero as octal, making 010 mean 8, so such text is turned
        // down instead of being given one of two meanings.
        QTest::newRow("leading zero") << "010.1.1.1" << -1 << false;
        QTest::newRow("part above 255") << "1.2.3.256" << -1 << false;
        QTest::newRow("three parts") << "1.2.3" << -1 << false;
        QTest::newRow("trailing dot") << "1.2.3.4." << -1 << false;
        QTest::newRow("ipv6 global") << "2001:db8:77::10" << -1 << true;
        QTest::newRow("ipv6 global in full") << "2a00:1:2:3:4:5:6:7" << -1 << true;
        QTest::newRow("ipv6 unique local") << "fd00::1" << -1 << false;
        QTest::newRow("ipv6 link-local") << "fe80::1" << -1 << false;
        QTest::newRow("ipv6 loopback") << "::1" << -1 << false;
        // A zone such as %eth0 has meaning only on the machine that wrote it, so the text is
        // rejected although the address before it is global.
        QTest::newRow("ipv6 with a zone") << "2001:db8::1%eth0" << -1 << false;
        // With two gaps there is no telling how many zero groups each stands for.
        QTest::newRow("ipv6 two gaps") << "2001::1::2" << -1 << false;
        QTest::newRow("ipv6 nine groups") << "2001:1:2:3:4:5:6:7:8" << -1 << false;
        QTest::newRow("ipv6 group too long") << "2001:12345::1" << -1 << false;
    }
    void addressesAreTold()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(bool, globalIpv6);
        // Each text goes through both the IPv4 and the IPv6 check, so the IPv4 rows also prove
        // that IsGlobalIpv6 turns them down, and the IPv6 rows that ParseIpv4 does.
        const auto parsed = ParseIpv4(text.toStdString());
        QCOMPARE(parsed.has_value(), kind >= 0);
        if (parsed) QCOMPARE(int(ClassifyIpv4(*parsed)), kind);
        QCOMPARE(IsGlobalIpv6(text.toStdString()), globalIpv6);
    }

    void theStatusLineSaysWhereToDial_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<RouterOutcome>("outcome");
        QTest::addColumn<QString>("text");
        const QStringList lan{"192.168.1.10"};
        // The link-local address comes before the global one, so the expected texts show that
        // fe80::1 is passed over and not simply that the first IPv6 address is taken.
        const QStringList lanAndV6{"192.168.1.10", "fe80::1", "2001:db8::10"};
        // The two ports differ on purpose: 29871 is the router's and goes with the outside
        // address, while 29870 is the machine's own and goes with the LAN and IPv6 addresses.
        QTest::newRow("opened") << lan << RouterOutcome::Opened
                                << "Waiting for a call at 203.0.113.7:29871 (opened on your router); "
                                   "on this network 192.168.1.10:29870";
        QTest::newRow("opened, with IPv6") << lanAndV6 << RouterOutcome::Opened
                                           << "Waiting for a call at 203.0.113.7:29871 (opened on your router); "
                                              "on this network 192.168.1.10:29870; IPv6 [2001:db8::10]:29870";
        QTest::newRow("asking") << lan << RouterOutcome::Asking
                                << "Waiting for a call on this network at 192.168.1.10:29870; "
                                   "asking your router to open the port...";
        QTest::newRow("no router") << lan << RouterOutcome::NoRouter
                                   << "Waiting for a call on this network at 192.168.1.10:29870; no router answered, "
                                      "so callers from the internet cannot reach this machine";
        // With no address to show, the text falls back to the port alone.
        QTest::newRow("refused") << QStringList{} << RouterOutcome::Refused
                                 << "Waiting for a call on this network on port 29870; "
                                    "your router refused to open the port (error 606)";
        QTest::newRow("shared address, IPv6 to give")
            << lanAndV6 << RouterOutcome::SharedAddress
            << "Waiting for a call on this network at 192.168.1.10:29870; callers from the internet cannot reach "
               "this machine through the provider's shared address; from the internet give [2001:db8::10]:29870";
    }
    void theStatusLineSaysWhereToDial()
    {
        QFETCH(QStringList, addresses);
        QFETCH(RouterOutcome, outcome);
        QFETCH(QString, text);
        RouterMapping m;
        m.outcome = outcome;
        // Address and port are filled in for every outcome, so the rows other than Opened also
        // prove that an address the router did not open is kept out of the text.
        m.externalAddress = "203.0.113.7";
        m.externalPort = 29871;
        m.error = outcome == RouterOutcome::Refused ? 606 : 0;
        std::vector<std::string> list;
        for (const QString& a : addresses) list.push_back(a.toStdString());
        QCOMPARE(QString::fromStdString(WaitingBehindRouterText(list, 29870, m)), text);
    }

    // --- When the router is asked ---

    void theFirstProtocolThatOpensIsUsed_data()
    {
        QTest::addColumn<bool>("upnpFirst");
        QTest::addColumn<bool>("upnpOpens");
        QTest::addColumn<bool>("natPmpOpens");
        QTest::addColumn<RouterOutcome>("outcome");
        QTest::addColumn<int>("port");
        // The first success wins: NAT-PMP's 29871 stays although UPnP then opens 29870.
        QTest::newRow("nat-pmp opens first, upnp later") << false << true << true << RouterOutcome::Opened << 29871;
        QTest::newRow("upnp refuses, nat-pmp opens") << true << false << true << RouterOutcome::Opened << 29871;
        QTest::newRow("upnp opens, nat-pmp silent") << true << true << false << RouterOutcome::Opened << 29870;
        // UPnP answers with error 606 and NAT-PMP does not answer at all. The refusal is reported
        // because it tells the user more than silence.
        QTest::newRow("both fail: refusal told over silence") << true << false << false << RouterOutcome::Refused
                                                              << 0;
    }
    void theFirstProtocolThatOpensIsUsed()
    {
        QFETCH(bool, upnpFirst);
        QFETCH(bool, upnpOpens);
        QFETCH(bool, natPmpOpens);
        QFETCH(RouterOutcome, outcome);
        QFETCH(int, port);
        Fixture f;
        // The ask goes out inside Want itself; no virtual time has to pass before the mapper
        // exists and holds it.
        f.mapping.Want(29870, 3600);
        QVERIFY(f.router);
        QCOMPARE(f.router->asks.size(), std::size_t(1));
        const MapRequest& asked = f.router->asks.front().request;
        QVERIFY(asked.upnp && asked.natPmp);
        QCOMPARE(asked.internalPort, uint16_t(29870));
        QCOMPARE(asked.externalPort, uint16_t(29870));
        // The global address is picked out of the fixture's list, which has the LAN address first.
        QCOMPARE(asked.ipv6Address, std::string("2001:db8:77::10"));
        QCOMPARE(f.outcome(), RouterOutcome::Asking);
        const RouterReply upnp = upnpOpens ? Opened(RouterProtocol::Upnp, 29870)
                                           : Reply(RouterProtocol::Upnp, true, 606, "209.165.200.226", 0, 0);
        const RouterReply natPmp = natPmpOpens ? Opened(RouterProtocol::NatPmp, 29871)
                                               : Reply(RouterProtocol::NatPmp, false, -7, "", 0, 0);
        // One ask, both protocols answering it in turn.
        auto replied = f.router->asks.front().replied;
        // The same callback is called twice, so the mapping has to accept a second reply to an ask
        // that was already answered.
        replied(upnpFirst ? upnp : natPmp);
        replied(upnpFirst ? natPmp : upnp);
        QCOMPARE(f.outcome(), outcome);
        if (outcome == RouterOutcome::Opened) QCOMPARE(int(f.mapping.status()->externalPort), port);
    }

    void theLeaseIsRenewedWithTheProtocolInUse()
    {
        Fixture f;
        f.mapping.Want(29870, 3600);
        auto replied = f.router->asks.front().replied;
        // Emptied so that anything found here later is a renewal. The callback was copied out
        // first, as clearing destroys the stored one.
        f.router->asks.clear();
        replied(Opened(RouterProtocol::NatPmp, 29871, 600));  // a shorter lease than asked
        QCOMPARE(f.outcome(), RouterOutcome::Opened);
        // Renewal comes at half the lease granted, not the one asked for: 600 s gives 300 s. At
        // 299 s nothing has been sent; one second more brings the ask.
        f.scheduler.Advance(299 * 1000);
        QVERIFY(f.router->asks.empty());
        f.scheduler.Advance(1000);
        QCOMPARE(f.router->asks.size(), std::size_t(1));
        const MapRequest& renewal = f.router->asks.front().request;
        // Only the protocol that opened the port is asked to renew it, and for the port it
        // granted, 29871 and not the original 29870, so the address already given to a caller
        // stays good.
        QVERIFY(!renewal.upnp && renewal.natPmp);
        QCOMPARE(renewal.externalPort, uint16_t(29871));
        // The router rebooted and gave another port: that one is shown.
        f.Answer(Opened(RouterProtocol::NatPmp, 29872, 600));
        QCOMPARE(int(f.mapping.status()->externalPort), 29872);
        // A renewal does not remove the old mapping first, which would close the port in the
        // middle of a call.
        QCOMPARE(f.router->unmaps, 0);
    }

    void aRenewalTheRouterRefusesIsToldAndTriedAgain()
    {
        Fixture f;
        f.mapping.Want(29870, 60);
        auto replied = f.router->asks.front().replied;
        f.router->asks.clear();
        replied(Opened(RouterProtocol::Upnp, 29870, 60));
        // Half of the 60 s lease, so the renewal that Answer replies to is now waiting.
        f.scheduler.Advance(30 * 1000);
        f.Answer(Reply(RouterProtocol::Upnp, false, 0, "", 0, 0));
        QCOMPARE(f.outcome(), RouterOutcome::NoRouter);
        // After the failure another ask follows within 30 s. It goes to both protocols again,
        // since neither holds an open port any longer.
        f.scheduler.Advance(30 * 1000);
        QCOMPARE(f.router->asks.size(), std::size_t(1));
        QVERIFY(f.router->asks.front().request.upnp && f.router->asks.front().request.natPmp);
    }

    void aReleasedMappingIsRemovedAndLateAnswersAreDropped()
    {
        Fixture f;
        f.mapping.Want(29870, 3600);
        auto replied = f.router->asks.front().replied;
        f.mapping.Release();
        // The removal is sent although no answer has come, because the router may already have
        // acted on the ask.
        QCOMPARE(f.router->unmaps, 1);
        QVERIFY(!f.mapping.status());
        // The old ask's callback can still fire after Release; it must not bring back a status for
        // a mapping nobody wants.
        replied(Opened(RouterProtocol::Upnp, 29870));
        QVERIFY(!f.mapping.status());
        // No timer may be left behind, or a later renewal would open the port again.
        QCOMPARE(f.scheduler.pending(), std::size_t(0));
    }

    // --- The modem's network: mapped while answering or playing an answered call ---

    void theMappingLastsWhileAnsweringOrPlaying()
    {
        VirtualModemScheduler scheduler;
        MemoryNetwork net(scheduler);
        auto home = net.NewEndpoint({"home"});
        auto caller = net.NewEndpoint({"caller"});
        MemorySettingsStore settings;
        settings.WriteSetting("Modem", "PortMappingLease", "120");
        // Declared before the mapping, whose mapper clears this pointer on destruction.
        ScriptedMapper* router = nullptr;
        RouterPortMapping mapping(scheduler, [&] { return std::make_unique<ScriptedMapper>(&router); }, {});
        struct Events : NetworkEvents {
            ConnectionId incoming = 0;
            void OnConnected(ConnectionId) override {}
            void OnDialFailed(ConnectionId, DialFailure) override {}
            void OnIncoming(ConnectionId id) override { incoming = id; }
            void OnData(ConnectionId, const std::string&) override {}
            void OnClosed(ConnectionId) override {}
        } events;
        {
            // The inner block ends the network's life before the mapping's, so the effect of its
            // destructor can be checked on a mapping and mapper that still exist.
            PortMappedNetwork network(*home, settings, mapping);
            network.SetEvents(&events);
            QVERIFY(network.Listen(29870));
            QVERIFY(mapping.wanted());
            QCOMPARE(router->asks.front().request.leaseSeconds, uint32_t(120));
            caller->Dial("home", 29870);
            // Virtual time must move for the in-memory network to deliver the call; until then
            // incoming stays 0, which stands for no call.
            scheduler.Advance(10);
            QVERIFY(events.incoming != 0);
            // The answered call goes on after listening stops: the port stays open.
            network.StopListening();
            QVERIFY(mapping.wanted());
            QCOMPARE(router->unmaps, 0);
            // Listening has already stopped, so this call was the last thing holding the port, and
            // closing it releases the mapping at once.
            network.Close(events.incoming);
            QVERIFY(!mapping.wanted());
            QCOMPARE(router->unmaps, 1);
            // Listening again asks again; the network going (the program's end) removes it.
            QVERIFY(network.Listen(29870));
            QVERIFY(mapping.wanted());
        }
        // The network was destroyed while listening, and that alone released the mapping: the
        // second removal after the one at Close.
        QVERIFY(!mapping.wanted());
        QCOMPARE(router->unmaps, 2);
    }

    void thePortMappingSettingLeavesTheRouterAlone()
    {
        VirtualModemScheduler scheduler;
        MemoryNetwork net(scheduler);
        auto home = net.NewEndpoint({"home"});
        MemorySettingsStore settings;
        settings.WriteSetting("Modem", "PortMapping", "0");
        ScriptedMapper* router = nullptr;
        // Counts how often a mapper is made. It has to stay 0: with the setting off, not even the
        // object that would talk to the router is created, while listening itself still succeeds.
        int made = 0;
        RouterPortMapping mapping(
            scheduler,
            [&] {
                ++made;
                return std::make_unique<ScriptedMapper>(&router);
            },
            {});
        PortMappedNetwork network(*home, settings, mapping);
        QVERIFY(network.Listen(29870));
        QVERIFY(!mapping.wanted());
        QVERIFY(!mapping.status());
        QCOMPARE(made, 0);
    }

    void withoutARouterMapperNothingIsSaid()
    {
        VirtualModemScheduler scheduler;
        // A factory that returns null means there is no way to ask a router. Want then has no
        // effect, and the absent status leaves nothing to tell about a router.
        RouterPortMapping mapping(scheduler, [] { return std::unique_ptr<PortMapper>(); }, {});
        mapping.Want(29870, 3600);
        QVERIFY(!mapping.wanted());
        QVERIFY(!mapping.status());
    }

    void theLeaseSettingIsBounded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lease");
        // Empty text stands for a setting that was not written at all; the test skips the write
        // for it.
        QTest::newRow("absent") << "" << 3600;
        QTest::newRow("ten minutes") << "600" << 600;
        QTest::newRow("a day is held to an hour") << "86400" << 3600;
        // Leases are held between 2 and 3600 s. As renewal comes at half the lease, the lower
        // bound still leaves a second between asks.
        QTest::newRow("1 is held to 2") << "1" << 2;
        // A number followed by other text is not read as 4; the whole value is dropped for the
        // default.
        QTest::newRow("not a number") << "4s" << 3600;
    }
    void theLeaseSettingIsBounded()
    {
        QFETCH(QString, text);
        QFETCH(int, lease);
        MemorySettingsStore settings;
        if (!text.isEmpty()) settings.WriteSetting("Modem", "PortMappingLease", text.toStdString());
        QCOMPARE(int(ReadPortMappingLease(settings)), lease);
    }
};

// The tests need no display, so the main function made here starts without a GUI application. The
// class is declared in a .cpp file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestRouterMapping)
#include "test_router_mapping.moc"
