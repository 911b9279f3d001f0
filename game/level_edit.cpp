/*
 * Changes a level map in steps that can be undone. An edit first checks that it would alter
 * something, then calls step(), which saves the whole map, and only then writes. A drag or a run
 * of typing shares one saved map through the `stroke`, `strokeKept` and `typing` marks.
 * editProblem judges the map by writing it as source text and reading that back.
 */
#include "game/level_edit.h"

#include <cstdio>
#include <cstring>

#include "world/level_pack.h"
#include "world/objects.h"

namespace bd {

namespace {

bool onMap(const TextMap& m, int32_t x, int32_t row) {
    return x >= 0 && row >= 0 && x < m.level.width && row < m.level.height;
}

// Cells lie column by column, with y counted from the bottom, while callers count rows from the
// top. With height 9, x 2 and row 0 give y 8 and index 2*27 + 8*3 = 78, plus the layer. Nothing is
// checked here: call onMap first.
int8_t& cellRef(TextMap& m, int32_t x, int32_t row, int32_t layer) {
    const int32_t y = m.level.height - 1 - row;
    return m.level.cells[x * m.level.height * 3 + y * 3 + layer];
}

// Before a change: the map as it stands goes on the undo stack (once for a whole drag).
void step(LevelEdit& e) {
    // A new change makes the undone steps unreachable, so they go even when the drag's map is
    // already saved.
    e.redo.clear();
    ++e.revision;
    // Any step ends a run of typing; setEditField sets the mark again after its own call.
    e.typing = 0;
    if (e.stroke && e.strokeKept) return;
    if (e.undo.size() >= kEditUndoSteps) e.undo.erase(e.undo.begin());
    e.undo.push_back(e.map);
    if (e.stroke) e.strokeKept = 1;
}

// Sets one cell's layer, as a step; 1 when it changed.
int setCell(LevelEdit& e, int32_t x, int32_t row, int32_t layer, int32_t code) {
    // onMap comes first because cellRef would index outside the map. An unchanged cell takes no
    // step, so undo never seems to do nothing.
    if (!onMap(e.map, x, row) || cellRef(e.map, x, row, layer) == code) return 0;
    step(e);
    cellRef(e.map, x, row, layer) = static_cast<int8_t>(code);
    return 1;
}

size_t roomOf(EditField f) {
    return f == EditTitle ? sizeof(TextMap::title) : f == EditNote ? sizeof(TextMap::note) : sizeof(TextMap::needs);
}

char* fieldOf(TextMap& m, EditField f) { return f == EditTitle ? m.title : f == EditNote ? m.note : m.needs; }

}  // namespace

void newEditLevel(LevelEdit& e, int32_t width, int32_t height) {
    e = LevelEdit{};
    TextMap& m = e.map;
    m.level.width = width;
    m.level.height = height;
    for (int32_t x = 0; x < width; ++x)
        for (int32_t row = 0; row < height; ++row) {
            const bool rim = x == 0 || row == 0 || x == width - 1 || row == height - 1;
            cellRef(m, x, row, kGround) = rim ? Empty : Floor;
            cellRef(m, x, row, kMiddle) = rim ? Wall : Empty;
        }
    // Below 3 x 3 there is no inside for the hero. At 12 x 9 he stands at x 1, row 4, and the door
    // replaces the rim's wall at x 11, row 4.
    if (width >= 3 && height >= 3) {
        cellRef(m, 1, height / 2, kMiddle) = HeroRight;
        cellRef(m, width - 1, height / 2, kMiddle) = ExitDoor;
    }
    std::snprintf(m.title, sizeof m.title, "My level");
    std::snprintf(m.note, sizeof m.note, "Find the way out.");
}

// `map` must not be e.map itself, which is reset before `map` is read.
void openEditLevel(LevelEdit& e, const TextMap& map) {
    e = LevelEdit{};
    e.map = map;
}

// A code allowed in several layers gets the lowest: layer bits 110 give layer 1.
int32_t homeLayer(int32_t code) {
    const int layers = codeLayers(code);
    if (code == Empty || layers == 0) return -1;
    for (int32_t k = 0; k < kLayers; ++k)
        if (layers & (1 << k)) return k;
    return -1;
}

// Codes that find no room in `out` are dropped and not counted, so the result is at most `room`.
int32_t paletteOf(int32_t layer, int32_t* out, int32_t room) {
    int32_t n = 0;
    for (int32_t code = 1; code < kObjectTypeCount; ++code)
        if (homeLayer(code) == layer && n < room) out[n++] = code;
    return n;
}

int32_t editCell(const TextMap& map, int32_t x, int32_t row, int32_t layer) {
    if (!onMap(map, x, row) || layer < 0 || layer >= kLayers) return Empty;
    const int32_t y = map.level.height - 1 - row;
    return map.level.cells[x * map.level.height * 3 + y * 3 + layer];
}

void beginStroke(LevelEdit& e) {
    e.stroke = 1;
    // Cleared so that the drag's first real change saves the map; a drag that changes nothing
    // leaves no step.
    e.strokeKept = 0;
}

void endStroke(LevelEdit& e) {
    e.stroke = 0;
    e.strokeKept = 0;
    e.typing = 0;
}

int paintCell(LevelEdit& e, int32_t x, int32_t row, int32_t code) {
    // Heroes can't go through setCell, which would leave the earlier one standing.
    if (isHero(code)) return placeHero(e, x, row, code == HeroRight);
    const int32_t layer = homeLayer(code);
    if (layer < 0) return 0;
    return setCell(e, x, row, layer, code);
}

int clearCell(LevelEdit& e, int32_t x, int32_t row) {
    // From the top layer down, one layer a call. Off the map each layer reads as Empty, so the
    // result is 0.
    for (int32_t k = kLayers - 1; k >= 0; --k)
        if (editCell(e.map, x, row, k) != Empty) return setCell(e, x, row, k, Empty);
    return 0;
}

int placeHero(LevelEdit& e, int32_t x, int32_t row, int32_t facingRight) {
    if (!onMap(e.map, x, row)) return 0;
    const int32_t hero = facingRight ? HeroRight : HeroLeft;
    if (editCell(e.map, x, row, kMiddle) == hero) return 0;
    // Saved before the sweep, so that undo brings the old hero back.
    step(e);
    // One hero on the map: wherever he stood (in any form) he leaves.
    for (int32_t cx = 0; cx < e.map.level.width; ++cx)
        for (int32_t cr = 0; cr < e.map.level.height; ++cr)
            if (isAnyHero(cellRef(e.map, cx, cr, kMiddle))) cellRef(e.map, cx, cr, kMiddle) = Empty;
    cellRef(e.map, x, row, kMiddle) = static_cast<int8_t>(hero);
    return 1;
}

int resizeLevel(LevelEdit& e, int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > kMapMaxWidth || height > kMapMaxHeight) return 0;
    if (width == e.map.level.width && height == e.map.level.height) return 0;
    step(e);
    // Built in a copy because a cell's index depends on the height: x 1, row 0 is at 27 + 24 = 51
    // with height 9, but at 30 + 27 = 57 with height 10. editCell still reads the old map and
    // gives Empty for the new cells.
    TextMap resized = e.map;
    resized.level.width = width;
    resized.level.height = height;
    std::memset(resized.level.cells, 0, sizeof resized.level.cells);
    for (int32_t x = 0; x < width; ++x)
        for (int32_t row = 0; row < height; ++row)
            for (int32_t k = 0; k < kLayers; ++k) cellRef(resized, x, row, k) = static_cast<int8_t>(editCell(e.map, x, row, k));
    e.map = resized;
    return 1;
}

int setEditField(LevelEdit& e, EditField field, const std::string& text) {
    // Sized by the note, so the note must stay the largest of the three fields.
    char buffer[sizeof(TextMap::note)];
    const size_t room = roomOf(field);
    size_t n = 0;
    for (; n < text.size() && n + 1 < room; ++n) buffer[n] = text[n] == '\n' || text[n] == '\r' ? ' ' : text[n];
    buffer[n] = '\0';
    // Compared after the cut, so letters typed into a full field are no change.
    if (std::strcmp(buffer, fieldOf(e.map, field)) == 0) return 0;
    // Typing into a field is one step: the map before its first letter goes on the stack.
    if (e.typing == field + 1) {
        e.redo.clear();
        ++e.revision;
    } else {
        step(e);
        e.typing = field + 1;
    }
    std::memcpy(fieldOf(e.map, field), buffer, n + 1);
    return 1;
}

const char* editField(const TextMap& map, EditField field) {
    return field == EditTitle ? map.title : field == EditNote ? map.note : map.needs;
}

// The map in hand and the saved one trade places between the stacks. Undo and redo together never
// grow here, so the limit in step() bounds both. `revision` goes up even when going back, so a
// number is not used again for another map.
int undoEdit(LevelEdit& e) {
    if (e.undo.empty()) return 0;
    e.redo.push_back(e.map);
    e.map = e.undo.back();
    e.undo.pop_back();
    e.typing = 0;
    ++e.revision;
    return 1;
}

int redoEdit(LevelEdit& e) {
    if (e.redo.empty()) return 0;
    e.undo.push_back(e.map);
    e.map = e.redo.back();
    e.redo.pop_back();
    e.typing = 0;
    ++e.revision;
    return 1;
}

std::string editSourceText(const TextMap& map) { return levelSourceText(map); }

std::string editProblem(const TextMap& map, TextMap* checked) {
    const std::string text = editSourceText(map);
    // Parsed into a map of its own, so `checked` is written only when both tests pass.
    TextMap parsed{};
    char why[256];
    if (!parseTextMap(text.c_str(), parsed, why, sizeof why) || !checkLevelSource(parsed, why, sizeof why)) return why;
    if (checked != nullptr) *checked = parsed;
    return "";
}

}  // namespace bd
