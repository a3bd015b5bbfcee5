// Guards the text of the settings file: a value is what was typed after "=", the
// values the game writes come back exactly, and files of earlier versions keep
// their values. Any bytes at all are left to the fuzz program fuzz_ini_text.
#include "settings/ini_text.h"

#include <QtTest>

#include <random>
#include <string>
#include <vector>

using namespace kestro::ini;

namespace {

// Looks an entry up by exact section and key. Parsing keeps repeated keys as separate entries, so
// the loop runs to the end and the last match wins.
std::string ValueOf(const std::vector<Entry>& entries, const std::string& section, const std::string& key)
{
    // A marker instead of an empty string, so a missing key does not pass for one stored with an
    // empty value.
    std::string found = "<absent>";
    for (const Entry& entry : entries)
        if (entry.section == section && entry.key == key) found = entry.value;
    return found;
}

// A random text of whole UTF-8 characters, control characters, quotes, backslashes
// and blanks included.
std::string RandomValue(std::mt19937& random)
{
    // The list holds characters of one, two, three and four UTF-8 bytes, so each branch below is
    // reached. U+FEFF encodes to the same bytes as a byte order mark, which must survive inside a
    // value.
    static const std::vector<char32_t> kCharacters = {
        ' ', '\t', '\n', '\r', '"', '\\', '=', ';', '#', '@', ',', '[', ']', '%', '&', 'x', '0',
        'a', 'Z', 0x01, 0x1F, 0x7F, U'\u00eb', U'\u00c6', U'\u65e5', U'\U0001F3B2', U'\uFEFF'};
    std::string value;
    // Counts characters, not bytes: 0 to 11 of them, so the empty value is drawn too and the
    // longest possible text is 44 bytes.
    const int length = int(random() % 12);
    for (int i = 0; i < length; ++i) {
        const char32_t c = kCharacters[random() % kCharacters.size()];
        if (c < 0x80) {
            value += char(c);
        } else if (c < 0x800) {
            // The lead byte takes the bits above the low six: U+00EB gives 0xC3, then 0xAB.
            value += char(0xC0 | (c >> 6));
            value += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+65E5 becomes E6 97 A5.
            value += char(0xE0 | (c >> 12));
            value += char(0x80 | ((c >> 6) & 0x3F));
            value += char(0x80 | (c & 0x3F));
        } else {
            // Four bytes carry 3, 6, 6 and 6 bits: U+1F3B2 becomes F0 9F 8E B2.
            value += char(0xF0 | (c >> 18));
            value += char(0x80 | ((c >> 12) & 0x3F));
            value += char(0x80 | ((c >> 6) & 0x3F));
            value += char(0x80 | (c & 0x3F));
        }
    }
    return value;
}

} // namespace

// Qt Test runs each slot ending in _data first, then the slot of the same name once per row.
// Q_OBJECT in a .cpp file needs the .moc include at the end.
class IniTextTest : public QObject {
    Q_OBJECT

private slots:
    // What a person types after "=" is the value, in a file of this version.
    void typedValuesReadAsTyped_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("comma") << QByteArray("PlayerOne=Smith, J") << QByteArray("Smith, J");
        QTest::newRow("semicolon") << QByteArray("PlayerOne=x ; y") << QByteArray("x ; y");
        QTest::newRow("hash") << QByteArray("PlayerOne=No. #1") << QByteArray("No. #1");
        QTest::newRow("rect form") << QByteArray("PlayerOne=@Rect(1 2 3 4)") << QByteArray("@Rect(1 2 3 4)");
        // The doubled backslashes are C++ spelling; the line holds a backslash and a digit, not
        // zero bytes.
        QTest::newRow("variant form") << QByteArray("PlayerOne=@Variant(\\0\\0\\0\\x7f)")
                                      << QByteArray("@Variant(\\0\\0\\0\\x7f)");
        QTest::newRow("two ats") << QByteArray("PlayerOne=@@twice") << QByteArray("@@twice");
        QTest::newRow("backslashes") << QByteArray("InitString=AT\\N3%C1&C1\\new") << QByteArray("AT\\N3%C1&C1\\new");
        // Starts and ends with a quote but is not one quoted text, so nothing is stripped.
        QTest::newRow("quotes inside") << QByteArray("PlayerOne=\"a\" and \"b\"") << QByteArray("\"a\" and \"b\"");
        QTest::newRow("unclosed quote") << QByteArray("PlayerOne=\"open") << QByteArray("\"open");
        QTest::newRow("blanks around") << QByteArray("  PlayerOne \t=  Ann Lee  ") << QByteArray("Ann Lee");
        QTest::newRow("wholly quoted") << QByteArray("PlayerOne=\"  Ann  \"") << QByteArray("  Ann  ");
        // Inside whole quotes escapes are undone, but the unknown \q keeps its backslash.
        QTest::newRow("quoted escapes") << QByteArray("PlayerOne=\"a\\\\b\\\"c\\nd\\x01\\q\"")
                                        << QByteArray("a\\b\"c\nd\x01\\q");
        // Only the first "=" separates key from value.
        QTest::newRow("equals inside") << QByteArray("PlayerOne=x=y") << QByteArray("x=y");
        QTest::newRow("empty") << QByteArray("PlayerOne=") << QByteArray("");
        QTest::newRow("empty quotes") << QByteArray("PlayerOne=\"\"") << QByteArray("");
    }

    void typedValuesReadAsTyped()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, value);
        // The format line selects the present rules; without it the text would be read as an
        // earlier version's and backslashes would be unescaped.
        const std::string text = std::string(kFormatLine) + "\n[Players]\n" + line.toStdString() + "\n";
        const std::vector<Entry> entries = ParseIniText(text);
        // QCOMPARE leaves the slot on failure, so entries[0] is not touched when the list is
        // empty.
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(QByteArray::fromStdString(entries[0].value), value);
    }

    // Sections, comments, line ends and lines that mean nothing.
    void fileStructure()
    {
        // Mixes CRLF, lone LF and lone CR, each of which must end a line. The unclosed heading
        // must not change the section, so DeadDice still belongs to Colors.
        const std::string text = "\xEF\xBB\xBF; a comment\r\n"
                                 "Loose=top\r\n"
                                 "[Players]\r\n"
                                 "# another comment\n"
                                 "PlayerOne=Ann\r"
                                 "no equals sign here\n"
                                 "=no key\n"
                                 "[ Colors ]  trailing words\n"
                                 "Screen=12\n"
                                 "Screen=11\n"
                                 "[unclosed\n"
                                 "DeadDice=3";
        const std::vector<Entry> entries = ParseIniText(text);
        QCOMPARE(ValueOf(entries, "", "Loose"), std::string("top"));
        QCOMPARE(ValueOf(entries, "Players", "PlayerOne"), std::string("Ann"));
        QCOMPARE(ValueOf(entries, "Colors", "Screen"), std::string("11"));  // the last one counts
        QCOMPARE(ValueOf(entries, "Colors", "DeadDice"), std::string("3"));
        // Loose, PlayerOne, two Screen lines and DeadDice: the repeated key counts twice, and the
        // meaningless lines add nothing.
        QCOMPARE(entries.size(), std::size_t(5));
    }

    void writtenFileReadsBackEveryValue()
    {
        // Settings appears in two separate places to force grouping, and the entry without a
        // section comes after others although it must not be read back under their headings.
        const std::vector<Entry> entries = {
            {"Settings", "KestroBeep", "True"},
            {"Players", "PlayerOne", " Dee "},
            {"", "Loose", "\"quoted\""},
            {"Settings", "LeftStandingsForm", "8267.5"},
            {"Messages", "WinnerMessage", "W E   HAVE   A   W I N N E R  ! !"},
        };
        const std::string text = FormatIniText(entries);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        QVERIFY(text.rfind(std::string(kFormatLine) + "\n", 0) == 0);
        // Each section once.
        QCOMPARE(QByteArray::fromStdString(text).count("[Settings]"), 1);
        const std::vector<Entry> back = ParseIniText(text);
        QCOMPARE(back.size(), entries.size());
        // Looked up by name because grouping by section may change the order.
        for (const Entry& entry : entries) QCOMPARE(ValueOf(back, entry.section, entry.key), entry.value);
    }

    // Any value the game writes reads back exactly, whatever its characters.
    void randomValuesRoundTrip()
    {
        // A fixed seed makes a failing value come up again on the next run.
        std::mt19937 random(20240601);
        for (int i = 0; i < 20000; ++i) {
            const std::string value = RandomValue(random);
            const std::string written = WrittenIniValue(value);
            // A raw CR or LF would end the line early and cut the value, so both must be written
            // as escapes.
            QVERIFY(written.find_first_of("\r\n") == std::string::npos);
            const std::vector<Entry> back = ParseIniText(std::string(kFormatLine) + "\n[S]\nK=" + written + "\n");
            QCOMPARE(back.size(), std::size_t(1));
            QCOMPARE(QByteArray::fromStdString(back[0].value), QByteArray::fromStdString(value));
        }
    }

    // Earlier versions escaped backslashes and quotes, wrote control characters as
    // escapes and doubled a leading "@"; a file without the format line is theirs.
    void earlierVersionEscapesAreUndone_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("quoted comma") << QByteArray("P=\"one, two\"") << QByteArray("one, two");
        // Unlike in the present format, escapes are undone here without surrounding quotes: two
        // backslashes in the file become one.
        QTest::newRow("backslashes") << QByteArray("P=C:\\\\dice\\\\") << QByteArray("C:\\dice\\");
        QTest::newRow("quotes") << QByteArray("P=the \\\"Ace\\\"") << QByteArray("the \"Ace\"");
        // The length 8 covers the bytes up to 0x1F; the zero byte is appended separately.
        QTest::newRow("control") << QByteArray("P=a\\tb\\nc\\r\\n\\x1f\\0") << QByteArray("a\tb\nc\r\n\x1f", 8) + QByteArray(1, '\0');
        QTest::newRow("at") << QByteArray("P=@@home") << QByteArray("@home");
        QTest::newRow("outer blanks") << QByteArray("P=\" Dee \"") << QByteArray(" Dee ");
        QTest::newRow("typed comma") << QByteArray("P=Smith, J") << QByteArray("Smith, J");
        QTest::newRow("typed semicolon") << QByteArray("P=x ; y") << QByteArray("x ; y");
        QTest::newRow("typed rect") << QByteArray("P=@Rect(1 2 3 4)") << QByteArray("@Rect(1 2 3 4)");
        QTest::newRow("unknown escape") << QByteArray("P=AT\\N3") << QByteArray("AT\\N3");
    }

    void earlierVersionEscapesAreUndone()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, value);
        // No format line is put in front, which is what brings in the earlier rules.
        const std::vector<Entry> entries = ParseIniText("[Players]\n" + line.toStdString() + "\n");
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(QByteArray::fromStdString(entries[0].value), value);
    }

    // Long names are no names of ours: a long section cannot be copied into every key.
    void longNamesAreSkipped()
    {
        // One character over the limit, the shortest name that must be skipped.
        const std::string longName(kMaxNameLength + 1, 'a');
        std::string text = "[" + longName + "]\n";
        // These keys have acceptable names but stand under the skipped heading, so they must
        // vanish with it.
        for (int i = 0; i < 1000; ++i) text += "k" + std::to_string(i) + "=v\n";
        // A valid heading ends the skipping. The long key is dropped, while the long value stays
        // because the limit applies to names only.
        text += "[S]\n" + longName + "=v\nshort=" + std::string(100000, 'x') + "\n";
        const std::vector<Entry> entries = ParseIniText(text);
        QCOMPARE(entries.size(), std::size_t(1));
        QCOMPARE(entries[0].value.size(), std::size_t(100000));
    }
};

QTEST_APPLESS_MAIN(IniTextTest)
#include "test_ini_text.moc"
