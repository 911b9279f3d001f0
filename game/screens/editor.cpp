// The level editor's screen: the map at half size with the cursor, a palette of every object by
// layer with its own picture, the title, note and needs fields, and a strip beside the map with
// the solver's verdicts as they come. The keys and the mouse act on the editing model
// (game/level_edit.h); the editor's run (game/editor.h) saves, plays and copies.
#include "game/screens/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/editor.h"
#include "game/language.h"
#include "session/share_code.h"
#include "world/objects.h"

namespace bd::screens {

namespace {

constexpr int32_t kCell = 11;                  // a map cell, and a palette entry
constexpr int32_t kMapLeft = 4, kMapTop = 16;  // the room for the largest map: 198 x 143
constexpr int32_t kStripLeft = 208;
constexpr int32_t kPaletteTop = 164;
// The spare pixel between entries holds the gold frame around the chosen one, so the next entry's
// background does not paint over it.
constexpr int32_t kPaletteStep = kCell + 1;
constexpr int32_t kPaletteLeft = 44;
// PageUp and PageDown step by this count as well, which moves the choice straight up or down
// within the middle layer's rows.
constexpr int32_t kMiddlePerRow = 22;
constexpr int32_t kFieldsTop = 206;

// Where the map lies: centred in its room.
void mapOrigin(const TextMap& m, int32_t& left, int32_t& top) {
    // Drawing and the pointer both start from this origin, so a click lands on the cell seen
    // there. A map 10 cells wide in the room for 18 starts at 4 + 8 * 11 / 2 = 48.
    left = kMapLeft + (kMapMaxWidth - m.level.width) * kCell / 2;
    top = kMapTop + (kMapMaxHeight - m.level.height) * kCell / 2;
}

// The palette's entries: ground and top on the first row, the middle layer on the two after.
struct Entry {
    int32_t code;
    int32_t x, y;
};
// `out` must hold kObjectTypeCount entries. Drawing, clicking and stepping through the palette all
// use this one list, so its order (ground, top, middle) is also the order in which the bracket
// keys walk.
int32_t paletteEntries(Entry* out) {
    int32_t codes[kObjectTypeCount];
    int32_t n = 0;
    int32_t count = paletteOf(kGround, codes, kObjectTypeCount);
    for (int32_t i = 0; i < count; ++i) out[n++] = {codes[i], kPaletteLeft + i * kPaletteStep, kPaletteTop};
    // One empty slot and 28 pixels more make room for the word "top" before its entries: after
    // three ground objects they start at 44 + 4 * 12 + 28 = 120.
    const int32_t topFrom = kPaletteLeft + (count + 1) * kPaletteStep + 28;
    count = paletteOf(kTop, codes, kObjectTypeCount);
    for (int32_t i = 0; i < count; ++i) out[n++] = {codes[i], topFrom + i * kPaletteStep, kPaletteTop};
    count = paletteOf(kMiddle, codes, kObjectTypeCount);
    // Middle entry 25, for example, falls in column 3 of the second middle row: x = 44 + 3 * 12 =
    // 80, y = 164 + 2 * 12 = 188.
    for (int32_t i = 0; i < count; ++i)
        out[n++] = {codes[i], kPaletteLeft + (i % kMiddlePerRow) * kPaletteStep, kPaletteTop + (1 + i / kMiddlePerRow) * kPaletteStep};
    return n;
}

// One object's picture, shrunk from its sprite to `size` pixels.
void drawPicture(const Ink& ink, const SpriteBank& bank, int32_t code, int32_t x, int32_t y, int32_t size) {
    // A code outside the table, or a sprite without pixels, draws nothing, so callers can pass the
    // content of a cell on every layer without testing it first.
    if (code <= 0 || code >= kObjectTypeCount) return;
    const Sprite& sp = bank.objects[code][0];
    if (sp.pixels == nullptr || sp.width <= 0 || sp.height <= 0) return;
    for (int32_t oy = 0; oy < size; ++oy)
        for (int32_t ox = 0; ox < size; ++ox) {
            // Each target pixel takes the one source pixel at its scaled position, without
            // averaging: in a sprite 21 wide shrunk to 11, column 10 reads source column 19.
            const int32_t col = ox * sp.width / size, fromTop = oy * sp.height / size;
            // Sprite rows are stored from the bottom up, four bytes to a pixel, so the row counted
            // from the top has to be mirrored. The fourth byte is the opacity handed to the blend.
            const uint8_t* p = sp.pixels + ((sp.height - 1 - fromTop) * sp.width + col) * 4;
            if (p[3] != 0) blendPixel(ink, x + ox, y + oy, rgb565(p[0], p[1], p[2]), p[3]);
        }
}

// The border lies inside the given rectangle. To put it around a cell without hiding any of it,
// callers start one pixel earlier and add two to the size.
void frame(const Ink& ink, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t c) {
    fillRect(ink, x, y, w, 1, c);
    fillRect(ink, x, y + h - 1, w, 1, c);
    fillRect(ink, x, y, 1, h, c);
    fillRect(ink, x + w - 1, y, 1, h, c);
}

constexpr int32_t kStripLast = 146;  // the lowest line of the verdicts, above the strip's buttons

// Lines of text wrapped into the strip; the next baseline. What would run into the buttons
// below is left out.
int32_t stripText(const Ink& ink, int32_t y, const std::string& text, uint16_t c, int32_t lines = 3,
                  int32_t last = kStripLast) {
    int32_t starts[8], lengths[8];
    // At most eight lines, whatever the caller asks for, because that is the size of the two
    // arrays.
    const int32_t n = wrapText(kFontSmall, text.c_str(), kEditStripWidth, starts, lengths, lines < 8 ? lines : 8);
    // Once y has passed `last`, nothing is drawn and y comes back unchanged, so callers can go on
    // chaining calls without checking whether the strip is full.
    for (int32_t i = 0; i < n && y <= last; ++i, y += 10)
        drawText(ink, kFontSmall, kStripLeft, y, text.c_str() + starts[i], c, 0, lengths[i]);
    return y;
}

// "RGH" becomes "R G H"; an empty legend stays empty.
std::string spaced(const std::string& legend) {
    std::string out;
    for (char c : legend) {
        if (!out.empty()) out += ' ';
        out += c;
    }
    return out;
}

// Shows the verdict from the top down as far as the solver has come: what keeps the map from being
// a level, then whether it can be finished, then late keys, needed objects and measures. Each part
// returns the next baseline for the part after it, and v.stage decides which later parts have
// anything to say yet.
void drawVerdicts(const EditorRun& r, const Ink& ink) {
    const EditVerdict v = r.verdicts->current();
    int32_t y = kMapTop + 8;
    drawText(ink, kFontBold, kStripLeft, y, tr("Verdict"), colour::gold);
    y += 13;
    if (!v.problem.empty()) {
        y = stripText(ink, y, tr("Not a level yet:"), colour::pale);
        stripText(ink, y, v.problem, colour::parchment, 8);
        return;
    }
    // An answer for an earlier revision describes a map that has since been edited, so it is held
    // back until the solver has caught up.
    if (v.revision != r.edit.revision || v.finish == FinishUnknown) {
        stripText(ink, y, tr("The solver is at work..."), colour::dim);
        return;
    }
    char line[128];
    if (v.finish == FinishYes) {
        y = stripText(ink, y, tr("Finishable, proven"), colour::green);
        std::snprintf(line, sizeof line, tr("%d frames, %d keys"), static_cast<int>(v.frames), static_cast<int>(v.keys));
        y = stripText(ink, y, line, colour::parchment);
        // The idle rule: at most half of the frames waiting or pressing keys that move nothing.
        // Until the honest idle below is known.
        if (v.stage < StageTraps) {
            std::snprintf(line, sizeof line, tr("%d of them idle"), static_cast<int>(v.idle));
            // Doubling avoids a division that would round: of 101 frames, 51 idle ones are already
            // over half and turn pale, while 50 stay dim.
            y = stripText(ink, y, line, 2 * v.idle > v.frames ? colour::pale : colour::dim);
        }
        // Only an explicit 0 is reported as a failure; other values print nothing.
        if (v.bothWaters == 0) y = stripText(ink, y, tr("Fails on the odd water step"), colour::pale);
    } else if (v.finish == FinishNo) {
        y = stripText(ink, y, tr("Unfinishable, proven"), colour::pale);
    } else {
        y = stripText(ink, y, tr("Not finished"), colour::pale);
        std::snprintf(line, sizeof line, tr("within %ld states"), v.states);
        y = stripText(ink, y, line, colour::dim);
    }
    // What follows is about a solution that was found, so there is nothing to add without one.
    if (v.finish != FinishYes) return;
    y += 3;
    // The stage is tested before lateOk, because until the solver is past StageLate that field
    // holds no final answer. After it, 1 and 0 are results and other values mean the budget ran
    // out.
    if (v.stage <= StageLate) {
        y = stripText(ink, y, tr("Late keys: trying..."), colour::dim);
    } else if (v.lateOk == 1) {
        y = stripText(ink, y, tr("Every key may come 3 frames late"), colour::green);
    } else if (v.lateOk == 0) {
        // Frames count from 0 inside and from 1 for the reader, so lateFrame 0 is shown as frame
        // 1.
        std::snprintf(line, sizeof line, tr("The key of frame %d, %d late, loses it"), static_cast<int>(v.lateFrame + 1),
                      static_cast<int>(v.late));
        y = stripText(ink, y, line, colour::pale);
    } else {
        y = stripText(ink, y, tr("Late keys: not known within the budget"), colour::dim);
    }
    if (v.stage >= StageNeeds) {
        y += 3;
        if (!v.needed.empty()) y = stripText(ink, y, std::string(tr("Needed: ")) + spaced(v.needed), colour::parchment, 2);
        if (!v.notNeeded.empty()) y = stripText(ink, y, std::string(tr("Not needed: ")) + spaced(v.notNeeded), colour::dim, 2);
        if (!v.unknown.empty()) y = stripText(ink, y, std::string(tr("Not known: ")) + spaced(v.unknown), colour::dim, 2);
        if (v.stage < StageTraps) y = stripText(ink, y, tr("Taking objects out..."), colour::dim);
        // The needs: line against what the solver found.
        std::string unmet;
        // While objects are still being taken out, a letter is held against the needs: line only
        // if it is already listed as not needed. One that has merely not been tried yet must not
        // raise the warning.
        for (char c : v.needsLine)
            if (v.needed.find(c) == std::string::npos && (v.stage > StageNeeds || v.notNeeded.find(c) != std::string::npos))
                unmet += c;
        if (v.needsLine.empty() && v.stage > StageNeeds) y = stripText(ink, y, tr("No needs: line yet"), colour::dim);
        else if (!unmet.empty()) y = stripText(ink, y, std::string(tr("needs: names what is not needed: ")) + spaced(unmet), colour::pale, 2);
    }
    // The designer's measures: the actions and honest idle, the traps, the difficulty.
    const std::vector<StripLine> measures = measureLines(v);
    if (!measures.empty()) y += 3;
    for (const StripLine& m : measures) y = stripText(ink, y, m.text, m.warn ? colour::pale : colour::parchment, 1);
    // This line has a fixed place and passes its own limit, since the default of 146 would drop
    // it. editorPointer treats the band around it (y 146 to 159) as two buttons, so the two must
    // move together.
    stripText(ink, 156, tr("W: watch it  K: keep it"), colour::dim, 1, 156);
}

void drawChooser(const Screens& s, const EditorRun& r, const Ink& ink) {
    drawPlate(ink, 4, 4, 312, 232, 255);
    drawTextAligned(ink, kFontTitle, 160, 24, tr("My levels"), colour::gold, Align::Centre);
    fillRect(ink, 110, 29, 100, 1, colour::goldDark);
    // Row 0 is "A new level", so the list is one longer than the set and row i shows levels[i -
    // 1].
    const int32_t count = static_cast<int32_t>(r.mine.levels.size()) + 1;
    // The twelve rows here match the scrolling in chooserKey, which keeps the choice within twelve
    // rows of choiceTop. Changing one without the other lets the highlight leave the picture.
    for (int32_t row = 0; row < 12; ++row) {
        const int32_t i = r.choiceTop + row;
        if (i >= count) break;
        const int32_t y = 38 + row * 14, base = y + 10;
        if (i == r.choice) {
            fillRect(ink, 10, y, 300, 13, colour::highlight, 220);
            fillRect(ink, 10, y, 2, 13, colour::gold);
        }
        if (i == 0) {
            drawText(ink, kFontBold, 16, base, tr("A new level"), colour::gold);
            continue;
        }
        const LevelSetEntry& e = r.mine.levels[static_cast<size_t>(i - 1)];
        // An entry that did not load shows its reason instead of a title, and its map is not
        // touched.
        if (!e.loaded) {
            drawText(ink, kFontSmall, 16, base, e.reason.c_str(), colour::dim, 0);
            continue;
        }
        drawText(ink, kFontBold, 16, base, e.name.c_str(), colour::parchment);
        drawTextAligned(ink, kFontSmall, 306, base, e.map->title, colour::pale, Align::Right, 0);
    }
    (void)s;
    if (!r.line.empty()) drawTextAligned(ink, kFontSmall, 160, 216, r.line.c_str(), colour::pale, Align::Centre, 0);
    drawTextAligned(ink, kFontSmall, 160, 228, tr("Enter: edit   Escape: back"), colour::dim, Align::Centre, 0);
}

void drawEditor(const Game&, const Screens& s, const Ink& ink) {
    // Needs s.editor to be set; there is no test for it here.
    const EditorRun& r = *s.editor;
    if (r.mode == EditorChoosing) {
        drawChooser(s, r, ink);
        return;
    }
    const SpriteBank& bank = r.data->loaded.sprites;
    fillRect(ink, 0, 0, kScreenW, kScreenH, colour::slab);
    const TextMap& m = r.edit.map;
    char line[160];
    // Without a separator find_last_of gives npos, and adding 1 wraps it to 0, so a bare file name
    // is shown whole.
    const std::string name = r.path.empty() ? std::string(tr("new level")) : r.path.substr(r.path.find_last_of("/\\") + 1);
    // The star marks a map whose revision is not the one last saved.
    std::snprintf(line, sizeof line, "%s%s  %dx%d", name.c_str(), r.savedRevision == r.edit.revision ? "" : " *",
                  static_cast<int>(m.level.width), static_cast<int>(m.level.height));
    drawText(ink, kFontBold, 4, 11, tr("Editor"), colour::gold);
    drawText(ink, kFontSmall, 48, 11, line, colour::parchment, 0);
    drawTextAligned(ink, kFontSmall, 316, 11, tr("F1: the keys"), colour::dim, Align::Right, 0);
    // The map.
    int32_t left = 0, top = 0;
    mapOrigin(m, left, top);
    fillRect(ink, left - 1, top - 1, m.level.width * kCell + 2, m.level.height * kCell + 2, colour::goldDark);
    for (int32_t row = 0; row < m.level.height; ++row)
        for (int32_t x = 0; x < m.level.width; ++x) {
            const int32_t px = left + x * kCell, py = top + row * kCell;
            fillRect(ink, px, py, kCell, kCell, colour::ink);
            // Layers go from the lowest up, so transparent parts of a higher object let the lower
            // one show.
            for (int32_t k = 0; k < kLayers; ++k) drawPicture(ink, bank, editCell(m, x, row, k), px, py, kCell);
        }
    // No cursor on the map while a text field is being typed in, since the keys then go to the
    // field.
    if (r.field < 0) frame(ink, left + r.cursorX * kCell - 1, top + r.cursorY * kCell - 1, kCell + 2, kCell + 2, colour::gold);
    // The strip.
    fillRect(ink, kStripLeft - 4, kMapTop - 2, 1, 146, colour::goldDark);
    drawVerdicts(r, ink);
    // The palette.
    Entry entries[kObjectTypeCount];
    const int32_t n = paletteEntries(entries);
    drawText(ink, kFontSmall, 4, kPaletteTop + 9, tr("ground"), colour::dim, 0);
    drawText(ink, kFontSmall, 4, kPaletteTop + kPaletteStep + 9, tr("middle"), colour::dim, 0);
    // Zero stands for "not found yet"; it cannot be mistaken for a position, because the palette
    // starts at kPaletteLeft.
    int32_t topLeft = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (homeLayer(entries[i].code) == kTop && topLeft == 0) topLeft = entries[i].x;
        fillRect(ink, entries[i].x, entries[i].y, kCell, kCell, colour::ink);
        drawPicture(ink, bank, entries[i].code, entries[i].x, entries[i].y, kCell);
        if (entries[i].code == r.chosen) frame(ink, entries[i].x - 1, entries[i].y - 1, kCell + 2, kCell + 2, colour::gold);
    }
    drawTextAligned(ink, kFontSmall, topLeft - 4, kPaletteTop + 9, tr("top"), colour::dim, Align::Right, 0);
    // The fields.
    static const char* const kLabels[3] = {tx("Title:"), tx("Note:"), tx("Needs:")};
    const int32_t fx[3] = {4, 4, 214}, fy[3] = {kFieldsTop + 8, kFieldsTop + 19, kFieldsTop + 8};
    for (int32_t f = 0; f < 3; ++f) {
        const bool typing = r.field == f;
        const int32_t w = drawText(ink, kFontBold, fx[f], fy[f], tr(kLabels[f]), typing ? colour::gold : colour::dim);
        std::snprintf(line, sizeof line, "%s%s", editField(m, static_cast<EditField>(f)), typing ? "_" : "");
        // The end of a long text shows while it is typed.
        const int32_t room = (f == EditTitle ? 206 : 312) - fx[f] - w - 4;
        // Characters are dropped from the front until the rest fits, which keeps the end of the
        // text and the "_" after it in view.
        const char* shown = line;
        while (*shown != '\0' && textWidth(kFontSmall, shown) > room) ++shown;
        drawText(ink, kFontSmall, fx[f] + w + 4, fy[f], shown, typing ? colour::pale : colour::parchment, 0);
    }
    // What was said last, or the main keys.
    if (!r.line.empty()) drawText(ink, kFontSmall, 4, 236, r.line.c_str(), colour::pale, 0);
    else
        drawText(ink, kFontSmall, 4, 236, tr("Space: paint  Del: clear  P: play  S: save  Tab: texts  Ctrl+Z: undo"), colour::dim, 0);
}

// ---- keys ----

// The character a key types with these modifiers (a US keyboard's); 0 for none.
char typedChar(int32_t key, int32_t mods) {
    const bool shift = (mods & KeyShift) != 0;
    if (key >= KeyA && key <= KeyA + 25) return static_cast<char>((shift ? 'A' : 'a') + (key - KeyA));
    // The string holds the shifted digits in the order 0 to 9: Shift with 2 picks index 2, an "@".
    if (key >= Key0 && key <= Key0 + 9) return shift ? ")!@#$%^&*("[key - Key0] : static_cast<char>('0' + key - Key0);
    if (key >= KeyPad0 && key <= KeyPad0 + 9) return static_cast<char>('0' + key - KeyPad0);
    switch (key) {
        case KeySpace: return ' ';
        case KeySemicolon: return shift ? ':' : ';';
        case KeyEquals: return shift ? '+' : '=';
        case KeyComma: return shift ? '<' : ',';
        case KeyMinus: return shift ? '_' : '-';
        case KeyPeriod: return shift ? '>' : '.';
        case KeySlash: return shift ? '?' : '/';
        case KeyBackquote: return shift ? '~' : '`';
        case KeyLeftBracket: return shift ? '{' : '[';
        case KeyBackslash: return shift ? '|' : '\\';
        case KeyRightBracket: return shift ? '}' : ']';
        case KeyQuote: return shift ? '"' : '\'';
        default: return 0;
    }
}

// Expects r.field to name a field, which editorKey checks before calling. The text is edited as a
// copy and handed back through setEditField, so the change goes through the editing model and not
// straight into the map.
void typeKey(EditorRun& r, int32_t key, int32_t mods) {
    const EditField f = static_cast<EditField>(r.field);
    std::string text = editField(r.edit.map, f);
    if (key == KeyEnter || key == KeyTab) {
        endStroke(r.edit);
        // Tab goes on to the next field and from the needs back to the map (-1); Enter goes back
        // to the map from whichever field is open.
        r.field = key == KeyTab && r.field < EditNeeds ? r.field + 1 : -1;
        return;
    }
    if (key == KeyBackspace) {
        if (!text.empty()) text.pop_back();
    } else if (const char c = typedChar(key, mods); c != 0 && (mods & (KeyCtrl | KeyAlt)) == 0) {
        text += c;
    } else {
        // Keys that type nothing, and characters with Ctrl or Alt held, leave the text alone and
        // make no edit.
        return;
    }
    setEditField(r.edit, f, text);
}

// The result is held inside the map, so a step of (0, 0) is enough to bring the cursor back in
// after the map has shrunk: at column 9 of a map now 9 wide, it moves to 8.
void moveCursor(EditorRun& r, int32_t dx, int32_t dy) {
    const TextMap& m = r.edit.map;
    r.cursorX = std::max(0, std::min(m.level.width - 1, r.cursorX + dx));
    r.cursorY = std::max(0, std::min(m.level.height - 1, r.cursorY + dy));
}

void choose(EditorRun& r, int32_t step) {
    Entry entries[kObjectTypeCount];
    const int32_t n = paletteEntries(entries);
    // If the chosen object is not in the palette, stepping starts from the first entry.
    int32_t at = 0;
    for (int32_t i = 0; i < n; ++i)
        if (entries[i].code == r.chosen) at = i;
    // The remainder of a negative step is negative, so n is added before the last remainder: from
    // entry 3 of 40, a step of -22 gives (3 - 22 + 40) % 40 = 21.
    r.chosen = entries[(at + step % n + n) % n].code;
}

void chooserKey(Game& game, Screens& s, EditorRun& r, int32_t key) {
    const int32_t count = static_cast<int32_t>(r.mine.levels.size()) + 1;
    // Adding count - 1 steps back without going below zero: with 5 rows, row 0 goes to row 4.
    if (key == KeyUp) r.choice = (r.choice + count - 1) % count;
    if (key == KeyDown) r.choice = (r.choice + 1) % count;
    if (r.choice < r.choiceTop) r.choiceTop = r.choice;
    // Scrolls just far enough to make the choice the last visible row: choice 12 with the top at 0
    // moves the top to 1.
    if (r.choice >= r.choiceTop + 12) r.choiceTop = r.choice - 11;
    if (key != KeyEnter && key != KeySpace) return;
    // Asked before another level replaces the one being edited; on a refusal everything stays as
    // it is.
    if (!mayLeaveLevel(r)) return;
    std::string error;
    if (r.choice == 0) {
        openEditor(game, *r.data, s, nullptr, 0, error);
    } else {
        const LevelSetEntry& e = r.mine.levels[static_cast<size_t>(r.choice - 1)];
        // A level that did not load can be highlighted, but Enter does nothing on it.
        if (e.loaded) openEditor(game, *r.data, s, e.path.c_str(), 0, error);
    }
}

// Keys of the map: 1 when taken.
int mapKey(Game& game, Screens& s, EditorRun& r, int32_t key, int32_t mods) {
    LevelEdit& e = r.edit;
    const bool ctrl = (mods & KeyCtrl) != 0, shift = (mods & KeyShift) != 0;
    // Rows count from the top here, unlike in cellRect, so Down adds one.
    const int32_t dx = key == KeyLeft ? -1 : key == KeyRight ? 1 : 0, dy = key == KeyUp ? -1 : key == KeyDown ? 1 : 0;
    if (dx != 0 || dy != 0) {
        // Ctrl with an arrow: the map one column or row larger or smaller.
        if (ctrl) resizeLevel(e, e.map.level.width + dx, e.map.level.height + dy);
        else moveCursor(r, dx, dy);
        // Ctrl with Left or Up may have cut off the column or row the cursor was in. This has to
        // come before the cursor is used again.
        moveCursor(r, 0, 0);
        if (shift && !ctrl) paintCell(e, r.cursorX, r.cursorY, r.chosen);  // Shift: paints as it goes
        return 1;
    }
    // Redo is tested before undo because the test for Z below ignores the modifiers and would take
    // Ctrl+Shift+Z as an undo.
    if ((ctrl && key == KeyA + ('Z' - 'A') && shift) || (ctrl && key == KeyA + ('Y' - 'A')) || key == KeyA + ('Y' - 'A')) {
        redoEdit(e);
        return 1;
    }
    if (key == KeyA + ('Z' - 'A') || key == KeyA + ('U' - 'A')) {
        undoEdit(e);
        return 1;
    }
    if (ctrl && key == KeyA + ('C' - 'A')) return copyEditedCode(r), 1;
    if (ctrl && key == KeyA + ('V' - 'A')) {
        // The checks below run in order, each only if the one before it passed: text in the
        // clipboard, a code that decodes, then leave to replace the level. So the player is not
        // asked to give up the current level for a code that would be refused by the decoder
        // anyway.
        char code[kShareCodeMaxChars + 64];
        std::string error;
        SharedLevel shared;
        ShareCodeRefusal refusal;
        // A code that is refused leaves the level in the editor alone; a good one may replace it.
        if (!platformGetClipboard(code, sizeof code)) r.line = tr("The clipboard holds no text");
        else if (!decodeShareCode(code, std::strlen(code), shared, refusal))
            r.line = std::string(tr("Not a code: ")) + shareCodeRefusalText(refusal);
        else if (mayLeaveLevel(r) && !openShareCode(game, *r.data, code, shift ? 0 : 1, error))
            r.line = std::string(tr("Not a code: ")) + error;
        return 1;
    }
    // Ctrl combinations end here, so Ctrl+P, for example, does not fall through to the plain P and
    // start a run.
    if (ctrl) return key == KeyA + ('S' - 'A') ? (saveEditedLevel(r, 0), 1) : 0;
    // The last message goes away with the next plain key. It is cleared before the action, so that
    // whatever the action says remains.
    r.line.clear();
    switch (key) {
        case KeySpace: case KeyEnter: paintCell(e, r.cursorX, r.cursorY, r.chosen); return 1;
        case KeyDelete: case KeyBackspace: clearCell(e, r.cursorX, r.cursorY); return 1;
        case KeyLeftBracket: choose(r, -1); return 1;
        case KeyRightBracket: choose(r, 1); return 1;
        case KeyPageUp: choose(r, -kMiddlePerRow); return 1;
        case KeyPageDown: choose(r, kMiddlePerRow); return 1;
        case KeyTab: r.field = EditTitle; return 1;
        case KeyA + ('H' - 'A'): placeHero(e, r.cursorX, r.cursorY, !shift); return 1;
        case KeyA + ('G' - 'A'):
            // The object under the cursor becomes the one painted (the highest layer first).
            for (int32_t k = kLayers - 1; k >= 0; --k)
                if (const int32_t code = editCell(e.map, r.cursorX, r.cursorY, k); code != Empty) {
                    r.chosen = code;
                    break;
                }
            // Over a cell that is empty on every layer the chosen object stays as it was.
            return 1;
        case KeyA + ('P' - 'A'): playEditedLevel(game, r, 0); return 1;
        case KeyA + ('W' - 'A'): playEditedLevel(game, r, 1); return 1;
        case KeyA + ('S' - 'A'): saveEditedLevel(r, 0); return 1;
        case KeyA + ('K' - 'A'): saveEditedLevel(r, 1); return 1;
        case KeyA + ('C' - 'A'): copyEditedCode(r); return 1;
        case KeyA + ('L' - 'A'):
            refreshMyLevels(r);
            r.mode = EditorChoosing;
            // Remembered so that editorBack returns from this list to the map and not out of the
            // editor.
            r.listFromMap = 1;
            return 1;
        case KeyA + ('N' - 'A'): {
            if (!mayLeaveLevel(r)) return 1;
            std::string error;
            openEditor(game, *r.data, s, nullptr, 0, error);
            return 1;
        }
        default: return 0;
    }
}

// Called after keys, pointer strokes and on opening. Comparing revisions makes the repeated calls
// cheap: the solver is asked once for each revision seen, not again for every cursor move.
void askVerdicts(EditorRun& r) {
    if (r.askedRevision == r.edit.revision) return;
    r.askedRevision = r.edit.revision;
    r.verdicts->ask(r.edit.map, r.edit.revision);
}

void editorKeys(Game& game, Screens& s) {
    // The editor reads the desktop's keys before the input map does (editorKey); a controller's
    // buttons (and the handheld's codes) move the cursor, paint and clear.
    EditorRun& r = *s.editor;
    // In the level list and while a field is open the buttons are left unread, so they cannot
    // change the map behind them.
    if (r.mode != EditorEditing || r.field >= 0) return;
    // Moves come before painting, so a direction and the paint button in the same frame paint the
    // cell just reached.
    if (pressed(game, kSeenLeft)) moveCursor(r, -1, 0);
    if (pressed(game, kSeenRight)) moveCursor(r, 1, 0);
    if (pressed(game, kSeenUp)) moveCursor(r, 0, -1);
    if (pressed(game, kSeenDown)) moveCursor(r, 0, 1);
    if (pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2)) paintCell(r.edit, r.cursorX, r.cursorY, r.chosen);
    if (pressedEither(game, kKeyRestart, kKeyRestart2)) clearCell(r.edit, r.cursorX, r.cursorY);
    if (pressed(game, kKeyUndo)) undoEdit(r.edit);
    if (pressed(game, kKeyRedo)) redoEdit(r.edit);
    askVerdicts(r);
}

void openEditorScreen(Game&, Screens& s) {
    if (s.editor != nullptr) askVerdicts(*s.editor);
}

}  // namespace

const Screen kEditorScreen = {openEditorScreen, editorKeys, drawEditor, nullptr};

}  // namespace bd::screens

namespace bd {

using namespace screens;

int editorKey(Game& game, Screens& s, int32_t key, int32_t mods) {
    if (s.open != ScreenEditor || s.editor == nullptr) return 0;
    EditorRun& r = *s.editor;
    // Help, quit and full screen stay the game's.
    if (key == KeyF1 || key == KeyEscape || ((mods & KeyCtrl) && key == KeyA + ('Q' - 'A'))) return 0;
    // Away from the text fields only the arrows and Backspace repeat while held. Other repeats are
    // swallowed but still reported as taken: holding P asks for one run, and the game does not get
    // the extra presses either.
    if ((mods & KeyRepeat) && key != KeyLeft && key != KeyRight && key != KeyUp && key != KeyDown && key != KeyBackspace &&
        r.field < 0)
        return 1;
    if (r.mode == EditorChoosing) chooserKey(game, s, r, key);
    else if (r.field >= 0) typeKey(r, key, mods);
    else mapKey(game, s, r, key, mods);
    // Nothing is asked while a trial is on. askedRevision then stays behind, so the next call that
    // gets through still sends the changed map.
    if (s.editor->trial == 0) askVerdicts(r);
    s.dirty |= 1;
    return 1;
}

int editorPointer(Game& game, Screens& s, const PlatformEvent& event) {
    if (s.open != ScreenEditor || s.editor == nullptr) return 0;
    EditorRun& r = *s.editor;
    // Over the level list, moves and button 3 are taken without effect; the other events are left
    // to the caller.
    if (r.mode != EditorEditing) return event.kind == EventKind::PenMove || event.key == 3 ? 1 : 0;
    // Handled before the position is looked at, so letting go off the map ends the stroke as well.
    if (event.kind == EventKind::PenUp) {
        r.penButton = 0;
        endStroke(r.edit);
        return 1;
    }
    // The pen on the portrait panel, as the screens' coordinates (tapOf).
    const bool flipped = game.phase == Playing && game.screenFlipped;
    // The same mapping as in tapOf, done again here because moves and both buttons are needed, not
    // just a tap.
    int32_t x = flipped ? 319 - event.y : event.y, y = flipped ? event.x : 239 - event.x;
    if (turnedFor(game, s)) {
        x = 319 - x;
        y = 239 - y;
    }
    int32_t left = 0, top = 0;
    mapOrigin(r.edit.map, left, top);
    // Points left of or above the map get -1 explicitly. Integer division rounds towards zero, so
    // a point 5 pixels outside would otherwise count as cell 0.
    const int32_t cx = x >= left ? (x - left) / kCell : -1, cy = y >= top ? (y - top) / kCell : -1;
    const bool onMap = cx >= 0 && cy >= 0 && cx < r.edit.map.level.width && cy < r.edit.map.level.height;
    if (event.kind == EventKind::PenMove) {
        // A move without a button, or off the map, changes nothing. The cursor keeps the last cell
        // reached, and a drag that comes back onto the map continues from there.
        if (r.penButton == 0 || !onMap) return 1;
    } else {
        // Button 3 clears; every other button counts as the painting one.
        r.penButton = event.key == 3 ? 3 : 1;
        r.line.clear();
        if (onMap) {
            // A press on the map opens a stroke that lasts until the pen is lifted, and it also
            // leaves a text field that was being typed in.
            beginStroke(r.edit);
            r.field = -1;
        }
    }
    s.dirty |= 1;
    if (onMap) {
        // A drag paints every cell on the way, however fast the mouse went.
        const int32_t fromX = event.kind == EventKind::PenMove ? r.cursorX : cx;
        const int32_t fromY = event.kind == EventKind::PenMove ? r.cursorY : cy;
        const int32_t steps = std::max(std::abs(cx - fromX), std::abs(cy - fromY));
        // A drag skips step 0, since its starting cell was reached by the event before; a press or
        // a move within one cell has no steps and runs once. From (2, 3) to (6, 5) there are 4
        // steps: (3, 3), (4, 4), (5, 4), (6, 5).
        for (int32_t i = steps > 0 ? 1 : 0; i <= steps; ++i) {
            const int32_t px = steps > 0 ? fromX + (cx - fromX) * i / steps : cx;
            const int32_t py = steps > 0 ? fromY + (cy - fromY) * i / steps : cy;
            if (r.penButton == 3) clearCell(r.edit, px, py);
            else paintCell(r.edit, px, py, r.chosen);
        }
        // Besides showing the cursor, this is the starting point for the next move of the drag.
        r.cursorX = cx;
        r.cursorY = cy;
        askVerdicts(r);
        return 1;
    }
    if (event.kind == EventKind::PenMove) return 1;
    Entry entries[kObjectTypeCount];
    const int32_t n = paletteEntries(entries);
    // The pixel between two entries belongs to neither, so a click there keeps the current choice.
    for (int32_t i = 0; i < n; ++i)
        if (x >= entries[i].x && x < entries[i].x + kCell && y >= entries[i].y && y < entries[i].y + kCell) r.chosen = entries[i].code;
    if (y >= kFieldsTop && y < kFieldsTop + 22) {
        endStroke(r.edit);
        // The two field lines are 11 pixels high each. On the upper one x 214 parts title from
        // needs, the same column at which drawEditor places the needs label.
        r.field = y >= kFieldsTop + 11 ? EditNote : x >= 214 ? EditNeeds : EditTitle;
    }
    // The strip's last line: "W: watch it" on its left, "K: keep it" on its right.
    if (x >= kStripLeft && y >= 146 && y < 160) {
        // The halves meet at x 260 and do what the W and K keys do.
        if (x < kStripLeft + 52) playEditedLevel(game, r, 1);
        else saveEditedLevel(r, 1);
    }
    return 1;
}

// Goes back one level at a time: out of a text field first, then from a list opened over the map
// to that map. It returns 0 when neither applies, which leaves the step back to the caller.
int editorBack(Game&, Screens& s) {
    if (s.open != ScreenEditor || s.editor == nullptr) return 0;
    EditorRun& r = *s.editor;
    s.dirty |= 1;
    if (r.field >= 0) {
        endStroke(r.edit);
        r.field = -1;
        return 1;
    }
    if (r.mode == EditorChoosing && r.listFromMap) {
        r.mode = EditorEditing;
        r.listFromMap = 0;
        return 1;
    }
    return 0;
}

}  // namespace bd
