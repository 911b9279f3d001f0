// Share codes: a level (title, note, needs and its three layers) and, when given, its solution,
// as one line of URL-safe characters that a player can paste, mail or put in a link.
//
//   BD1 <body>
//
// "BD" marks our codes, "1" is the format version, and the body is the bytes below written in
// the URL-safe base-64 alphabet (A-Z a-z 0-9 - _, no padding):
//
//   payload length (1 or 2 bytes, 7 bits each, low first), payload, CRC-32 of "BD1", the length
//   and the payload (4 bytes, high first)
//
// The payload is a stream of bits, high bit first: whether a solution follows (1), the width
// less one (5) and the height less one (4); each layer (ground, middle, top) as a flag for "not
// empty" and then its cells row by row from the top, as runs of one object over a palette; the
// title, the note and the needs line as a length and characters of a fixed prefix code made for
// our texts; the solution as runs of one move. Decoding checks every step and only takes a code
// this game would write itself for the level it holds (one form for each level), so a code
// verifies itself: the check value, the length, the level (it must load as a level source does)
// and the form. The functions are pure, bounded by kShareCodeMaxChars, and throw nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "session/script.h"
#include "world/text_map.h"

namespace bd {

// A code longer than this is refused unread (about 6 KB of level and solution; our levels need
// a few hundred characters at most).
inline constexpr size_t kShareCodeMaxChars = 8000;
inline constexpr int kShareCodeVersion = 1;

// Why a code was refused, and the character (1 = the first) where that shows.
struct ShareCodeRefusal {
    size_t position = 0;
    std::string reason;
};

// What a code holds: the level as parsed from its source text, and its solution (runs of one
// move each, as a script writes them) when the code has one.
struct SharedLevel {
    TextMap map;
    bool hasSolution = false;
    std::vector<ScriptRun> solution;
};

// The code of a level (and of its solution when `solution` is not null). 1, or 0 with a one-line
// reason in `error` (the code would be too long, a text holds a line break, a run of the solution
// is longer than one script token may be).
int encodeShareCode(const TextMap& map, const std::vector<ScriptRun>* solution, std::string& code, std::string& error);

// Reads a code (white space around it is ignored, as pasted text has it). 1, or 0 with the
// refusal. `out.map` is then the level as its source text (levelSourceText) parses.
int decodeShareCode(const char* text, size_t length, SharedLevel& out, ShareCodeRefusal& refusal);
int decodeShareCode(const std::string& text, SharedLevel& out, ShareCodeRefusal& refusal);

// "character 12: reason", as a tool or the game shows a refusal.
std::string shareCodeRefusalText(const ShareCodeRefusal& refusal);

}  // namespace bd
