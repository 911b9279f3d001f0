// The solver's verdicts on the level in the editor, worked out away from the frame loop: after
// every edit the editor asks again, a newer question stops the search for an older one, and the
// editor only ever looks at the latest answer (it never waits). In stages, each shown as it
// comes: whether the level can be finished (proven, or not within the budget) with the
// shortest way in frames and keys, its idle frames, and whether it also finishes on the odd
// water step where water flows; whether every key of that way may come 3 frames late; and
// which of the map's objects the level needs (taken out, it can no longer be finished), against
// the objects its `needs:` line names; then the designer's measures (solver/level_measures.h):
// the shortest way's actions and honest idle, and, from every state within the budget, the
// natural first actions that are traps and the difficulty figure.
//
// With threads (BD_HINT_THREADS 1, as for the hints) one worker thread of its own does the work.
// Without them (the page) the question goes to the EditVerdictRemote when one is set (the page's
// verdict worker, a second instance of the game's module), whose answers come back stage by
// stage through EditVerdicts::deliver; with none it is answered at once, inside ask(), with the
// first stage only and a small budget, so that an edit never holds up the page for long.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/script.h"
#include "solver/hint.h"
#include "world/text_map.h"

namespace bd {

inline constexpr int32_t kEditLateFrames = 3;

struct EditBudget {
    long shortestStates = 1500000;  // as the levels test searches
    long checkStates = 300000;      // each search of the late keys and the needed objects
    long exploreStates = 400000;    // every state from the start, for the traps and the difficulty
    int threads = solver::hintThreads();
};

enum EditStage : int32_t {
    StageShortest = 0,  // the shortest way is being searched
    StageLate,          // the late keys are being tried
    StageNeeds,         // the objects are being taken out one by one
    StageTraps,         // the actions are known; every state is being explored for the traps
    StageDone,
};

enum EditFinish : int32_t { FinishUnknown = -1, FinishNo = 0, FinishYes = 1, FinishOverBudget = 2 };

struct EditVerdict {
    uint32_t revision = 0;     // the edit it is for
    int32_t asked = 0;         // a question was asked at all
    int32_t stage = StageShortest;
    std::string problem;       // the level does not load as a source ("line 3: no hero ..."): nothing searched
    int32_t finish = FinishUnknown;
    int32_t frames = 0;        // the shortest way: its frames and direction keys
    int32_t keys = 0;
    std::vector<ScriptMove> shortest;
    long states = 0;
    double shortestSeconds = 0;  // from the question to the first stage's answer
    int32_t idle = 0;          // frames of the shortest way in which the hero neither moves nor pushes
    // Where water can flow the water's step count may be odd as the level starts: whether the
    // shortest way finishes then too (1), not (0); -1 where no water flows.
    int32_t bothWaters = -1;
    // Every key of the shortest way 1 to 3 frames late: 1 still finishable, 0 not (the key of
    // frame lateFrame, 0-based, `late` frames late), -1 not known (or the search ran out).
    int32_t lateOk = -1;
    int32_t lateFrame = -1;
    int32_t late = 0;
    // The map's objects (legend characters) that the level needs, those it can do without, and
    // those the search could not tell within its budget.
    std::string needed, notNeeded, unknown;
    std::string needsLine;     // the objects the `needs:` line names
    // The shortest way's actions (a run of pushes of one object one way is one, each switch
    // thrown is one; `throws` of them are throws), its honest idle frames (waits, keys that move
    // nothing, steps straight back) and the longest run of them.
    int32_t actions = 0, throws = 0;
    int32_t honestIdle = 0, longestWait = 0;
    // The natural first actions (each object's first push each way, each throw) and those that
    // lose the level or make it much longer; `trapsProven` 0 where the exploration ran out of
    // states (unknown verdicts are then not counted).
    int32_t firstActions = 0, trapsLost = 0, trapsLonger = 0, trapsProven = 0;
    double difficulty = 0;
    long exploreStates = 0;
};

// The strip beside the map is this wide (in pixels of the small face): every line of the
// measures fits it.
inline constexpr int32_t kEditStripWidth = 108;

// The lines of the designer's measures in the strip, as far as the verdict has come (none
// before StageTraps), in the player's language; `warn` marks a line worth a look.
struct StripLine {
    std::string text;
    bool warn = false;
};
std::vector<StripLine> measureLines(const EditVerdict& v);

// The objects of the map whose need is checked: all but walls, floors, the hero and the way out.
std::string checkedObjects(const TextMap& map);

// The verdicts of one level, worked out here and now (the worker's work; also for the page and
// the tests). `revision` is handed through; `cancel`, when raised, stops it early (the verdict
// is then incomplete). `progress`, when given, is handed every stage's answer as it is known.
EditVerdict editVerdicts(const TextMap& map, uint32_t revision, const EditBudget& budget,
                         const std::atomic<bool>* cancel = nullptr,
                         void (*progress)(const EditVerdict&, void* user) = nullptr, void* user = nullptr);

// A verdict as bytes and back, to hand it from one instance of the module to another: every
// field, the strings and the shortest way with their lengths. unpackVerdict is false when the
// bytes do not add up (too short, too long, a length past the end).
std::vector<uint8_t> packVerdict(const EditVerdict& v);
bool unpackVerdict(const uint8_t* bytes, size_t size, EditVerdict& out);

// The verdicts worked out elsewhere (where there are no threads). `ask` is handed the level's
// source text (as the editor would save it) and the edit's revision; 0 when it cannot take the
// question (it is then worked out here).
struct EditVerdictRemote {
    int (*ask)(const std::string& source, uint32_t revision, const EditBudget& budget);
};
void setEditVerdictRemote(const EditVerdictRemote* remote);

class EditVerdicts {
public:
    explicit EditVerdicts(const EditBudget& budget = EditBudget{});
    ~EditVerdicts();
    EditVerdicts(const EditVerdicts&) = delete;
    EditVerdicts& operator=(const EditVerdicts&) = delete;

    // The level as it stands after edit `revision`: its verdicts from now on. Never waits for
    // the solver; a search for an older edit is stopped.
    void ask(const TextMap& map, uint32_t revision);
    // The latest verdict (of the latest question, as far as it has come).
    EditVerdict current() const;
    // A stage's answer from the remote: kept when it is for the latest question (of the one
    // EditVerdicts that lives; an answer for an older edit is dropped). 1 when kept.
    static int deliver(const EditVerdict& v);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    EditBudget budget_;
};

}  // namespace bd
