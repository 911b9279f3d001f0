/*
 * Reads and writes the text form of frame-by-frame inputs. Runs are the working form: parsing
 * builds them through addRun, and the versions that deal in single moves expand runs after parsing
 * or gather moves into runs before writing. The limits on one count and on the sum of frames are
 * applied while parsing, before anything is expanded, so a short text cannot ask for a huge list.
 * Reading a script's bytes from a file or the standard input is separate and does not parse them.
 */
#include "world/printable.h"
#include "world/safe_file.h"
#include "session/script.h"

#include <cstdio>

#include "world/file_io.h"

namespace bd {

namespace {

// Indexed by the ScriptMove value, so the order must follow the constants: '.' is 0, the
// directions are 1 to 4 and 'X' is 7.
constexpr char kLetters[kMoveKinds + 1] = ".RLUDZYX";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Appends a run, joining it to the last one when the moves are the same.
void addRun(std::vector<ScriptRun>& runs, ScriptMove move, int64_t count) {
    // Keeps each run within kMaxScriptCount, which also makes the casts to int32_t fit. With
    // 999999 frames in the last run and 3 more of the same move, 1 goes to that run and 2 start a
    // new one.
    while (count > 0) {
        if (!runs.empty() && runs.back().move == move && runs.back().count < kMaxScriptCount) {
            int64_t room = kMaxScriptCount - runs.back().count;
            int64_t take = count < room ? count : room;
            runs.back().count += static_cast<int32_t>(take);
            count -= take;
        } else {
            int64_t take = count < kMaxScriptCount ? count : kMaxScriptCount;
            runs.push_back(ScriptRun{move, static_cast<int32_t>(take)});
            count -= take;
        }
    }
}

}  // namespace

// The '?' for a value out of range is not a script letter, so parseScript would refuse it.
char moveLetter(ScriptMove move) { return move >= 0 && move < kMoveKinds ? kLetters[move] : '?'; }

int moveOfLetter(char letter) {
    for (int m = 0; m < kMoveKinds; ++m)
        if (kLetters[m] == letter) return m;
    return -1;
}

int parseScript(const std::string& text, const std::string& source, std::vector<ScriptRun>& out,
                std::string& error) {
    out.clear();
    int64_t total = 0;
    size_t i = 0;
    int line = 1;
    auto refuse = [&](const std::string& reason) {
        error = source + ":" + std::to_string(line) + ": " + reason;
        out.clear();
        return 0;
    };
    while (i < text.size()) {
        const char c = text[i];
        // Counts line ends before they are skipped as white space. The comment loop below stops at
        // the line end without consuming it, so that line is counted here too.
        if (c == '\n') ++line;
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        // A token ends at white space or at '#', so "3R#note" is the token "3R" and a comment.
        const size_t start = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != '#') ++i;
        // Only the first characters of a runaway token are worth showing.
        std::string token = printable(text.substr(start, i - start < 40 ? i - start : 40));
        size_t digits = 0;
        int64_t count = 0;
        while (start + digits < i && text[start + digits] >= '0' && text[start + digits] <= '9') {
            // Stops growing once past the limit, so a long row of digits cannot overflow: the
            // largest value reached is 10000009. The digits are still stepped over to find the
            // letter.
            if (count <= kMaxScriptCount) count = count * 10 + (text[start + digits] - '0');
            ++digits;
        }
        // Exactly one character must follow the digits. "12." passes; "12" and "3RR" give -1, and
        // the test comes first so that no character beyond the token is looked up.
        const int move = start + digits + 1 == i ? moveOfLetter(text[start + digits]) : -1;
        if (move < 0) return refuse("unknown token '" + token + "' (a count and one of R L U D . Z Y X)");
        // A bare letter means one frame, while a written zero such as "0R" keeps its count of 0
        // and is refused below.
        if (digits == 0) count = 1;
        if (count < 1 || count > kMaxScriptCount)
            return refuse("unknown token '" + token + "': a count is 1 to " + std::to_string(kMaxScriptCount));
        total += count;
        // This sum bounds what expandScript allocates to kMaxScriptFrames moves of one byte.
        if (total > kMaxScriptFrames)
            return refuse("more than " + std::to_string(kMaxScriptFrames) + " frames in all");
        addRun(out, static_cast<ScriptMove>(move), count);
    }
    return 1;
}

int parseScript(const std::string& text, const std::string& source, std::vector<ScriptMove>& out,
                std::string& error) {
    std::vector<ScriptRun> runs;
    out.clear();
    if (!parseScript(text, source, runs, error)) return 0;
    out = expandScript(runs);
    return 1;
}

int parseScript(const std::string& text, std::vector<ScriptMove>& out, std::string& error) {
    return parseScript(text, "script", out, error);
}

int64_t scriptFrames(const std::vector<ScriptRun>& runs) {
    int64_t n = 0;
    for (const ScriptRun& r : runs) n += r.count;
    return n;
}

std::vector<ScriptMove> expandScript(const std::vector<ScriptRun>& runs) {
    std::vector<ScriptMove> moves;
    moves.reserve(static_cast<size_t>(scriptFrames(runs)));
    for (const ScriptRun& r : runs) moves.insert(moves.end(), static_cast<size_t>(r.count), r.move);
    return moves;
}

std::string scriptText(const std::vector<ScriptRun>& runs, size_t width) {
    std::string out, line;
    for (const ScriptRun& r : runs) {
        const std::string token = (r.count > 1 ? std::to_string(r.count) : std::string()) + moveLetter(r.move);
        // The 1 is the space before the token. With a width of 5, "3R" and "2U" share a line (2 +
        // 1 + 2). A token longer than the width gets a line to itself, because an empty line is
        // never flushed.
        if (!line.empty() && line.size() + 1 + token.size() > width) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += token;
    }
    if (!line.empty()) out += line + "\n";
    return out;
}

std::string scriptText(const std::vector<ScriptMove>& moves, size_t width) {
    std::vector<ScriptRun> runs;
    for (ScriptMove m : moves) addRun(runs, m, 1);
    return scriptText(runs, width);
}

int readScriptFile(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    const std::string tooLarge = "the script " + path + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
    if (path != "-") {
        // Regular files only, never waited on: a folder, a FIFO or a device is refused by name.
        std::string why;
        switch (readFileSafely(path.c_str(), kMaxScriptBytes, text, why)) {
            case ReadResult::Read: return 1;
            case ReadResult::Missing: error = "cannot open the script " + path + ": it is missing"; return 0;
            case ReadResult::Refused: break;
        }
        // A reason that starts with these words is replaced by the message the standard input
        // uses, so both report the limit alike.
        error = why.rfind("is larger than", 0) == 0 ? tooLarge : "the script " + path + " " + why;
        return 0;
    }
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, stdin)) > 0) {
        // The length of the standard input is not known beforehand, so the limit is tested before
        // each block is added.
        if (text.size() + got > kMaxScriptBytes) {
            error = tooLarge;
            text.clear();
            return 0;
        }
        text.append(buf, got);
    }
    // A read of 0 bytes means either the end or an error, and only ferror tells them apart.
    if (std::ferror(stdin) != 0) {
        error = "cannot read the script from the standard input";
        return 0;
    }
    return 1;
}

}  // namespace bd
