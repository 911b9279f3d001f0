// The message catalogs: what msgfmt writes is read, a damaged file is refused with its reason
// and leaves English, and the player's environment picks the language.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/catalog.h"
#include "game/level_text.h"

namespace bd {
namespace {

// A catalog as msgfmt lays it out (little-endian, originals sorted), from (original, translation)
// pairs; the header comes first, as its empty original sorts first.
std::vector<uint8_t> makeCatalog(std::vector<std::pair<std::string, std::string>> texts,
                                 const std::string& header = "Content-Type: text/plain; charset=UTF-8\n"
                                                             "Plural-Forms: nplurals=2; plural=(n != 1);\n") {
    // The header goes in at index 0 and the pairs after it keep the order they are given in.
    // Nothing is sorted or merged here, which is how a test can hand over the same original twice.
    texts.insert(texts.begin(), {"", header});
    const uint32_t n = static_cast<uint32_t>(texts.size());
    // 28 bytes of header words, then two tables with 8 bytes for each text (length, offset). With
    // the header and one pair n is 2, so the strings begin at 28 + 32 = 60. The vector starts
    // zeroed, so the words not put below stay 0: the revision at 4 and the hash table's size and
    // place at 20 and 24.
    std::vector<uint8_t> out(28 + 16 * n);
    // Writes the low byte first whatever the host's byte order. It only overwrites, so the four
    // bytes from at must already exist in out.
    auto put = [&out](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 0x950412de);
    put(8, n);
    put(12, 28);
    put(16, 28 + 8 * n);
    // k 0 fills the table of originals at 28, k 1 the table of translations at 28 + 8 * n. For
    // each text the offset is taken from out.size() before its bytes are appended, so the entry
    // must be put first. The length leaves out the closing zero but counts zeros inside the
    // string, which keeps plural forms whole.
    for (int k = 0; k < 2; ++k) {
        for (uint32_t i = 0; i < n; ++i) {
            const std::string& s = k == 0 ? texts[i].first : texts[i].second;
            put(28 + 8 * n * k + 8 * i, static_cast<uint32_t>(s.size()));
            put(28 + 8 * n * k + 8 * i + 4, static_cast<uint32_t>(out.size()));
            out.insert(out.end(), s.begin(), s.end());
            out.push_back(0);
        }
    }
    return out;
}

struct Loaded {
    std::unique_ptr<Catalog> catalog = std::make_unique<Catalog>();
    int ok = 0;
    char why[200] = "";
};

Loaded parse(const std::vector<uint8_t>& bytes) {
    Loaded l;
    // The code is "de" for every catalog parsed here, also the one with the French rule, so the
    // plural form can only follow from the header's rule and not from the language.
    l.ok = parseCatalog(bytes.data(), bytes.size(), "de", *l.catalog, l.why, sizeof l.why);
    return l;
}

TEST(Catalog, TranslatesByContextAndFallsBackToEnglish) {
    // A context is joined to its original by the byte 4, plural forms by a zero byte. A string
    // with a zero inside needs its length given, as the plain constructor would stop there: the
    // original is 7 + 1 + 8 = 16 bytes. The literal before "e" is cut because e is a hex digit and
    // would be taken into the escape.
    Loaded l = parse(makeCatalog({{"Settings", "Einstellungen"},
                                  {std::string("level 05\x04") + "Into the fire", "Ins Feuer"},
                                  {"Sound on", ""},  // left untranslated
                                  {std::string("%d move\0%d moves", 16), std::string("%d Zug\0%d Z\xc3\xbcge", 16)},
                                  {"Gr\xc3\xbc\xc3\x9f" "e", "\xc5\x93uvre \xe2\x80\x99"}}));
    ASSERT_EQ(l.ok, 1) << l.why;
    const Catalog& c = *l.catalog;
    EXPECT_STREQ(c.language, "de");
    EXPECT_STREQ(translate(c, nullptr, "Settings"), "Einstellungen");
    EXPECT_STREQ(translate(c, "level 05", "Into the fire"), "Ins Feuer");
    EXPECT_STREQ(translate(c, nullptr, "Into the fire"), "Into the fire") << "the context is part of the key";
    // An empty translation counts as none, so the player sees the English text and not a blank.
    EXPECT_STREQ(translate(c, nullptr, "Sound on"), "Sound on");
    EXPECT_STREQ(translate(c, nullptr, "Not in the catalog"), "Not in the catalog");
    // The rule n != 1 gives 0 for one move, the first form, and 1 for zero moves, the second.
    EXPECT_STREQ(translatePlural(c, nullptr, "%d move", "%d moves", 1), "%d Zug");
    EXPECT_STREQ(translatePlural(c, nullptr, "%d move", "%d moves", 0), "%d Z\xfcge");
    // This pair is not in the catalog, so the English forms passed in are used, and 2 picks the
    // plural.
    EXPECT_STREQ(translatePlural(c, nullptr, "%d step", "%d steps", 2), "%d steps");
    // Keys and texts are in the game's encoding: Latin-1 letters as themselves, the rest on 128..
    EXPECT_STREQ(translate(c, nullptr, "Gr\xfc\xdf" "e"), "\x81uvre \x83");
}

TEST(Catalog, FrenchPluralRule) {
    Loaded l = parse(makeCatalog({{std::string("%d move\0%d moves", 16), std::string("%d coup\0%d coups", 16)}},
                                 "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n > 1);\n"));
    ASSERT_EQ(l.ok, 1) << l.why;
    // Under n > 1 zero takes the first form, where the rule of the test above takes the second.
    // This is the count that tells the two rules apart.
    EXPECT_STREQ(translatePlural(*l.catalog, nullptr, "%d move", "%d moves", 0), "%d coup");
    EXPECT_STREQ(translatePlural(*l.catalog, nullptr, "%d move", "%d moves", 1), "%d coup");
    EXPECT_STREQ(translatePlural(*l.catalog, nullptr, "%d move", "%d moves", 2), "%d coups");
}

TEST(Catalog, RefusesWhatIsNotACatalogWithItsReason) {
    const std::vector<uint8_t> good = makeCatalog({{"Settings", "Einstellungen"}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Changes one byte in a copy, so good stays whole for the next case.
    auto with = [&good](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    // In good n is 2, so the tables end at 60 and a cut at 40 passes the 28-byte header but not
    // the tables. Byte 6 lies in the upper half of the revision, byte 11 is the top byte of the
    // count, and 28 + 16 + 7 = 51 is the top byte of the header translation's offset. The last
    // byte is the closing zero of the last translation. c0 af is a slash spelt in two bytes where
    // one is enough, and e2 98 83 decodes to U+2603.
    std::vector<Case> cases = {
        {"empty", {}, "too short"},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 40), "past the end"},
        {"foreign magic", with(0, 0x00), "not a message catalog"},
        {"revision 2", with(6, 2), "unknown revision"},
        {"count far too large", with(11, 0x7f), "more than"},
        {"offset past the end", with(28 + 8 * 2 + 4 + 3, 0x40), "past the end"},
        {"string not terminated", with(good.size() - 1, 'x'), "past the end"},
        {"not UTF-8", makeCatalog({{"Settings", "Einstellung\xff"}}), "not UTF-8"},
        {"overlong UTF-8", makeCatalog({{"Settings", "\xc0\xaf"}}), "not UTF-8"},
        {"a character the game cannot show", makeCatalog({{"Settings", "\xe2\x98\x83"}}), "U+2603"},
        {"a control character", makeCatalog({{"Settings", "a\x1b[31m"}}), "\\x1b"},
        {"another charset", makeCatalog({{"Settings", "x"}}, "Content-Type: text/plain; charset=ISO-8859-1\n"),
         "not written in UTF-8"},
        {"an unknown plural rule",
         makeCatalog({{"Settings", "x"}}, "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=3; "
                                          "plural=(n==1 ? 0 : n%10>=2 && n%10<=4 ? 1 : 2);\n"),
         "rule for plurals"},
        {"the same text twice", makeCatalog({{"Settings", "a"}, {"Settings", "b"}}), "same text twice"},
    };
    for (const Case& c : cases) {
        Loaded l = parse(c.bytes);
        EXPECT_EQ(l.ok, 0) << c.what;
        EXPECT_NE(std::strstr(l.why, c.reason), nullptr) << c.what << ": " << l.why;
        // The reason must stay on one line, also when the text it complains of holds control
        // characters.
        EXPECT_EQ(std::strchr(l.why, '\n'), nullptr) << c.what;
        // Several cases hold a readable "Settings" entry before the fault is met, as with the same
        // text twice, where "a" would show if a half-read catalog were kept.
        EXPECT_STREQ(translate(*l.catalog, nullptr, "Settings"), "Settings") << c.what << ": English after a refusal";
    }
}

#ifndef _WIN32  // msgfmt and FIFOs: the Linux build
TEST(Catalog, ReadsWhatMsgfmtWrites) {
    if (std::system("msgfmt --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "msgfmt (gettext) is not installed";
    // The process number in the name keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("bd-catalog-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // The stream has a block of its own so that it is flushed and closed before msgfmt opens
        // the file.
        std::ofstream po(dir / "de.po");
        po << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
              "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
              "msgctxt \"level 01\"\nmsgid \"Ball and box\"\nmsgstr \"Kugel und Kiste\"\n\n"
              "msgid \"Level list\"\nmsgstr \"Levelliste\"\n\n"
              "msgid \"%d move\"\nmsgid_plural \"%d moves\"\nmsgstr[0] \"%d Zug\"\nmsgstr[1] \"%d Züge\"\n";
    }
    // The quotes keep a temporary path with spaces in it as one word for the shell.
    const std::string cmd = "msgfmt -o '" + (dir / "de.mo").string() + "' '" + (dir / "de.po").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto catalog = std::make_unique<Catalog>();
    char why[300] = "";
    ASSERT_EQ(loadCatalogFrom((dir / "de.mo").c_str(), "de", *catalog, why, sizeof why), 1) << why;
    EXPECT_STREQ(translate(*catalog, "level 01", "Ball and box"), "Kugel und Kiste");
    EXPECT_STREQ(translate(*catalog, nullptr, "Level list"), "Levelliste");
    EXPECT_STREQ(translatePlural(*catalog, nullptr, "%d move", "%d moves", 3), "%d Z\xfcge");
    // A FIFO in the catalog's place is refused at once, never waited on.
    const auto fifo = dir / "fr.mo";
    // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang the test
    // here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(loadCatalogFrom(fifo.c_str(), "fr", *catalog, why, sizeof why), 0);
    EXPECT_NE(std::strstr(why, "not a regular file"), nullptr) << why;
    // The same Catalog held the German texts a moment ago, so a refused load must also drop what
    // an earlier one left.
    EXPECT_STREQ(translate(*catalog, nullptr, "Level list"), "Level list");
    std::filesystem::remove_all(dir);
}
#endif

TEST(Catalog, LevelTitlesAndNotesByTheirLevel) {
    // The strings are joined from two literals because the B of "Ball" is a hex digit: written in
    // one literal it would become part of the escape.
    Loaded l = parse(makeCatalog({{std::string("level 01\x04") + "Ball and box", "Kugel und Kiste"},
                                  {std::string("level 01\x04") + "Roll it in.", std::string(500, 'x')},
                                  {std::string("level 02\x04") + "Key and lock", "Schl\xc3\xbcssel und Schloss"}}));
    ASSERT_EQ(l.ok, 1) << l.why;
    auto texts = std::make_unique<LevelTexts>();
    // One line for each level: number, title and note with tabs between, where the note may be
    // empty. The size passed below leaves out the literal's closing zero.
    const char file[] = "01\tBall and box\tRoll it in.\n02\tKey and lock\tTurn it.\n03\tBall and box\t\n";
    char why[100];
    ASSERT_EQ(parseLevelTexts(file, sizeof file - 1, *texts, why, sizeof why), 1) << why;
    translateLevelTexts(*texts, *l.catalog);
    EXPECT_STREQ(texts->title[1], "Kugel und Kiste");
    EXPECT_STREQ(texts->note[1], "Roll it in.") << "a translation longer than its room stays English";
    EXPECT_STREQ(texts->title[2], "Schl\xfcssel und Schloss");
    EXPECT_STREQ(texts->note[2], "Turn it.");
    // The same title is translated for level 1, but the catalog has no entry for it under "level
    // 03".
    EXPECT_STREQ(texts->title[3], "Ball and box") << "each level's texts are said in that level's context";
}

TEST(Catalog, LanguageFromTheEnvironment) {
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang, *want;
    };
    // The locale is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, cut to
    // its language: "fr_CA.UTF-8@euro" gives fr. LANGUAGE is looked at only when that locale is
    // not C, so "de" with LANG "C" still gives "". In "sv:de" the sv is passed over as not
    // available and de is taken.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, nullptr, "fr_CA.UTF-8@euro", "fr"},
        {nullptr, "fr_FR.UTF-8", nullptr, "de_DE.UTF-8", "fr"},          // LC_ALL wins over LANG
        {nullptr, "", "de_AT", "fr_FR", "de"},                           // an empty one is unset
        {"fr:de", nullptr, nullptr, "de_DE.UTF-8", "fr"},                // LANGUAGE's list first
        {"sv:de", nullptr, nullptr, "en_GB.UTF-8", "de"},                // the first one we have
        {"de", nullptr, nullptr, "C", ""},                               // C means untranslated
        {"de", nullptr, nullptr, nullptr, ""},                           // no locale at all: C
        {nullptr, nullptr, nullptr, "en_US.UTF-8", ""},                  // English
        {nullptr, nullptr, nullptr, "sv_SE.UTF-8", ""},                  // no catalog: English
        {nullptr, nullptr, nullptr, "x", ""},                            // nonsense
    };
    // Stands in for the catalogs at hand. It compares whole codes, so "de_DE" would not be found:
    // the caller has to cut the locale down first.
    auto available = [](const char* code) { return int(std::strcmp(code, "de") == 0 || std::strcmp(code, "fr") == 0); };
    for (const Case& c : cases) {
        // Starts as "?" so that a call that leaves the buffer untouched fails the cases that want
        // an empty string.
        char got[kLanguageCodeMax] = "?";
        languageFromEnvironment(c.language, c.lcAll, c.lcMessages, c.lang, available, got, sizeof got);
        // A null char pointer must not be streamed, so unset variables are printed as "-".
        EXPECT_STREQ(got, c.want) << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
                                  << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}


// The game's text back into UTF-8, for the terminal and the lines told: every letter of the
// encoding comes back as it went in, and a letter that does not fit whole is left out.
TEST(Catalog, GameTextBackIntoUtf8) {
    for (const char* utf8 : {"Größe: 3 Züge", "Œuvre – « “ja” » — l’été", "plain ASCII", ""}) {
        char game[64], back[64];
        ASSERT_EQ(utf8ToGameText(utf8, std::strlen(utf8), game, sizeof game), 1) << utf8;
        gameTextToUtf8(game, back, sizeof back);
        EXPECT_STREQ(back, utf8);
    }
    // The game's form needs 3 + 1 + 1 = 5 bytes and fits in 8. Back in UTF-8 it would need 3 + 3 +
    // 1 = 7, and only 5 are there, so one byte would be free for a three-byte dash.
    char game[8], back[5];
    ASSERT_EQ(utf8ToGameText("abc–", std::strlen("abc–"), game, sizeof game), 1);
    gameTextToUtf8(game, back, sizeof back);  // the dash's three bytes do not fit after "abc"
    EXPECT_STREQ(back, "abc");
}

}  // namespace
}  // namespace bd
