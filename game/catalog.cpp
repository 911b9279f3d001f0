/*
 * Turns the bytes of a compiled message catalog into a sorted table in the game's one-byte
 * encoding, and looks the game's English texts up in it. A load passes from the file reader to the
 * parser, which checks each table and string range before reading it, converts keys and
 * translations into one shared text pool, then sorts the entries by key. Lookups build the same
 * kind of key and search by halves, so they depend on that sort having finished. A refused load
 * leaves the catalog empty, which makes lookups fall back to the English they were given. Choosing
 * the language from environment values is separate and touches no catalog.
 */
#include "game/catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "world/data_file.h"

namespace bd {

namespace {

constexpr uint32_t kMagic = 0x950412deu;
constexpr uint32_t kMagicSwapped = 0xde120495u;
constexpr char kContextGlue = '\x04';

// Assembles the value byte by byte, so neither the machine's byte order nor the alignment of p
// matters. The first reading is little-endian; swapped reverses it for a file written in the other
// order, so bytes 00 00 00 1c read first as 0x1c000000 and then as 28.
uint32_t read32(const uint8_t* p, bool swapped) {
    const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return swapped ? (v >> 24 | (v >> 8 & 0xff00u) | (v << 8 & 0xff0000u) | v << 24) : v;
}

// Empties the catalog as well as reporting, because a parse can stop with entries already stored
// but not yet sorted, which find must not search. It returns 0 so that a caller can refuse and
// return in one statement, and it copies why, which may be a local buffer of the caller.
int refuse(Catalog& out, char* error, size_t errorSize, const char* why) {
    clearCatalog(out);
    std::snprintf(error, errorSize, "%s", why);
    return 0;
}

// The value of one "Name: value" line of the catalog's header (in `header`), without the
// spaces around it; "" when the header has no such line.
void headerField(const char* header, size_t length, const char* name, char* out, size_t outSize) {
    out[0] = '\0';
    const size_t nameLength = std::strlen(name);
    const char* end = header + length;
    for (const char* line = header; line < end;) {
        const char* eol = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        if (eol == nullptr) eol = end;
        if (static_cast<size_t>(eol - line) > nameLength && std::memcmp(line, name, nameLength) == 0) {
            size_t n = 0;
            // Blanks are dropped inside the value too, so "nplurals=2; plural=(n != 1);" comes out
            // as "nplurals=2;plural=(n!=1);", the spacing pluralRuleOf compares against. A value
            // too long for out is cut.
            for (const char* c = line + nameLength; c < eol && n + 1 < outSize; ++c)
                if (*c != ' ' && *c != '\t') out[n++] = *c;
            out[n] = '\0';
            return;
        }
        line = eol + 1;
    }
}

// Which of the plural rules we know the header's "Plural-Forms:" names; -1 for another.
int pluralRuleOf(const char* field) {
    if (field[0] == '\0') return 1;  // a catalog without plurals: English's rule
    // The parentheses go before comparing, so "plural=(n!=1)" and "plural=n!=1" are one rule. The
    // comparison is of text, not of meaning: an equivalent formula written differently gives -1
    // and the catalog is refused.
    char bare[96];
    size_t n = 0;
    for (const char* c = field; *c != '\0' && n + 1 < sizeof bare; ++c)
        if (*c != '(' && *c != ')') bare[n++] = *c;
    bare[n] = '\0';
    if (std::strcmp(bare, "nplurals=1;plural=0;") == 0 || std::strcmp(bare, "nplurals=1;plural=0") == 0) return 0;
    if (std::strcmp(bare, "nplurals=2;plural=n!=1;") == 0 || std::strcmp(bare, "nplurals=2;plural=n!=1") == 0) return 1;
    if (std::strcmp(bare, "nplurals=2;plural=n>1;") == 0 || std::strcmp(bare, "nplurals=2;plural=n>1") == 0) return 2;
    return -1;
}

// Orders by bytes, and a key that is the beginning of a longer one comes first. Sorting, the
// duplicate check and find share this function; an order that differed between them would make the
// binary search miss entries.
int compareKey(const Catalog& c, const CatalogEntry& e, const char* key, size_t keyLength) {
    const size_t n = std::min<size_t>(e.keyLength, keyLength);
    const int d = std::memcmp(c.text + e.key, key, n);
    if (d != 0) return d;
    return e.keyLength < keyLength ? -1 : e.keyLength > keyLength ? 1 : 0;
}

// Builds the key as the catalog stores it: context, glue byte, text. "Undo" in the context "touch
// menu" is 10 + 1 + 4 = 15 bytes. A null context adds no glue, while an empty one does, so the two
// are different keys. The text must already be in the game's encoding, as the stored keys are.
const CatalogEntry* find(const Catalog& c, const char* context, const char* text) {
    if (c.count == 0 || text == nullptr || text[0] == '\0') return nullptr;
    char key[1024];
    const size_t contextLength = context != nullptr ? std::strlen(context) : 0;
    const size_t textLength = std::strlen(text);
    // A key too long for the buffer counts as not found, so the text is shown in English instead
    // of being looked up by a cut key.
    if (contextLength + 1 + textLength >= sizeof key) return nullptr;
    size_t n = 0;
    if (context != nullptr) {
        std::memcpy(key, context, contextLength);
        n = contextLength;
        key[n++] = kContextGlue;
    }
    std::memcpy(key + n, text, textLength);
    n += textLength;
    int32_t lo = 0, hi = c.count;
    // Entries before lo sort below the key and those from hi on sort above it; the search ends
    // when nothing lies between.
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int d = compareKey(c, c.entries[mid], key, n);
        if (d == 0) return &c.entries[mid];
        if (d < 0) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

// Characters a text may hold besides what is printable: line breaks and the screens' marks.
bool allowedControl(uint32_t code) { return code == '\n' || (code >= 1 && code <= 7); }

}  // namespace

// Decodes one character at a time and maps it to one byte. For example E2 80 99 decodes to U+2019,
// which is at index 3 of kGameLetters and becomes byte 131. Each failure after the outSize check
// leaves out as an empty string, so no half-converted text remains.
int utf8ToGameText(const char* utf8, size_t length, char* out, size_t outSize, uint32_t* bad) {
    if (bad != nullptr) *bad = 0;
    if (outSize == 0) return 0;
    size_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const auto* end = p + length;
    while (p < end) {
        uint32_t code = *p;
        int extra = 0;
        // The lead byte gives the number of continuation bytes and the mask for its own bits. C0
        // and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so they fall
        // through to the refusal with stray continuation bytes.
        if (code >= 0xF0 && code < 0xF5) extra = 3, code &= 0x07;
        else if (code >= 0xE0 && code < 0xF0) extra = 2, code &= 0x0F;
        else if (code >= 0xC2 && code < 0xE0) extra = 1, code &= 0x1F;
        else if (code >= 0x80) return out[0] = '\0', 0;
        // The whole sequence must lie before end; this comes before the loop that reads p[1] to
        // p[extra].
        if (end - p <= extra) return out[0] = '\0', 0;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return out[0] = '\0', 0;
            code = code << 6 | (p[i] & 0x3Fu);
        }
        // Overlong forms and surrogates are not UTF-8.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return out[0] = '\0', 0;
        p += 1 + extra;
        int byte = -1;
        if ((code >= 32 && code < 127) || allowedControl(code) || (code >= 0xA0 && code <= 0xFF)) {
            byte = static_cast<int>(code);
        } else {
            for (size_t i = 0; i < std::size(kGameLetters); ++i)
                if (kGameLetters[i] == code) byte = 128 + static_cast<int>(i);
        }
        if (byte < 0) {
            if (bad != nullptr) *bad = code;
            return out[0] = '\0', 0;
        }
        // Keeps one byte free for the terminator.
        if (n + 1 >= outSize) return out[0] = '\0', 0;
        out[n++] = static_cast<char>(byte);
    }
    out[n] = '\0';
    return 1;
}

void gameTextToUtf8(const char* text, char* out, size_t outSize) {
    if (outSize == 0) return;
    size_t n = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        uint32_t code = *p;
        if (code >= 128 && code < 128 + std::size(kGameLetters)) code = kGameLetters[code - 128];
        // Three bytes are enough, because the largest code point that can arise here is U+201D
        // from kGameLetters.
        char bytes[3];
        size_t k = 0;
        if (code < 0x80) bytes[k++] = static_cast<char>(code);
        else if (code < 0x800) bytes[k++] = static_cast<char>(0xC0 | code >> 6), bytes[k++] = static_cast<char>(0x80 | (code & 0x3F));
        else
            bytes[k++] = static_cast<char>(0xE0 | code >> 12), bytes[k++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
            bytes[k++] = static_cast<char>(0x80 | (code & 0x3F));
        // Stops before a character that would not fit whole together with the terminator, so the
        // output never ends in the middle of a sequence.
        if (n + k >= outSize) break;
        for (size_t i = 0; i < k; ++i) out[n++] = bytes[i];
    }
    out[n] = '\0';
}

// Entries and text bytes stay where they are: a count of 0 keeps find away from them, and textUsed
// of 0 lets the next parse overwrite them. Strings returned by earlier lookups point into that
// text, so they must not be kept across a reload.
void clearCatalog(Catalog& catalog) {
    catalog.language[0] = '\0';
    catalog.pluralRule = 1;
    catalog.count = 0;
    catalog.textUsed = 0;
}

int parseCatalog(const uint8_t* bytes, size_t size, const char* language, Catalog& out, char* error,
                 size_t errorSize) {
    clearCatalog(out);
    char why[240];
    if (size > kCatalogFileMax) {
        std::snprintf(why, sizeof why, "larger than %zu bytes", kCatalogFileMax);
        return refuse(out, error, errorSize, why);
    }
    // The fixed header is seven 32-bit words, 28 bytes; the reads below rely on this check.
    if (size < 28) return refuse(out, error, errorSize, "too short for a message catalog");
    const uint32_t magic = read32(bytes, false);
    if (magic != kMagic && magic != kMagicSwapped) return refuse(out, error, errorSize, "not a message catalog");
    const bool swapped = magic == kMagicSwapped;
    const uint32_t revision = read32(bytes + 4, swapped);
    // The upper half of the revision is the major number; the lower, minor half is not examined.
    if (revision >> 16 > 1) return refuse(out, error, errorSize, "a message catalog of an unknown revision");
    const uint32_t count = read32(bytes + 8, swapped);
    // Held in 64 bits so that the range checks below cannot wrap around on large offsets from the
    // file.
    const uint64_t originals = read32(bytes + 12, swapped);
    const uint64_t translations = read32(bytes + 16, swapped);
    if (count > static_cast<uint32_t>(kCatalogEntriesMax)) {
        std::snprintf(why, sizeof why, "more than %d texts", kCatalogEntriesMax);
        return refuse(out, error, errorSize, why);
    }
    if (originals + 8ull * count > size || translations + 8ull * count > size)
        return refuse(out, error, errorSize, "its tables reach past the end of the file");

    bool sawHeader = false;
    for (uint32_t i = 0; i < count; ++i) {
        const char* what[2] = {"text", "translation"};
        uint32_t at[2], length[2];
        for (int k = 0; k < 2; ++k) {
            const uint8_t* row = bytes + (k == 0 ? originals : translations) + 8ull * i;
            length[k] = read32(row, swapped);
            const uint64_t offset = read32(row + 4, swapped);
            // The terminating '\0' must be inside the file as well, since strlen runs over these
            // bytes later. In a file of 100 bytes, a length of 5 at offset 95 needs 101 and is
            // refused; at offset 94 it just fits, and byte 99 must be 0.
            if (offset + length[k] + 1 > size || bytes[offset + length[k]] != 0) {
                std::snprintf(why, sizeof why, "string %u: its %s reaches past the end of the file", i, what[k]);
                return refuse(out, error, errorSize, why);
            }
            at[k] = static_cast<uint32_t>(offset);
        }
        const char* original = reinterpret_cast<const char*>(bytes + at[0]);
        const char* translation = reinterpret_cast<const char*>(bytes + at[1]);
        if (length[0] == 0) {
            // The header: how the texts are written and how plurals are chosen.
            sawHeader = true;
            char field[96];
            headerField(translation, length[1], "Content-Type:", field, sizeof field);
            const char* charset = std::strstr(field, "charset=");
            if (charset == nullptr || (std::strcmp(charset + 8, "UTF-8") != 0 && std::strcmp(charset + 8, "utf-8") != 0))
                return refuse(out, error, errorSize, "its texts are not written in UTF-8");
            headerField(translation, length[1], "Plural-Forms:", field, sizeof field);
            const int rule = pluralRuleOf(field);
            if (rule < 0) return refuse(out, error, errorSize, "its rule for plurals is not one the game knows");
            out.pluralRule = rule;
            continue;
        }
        // A text with a plural holds its English plural after a '\0': the English singular is the key.
        const size_t keyLength = std::strlen(original);
        if (keyLength == 0) {
            std::snprintf(why, sizeof why, "string %u: an empty text with a plural", i);
            return refuse(out, error, errorSize, why);
        }
        if (length[1] == 0) continue;  // left untranslated
        CatalogEntry e{};
        for (int k = 0; k < 2; ++k) {
            const char* from = k == 0 ? original : translation;
            const size_t fromLength = k == 0 ? keyLength : length[1];
            char* to = out.text + out.textUsed;
            const size_t room = kCatalogFileMax - out.textUsed;
            // Plural forms are converted one by one, keeping the '\0' between them.
            size_t done = 0, used = 0;
            // The test is <= so that an empty last form still gets its turn. "Tag\0Tage" has
            // length 8: the first pass takes 3 bytes and moves done to 4, the second takes 4 and
            // moves it to 9, ending the loop with used at 9 and a stored length of 8.
            while (done <= fromLength) {
                const char* part = from + done;
                const size_t partLength = k == 0 ? fromLength : strnlen(part, fromLength - done);
                uint32_t bad = 0;
                if (!utf8ToGameText(part, partLength, to + used, room - used, &bad)) {
                    // Named by the English text (its start, printable bytes only), so that the
                    // translator finds it.
                    char shown[44];
                    size_t s = 0;
                    // Stops at 40 characters, leaving room in the 44 bytes for three dots and the
                    // terminator.
                    for (const char* c = original; *c != '\0' && s + 4 < sizeof shown; ++c)
                        shown[s++] = *c >= 32 && *c < 127 ? *c : '?';
                    if (original[s] != '\0') shown[s++] = '.', shown[s++] = '.', shown[s++] = '.';
                    shown[s] = '\0';
                    if (bad != 0 && bad < 32)
                        std::snprintf(why, sizeof why, "string %u \"%s\": holds the control character \\x%02x", i, shown, bad);
                    else if (bad != 0)
                        std::snprintf(why, sizeof why, "string %u \"%s\": the game cannot show the character U+%04X", i,
                                      shown, bad);
                    else
                        std::snprintf(why, sizeof why, "string %u \"%s\": its %s is not UTF-8", i, shown, what[k]);
                    return refuse(out, error, errorSize, why);
                }
                used += std::strlen(to + used) + 1;
                done += partLength + 1;
            }
            if (k == 0) e.key = out.textUsed, e.keyLength = static_cast<uint32_t>(used - 1);
            else e.value = out.textUsed, e.valueLength = static_cast<uint32_t>(used - 1);
            out.textUsed += static_cast<uint32_t>(used);
        }
        // Cannot run past the array: the number of strings was checked against kCatalogEntriesMax,
        // and each adds at most one entry.
        out.entries[out.count++] = e;
    }
    if (!sawHeader) return refuse(out, error, errorSize, "it has no header");
    // The file's own order cannot be relied on, because conversion changes how keys compare: in
    // UTF-8 U+00E9 (C3 A9) sorts before U+0152 (C5 92), but as game bytes they are 233 and 128.
    std::sort(out.entries, out.entries + out.count, [&out](const CatalogEntry& a, const CatalogEntry& b) {
        return compareKey(out, a, out.text + b.key, b.keyLength) < 0;
    });
    // After sorting, equal keys are neighbours, so one pass finds them. A text stored once with a
    // plural and once without has the same key and is refused too.
    for (int32_t i = 1; i < out.count; ++i) {
        if (compareKey(out, out.entries[i - 1], out.text + out.entries[i].key, out.entries[i].keyLength) == 0)
            return refuse(out, error, errorSize, "it holds the same text twice");
    }
    std::snprintf(out.language, sizeof out.language, "%s", language != nullptr ? language : "");
    return 1;
}

int loadCatalogFrom(const char* path, const char* language, Catalog& out, char* error, size_t errorSize) {
    clearCatalog(out);
    FileProblem problem = FileProblem::None;
    std::FILE* f = openDataFile(path, &problem);
    if (f == nullptr) {
        std::snprintf(error, errorSize, "%s %s", path, fileProblemText(problem));
        return 0;
    }
    // One byte more than allowed tells a file that is too large.
    static uint8_t bytes[kCatalogFileMax + 1];
    // The static buffer keeps half a megabyte off the stack, but it is shared between calls, so
    // two loads must not run at the same time. A file over the limit fills the extra byte, and
    // parseCatalog then refuses it by its size.
    const size_t got = std::fread(bytes, 1, sizeof bytes, f);
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        std::snprintf(error, errorSize, "%s cannot be read", path);
        return 0;
    }
    char why[200];
    if (!parseCatalog(bytes, got, language, out, why, sizeof why)) {
        std::snprintf(error, errorSize, "%s: %s", path, why);
        return 0;
    }
    return 1;
}

// The fallback is the very pointer passed in, so a caller can compare pointers to learn whether a
// translation was found.
const char* translate(const Catalog& catalog, const char* context, const char* text) {
    const CatalogEntry* e = find(catalog, context, text);
    return e != nullptr ? catalog.text + e->value : text;
}

const char* translatePlural(const Catalog& catalog, const char* context, const char* one, const char* many,
                            int32_t n) {
    const CatalogEntry* e = find(catalog, context, one);
    if (e == nullptr) return n == 1 ? one : many;
    // Rule 1 picks form 1 for 0 and for 2 upwards; rule 2 picks it only from 2 upwards, so 0 takes
    // the singular there.
    int form = catalog.pluralRule == 0 ? 0 : catalog.pluralRule == 1 ? (n != 1) : (n > 1);
    const char* s = catalog.text + e->value;
    const char* end = s + e->valueLength;
    for (; form > 0; --form) {
        const char* next = s + std::strlen(s) + 1;
        // With "Tag" alone, end is s + 3 and next would be s + 4, so the English forms are used
        // instead of reading into the following entry.
        if (next > end) return n == 1 ? one : many;  // fewer forms than the rule asks for
        s = next;
    }
    return s;
}

void languageFromEnvironment(const char* language, const char* lcAll, const char* lcMessages, const char* lang,
                             int (*available)(const char* code), char* out, size_t outSize) {
    if (outSize == 0) return;
    out[0] = '\0';
    const char* locale = nullptr;
    for (const char* v : {lcAll, lcMessages, lang})
        if (v != nullptr && v[0] != '\0') {
            locale = v;
            break;
        }
    // The "C" locale means untranslated messages, whatever LANGUAGE says.
    if (locale != nullptr && (std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 ||
                              std::strncmp(locale, "C.", 2) == 0))
        return;
    // LANGUAGE counts only when a locale is set as well; on its own it leaves the result as
    // English.
    const char* list = language != nullptr && language[0] != '\0' && locale != nullptr ? language : locale;
    if (list == nullptr) return;
    for (const char* item = list; *item != '\0';) {
        const char* stop = std::strchr(item, ':');
        if (stop == nullptr) stop = item + std::strlen(item);
        // "de_AT.UTF-8@euro" -> "de_AT", tried as it stands and then as "de".
        char code[kLanguageCodeMax] = "";
        size_t n = 0;
        for (const char* c = item; c < stop && *c != '.' && *c != '@' && n + 1 < sizeof code; ++c) code[n++] = *c;
        code[n] = '\0';
        // A code of 7 characters fills the buffer and cannot be told from one that was cut, so it
        // is passed over, as are empty items and single letters.
        const bool plain = n >= 2 && n + 1 < sizeof code;
        // English needs no catalog, so reaching it ends the search with out still empty: "en:de"
        // gives English, even where German is available.
        if (plain && std::strncmp(code, "en", 2) == 0 && (n == 2 || code[2] == '_')) return;  // English
        if (plain) {
            char shortCode[3] = {code[0], code[1], '\0'};
            for (const char* candidate : {static_cast<const char*>(code), static_cast<const char*>(shortCode)}) {
                if (available == nullptr || available(candidate)) {
                    std::snprintf(out, outSize, "%s", candidate);
                    return;
                }
            }
        }
        item = *stop == ':' ? stop + 1 : stop;
    }
}

}  // namespace bd
