// The player's language: the translations of the texts the game shows, read from a compiled
// message catalog (the format gettext's msgfmt writes, "locale/de.mo" in the data folder).
// English is the language the texts are written in; a text the catalog does not hold, or any
// text when no catalog is loaded, is shown as written.
//
// Texts reach the screens in the game's own text encoding, one byte a character: printable
// ASCII, the Latin-1 letters and signs on 160..255, and the few letters of the languages we ship
// beyond Latin-1 on 128..135 (kGameLetters). The catalog converts its UTF-8 once, when it is
// read, and refuses a text with a character the game cannot show.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bd {

inline constexpr size_t kCatalogFileMax = 512 * 1024;
inline constexpr int32_t kCatalogEntriesMax = 4096;
inline constexpr int32_t kLanguageCodeMax = 8;  // "de", "fr", "pt_BR", with the terminator

// The letters on codes 128..135, in order.
inline constexpr uint32_t kGameLetters[] = {0x0152, 0x0153, 0x0178, 0x2019, 0x201C, 0x201D, 0x2013, 0x2014};

struct CatalogEntry {
    uint32_t key;       // offset in Catalog::text of "context\x04original" (or "original")
    uint32_t keyLength;
    uint32_t value;     // offset of the translation (plural forms separated by '\0')
    uint32_t valueLength;
};

// Loaded once at start-up (or when the player picks another language), read-only in play.
struct Catalog {
    char language[kLanguageCodeMax];  // "" while no catalog is loaded
    int32_t pluralRule;               // 0: one form, 1: n != 1, 2: n > 1
    int32_t count;
    CatalogEntry entries[kCatalogEntriesMax];  // sorted by key
    uint32_t textUsed;
    char text[kCatalogFileMax];
};

// Reads a compiled catalog's bytes. 1 on success; 0 with a one-line reason ("string 12: ...") and
// `out` emptied (so every text shows in English) when the bytes are not such a catalog, are
// damaged, are not UTF-8, or hold a character the game cannot show.
int parseCatalog(const uint8_t* bytes, size_t size, const char* language, Catalog& out, char* error,
                 size_t errorSize);

// The same from a file (bounded, never blocking on a FIFO or a device).
int loadCatalogFrom(const char* path, const char* language, Catalog& out, char* error, size_t errorSize);

// Empties the catalog: English.
void clearCatalog(Catalog& catalog);

// The translation of `text` (in the game's encoding, as the code writes it) said in `context`
// (nullptr for none), or `text` itself.
const char* translate(const Catalog& catalog, const char* context, const char* text);
// The same for a text with a plural: `one` for n == 1 in English, `many` otherwise.
const char* translatePlural(const Catalog& catalog, const char* context, const char* one, const char* many,
                            int32_t n);

// UTF-8 into the game's encoding, at most outSize - 1 bytes and a terminator. 1 on success; 0 when
// the bytes are not UTF-8 or hold a character the game cannot show (its code point in *bad, when
// given; 0 for bytes that are not UTF-8), or do not fit.
int utf8ToGameText(const char* utf8, size_t length, char* out, size_t outSize, uint32_t* bad = nullptr);

// Text in the game's encoding back into UTF-8 (for the terminal and the window's title), at most
// outSize - 1 bytes and a terminator; a character that does not fit whole is left out.
void gameTextToUtf8(const char* text, char* out, size_t outSize);

// The language the player's environment asks for, as a catalog name ("de", "fr"), or "" for
// English: the first of LANGUAGE (a ':'-separated list), LC_ALL, LC_MESSAGES and LANG that is set
// and not empty decides ("de_AT.UTF-8" -> "de_AT", then "de"; "C" and "POSIX" are English). Of
// the languages in the list, the first that `available` accepts wins (nullptr accepts all).
// The four values are passed in so that the choice can be tested; nullptr for an unset variable.
void languageFromEnvironment(const char* language, const char* lcAll, const char* lcMessages, const char* lang,
                             int (*available)(const char* code), char* out, size_t outSize);

}  // namespace bd
