// Text from a file, made safe to print: whatever the game or a tool quotes from a file the player
// or a designer handed it (a token of a script, a character of a level, a line) could hold bytes
// that a terminal takes as commands (an escape sequence that changes its colours or its title)
// or that cut the line (NUL). Those are shown escaped, "\x1b"; text, UTF-8 included, stays.
#pragma once

#include <cstddef>
#include <string>

namespace bd {

// The bytes with every control character (0..31, 127, and the C1 controls U+0080..U+009F) and
// every byte that is not part of valid UTF-8 shown as \xNN.
std::string printable(const char* bytes, size_t size);
std::string printable(const std::string& text);
std::string printable(const char* text);
// One character of a file, as printable would show it.
std::string printableChar(char c);

}  // namespace bd
