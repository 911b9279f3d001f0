// The title and the note of every level, from "LevelText.txt" in the data folder (made from the
// level sources by `barrowdeep-tool level-text`). The file is text, one level a line:
//
//   NN<TAB>title<TAB>note
//
// with NN 00..50; '#' starts a comment line. Without the file the levels are shown by number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/state.h"

namespace bd {

inline constexpr int kLevelTitleMax = 48;   // with the terminator
inline constexpr int kLevelNoteMax = 400;
inline constexpr size_t kLevelTextFileMax = 64 * 1024;

struct LevelTexts {
    char title[kLevelCount][kLevelTitleMax];
    char note[kLevelCount][kLevelNoteMax];
};

// Reads the file's bytes into out (levels it does not name stay empty). 1 on success; 0 with a
// one-line reason ("line N: ...") when the text is not such a file, and out all empty.
// Titles and notes longer than their room are cut; characters outside printable ASCII are
// shown as '?'.
int parseLevelTexts(const char* bytes, size_t size, LevelTexts& out, char* error, size_t errorSize);

// The same from the data folder's LevelText.txt, in the game's language (game/language.h). 0 (out
// all empty) when it is missing or refused.
int loadLevelTexts(LevelTexts& out, char* error, size_t errorSize);
int loadLevelTextsFrom(const char* path, LevelTexts& out, char* error, size_t errorSize);

// The titles and notes in the catalog's language (each said in the context "level NN"); a text
// the catalog lacks, or whose translation does not fit its room, stays English. loadLevelTexts
// does this with the game's language.
struct Catalog;
void translateLevelTexts(LevelTexts& texts, const Catalog& catalog);

// One line of the file for level n, for the tool that writes it; 0 when it does not fit.
int formatLevelTextLine(int32_t n, const char* title, const char* note, char* out, size_t outSize);

}  // namespace bd
