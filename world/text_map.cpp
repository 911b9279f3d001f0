/*
 * Turns level text into a TextMap and a world's layer back into text, with one legend string whose
 * index is the object code. parseTextMap walks the lines once, gathers raw character grids and
 * header values, and packs the cells only after the given layers agree in size. Text starts with
 * the highest y, so both directions flip the rows. Parsing stops at the first bad line; the header
 * values read by then stay in the output.
 */
#include "world/printable.h"
#include "world/text_map.h"

#include <cstdio>
#include <cstring>

namespace bd {

// clang-format off
const char kLegend[kObjectTypeCount + 1] =
    ".#_Bbo<!LkS,DwWn^tTgG*X()~KvEQx@>f{}[]|pP/\\-:+scCmlHh=aA%jZzU&M";
// clang-format on
static_assert(sizeof kLegend == kObjectTypeCount + 1);

int legendCode(char c) {
    // The legend holds no space, so the second spelling of empty is answered before the search.
    if (c == ' ') return Empty;
    for (int i = 0; i < kObjectTypeCount; ++i)
        if (kLegend[i] == c) return i;
    return -1;
}

namespace {

// One layer as raw characters, top line first. A width of -1 means no row has been read; cells and
// lines are filled only below `rows`.
struct Grid {
    int rows = 0;
    int width = -1;
    int firstLine = 0;
    char cells[kMapMaxHeight][kMapMaxWidth];
    int lines[kMapMaxHeight];
};

void setError(char* error, size_t size, int line, const char* what) {
    if (error != nullptr && size > 0) std::snprintf(error, size, "line %d: %s", line, what);
}

// The line without its end-of-line characters.
size_t lineLength(const char* p) {
    size_t n = 0;
    while (p[n] != '\0' && p[n] != '\n') ++n;
    // Drops the carriage return of a CRLF line: "ab\r\n" counts 3, then 2, so it is not taken for
    // a cell.
    if (n > 0 && p[n - 1] == '\r') --n;
    return n;
}

bool startsWith(const char* p, size_t n, const char* word) {
    size_t l = std::strlen(word);
    // The length test comes first, so a word longer than the line cannot match into the next line.
    return n >= l && std::strncmp(p, word, l) == 0;
}

void copyValue(char* dst, size_t room, const char* p, size_t n, size_t skip) {
    while (skip < n && p[skip] == ' ') ++skip;
    size_t len = n - skip;
    // A value that is too long is cut without an error: 70 bytes for a field of 64 keep the first
    // 63 and the terminator.
    if (len >= room) len = room - 1;
    std::memcpy(dst, p + skip, len);
    dst[len] = '\0';
}

}  // namespace

int parseTextMap(const char* text, TextMap& out, char* error, size_t errorSize) {
    // A layer left out keeps these zeros, and so do absent texts and their line numbers.
    std::memset(&out, 0, sizeof out);
    Grid grids[kLayers];
    bool seen[kLayers] = {false, false, false};
    int order[kLayers];
    int orderCount = 0;
    int current = -1;
    int lineNo = 0;
    for (const char* p = text; *p != '\0';) {
        ++lineNo;
        size_t n = lineLength(p);
        const char* next = p + n;
        while (*next == '\r') ++next;
        if (*next == '\n') ++next;
        // Skipped before the layer logic and without touching `current`, so a comment may stand
        // between two rows of a grid. It still counts as a line.
        if (n > 0 && p[0] == ';') {
            p = next;
            continue;
        }
        int layer = -1;
        if (n == 7 && startsWith(p, n, "ground:")) layer = kGround;
        if (n == 7 && startsWith(p, n, "middle:")) layer = kMiddle;
        if (n == 4 && startsWith(p, n, "top:")) layer = kTop;
        if (layer >= 0) {
            if (seen[layer]) {
                setError(error, errorSize, lineNo, "layer given twice");
                return 0;
            }
            seen[layer] = true;
            // Remembers the order in the text, so a size mismatch is reported at the later of the
            // two layers.
            order[orderCount++] = layer;
            current = layer;
            grids[layer].firstLine = lineNo;
        } else if (startsWith(p, n, "title:")) {
            copyValue(out.title, sizeof out.title, p, n, 6);
            out.titleLine = lineNo;
            current = -1;
        } else if (startsWith(p, n, "note:")) {
            copyValue(out.note, sizeof out.note, p, n, 5);
            out.noteLine = lineNo;
            current = -1;
        } else if (startsWith(p, n, "needs:")) {
            copyValue(out.needs, sizeof out.needs, p, n, 6);
            out.needsLine = lineNo;
            current = -1;
        } else if (n == 0) {
            current = -1;  // an empty line ends a grid
        } else if (current < 0) {
            setError(error, errorSize, lineNo, "text outside a layer (expected ground:, middle: or top:)");
            return 0;
        } else {
            Grid& g = grids[current];
            // This test and the next keep the writes below inside the 13 by 18 grid.
            if (n > static_cast<size_t>(kMapMaxWidth)) {
                setError(error, errorSize, lineNo, "row wider than 18 cells");
                return 0;
            }
            if (g.rows >= kMapMaxHeight) {
                setError(error, errorSize, lineNo, "more than 13 rows");
                return 0;
            }
            if (g.width >= 0 && static_cast<int>(n) != g.width) {
                setError(error, errorSize, lineNo, "ragged row: not as wide as the rows above it");
                return 0;
            }
            for (size_t i = 0; i < n; ++i) {
                // Checked here so that the packing loop at the end never stores -1 as a cell.
                if (legendCode(p[i]) < 0) {
                    char what[64];
                    std::snprintf(what, sizeof what, "unknown character '%s' in column %zu", printableChar(p[i]).c_str(),
                                  i + 1);
                    setError(error, errorSize, lineNo, what);
                    return 0;
                }
                g.cells[g.rows][i] = p[i];
            }
            g.lines[g.rows] = lineNo;
            g.width = static_cast<int>(n);
            ++g.rows;
        }
        p = next;
    }
    int width = -1, height = -1;
    for (int i = 0; i < orderCount; ++i) {
        int k = order[i];
        // A layer header without rows counts as 0 x 0, so it clashes with any layer that has rows.
        int w = grids[k].width < 0 ? 0 : grids[k].width;
        if (width < 0) {
            width = w;
            height = grids[k].rows;
        } else if (w != width || grids[k].rows != height) {
            setError(error, errorSize, grids[k].firstLine, "layer size differs from the layer before it");
            return 0;
        }
    }
    // Text with no layer at all still succeeds, as a 0 x 0 level.
    if (width < 0) width = height = 0;
    out.level.width = width;
    out.level.height = height;
    for (int k = 0; k < kLayers; ++k) {
        if (!seen[k]) continue;
        for (int row = 0; row < height; ++row) {
            int y = height - 1 - row;  // the top line is the top row
            out.rowLine[k][y] = grids[k].lines[row];
            for (int x = 0; x < width; ++x)
                out.level.cells[x * height * 3 + y * 3 + k] = static_cast<int8_t>(legendCode(grids[k].cells[row][x]));
        }
    }
    return 1;
}

size_t layerToText(const World& world, int layer, char* out, size_t outSize) {
    size_t n = 0;
    auto put = [&](char c) {
        // Counts past the end of the buffer without writing there. A 2 x 2 layer needs 6
        // characters; with outSize 4 three are kept, the terminator follows and 6 is returned, so
        // a result of outSize or more means the text was cut.
        if (n + 1 < outSize) out[n] = c;
        ++n;
    };
    for (int y = world.mapHeight - 1; y >= 0; --y) {
        for (int x = 0; x < world.mapWidth; ++x) {
            int id = world.map[mapIndex(x, y, layer)];
            put(isObjectCode(id) ? kLegend[id] : '?');
        }
        put('\n');
    }
    if (outSize > 0) out[n < outSize ? n : outSize - 1] = '\0';
    return n;
}

}  // namespace bd
