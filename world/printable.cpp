/*
 * Copies bytes to a new string in one pass, keeping printable ASCII and well-formed UTF-8 and
 * escaping the rest. The (bytes, size) form does the work and the other overloads hand over to it.
 * A refused sequence costs one byte, so the scan resumes at the next one.
 */
#include "world/printable.h"

#include <cstdio>
#include <cstring>

namespace bd {

namespace {

void escape(std::string& out, unsigned char c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(c));
    out += hex;
}

// The length of the valid UTF-8 sequence at `p` (of at most `left` bytes) that is not a C1
// control, or 0.
size_t goodSequence(const unsigned char* p, size_t left) {
    const unsigned char c = p[0];
    size_t n = 0;
    unsigned long code = 0;
    // Leads 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) n = 2, code = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, code = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, code = c & 0x07u;
    else return 0;
    if (n > left) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = code << 6 | (p[i] & 0x3Fu);
    }
    // For example E0 80 AF decodes to 0x2F, below 0x800, and is refused as overlong.
    const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF || (code >= 0x80 && code <= 0x9F)) return 0;
    return n;
}

}  // namespace

std::string printable(const char* bytes, size_t size) {
    std::string out;
    out.reserve(size);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size;) {
        const unsigned char c = p[i];
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (c >= 0x80) {
            const size_t n = goodSequence(p + i, size - i);
            if (n == 0) {
                // C2 9B decodes to U+009B, a C1 control, so C2 is escaped here and the stray 9B on
                // the next turn: "\xc2\x9b".
                escape(out, c);
                ++i;
            } else {
                out.append(bytes + i, n);
                i += n;
            }
        } else {
            escape(out, c);
            ++i;
        }
    }
    return out;
}

std::string printable(const std::string& text) { return printable(text.data(), text.size()); }
std::string printable(const char* text) { return printable(text, std::strlen(text)); }
std::string printableChar(char c) { return printable(&c, 1); }

}  // namespace bd
