// The level editor in the game: `barrowdeep --edit [FILE.txt]`, or "My levels" in the level list.
// The editing model is game/level_edit.h, the solver's verdicts game/edit_verdicts.h, and the
// screen that draws it and reads the player's keys and clicks game/screens/editor.cpp. This is
// what holds them together for the run: the file being edited, the list of the player's own
// levels (`levels/` in the per-user folder), saving, the code of a level, and playing the map as
// it stands in the real frame loop and coming back to it as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/edit_verdicts.h"
#include "game/level_edit.h"
#include "game/level_set.h"
#include "game/level_text.h"
#include "platform/api/platform.h"
#include "world/state.h"

namespace bd {

struct GameData;
struct Screens;

enum EditorMode : int32_t { EditorEditing = 0, EditorChoosing };

// What the play from the editor set aside, to put back as it was.
struct EditorSetAside {
    Progress progress;
    int32_t phase;
    int32_t pictureIndex;
    int32_t saveProgressOn;
    int32_t levelCount;
    const LevelSet* ownSet;
    int32_t resumeLoaded;
    struct GameHints* hints;
    const LevelTexts* texts;
};

struct EditorRun {
    GameData* data = nullptr;
    LevelEdit edit;
    std::unique_ptr<EditVerdicts> verdicts;  // its worker starts with the editor's first opening
    uint32_t askedRevision = ~0u;
    std::string path;          // where Save writes; "" until the first save picks a name in levels/
    uint32_t savedRevision = 0;
    int32_t mode = EditorEditing;
    int32_t cursorX = 1, cursorY = 1;
    int32_t chosen = 1;        // the object code painted (Wall at first)
    int32_t field = -1;        // the text field typed into (EditField), -1: the map
    int32_t penButton = 0;     // the mouse button held on the map (1 left paints, 3 right clears)
    std::string line;          // the last thing said (saved, refused, copied)
    uint32_t leaveAsked = ~0u; // the revision at which leaving unsaved changes was warned of
    int32_t listFromMap = 0;   // the list of the player's levels was opened from the map (L)
    // The list of the player's own levels.
    LevelSet mine;
    int32_t choice = 0;
    int32_t choiceTop = 0;
    // Play from the editor.
    int32_t trial = 0;
    int32_t cameFrom = 0;      // the screen the editor was opened from (ScreenKind)
    EditorSetAside setAside{};
    std::unique_ptr<LevelTable> table;   // the main table while the editor's level is played
    std::unique_ptr<LevelTexts> texts;   // the title and note of the level played
};

// The folder of the player's own levels, "USER/levels/", made when missing; "" when there is no
// per-user folder.
std::string myLevelsFolder();

// Opens the editor on a source file (the map of a missing file is a new level that will be
// saved there), on a new level (`file` nullptr), or on the list of the player's own levels
// (`choose`). 0 with a one-line reason when the file is there but does not load.
int openEditor(Game& game, GameData& data, Screens& s, const char* file, int choose, std::string& error);
// The editor's run (nullptr before it first opens).
EditorRun* editorRun();
// Frees the editor and stops its worker (the end of the run).
void closeEditorRun();

// Saves the source (and, with `solution`, the shortest way as NAME.solution beside it) through
// the safe writer; the line says where, or why not. 1 when written.
int saveEditedLevel(EditorRun& r, int solution);

// Plays the map as it stands from its start in the real frame loop (the shortest way, watched,
// with `watchShortest`); 0 with the reason in the run's line when the map is no level yet.
int playEditedLevel(Game& game, EditorRun& r, int watchShortest);
// Back from that play to the editor, the map as it was (`finished`: the hero reached the exit).
void backToEditing(Game& game, EditorRun& r, int finished);
// The editor's level is being played.
bool editorPlaying(const Screens& s);

// The code of the level in the editor (with the shortest way when known), onto the clipboard.
int copyEditedCode(EditorRun& r);
// A code (pasted, or from the page's link): played at once (`edit` 0) or opened in the editor.
// 0 with the refusal ("character 12: ...") when it is no code of ours. The one entry point of
// the game for a code from outside (the page calls it too).
int openShareCode(Game& game, GameData& data, const char* code, int edit, std::string& error);

// The editor's keys: a desktop key with its modifiers, before the input map (1 when taken).
int editorKey(Game& game, Screens& s, int32_t key, int32_t mods);
// The mouse on the editor (the pen down, moved, up; key 3 for the right button); 1 when taken.
int editorPointer(Game& game, Screens& s, const PlatformEvent& event);
// Escape in the editor: ends the typing or the list first; 1 when it was taken so.
int editorBack(Game& game, Screens& s);

// Reads the list of the player's own levels again.
void refreshMyLevels(EditorRun& r);

// Whether the level in the editor may give way to another (a new one, one of the list, a pasted
// code): it is saved, or the player was warned once and asks again. Else the line warns; 0.
int mayLeaveLevel(EditorRun& r);

}  // namespace bd
