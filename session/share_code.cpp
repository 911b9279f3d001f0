/*
 * Packs a level, its texts and an optional solution into a short line of characters, and unpacks
 * such a line again. Encoding writes a bit stream, puts its length before it and a check value
 * after it, and spells the bytes six bits to a character. Decoding undoes this from the outside
 * in: characters, length, check value, then the bits, in the very order payloadOf wrote them. At
 * the end it loads the level from source text and encodes it again, accepting the code only if the
 * same characters come out. Both directions therefore depend on each other and must change
 * together.
 */
#include "session/share_code.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "world/level_pack.h"
#include "world/printable.h"

namespace bd {

namespace {

constexpr char kPrefix[] = "BD1";
constexpr size_t kPrefixLength = 3;
// The position of a character is its six-bit value, and alphabetValue must give the same numbers
// back.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// The payload's length is written in at most two bytes of seven bits.
constexpr size_t kMaxPayload = (1u << 14) - 1;

int alphabetValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// The usual reflected CRC-32, a bit at a time. The inversions on entry and exit cancel between
// calls, so passing an earlier result as crc continues it over more bytes.
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// ---- the prefix code of the texts ---------------------------------------------------------
//
// Every byte has a code; the weights, and so the code, are part of the format and never change:
// they follow how often each character turns up in our titles and notes (the space, then e, t,
// o, a, ...), every other printable character weighs 2 and every other byte 1.

struct TextCode {
    // Code length in bits for each byte value; the code itself stands in the low bits of `bits`.
    uint8_t length[256];
    uint32_t bits[256];
    int maxLength = 0;
    // Canonical decoding: for each length, the first code, how many codes and where they start
    // in `order`.
    uint32_t first[33];
    int count[33];
    int start[33];
    // The byte values sorted by code length, then by value; start and count cut it into one
    // stretch for each length.
    uint8_t order[256];
};

// Builds the code from the weights alone, so encoder and decoder agree without a table in the
// share code. A change to a weight or to the tie rule would make existing codes unreadable.
TextCode makeTextCode() {
    static const struct {
        char c;
        int weight;
    } kWeights[] = {
        {' ', 992}, {'e', 544}, {'t', 543}, {'o', 355}, {'a', 314}, {'i', 299}, {'n', 297}, {'l', 254},
        {'s', 251}, {'h', 214}, {'r', 205}, {'d', 117}, {':', 107}, {'u', 105}, {'w', 104}, {'g', 104},
        {'c', 82},  {'.', 80},  {'y', 78},  {'f', 75},  {'p', 72},  {'b', 69},  {'m', 48},  {'k', 42},
        {'v', 36},  {'A', 34},  {',', 33},  {'T', 29},  {'x', 10},  {'F', 9},   {'S', 7},   {'B', 7},
        {'z', 6},   {'L', 6},   {'P', 5},   {'H', 5},   {'D', 5},   {'W', 4},   {'M', 4},   {'j', 3},
        {'Y', 3},   {'O', 3},   {'G', 3},   {'2', 3},   {'0', 3},   {'I', 2},   {'E', 2},   {'R', 1},
        {'K', 1},   {'J', 1},   {'-', 1},   {'\'', 1},
    };
    uint64_t weight[256];
    for (int i = 0; i < 256; ++i) weight[i] = (i >= 0x20 && i < 0x7f) ? 2 : 1;
    // Added to the base weight, not put in its place: 'e' ends at 546 and 'R' at 3.
    for (const auto& w : kWeights) weight[static_cast<uint8_t>(w.c)] += static_cast<uint64_t>(w.weight);

    // Huffman's construction over 511 nodes, ties broken by the lower node number, so that the
    // lengths never depend on the sort.
    uint64_t nodeWeight[511];
    // 256 leaves and the 255 nodes made by merging them. The last one made is the root, and its
    // parent is never set.
    int parent[511];
    bool used[511] = {};
    for (int i = 0; i < 256; ++i) nodeWeight[i] = weight[i];
    int nodes = 256;
    for (int merge = 0; merge < 255; ++merge) {
        int pick[2] = {-1, -1};
        // Picks the two lightest free nodes. The strict comparison keeps the lower number on a
        // tie, and marking the first pick as used keeps the second from choosing it again.
        for (int p = 0; p < 2; ++p) {
            for (int i = 0; i < nodes; ++i)
                if (!used[i] && (pick[p] < 0 || nodeWeight[i] < nodeWeight[pick[p]])) pick[p] = i;
            used[pick[p]] = true;
        }
        nodeWeight[nodes] = nodeWeight[pick[0]] + nodeWeight[pick[1]];
        parent[pick[0]] = parent[pick[1]] = nodes;
        ++nodes;
    }
    TextCode code{};
    for (int i = 0; i < 256; ++i) {
        int len = 0;
        // The length of a byte's code is its distance from the root, which is node nodes - 1.
        for (int n = i; n != nodes - 1; n = parent[n]) ++len;
        code.length[i] = static_cast<uint8_t>(len);
        code.maxLength = std::max(code.maxLength, len);
    }
    // Canonical codes: by length, then by byte.
    int at = 0;
    uint32_t next = 0;
    for (int len = 1; len <= 32; ++len) {
        // Codes of one length are consecutive numbers, and stepping to the next length appends a
        // zero bit. Lengths 1, 2, 2 would give 0, 10 and 11: after the first code next is 1,
        // doubled to 2, then 3.
        next <<= 1;
        code.first[len] = next;
        code.start[len] = at;
        code.count[len] = 0;
        for (int i = 0; i < 256; ++i)
            if (code.length[i] == len) {
                code.bits[i] = next++;
                code.order[at++] = static_cast<uint8_t>(i);
                ++code.count[len];
            }
    }
    return code;
}

const TextCode& textCode() {
    // Built on first use and then shared by putText and readText.
    static const TextCode code = makeTextCode();
    return code;
}

// ---- bits ---------------------------------------------------------------------------------

struct BitWriter {
    std::vector<uint8_t> bytes;
    int free = 0;  // unused low bits of the last byte

    void put(uint32_t value, int count) {
        // Writes the highest bit first and fills bytes from the top: put(5, 3) on an empty writer
        // leaves 10100000. Bytes start at zero, so unused bits at the end are zero. A count of 0
        // writes nothing.
        for (int b = count - 1; b >= 0; --b) {
            if (free == 0) {
                bytes.push_back(0);
                free = 8;
            }
            --free;
            if ((value >> b) & 1u) bytes.back() = static_cast<uint8_t>(bytes.back() | (1u << free));
        }
    }
    // Elias's gamma code of v >= 1: as many zeros as v has bits after its first, then v.
    void gamma(uint32_t v) {
        // For 5 this finds 2, so two zeros and then 101 are written; 1 is the single bit 1. Zero
        // has no code, which is why callers add 1 to a number that may be 0.
        int bits = 0;
        while ((v >> bits) > 1) ++bits;
        put(0, bits);
        put(v, bits + 1);
    }
};

struct BitReader {
    const uint8_t* data;
    size_t bitCount;
    size_t at = 0;
    // Set by a read past the end or by a gamma code with too many zeros, and never cleared. The
    // reads then return 0, so callers may test it after several reads, but before they trust a
    // value.
    bool bad = false;

    uint32_t get(int count) {
        uint32_t v = 0;
        for (int b = 0; b < count; ++b) {
            if (at >= bitCount) {
                bad = true;
                return 0;
            }
            v = (v << 1) | ((data[at / 8] >> (7 - at % 8)) & 1u);
            ++at;
        }
        return v;
    }
    uint32_t gamma() {
        // The loop also consumes the leading 1, so only the bits after it remain to be read: 00101
        // gives two zeros, then 01, which makes 4 + 1 = 5. At most 31 zeros keep the shift within
        // 32 bits. A good result is never 0, so 0 means failure.
        int zeros = 0;
        while (!bad && get(1) == 0) {
            if (++zeros > 31) bad = true;
        }
        if (bad) return 0;
        return (1u << zeros) | get(zeros);
    }
};

// Bits for a choice among n (0 for one).
int bitsFor(int n) {
    // Rounds up: 3 and 4 choices take 2 bits, 5 take 3.
    int b = 0;
    while ((1 << b) < n) ++b;
    return b;
}

// Cells lie column by column, with the three layers of a cell side by side, while the share code
// walks them row by row.
int cellAt(const LevelRecord& level, int x, int y, int k) { return level.cells[x * level.height * 3 + y * 3 + k]; }

// ---- the payload --------------------------------------------------------------------------

void putText(BitWriter& w, const char* text) {
    const TextCode& code = textCode();
    const size_t n = std::strlen(text);
    // One more than the length, so that an empty text can be written; it costs a single bit.
    w.gamma(static_cast<uint32_t>(n + 1));
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        w.put(code.bits[c], code.length[c]);
    }
}

// Writes one layer as a list of the objects it uses and runs over that list. Codes must have
// passed the isObjectCode test in payloadOf, which comes before this call.
void putLayer(BitWriter& w, const LevelRecord& level, int k) {
    const int width = level.width, height = level.height;
    int palette[kObjectTypeCount];
    int colours = 0;
    bool any = false;
    // Collects objects in the order the runs below will meet them, from the highest y down. That
    // is why the first run has index 0 and its colour need not be written.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const int id = cellAt(level, x, y, k);
            any = any || id != Empty;
            if (std::find(palette, palette + colours, id) == palette + colours) palette[colours++] = id;
        }
    w.put(any ? 1 : 0, 1);
    // A layer of nothing but Empty takes one bit.
    if (!any) return;
    w.put(static_cast<uint32_t>(colours - 1), 6);
    for (int i = 0; i < colours; ++i) w.put(static_cast<uint32_t>(palette[i]), 6);
    // Runs of one object over the cells row by row; the first run is of the first colour, and
    // each later one names one of the colours other than the run before it.
    int previous = -1, run = 0;
    // Closes the run that ended, then names the colour of the next one. On the first call there is
    // no run to close, and flush(-1) at the end writes a length with no colour after it.
    auto flush = [&](int next) {
        if (previous >= 0) {
            w.gamma(static_cast<uint32_t>(run));
        }
        // The next colour is never the previous one, so that index is left out of the numbering.
        // With 3 colours and previous 1, index 2 is written as 1, in one bit rather than two.
        if (next >= 0 && previous >= 0) w.put(static_cast<uint32_t>(next < previous ? next : next - 1), bitsFor(colours - 1));
        previous = next;
        run = 0;
    };
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const int index = static_cast<int>(std::find(palette, palette + colours, cellAt(level, x, y, k)) - palette);
            // Runs carry on over the end of a row; only a change of object closes one.
            if (index != previous) flush(index);
            ++run;
        }
    flush(-1);
}

// Looks for line breaks only, not at the length. readText refuses them too, so such a text would
// make a code that cannot be read.
bool textFits(const char* text, const char* name, std::string& error) {
    for (const char* c = text; *c != '\0'; ++c)
        if (*c == '\n' || *c == '\r') {
            error = std::string("the ") + name + " holds a line break";
            return false;
        }
    return true;
}

// The payload of a level and solution; false with a reason.
bool payloadOf(const TextMap& map, const std::vector<ScriptRun>* solution, std::vector<uint8_t>& out,
               std::string& error) {
    const LevelRecord& level = map.level;
    // Must come before the size is written: width - 1 gets 5 bits and height - 1 gets 4, and the
    // cell loops rely on the range as well.
    if (level.width < 1 || level.width > kMapMaxWidth || level.height < 1 || level.height > kMapMaxHeight) {
        error = "the map is empty or larger than 18 x 13";
        return false;
    }
    if (!textFits(map.title, "title", error) || !textFits(map.note, "note", error) || !textFits(map.needs, "needs line", error))
        return false;
    for (int i = 0; i < level.width * level.height * kLayers; ++i)
        if (!isObjectCode(level.cells[i])) {
            error = "the map holds a code that is no object";
            return false;
        }
    BitWriter w;
    w.put(solution != nullptr ? 1 : 0, 1);
    w.put(static_cast<uint32_t>(level.width - 1), 5);
    w.put(static_cast<uint32_t>(level.height - 1), 4);
    for (int k = 0; k < kLayers; ++k) putLayer(w, level, k);
    putText(w, map.title);
    putText(w, map.note);
    putText(w, map.needs);
    if (solution != nullptr) {
        // Runs as a script writes them: one move each, never the move of the run before.
        std::vector<ScriptRun> runs;
        int64_t frames = 0;
        for (const ScriptRun& r : *solution) {
            // Empty runs are dropped and neighbours with the same move are joined, so right 2 and
            // right 3 become right 5. Equal solutions thus give equal codes however their runs
            // were split.
            if (r.count <= 0) continue;
            if (r.move < 0 || r.move >= kMoveKinds) {
                error = "the solution holds a move that is none";
                return false;
            }
            frames += r.count;
            if (!runs.empty() && runs.back().move == r.move)
                runs.back().count += r.count;
            else
                runs.push_back(r);
            // Refused rather than split in two, because the decoder does not accept neighbouring
            // runs of the same move.
            if (runs.back().count > kMaxScriptCount) {
                error = "the solution holds a run of more than " + std::to_string(kMaxScriptCount) + " frames of one move";
                return false;
            }
        }
        if (frames > kMaxScriptFrames) {
            error = "the solution is longer than " + std::to_string(kMaxScriptFrames) + " frames";
            return false;
        }
        // The number of runs plus 1, so that a solution without runs can be written. The 3 bits of
        // a move hold the values 0 to 7 tested above.
        w.gamma(static_cast<uint32_t>(runs.size() + 1));
        for (const ScriptRun& r : runs) {
            w.put(static_cast<uint32_t>(r.move), 3);
            w.gamma(static_cast<uint32_t>(r.count));
        }
    }
    out = std::move(w.bytes);
    return true;
}

// What the code's characters say, the check value aside: "BD1" and the length bytes, for the
// check value.
std::vector<uint8_t> checkedBytes(const std::vector<uint8_t>& lengthAndPayload) {
    std::vector<uint8_t> b;
    b.reserve(kPrefixLength + lengthAndPayload.size());
    for (size_t i = 0; i < kPrefixLength; ++i) b.push_back(static_cast<uint8_t>(kPrefix[i]));
    b.insert(b.end(), lengthAndPayload.begin(), lengthAndPayload.end());
    return b;
}

bool readText(BitReader& r, char* out, size_t room) {
    const TextCode& code = textCode();
    // If the read failed, gamma gives 0 and this wraps to the largest value, so bad is tested
    // before n is used. The text must be shorter than room to leave space for the terminator.
    const uint32_t n = r.gamma() - 1;
    if (r.bad || n >= room) return false;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t value = 0;
        int len = 0, symbol = -1;
        while (symbol < 0) {
            value = (value << 1) | r.get(1);
            if (r.bad || ++len > code.maxLength) return false;
            // Bits are added until value falls among the codes of the current length; its offset
            // there finds the byte in order. The subtraction may wrap when value is below first,
            // so the test after it checks that too.
            const uint32_t offset = value - code.first[len];
            if (value >= code.first[len] && offset < static_cast<uint32_t>(code.count[len]))
                symbol = code.order[code.start[len] + static_cast<int>(offset)];
        }
        // A zero byte would cut the text short, and line breaks are not allowed in these texts.
        if (symbol == '\0' || symbol == '\n' || symbol == '\r') return false;
        out[i] = static_cast<char>(symbol);
    }
    out[n] = '\0';
    return true;
}

bool readLayer(BitReader& r, LevelRecord& level, int k) {
    // Leaves the layer as it is, so the caller must have zeroed the cells.
    if (r.get(1) == 0) return !r.bad;
    const int colours = static_cast<int>(r.get(6)) + 1;
    // Six bits plus 1 give at most 64 entries.
    int palette[64];
    for (int i = 0; i < colours; ++i) {
        palette[i] = static_cast<int>(r.get(6));
        if (!isObjectCode(palette[i])) return false;
    }
    const int cells = level.width * level.height;
    int at = 0, previous = -1;
    while (at < cells && !r.bad) {
        int index = 0;
        if (previous >= 0) {
            // A colour is read for all runs but the first. Four colours leave 3 choices in 2 bits,
            // so a 3 names none and is refused. With one colour there is no choice at all, so its
            // first run must cover the whole map.
            index = static_cast<int>(r.get(bitsFor(colours - 1)));
            if (index >= colours - 1) return false;
            // Undoes the gap left by the writer: after colour 1, a written 1 means colour 2.
            if (index >= previous) ++index;
        }
        const uint32_t run = r.gamma();
        // A run has at least one cell, so the loop moves on, and it may not pass the last cell.
        if (r.bad || run > static_cast<uint32_t>(cells - at)) return false;
        for (uint32_t i = 0; i < run; ++i, ++at) {
            const int row = at / level.width, x = at % level.width;
            // The first row in the stream is the highest y, as in putLayer.
            level.cells[x * level.height * 3 + (level.height - 1 - row) * 3 + k] = static_cast<int8_t>(palette[index]);
        }
        previous = index;
    }
    return !r.bad;
}

int refuse(ShareCodeRefusal& refusal, size_t position, std::string reason) {
    refusal = ShareCodeRefusal{position, std::move(reason)};
    return 0;
}

}  // namespace

int encodeShareCode(const TextMap& map, const std::vector<ScriptRun>* solution, std::string& code, std::string& error) {
    std::vector<uint8_t> payload;
    if (!payloadOf(map, solution, payload, error)) return 0;
    // A longer payload would not fit the 14 bits of the length field.
    if (payload.size() > kMaxPayload) {
        error = "the level and solution need more than " + std::to_string(kShareCodeMaxChars) + " characters";
        return 0;
    }
    std::vector<uint8_t> body;
    // Lengths below 128 take one byte. Others set the top bit and put the low seven bits first:
    // 300 becomes 0xAC and 0x02, as 44 + 2 * 128.
    if (payload.size() < 0x80) {
        body.push_back(static_cast<uint8_t>(payload.size()));
    } else {
        body.push_back(static_cast<uint8_t>(0x80 | (payload.size() & 0x7f)));
        body.push_back(static_cast<uint8_t>(payload.size() >> 7));
    }
    body.insert(body.end(), payload.begin(), payload.end());
    const std::vector<uint8_t> checked = checkedBytes(body);
    const uint32_t crc = crc32(checked.data(), checked.size());
    // The check value goes last, highest byte first, and covers the prefix and the length as well
    // as the payload.
    for (int i = 3; i >= 0; --i) body.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    std::string out = kPrefix;
    uint32_t acc = 0;
    int bits = 0;
    for (uint8_t b : body) {
        // Older bits may fall off the top of acc; only the lowest `bits` of it are still needed.
        acc = (acc << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 63u];
        }
    }
    // The 2 or 4 bits left over are moved to the top of a last character and filled up with zeros,
    // which the decoder insists on.
    if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 63u];
    if (out.size() > kShareCodeMaxChars) {
        error = "the level and solution need " + std::to_string(out.size()) + " characters, more than a code may have (" +
                std::to_string(kShareCodeMaxChars) + ")";
        return 0;
    }
    // Assigned at the very end, so a failure leaves the caller's code untouched.
    code = std::move(out);
    return 1;
}

// The outer checks run from cheap to strict, so that the refusal can say what happened: wrong
// start, other version, strange character, cut short or too long. The check value comes after
// them, as it can only tell that something differs.
int decodeShareCode(const char* text, size_t length, SharedLevel& out, ShareCodeRefusal& refusal) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t begin = 0, end = length;
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    const char* code = text + begin;
    const size_t n = end - begin;
    // Positions are counted in what was handed over, white space included.
    auto at = [begin](size_t i) { return begin + i + 1; };
    if (n == 0) return refuse(refusal, 1, "the code is empty");
    if (n > kShareCodeMaxChars)
        return refuse(refusal, at(kShareCodeMaxChars), "the code is longer than " + std::to_string(kShareCodeMaxChars) +
                                                            " characters, more than any level needs");
    for (size_t i = 0; i < 2; ++i) {
        if (i >= n) return refuse(refusal, at(i), "the code ends after " + std::to_string(n) + " character (cut short)");
        if (code[i] != kPrefix[i])
            return refuse(refusal, at(i), "not a Barrowdeep level code (ours start with BD1)");
    }
    if (n < kPrefixLength) return refuse(refusal, at(n), "the code ends after its first two characters (cut short)");
    if (code[2] != kPrefix[2]) {
        // A third character from the alphabet is read as another format version; one from outside
        // it means this is no level code.
        if (alphabetValue(code[2]) < 0)
            return refuse(refusal, at(2), "not a Barrowdeep level code (ours start with BD1)");
        return refuse(refusal, at(2), std::string("a code of format version ") + code[2] + ": this game reads version " +
                                           std::to_string(kShareCodeVersion) + " (made by a newer game?)");
    }
    const size_t chars = n - kPrefixLength;
    for (size_t i = kPrefixLength; i < n; ++i)
        if (alphabetValue(code[i]) < 0)
            return refuse(refusal, at(i), "'" + printableChar(code[i]) + "' is not a character of level codes");
    // The body's bytes.
    std::vector<uint8_t> body;
    body.reserve(chars * 6 / 8);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = kPrefixLength; i < n; ++i) {
        // The cast is fine for all characters here, since the loop above has refused those with
        // the value -1.
        acc = (acc << 6) | static_cast<uint32_t>(alphabetValue(code[i]));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            body.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    const size_t firstBody = kPrefixLength;
    const std::string cut = "the code ends after " + std::to_string(n) + " characters";
    if (body.empty()) return refuse(refusal, at(n), cut + " (cut short)");
    size_t lengthBytes = 1, payloadSize = body[0];
    if (body[0] & 0x80) {
        if (body.size() < 2) return refuse(refusal, at(n), cut + " (cut short)");
        lengthBytes = 2;
        payloadSize = (body[0] & 0x7fu) | (static_cast<size_t>(body[1]) << 7);
        // A second byte of 0 would be a length below 128 written in the long form, and one of 0x80
        // or more would pass 14 bits.
        if (body[1] == 0 || body[1] >= 0x80)
            return refuse(refusal, at(firstBody), "the length at the start of the code is damaged");
    }
    if (payloadSize == 0) return refuse(refusal, at(firstBody), "the length at the start of the code is damaged");
    const size_t wantBytes = lengthBytes + payloadSize + 4;
    // Rounds up to whole characters: ten bytes are 80 bits, so (80 + 5) / 6 = 14 characters after
    // the prefix.
    const size_t wantChars = kPrefixLength + (wantBytes * 8 + 5) / 6;
    if (wantChars > kShareCodeMaxChars)
        return refuse(refusal, at(firstBody), "the length at the start of the code is damaged");
    if (n < wantChars)
        return refuse(refusal, at(n), cut + " but says it has " + std::to_string(wantChars) + " (cut short?)");
    if (n > wantChars)
        return refuse(refusal, at(wantChars), "the code should end after " + std::to_string(wantChars) + " characters but has " +
                                                   std::to_string(n - wantChars) + " more");
    // The last character's unused bits are zero in every code we write (the check value does not
    // see them).
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0)
        return refuse(refusal, at(n - 1), "the last character was changed (its unused bits are not zero)");
    // With the number of characters settled, body holds just this many bytes: 14 characters carry
    // 84 bits, which are ten bytes and 4 spare bits.
    body.resize(wantBytes);
    const std::vector<uint8_t> checked =
        checkedBytes(std::vector<uint8_t>(body.begin(), body.begin() + static_cast<long>(lengthBytes + payloadSize)));
    uint32_t stored = 0;
    for (size_t i = wantBytes - 4; i < wantBytes; ++i) stored = (stored << 8) | body[i];
    if (crc32(checked.data(), checked.size()) != stored)
        return refuse(refusal, at(firstBody), "the check value does not match: a character of the code was changed, lost or added");

    // The level and solution. A code that passes the check value was made by an encoder; what
    // follows refuses what ours would never have written.
    const std::string damaged = "the code passes its check but holds no level this game writes: ";
    // Covers the payload alone, so a read cannot run on into the check value.
    BitReader r{body.data() + lengthBytes, payloadSize * 8};
    // Needed because readLayer writes nothing for an empty layer. From here on a refusal leaves
    // out partly filled, so it is to be used only after a return of 1.
    std::memset(&out.map, 0, sizeof out.map);
    TextMap& map = out.map;
    out.hasSolution = r.get(1) != 0;
    map.level.width = static_cast<int32_t>(r.get(5)) + 1;
    map.level.height = static_cast<int32_t>(r.get(4)) + 1;
    // The bit fields can hold sizes up to 32 x 16, so this test must come before readLayer writes
    // cells.
    if (map.level.width > kMapMaxWidth || map.level.height > kMapMaxHeight)
        return refuse(refusal, at(firstBody), damaged + "a map larger than 18 x 13");
    for (int k = 0; k < kLayers; ++k)
        if (!readLayer(r, map.level, k)) return refuse(refusal, at(firstBody), damaged + "its map is damaged");
    if (!readText(r, map.title, sizeof map.title) || !readText(r, map.note, sizeof map.note) ||
        !readText(r, map.needs, sizeof map.needs))
        return refuse(refusal, at(firstBody), damaged + "its title, note or needs line is damaged");
    out.solution.clear();
    if (out.hasSolution) {
        // A failed read wraps to a huge number here, but the loop also stops on bad and the test
        // after it refuses the code.
        const uint32_t runs = r.gamma() - 1;
        int64_t frames = 0;
        for (uint32_t i = 0; i < runs && !r.bad; ++i) {
            // The braces make the order certain: the move is read before its count.
            const ScriptRun run{static_cast<ScriptMove>(r.get(3)), static_cast<int32_t>(r.gamma())};
            if (r.bad) break;
            frames += run.count;
            // Equal neighbours are refused because payloadOf would have joined them.
            if (run.count > kMaxScriptCount || frames > kMaxScriptFrames || (i > 0 && out.solution.back().move == run.move))
                return refuse(refusal, at(firstBody), damaged + "its solution is damaged");
            out.solution.push_back(run);
        }
        if (r.bad) return refuse(refusal, at(firstBody), damaged + "its solution is damaged");
    }
    if (r.bad) return refuse(refusal, at(firstBody), damaged + "it ends too soon");

    // It must load as a level source does, from the very text the decoder writes out.
    const std::string source = levelSourceText(map);
    char message[256] = "";
    // Fills map anew from the text; the second check runs only if the first succeeded, and either
    // may leave its reason in message.
    if (!parseTextMap(source.c_str(), map, message, sizeof message) || !checkLevelSource(map, message, sizeof message))
        return refuse(refusal, at(firstBody), std::string("the level in the code does not load: ") + message);
    // One form for each level: the code must be the one this game writes for what it holds.
    std::string again, error;
    // Catches what the steps above let through, such as a palette in another order or extra bits
    // at the end of the payload. The lengths are compared first, so memcmp stays within both
    // texts.
    if (!encodeShareCode(map, out.hasSolution ? &out.solution : nullptr, again, error) ||
        again.size() != n || std::memcmp(again.data(), code, n) != 0)
        return refuse(refusal, at(firstBody), damaged + "it is not in the one form of its level");
    return 1;
}

int decodeShareCode(const std::string& text, SharedLevel& out, ShareCodeRefusal& refusal) {
    // Passes the length along, so a zero byte inside the string is examined like other characters
    // and does not end it.
    return decodeShareCode(text.data(), text.size(), out, refusal);
}

std::string shareCodeRefusalText(const ShareCodeRefusal& refusal) {
    return "character " + std::to_string(refusal.position) + ": " + refusal.reason;
}

}  // namespace bd
