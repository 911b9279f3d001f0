// The level editor's model: one level source being made, with its map edits, the hero's place,
// the size (up to 18 x 13), the title, note and needs, and the undo and redo of every step. Pure:
// no drawing, no files, no threads; the editor's screen (game/screens/editor.cpp) draws it and
// hands it the player's keys and clicks.
//
// Cells are named as the player sees the map and as the source writes it: x from the left, row
// from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/text_map.h"

namespace bd {

inline constexpr size_t kEditUndoSteps = 200;  // the oldest steps go first
inline constexpr int32_t kEditNewWidth = 12;
inline constexpr int32_t kEditNewHeight = 9;

enum EditField : int32_t { EditTitle = 0, EditNote, EditNeeds };

struct LevelEdit {
    TextMap map{};
    std::vector<TextMap> undo;  // the map before each step, oldest first
    std::vector<TextMap> redo;
    int32_t stroke = 0;         // a drag is under way: all it paints is one step
    int32_t strokeKept = 0;     // the step of the drag is on the undo stack
    int32_t typing = 0;         // the field typed into, plus one: its letters are one step
    uint32_t revision = 0;      // counts every change (the verdicts follow it)
};

// A fresh level: a floor walled round, the hero and an exit door, a title and a note.
void newEditLevel(LevelEdit& e, int32_t width = kEditNewWidth, int32_t height = kEditNewHeight);
// The level of a source, to edit (its undo and redo empty).
void openEditLevel(LevelEdit& e, const TextMap& map);

// The layer an object code belongs in (ground 0, middle 1, top 2); -1 for Empty and for the
// codes that are no object of a map.
int32_t homeLayer(int32_t code);
// The codes of a layer that a map may hold, in code order (Empty left out); how many.
int32_t paletteOf(int32_t layer, int32_t* out, int32_t room);

// What stands in layer k of a cell (Empty off the map).
int32_t editCell(const TextMap& map, int32_t x, int32_t row, int32_t layer);

// A drag paints as one step: everything between these two undoes at once. endStroke also ends
// the typing into a field (the next letters are a step of their own).
void beginStroke(LevelEdit& e);
void endStroke(LevelEdit& e);

// Puts an object into its layer of a cell (a hero: placeHero). 1 when the map changed.
int paintCell(LevelEdit& e, int32_t x, int32_t row, int32_t code);
// Clears the highest layer of a cell that holds something. 1 when the map changed.
int clearCell(LevelEdit& e, int32_t x, int32_t row);
// The hero onto a cell (the one already on the map leaves it), facing right or left.
int placeHero(LevelEdit& e, int32_t x, int32_t row, int32_t facingRight = 1);
// A new size, 1..18 wide and 1..13 high: the top left stays where it is, new cells are empty.
int resizeLevel(LevelEdit& e, int32_t width, int32_t height);
// Sets a text field (cut to its room; line breaks become spaces). 1 when it changed.
int setEditField(LevelEdit& e, EditField field, const std::string& text);
const char* editField(const TextMap& map, EditField field);

// Undoes or redoes one step; 1 when there was one.
int undoEdit(LevelEdit& e);
int redoEdit(LevelEdit& e);

// The source text as the editor saves it (the one level-source writer, world/level_pack.h).
std::string editSourceText(const TextMap& map);
// Why the level would not load as a source does ("line 4: no hero ..."), on the text it would
// be saved as; empty when it loads. `checked` gets the level as it loads then.
std::string editProblem(const TextMap& map, TextMap* checked = nullptr);

}  // namespace bd
