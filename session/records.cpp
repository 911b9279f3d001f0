/*
 * Writes resume records and replays as text and reads them back, and computes the digest that ties
 * both to a level. The writers end with scriptText and the readers hand the moves to parseScript,
 * so the grammar of the moves stays in one place. A resume file opens with five header lines in a
 * fixed order. A replay keeps its header in comments, which parseScript skips and parseReplay then
 * picks out of the same text. Digests and counts are stored as read, not compared with a level or
 * with the moves. A reader that fails resets its record and returns 0.
 */
#include "session/records.h"

#include <cstdio>
#include <cstring>

namespace bd {

// Width and height go in as four bytes each, lowest byte first, so the digest does not depend on
// the byte order of the machine. Changing the order or number of bytes mixed here would make the
// digests in existing files stop matching.
uint64_t levelDigest(const LevelRecord& level) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint8_t b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    for (int32_t v : {level.width, level.height})
        for (int i = 0; i < 4; ++i) mix(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    int32_t n = level.width * level.height * 3;
    // A size whose product is negative or above kMapBytes hashes kMapBytes cells instead, which
    // bounds the loop below.
    if (n < 0 || n > kMapBytes) n = kMapBytes;
    for (int32_t i = 0; i < n; ++i) mix(static_cast<uint8_t>(level.cells[i]));
    return h;
}

std::string digestText(uint64_t digest) {
    // Sixteen digits and the terminator. The zero padding matters, because hexDigest refuses a
    // text that is not exactly 16 characters long.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(digest));
    return buf;
}

namespace {

// The text split into lines, without their line ends.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    // The test is <= so that a text ending in a line end yields a last empty line: "a\n" gives "a"
    // and "", and an empty text gives one empty line.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == text.size()) break;
        at = end + 1;
    }
    return lines;
}

// "word VALUE": the value, or nothing when the line is not that.
bool headerValue(const std::string& line, const char* word, std::string& value) {
    const size_t n = std::strlen(word);
    // The value must have at least one character, so "level " is refused, and the space test keeps
    // "levels 7" from passing as "level".
    if (line.size() <= n + 1 || line.compare(0, n, word) != 0 || line[n] != ' ') return false;
    value = line.substr(n + 1);
    return true;
}

// A plain decimal number within [low, high].
bool number(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    // Twelve digits at most keep v below 10^12, so the sum cannot overflow before the range is
    // tested. A sign is not a digit, so "-1" is refused; leading zeros pass.
    if (text.empty() || text.size() > 12) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    out = v;
    return true;
}

// Takes lower-case digits only, as digestText writes them; 16 of them fill the 64 bits exactly.
// The result is left untouched on failure.
bool hexDigest(const std::string& text, uint64_t& out) {
    if (text.size() != 16) return false;
    uint64_t v = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return false;
        v = v << 4 | static_cast<uint64_t>(d);
    }
    out = v;
    return true;
}

bool parity(const std::string& text, int32_t& out) {
    if (text == "even") out = 0;
    else if (text == "odd") out = 1;
    else return false;
    return true;
}

const char* parityName(int32_t water) { return water ? "odd" : "even"; }

}  // namespace

// The header lines must keep the order of kHeaders in parseResume, which matches them by position.
// The comment line after them already belongs to the script part and is skipped there.
std::string resumeText(const ResumeRecord& r) {
    std::string out = "barrowdeep resume " + std::to_string(kResumeVersion) + "\n";
    out += "level " + std::to_string(r.level) + "\n";
    out += "digest " + digestText(r.digest) + "\n";
    out += std::string("water ") + parityName(r.water) + "\n";
    out += "submerged " + std::to_string(r.submerged) + "\n";
    out += "# every frame since the level started\n";
    out += scriptText(r.inputs);
    return out;
}

int parseResume(const std::string& text, const std::string& source, ResumeRecord& out, std::string& error) {
    out = ResumeRecord{};
    if (text.size() > kMaxScriptBytes) {
        error = source + ":1: larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        return 0;
    }
    std::vector<std::string> lines = splitLines(text);
    // The index of a header here is both its line in the file and its case in the switch below, so
    // the two must change together.
    static const char* const kHeaders[] = {"barrowdeep resume", "level", "digest", "water", "submerged"};
    constexpr size_t kHeaderLines = sizeof kHeaders / sizeof kHeaders[0];
    // Takes a line index from 0 and reports it from 1. It also clears what earlier header lines
    // had filled in, so the caller never gets half a record.
    auto refuse = [&](size_t line, const std::string& reason) {
        error = source + ":" + std::to_string(line + 1) + ": " + reason;
        out = ResumeRecord{};
        return 0;
    };
    for (size_t i = 0; i < kHeaderLines; ++i) {
        std::string value;
        if (i >= lines.size() || !headerValue(lines[i], kHeaders[i], value))
            return refuse(i, std::string("expected \"") + kHeaders[i] + " ...\"");
        int64_t n = 0;
        switch (i) {
            case 0:
                if (!number(value, 0, 1000000, n)) return refuse(i, "not a version number");
                if (n != kResumeVersion) return refuse(i, "version " + value + " is not one this game reads");
                break;
            case 1:
                if (!number(value, 0, kLevelCount - 1, n)) return refuse(i, "not a level number 0 to 50");
                out.level = static_cast<int32_t>(n);
                break;
            case 2:
                if (!hexDigest(value, out.digest)) return refuse(i, "not a digest of 16 hex digits");
                break;
            case 3:
                if (!parity(value, out.water)) return refuse(i, "water is even or odd");
                break;
            case 4:
                if (!number(value, 0, 127, n)) return refuse(i, "not a count 0 to 127");
                out.submerged = static_cast<int32_t>(n);
                break;
        }
    }
    // The inputs keep their line numbers: the header lines count as empty ones.
    std::string rest(kHeaderLines, '\n');
    size_t at = 0;
    for (size_t i = 0; i < kHeaderLines && at != std::string::npos; ++i) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at != std::string::npos) rest += text.substr(at);
    if (!parseScript(rest, source, out.inputs, error)) {
        out = ResumeRecord{};
        return 0;
    }
    return 1;
}

// Adds frames, not runs: three frames right, five waits and two up count as 5. Undo, redo and
// restart are no directions and add nothing.
int64_t countKeys(const std::vector<ScriptRun>& runs) {
    int64_t n = 0;
    for (const ScriptRun& r : runs)
        if (isDirection(r.move)) n += r.count;
    return n;
}

std::string replayText(int32_t level, const std::string& title, uint64_t digest, int32_t water,
                       const std::vector<ScriptMove>& moves, int64_t counted, int64_t time) {
    int64_t keys = 0;
    for (ScriptMove m : moves) keys += isDirection(m) ? 1 : 0;
    // A title is one line of plain text.
    std::string clean;
    // A line break in the title would end the comment, and the rest of the title would be read as
    // script tokens.
    for (char c : title) clean += (c == '\n' || c == '\r') ? ' ' : c;
    std::string out = "# Barrowdeep replay of level " + std::to_string(level);
    if (!clean.empty()) out += ": " + clean;
    out += "\n# digest " + digestText(digest) + "\n";
    out += std::string("# water ") + parityName(water) + "\n";
    out += "# frames " + std::to_string(moves.size()) + " keys " + std::to_string(keys) + "\n";
    // Left out unless both values are known, so that a reader keeps its -1 for "not said".
    if (counted >= 0 && time >= 0) out += "# moves " + std::to_string(counted) + " time " + std::to_string(time) + "\n";
    out += scriptText(moves);
    return out;
}

namespace {

// "N<between>M", two counts of frames or keys.
bool twoCounts(const std::string& value, const char* between, int64_t& a, int64_t& b) {
    // For "123 keys 45" and " keys " the match is at 3 and six characters long, so the second
    // number starts at 9. Neither output is set unless both numbers are good.
    const size_t at = value.find(between);
    const size_t skip = std::char_traits<char>::length(between);
    int64_t x = 0, y = 0;
    if (at == std::string::npos || !number(value.substr(0, at), 0, kMaxScriptFrames, x) ||
        !number(value.substr(at + skip), 0, kMaxScriptFrames, y))
        return false;
    a = x;
    b = y;
    return true;
}

}  // namespace

int parseReplay(const std::string& text, const std::string& source, ReplayRecord& out, std::string& error) {
    out = ReplayRecord{};
    if (text.size() > kMaxScriptBytes) {
        error = source + ":1: larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        return 0;
    }
    // The whole text goes through the script parser first, so a bad token is reported before a bad
    // header line.
    if (!parseScript(text, source, out.moves, error)) {
        out = ReplayRecord{};
        return 0;
    }
    // The header: the comment lines at the top.
    std::vector<std::string> lines = splitLines(text);
    auto refuse = [&](size_t line, const std::string& reason) {
        error = source + ":" + std::to_string(line + 1) + ": " + reason;
        out = ReplayRecord{};
        return 0;
    };
    // The header ends at the first line that is empty or does not start with '#'; later comments
    // are not looked at. Comments that match none of the forms pass unread, but one that starts
    // like a header line must be well formed.
    for (size_t i = 0; i < lines.size() && !lines[i].empty() && lines[i][0] == '#'; ++i) {
        std::string value;
        const std::string& l = lines[i];
        if (headerValue(l, "# Barrowdeep replay of level", value)) {
            const size_t colon = value.find(':');
            int64_t n = 0;
            if (!number(value.substr(0, colon), 0, kLevelCount - 1, n)) return refuse(i, "not a level number 0 to 50");
            out.level = static_cast<int32_t>(n);
            // Skips one space after the colon, so "7: Title" gives "Title". For "7:" the start
            // equals the length, which substr accepts, and the title is empty.
            if (colon != std::string::npos) out.title = value.substr(colon + 1 < value.size() && value[colon + 1] == ' ' ? colon + 2 : colon + 1);
        } else if (headerValue(l, "# digest", value)) {
            if (!hexDigest(value, out.digest)) return refuse(i, "not a digest of 16 hex digits");
        } else if (headerValue(l, "# water", value)) {
            if (!parity(value, out.water)) return refuse(i, "water is even or odd");
        } else if (headerValue(l, "# frames", value)) {
            if (!twoCounts(value, " keys ", out.frames, out.keys)) return refuse(i, "expected \"# frames N keys K\"");
        } else if (headerValue(l, "# moves", value)) {
            if (!twoCounts(value, " time ", out.counted, out.time)) return refuse(i, "expected \"# moves N time T\"");
        }
    }
    return 1;
}

}  // namespace bd
