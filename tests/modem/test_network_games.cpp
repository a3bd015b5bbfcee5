// The games found on this network, as outside input: each resolved field is
// checked and cleaned, the entry's dial text is one the modem can dial, and the
// list stays bounded and gives one entry per player and host.
#include "modem/connect_form.h"
#include "modem/hayes/dial_string.h"
#include "modem/network_games.h"

#include <QtTest>

using namespace kestro;

// Feeds hand-built sightings to a NetworkGames list and checks what comes out: whether Add accepts
// one, how its entry is labelled, and what text would be dialled. The table-driven test starts a
// fresh list for each row and parses the dial text back, so the list and ParseDialString must
// agree. The list test instead carries one list through additions, an update, a removal and
// filling up, so its steps depend on their order. The metatype declaration lets std::string serve
// as a test data column.
Q_DECLARE_METATYPE(std::string)

namespace {

// The interface index, the IPv6 flag and the service name form the key that Remove later takes, so
// one service seen over IPv4 and IPv6 is two sightings.
NetworkGameSighting Sighting(const std::string& service, const std::string& host, const std::string& address,
                             int port, bool ipv6 = false, int interfaceIndex = 2)
{
    return {{interfaceIndex, ipv6, service}, host, address, port};
}

} // namespace

class TestNetworkGames : public QObject {
    Q_OBJECT
private slots:
    void aSightingBecomesAnEntry_data()
    {
        QTest::addColumn<std::string>("service");
        QTest::addColumn<std::string>("host");
        QTest::addColumn<std::string>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("ipv6");
        QTest::addColumn<QString>("label");  // empty: dropped
        QTest::addColumn<QString>("dial");
        // Label and dial go through fromUtf8 because one expected label holds a non-ASCII
        // character.
        const auto row = [](const char* name, std::string service, std::string host, std::string address, int port,
                            bool ipv6, const char* label, const char* dial) {
            QTest::newRow(name) << service << host << address << port << ipv6 << QString::fromUtf8(label)
                                << QString::fromUtf8(dial);
        };
        row("IPv4", "Ann", "ann-laptop.local", "192.168.1.10", 29870, false, "Ann on ann-laptop", "192.168.1.10:29870");
        row("global IPv6", "Ann", "ann.local", "2001:db8::10", 29870, true, "Ann on ann", "[2001:db8::10]:29870");
        // The "%2" is Sighting's default interface index; the global address above gets no such
        // suffix.
        row("link-local IPv6 gets its interface", "Ann", "ann.local", "fe80::1", 29870, true, "Ann on ann",
            "[fe80::1%2]:29870");
        // With brackets, "%2" and the port this address would take 35 characters, over the limit,
        // while "ann.local:29870" takes 15.
        row("IPv6 too long for the box: the host's name", "Ann", "ann.local", "fe80::a8c1:abff:fe12:3456", 29870,
            true, "Ann on ann", "ann.local:29870");
        row("host name with a final dot", "Ann", "ann.local.", "192.168.1.10", 2000, false, "Ann on ann",
            "192.168.1.10:2000");
        // The 18 characters are cut to 15. Port 1 is also the lowest port accepted.
        row("name cut to a player name's length", "Annabelle Smithers", "a.local", "10.0.0.1", 1, false,
            "Annabelle Smith on a", "10.0.0.1:1");
        row("control characters dropped", "A\r\nnn\x07", "a.local", "10.0.0.1", 29870, false, "Ann on a",
            "10.0.0.1:29870");
        // The byte 0xFF never occurs in valid UTF-8; the expected bytes EF BF BD encode U+FFFD.
        row("bad UTF-8 shown as a replacement", "Ann\xff", "a.local", "10.0.0.1", 29870, false, "Ann\xef\xbf\xbd on a",
            "10.0.0.1:29870");
        // Cleaning leaves nothing here, so the sighting is refused rather than listed without a
        // name.
        row("name of control characters only", "\x01\x02", "a.local", "10.0.0.1", 29870, false, "", "");
        row("empty name", "", "a.local", "10.0.0.1", 29870, false, "", "");
        // A DNS label holds at most 63 bytes, so 64 is one too many and is refused, not shortened
        // like the 18-character name.
        row("name beyond a DNS label", std::string(64, 'a'), "a.local", "10.0.0.1", 29870, false, "", "");
        row("host with a slash", "Ann", "../etc/x", "10.0.0.1", 29870, false, "", "");
        row("host with a format", "Ann", "%s%n.local", "10.0.0.1", 29870, false, "", "");
        row("host with a blank", "Ann", "ann laptop.local", "10.0.0.1", 29870, false, "", "");
        row("host starting with a dash", "Ann", "-oProxy.local", "10.0.0.1", 29870, false, "", "");
        row("empty host", "Ann", "", "10.0.0.1", 29870, false, "", "");
        row("IPv4 part too big", "Ann", "a.local", "10.0.0.256", 29870, false, "", "");
        row("IPv4 with a leading zero", "Ann", "a.local", "10.0.0.01", 29870, false, "", "");
        row("IPv4 with five parts", "Ann", "a.local", "10.0.0.1.1", 29870, false, "", "");
        row("IPv6 text for an IPv4 sighting", "Ann", "a.local", "2001:db8::1", 29870, false, "", "");
        row("an address that reads as neither", "Ann", "a.local", "1.2.3.x", 29870, false, "", "");
        // The long address forces the fallback to the host name, but this name would not be
        // dialled as written, so no usable text remains.
        row("too long for the box, a host the modem reads otherwise", "Ann", "9w.local",
            "fe80::a8c1:abff:fe12:3456", 29870, true, "", "");
        row("port 0", "Ann", "a.local", "10.0.0.1", 0, false, "", "");
        // 65535 is the highest port; 65536 would wrap to 0 in 16 bits.
        row("port too big", "Ann", "a.local", "10.0.0.1", 65536, false, "", "");
    }

    void aSightingBecomesAnEntry()
    {
        QFETCH(std::string, service);
        QFETCH(std::string, host);
        QFETCH(std::string, address);
        QFETCH(int, port);
        QFETCH(bool, ipv6);
        QFETCH(QString, label);
        QFETCH(QString, dial);
        NetworkGames games(kMaxPhoneChars);
        QCOMPARE(games.Add(Sighting(service, host, address, port, ipv6)), !label.isEmpty());
        const auto entries = games.Entries();
        QCOMPARE(entries.size(), label.isEmpty() ? 0u : 1u);
        // A refused sighting leaves no entry, so indexing below would run past the end.
        if (label.isEmpty()) return;
        QCOMPARE(QString::fromStdString(entries[0].Label()), label);
        QCOMPARE(QString::fromStdString(entries[0].dial), dial);
        // What the box is filled with is what the modem dials.
        QVERIFY(entries[0].dial.size() <= kMaxPhoneChars);
        // Comparing the port after parsing shows that the colons of an IPv6 address were not taken
        // for the port separator.
        const auto parsed = ParseDialString(entries[0].dial);
        QVERIFY(parsed.has_value());
        QCOMPARE(int(parsed->port), port);
    }

    // One entry per player and host, IPv4 first; removed by its key; bounded.
    void theListIsOneEntryPerGameAndBounded()
    {
        NetworkGames games(kMaxPhoneChars);
        QVERIFY(games.Add(Sighting("Bob", "bob.local", "fe80::2", 29870, true)));
        QVERIFY(games.Add(Sighting("Bob", "bob.local", "10.0.0.2", 29870, false)));
        QVERIFY(games.Add(Sighting("Ann", "ann.local", "10.0.0.1", 29870, false)));
        auto entries = games.Entries();
        QCOMPARE(entries.size(), 2u);
        QCOMPARE(entries[0].Label(), std::string("Ann on ann"));
        QCOMPARE(entries[1].dial, std::string("10.0.0.2:29870"));
        // The same service again updates its entry.
        QVERIFY(games.Add(Sighting("Ann", "ann.local", "10.0.0.9", 2000, false)));
        // size() counts stored sightings, Bob's two and Ann's one, whereas Entries() merges Bob's
        // into one and returns two.
        QCOMPARE(games.size(), 3u);
        QCOMPARE(games.Entries()[0].dial, std::string("10.0.0.9:2000"));
        // Only Bob's IPv4 sighting goes, so his entry falls back to the IPv6 one still stored; a
        // second removal finds nothing.
        QVERIFY(games.Remove({2, false, "Bob"}));
        QVERIFY(!games.Remove({2, false, "Bob"}));
        QCOMPARE(games.Entries()[1].dial, std::string("[fe80::2%2]:29870"));
        // Full: a new service is dropped, a known one still updates.
        for (std::size_t i = games.size(); i < kMaxNetworkGames; ++i)
            QVERIFY(games.Add(Sighting("P" + std::to_string(i), "h.local", "10.0.1.1", 29870)));
        QVERIFY(!games.Add(Sighting("Late", "late.local", "10.0.0.3", 29870)));
        // Ann's key is already stored, so this replaces her sighting and leaves the count at the
        // limit.
        QVERIFY(games.Add(Sighting("Ann", "ann.local", "10.0.0.1", 29870, false)));
        QCOMPARE(games.size(), kMaxNetworkGames);
        games.Clear();
        QVERIFY(games.Entries().empty());
    }

    void thePublishedNameIsThePlayersName()
    {
        QCOMPARE(PublishedGameName("Ann"), std::string("Ann"));
        QCOMPARE(PublishedGameName(""), std::string("Kestro"));
        // A name that cleans down to nothing gets the same fallback as an empty one.
        QCOMPARE(PublishedGameName("\x01"), std::string("Kestro"));
    }
};

// No application object is created, as these tests need no event loop or window.
QTEST_APPLESS_MAIN(TestNetworkGames)
#include "test_network_games.moc"
