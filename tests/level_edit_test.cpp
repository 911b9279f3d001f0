// The editor's model (placing, clearing, the hero, resizing, the fields, undo and redo, the
// source it saves) and the solver's verdicts on what it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <tuple>
#include <vector>

#include "game/edit_verdicts.h"
#include "game/level_edit.h"
#include "game/text.h"
#include "tests/support/text_map.h"
#include "world/level_pack.h"
#include "world/objects.h"

using namespace bd;

namespace {

TextMap mapOf(const std::string& text) {
    TextMap m{};
    char why[200];
    EXPECT_TRUE(parseTextMap(test::dedent(text).c_str(), m, why, sizeof why)) << why;
    return m;
}

// The middle layer as the source writes it, rows joined by '/'.
std::string middle(const TextMap& m) {
    std::string out;
    for (int32_t row = 0; row < m.level.height; ++row) {
        if (row > 0) out += '/';
        for (int32_t x = 0; x < m.level.width; ++x) out += kLegend[editCell(m, x, row, kMiddle)];
    }
    return out;
}

const char* const kRoom = R"(
    title: Room
    note: Walk out.
    ground:
    _____
    _____
    _____
    middle:
    #####
    #>.b#
    ####E
)";

TEST(LevelEdit, PlacesClearsAndMovesTheHeroCellByCell) {
    LevelEdit e;
    openEditLevel(e, mapOf(kRoom));
    EXPECT_TRUE(paintCell(e, 2, 1, Ball));             // into the middle layer
    EXPECT_FALSE(paintCell(e, 2, 1, Ball));            // the same again changes nothing
    EXPECT_TRUE(paintCell(e, 2, 1, UpperFlame));       // the top layer, over the ball
    EXPECT_EQ(editCell(e.map, 2, 1, kMiddle), Ball);
    EXPECT_EQ(middle(e.map), "#####/#>ob#/####E");
    EXPECT_TRUE(clearCell(e, 2, 1));                   // the top layer goes first
    EXPECT_EQ(editCell(e.map, 2, 1, kTop), Empty);
    EXPECT_EQ(editCell(e.map, 2, 1, kMiddle), Ball);
    EXPECT_TRUE(clearCell(e, 2, 1));
    EXPECT_TRUE(clearCell(e, 2, 1));                   // then the middle, then the ground
    EXPECT_FALSE(clearCell(e, 2, 1));
    EXPECT_FALSE(paintCell(e, 9, 9, Ball));            // off the map
    EXPECT_TRUE(paintCell(e, 3, 1, HeroLeft));         // one hero: he moves
    EXPECT_EQ(middle(e.map), "#####/#..<#/####E");  // the box under him is gone too
    EXPECT_EQ(editProblem(e.map), "");
    EXPECT_TRUE(clearCell(e, 3, 1));
    EXPECT_NE(editProblem(e.map).find("no hero"), std::string::npos);
}

TEST(LevelEdit, UndoAndRedoTakeWholeStepsAndADragIsOne) {
    LevelEdit e;
    openEditLevel(e, mapOf(kRoom));
    const std::string before = middle(e.map);
    beginStroke(e);
    for (int32_t x = 1; x <= 3; ++x) paintCell(e, x, 0, Crate);
    endStroke(e);
    paintCell(e, 2, 1, Box);
    setEditField(e, EditTitle, "R");
    setEditField(e, EditTitle, "Ro");  // typing: one step for the field
    endStroke(e);
    EXPECT_EQ(e.undo.size(), 3u);
    ASSERT_TRUE(undoEdit(e));
    EXPECT_STREQ(e.map.title, "Room");
    ASSERT_TRUE(undoEdit(e));
    EXPECT_EQ(middle(e.map), "#ccc#/#>.b#/####E");
    ASSERT_TRUE(undoEdit(e));
    EXPECT_EQ(middle(e.map), before);
    EXPECT_FALSE(undoEdit(e));
    ASSERT_TRUE(redoEdit(e));
    EXPECT_EQ(middle(e.map), "#ccc#/#>.b#/####E");
    paintCell(e, 1, 0, Wall);  // a new step drops what could be redone
    EXPECT_FALSE(redoEdit(e));
    const uint32_t revision = e.revision;
    undoEdit(e);
    EXPECT_GT(e.revision, revision);  // every change is a new revision for the verdicts
}

TEST(LevelEdit, ResizeKeepsTheTopLeftAndStaysWithinTheLargestMap) {
    LevelEdit e;
    openEditLevel(e, mapOf(kRoom));
    struct Case {
        int32_t w, h;
        int changed;
        const char* middle;
    } cases[] = {
        {5, 3, 0, "#####/#>.b#/####E"},
        {6, 4, 1, "#####./#>.b#./####E./......"},
        {3, 2, 1, "###/#>."},
        {0, 2, 0, "###/#>."},
        {19, 2, 0, "###/#>."},
        {18, 14, 0, "###/#>."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resizeLevel(e, c.w, c.h), c.changed) << c.w << "x" << c.h;
        EXPECT_EQ(middle(e.map), c.middle) << c.w << "x" << c.h;
    }
    EXPECT_TRUE(resizeLevel(e, 18, 13));
    EXPECT_EQ(e.map.level.height, 13);
    // Back to the first size by undo, cells and all.
    while (undoEdit(e)) {
    }
    EXPECT_EQ(middle(e.map), "#####/#>.b#/####E");
}

TEST(LevelEdit, SavesTheOneSourceFormThatLoadsBackAsTheSameLevel) {
    LevelEdit e;
    newEditLevel(e);
    EXPECT_EQ(editProblem(e.map), "");
    setEditField(e, EditNeeds, "b");
    setEditField(e, EditNote, "Two\nlines");  // one line in the source
    paintCell(e, 3, 3, Box);
    const std::string text = editSourceText(e.map);
    EXPECT_EQ(text, levelSourceText(e.map));
    TextMap back{};
    char why[200];
    ASSERT_TRUE(parseTextMap(text.c_str(), back, why, sizeof why)) << why;
    EXPECT_STREQ(back.note, "Two lines");
    EXPECT_STREQ(back.needs, "b");
    EXPECT_EQ(middle(back), middle(e.map));
    setEditField(e, EditTitle, "");
    EXPECT_NE(editProblem(e.map).find("no title"), std::string::npos);
}

TEST(LevelEdit, ThePaletteHoldsEveryObjectOfAMapOnceInItsLayer) {
    int32_t seen[kObjectTypeCount] = {};
    for (int32_t k = 0; k < kLayers; ++k) {
        int32_t codes[kObjectTypeCount];
        const int32_t n = paletteOf(k, codes, kObjectTypeCount);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_TRUE(codeLayers(codes[i]) & (1 << k));
            ++seen[codes[i]];
        }
    }
    for (int32_t code = 1; code < kObjectTypeCount; ++code) EXPECT_EQ(seen[code], codeLayers(code) != 0 ? 1 : 0) << code;
}

// ---- The verdicts ----

EditVerdict waitFor(const EditVerdicts& v, uint32_t revision) {
    for (int i = 0; i < 12000; ++i) {  // a generous minute and more: the sanitizers' builds are slow
        const EditVerdict now = v.current();
        if (now.revision == revision && now.stage == StageDone) return now;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no verdict for revision " << revision;
    return v.current();
}

TEST(EditVerdicts, TellTheShortestWayTheLateKeysAndTheObjectsNeeded) {
    // The ball must drop into the box to open the door; the crate is in nobody's way.
    const TextMap m = mapOf(R"(
        title: Drop
        note: Open the door.
        needs: b
        middle:
        #######
        #>.o.b#
        #c....#
        ###E###
    )");
    EditBudget budget;
    budget.shortestStates = 200000;
    budget.checkStates = 50000;
    const EditVerdict v = editVerdicts(m, 7, budget);
    EXPECT_EQ(v.revision, 7u);
    EXPECT_EQ(v.problem, "");
    ASSERT_EQ(v.finish, FinishYes);
    EXPECT_EQ(v.frames, static_cast<int32_t>(v.shortest.size()));
    EXPECT_GT(v.keys, 0);
    EXPECT_EQ(v.bothWaters, -1);  // no water flows here
    EXPECT_NE(v.lateOk, -1);
    EXPECT_EQ(v.needsLine, "b");
    EXPECT_EQ(v.needed, "b");       // without the box the ball has nowhere to go
    EXPECT_EQ(v.notNeeded, "oc");   // without the ball the door stands open; the crate is idle
    EXPECT_EQ(v.unknown, "");

    const TextMap shut = mapOf("title: Shut\nnote: No way.\nmiddle:\n#####\n#>#E#\n#####\n");
    const EditVerdict no = editVerdicts(shut, 1, budget);
    EXPECT_EQ(no.finish, FinishNo);
    const TextMap broken = mapOf("title: T\nnote: N\nmiddle:\n#..E\n");
    EXPECT_NE(editVerdicts(broken, 1, budget).problem.find("no hero"), std::string::npos);
}

TEST(EditVerdicts, AsBytesTheyComeBackFieldForFieldAndDamagedBytesAreRefused) {
    // The page's verdict worker hands every stage over as bytes: a whole verdict (the shortest
    // way, late keys, the objects needed and not) and one of a map that is no level come back as
    // they were; every cut of the bytes, and a byte too many, is refused.
    EditBudget budget;
    budget.shortestStates = 200000;
    budget.checkStates = 50000;
    const EditVerdict whole = editVerdicts(mapOf(R"(
        title: Drop
        note: Open the door.
        needs: b
        middle:
        #######
        #>.o.b#
        #c....#
        ###E###
    )"), 41, budget);
    ASSERT_EQ(whole.finish, FinishYes);
    const EditVerdict broken = editVerdicts(mapOf("title: T\nnote: N\nmiddle:\n#..E\n"), 2, budget);
    ASSERT_NE(broken.problem, "");
    const auto same = [](const EditVerdict& a, const EditVerdict& b) {
        EXPECT_EQ(a.revision, b.revision);
        EXPECT_EQ(std::tie(a.asked, a.stage, a.finish, a.frames, a.keys, a.idle, a.bothWaters, a.lateOk, a.lateFrame, a.late),
                  std::tie(b.asked, b.stage, b.finish, b.frames, b.keys, b.idle, b.bothWaters, b.lateOk, b.lateFrame, b.late));
        EXPECT_EQ(a.states, b.states);
        EXPECT_NEAR(a.shortestSeconds, b.shortestSeconds, 1e-6);
        EXPECT_EQ(std::tie(a.actions, a.throws, a.honestIdle, a.longestWait, a.firstActions, a.trapsLost, a.trapsLonger, a.trapsProven),
                  std::tie(b.actions, b.throws, b.honestIdle, b.longestWait, b.firstActions, b.trapsLost, b.trapsLonger, b.trapsProven));
        EXPECT_NEAR(a.difficulty, b.difficulty, 1e-3);
        EXPECT_EQ(std::tie(a.problem, a.needed, a.notNeeded, a.unknown, a.needsLine),
                  std::tie(b.problem, b.needed, b.notNeeded, b.unknown, b.needsLine));
        EXPECT_EQ(a.shortest, b.shortest);
    };
    for (const EditVerdict* v : {&whole, &broken}) {
        std::vector<uint8_t> bytes = packVerdict(*v);
        EditVerdict back;
        ASSERT_TRUE(unpackVerdict(bytes.data(), bytes.size(), back));
        same(back, *v);
        for (size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(unpackVerdict(bytes.data(), cut, back)) << cut;
        bytes.push_back(0);
        EXPECT_FALSE(unpackVerdict(bytes.data(), bytes.size(), back));
    }
}

// The ball must roll right into the box; pushed down first it lands where no push brings it
// back to the box.
const char* const kFirstPushLoses = R"(
    title: Corner
    note: Into the box.
    middle:
    #######
    #>o..b#
    #....E#
    #######
)";

TEST(EditVerdicts, LaterStagesTellTheActionsTheTrapsAndTheDifficulty) {
    struct Case {
        const char* map;
        int32_t actions, throws, firstActions, lost;
    };
    const Case cases[] = {
        {kFirstPushLoses, 1, 0, 2, 1},
        // The crate is in nobody's way: one run of pushes of the ball.
        {"title: Drop\nnote: N\nmiddle:\n#######\n#>.o.b#\n#c....#\n###E###\n", 1, 0, -1, -1},
    };
    EditBudget budget;
    budget.shortestStates = 200000;
    budget.checkStates = 50000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const TextMap m = mapOf(c.map);
        // Every stage's answer in the order it came: the earlier verdicts are all known before
        // the exploration for the traps begins.
        std::vector<EditVerdict> seen;
        const EditVerdict v = editVerdicts(m, 3, budget, nullptr,
                                           [](const EditVerdict& at, void* user) {
                                               static_cast<std::vector<EditVerdict>*>(user)->push_back(at);
                                           },
                                           &seen);
        ASSERT_EQ(v.finish, FinishYes);
        ASSERT_EQ(v.stage, StageDone);
        ASSERT_FALSE(seen.empty());
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1].stage, seen[i].stage);
        const EditVerdict* traps = nullptr;
        for (const EditVerdict& at : seen)
            if (at.stage == StageTraps && traps == nullptr) traps = &at;
        ASSERT_NE(traps, nullptr);
        EXPECT_NE(traps->lateOk, -1);
        EXPECT_EQ(traps->needed + traps->notNeeded + traps->unknown, checkedObjects(m));
        EXPECT_EQ(traps->actions, c.actions);
        EXPECT_EQ(traps->firstActions, 0);  // not yet explored
        EXPECT_EQ(measureLines(*traps).back().text, "Looking for traps...");

        EXPECT_EQ(v.actions, c.actions);
        EXPECT_EQ(v.throws, c.throws);
        EXPECT_LE(v.honestIdle, v.frames);
        EXPECT_LE(v.longestWait, v.honestIdle);
        EXPECT_EQ(v.trapsProven, 1);
        if (c.firstActions >= 0) {
            EXPECT_EQ(v.firstActions, c.firstActions);
        }
        if (c.lost >= 0) {
            EXPECT_EQ(v.trapsLost, c.lost);
        }
        EXPECT_GT(v.exploreStates, 0);
        // The levels report's figure: the actions, weighted up by the traps, and a little for
        // the size of the search.
        EXPECT_GE(v.difficulty, v.actions * (1.0 + static_cast<double>(v.trapsLost) / std::max(1, v.firstActions)));
        EXPECT_LT(v.difficulty, v.actions * 3.0 + 0.5 * std::log10(1.0 + static_cast<double>(v.exploreStates)) + 1e-9);
    }
    // The corner: what the strip says.
    const EditVerdict v = editVerdicts(mapOf(kFirstPushLoses), 1, budget);
    std::vector<std::string> lines;
    for (const StripLine& l : measureLines(v)) lines.push_back(l.text);
    char idle[32], difficulty[32];
    std::snprintf(idle, sizeof idle, "Idle %d, wait %d", v.honestIdle, v.longestWait);
    std::snprintf(difficulty, sizeof difficulty, "Difficulty %.1f", v.difficulty);
    EXPECT_EQ(lines, (std::vector<std::string>{"Actions: 1", idle, "Traps: 1 of 2", difficulty}));
    // A newer edit stops the exploration too: raised as it begins, nothing more is told.
    std::atomic<bool> cancel{false};
    const EditVerdict stopped = editVerdicts(mapOf(kFirstPushLoses), 2, budget, &cancel,
                                             [](const EditVerdict& at, void* user) {
                                                 if (at.stage == StageTraps) static_cast<std::atomic<bool>*>(user)->store(true);
                                             },
                                             &cancel);
    EXPECT_EQ(stopped.stage, StageTraps);
    EXPECT_EQ(stopped.firstActions, 0);
    EXPECT_EQ(stopped.difficulty, 0);
    // A level that cannot be finished, or an exploration cut short, says so.
    EXPECT_TRUE(measureLines(editVerdicts(mapOf("title: S\nnote: N\nmiddle:\n#####\n#>#E#\n#####\n"), 1, budget)).empty());
    budget.exploreStates = 10;
    const EditVerdict cut = editVerdicts(mapOf(kFirstPushLoses), 1, budget);
    EXPECT_EQ(cut.trapsProven, 0);
    EXPECT_EQ(cut.trapsLost, 0);  // nothing is lost that is not proven
    EXPECT_EQ(measureLines(cut)[2].text, "Traps: 0+ of " + std::to_string(cut.firstActions));
}

TEST(EditVerdicts, EveryLineOfTheMeasuresFitsTheStrip) {
    EditVerdict v;
    v.finish = FinishYes;
    v.stage = StageDone;
    v.frames = 9999;
    v.actions = 99;  // the shipped levels ask for 14 at the most
    v.throws = 99;
    v.honestIdle = 9999;
    v.longestWait = 9999;
    v.firstActions = 99;
    v.trapsLost = 99;
    v.trapsLonger = 99;
    v.difficulty = 999.9;
    for (const int32_t proven : {0, 1}) {
        v.trapsProven = proven;
        for (const StripLine& l : measureLines(v)) EXPECT_LE(textWidth(kFontSmall, l.text.c_str()), kEditStripWidth) << l.text;
    }
    v.stage = StageTraps;
    for (const StripLine& l : measureLines(v)) EXPECT_LE(textWidth(kFontSmall, l.text.c_str()), kEditStripWidth) << l.text;
}

TEST(EditVerdicts, ANewerEditSupersedesTheSearchForAnOlderOneAndAskNeverWaits) {
    EditBudget budget;
    budget.shortestStates = 200000;
    budget.checkStates = 20000;
    EditVerdicts worker(budget);
    LevelEdit e;
    newEditLevel(e, 9, 7);  // a room with things to push beside the hero's way: a search of some size
    for (int i = 0; i < 20; ++i) {
        paintCell(e, 2 + i % 5, i % 2 ? 1 : 5, i % 3 ? Crate : Box);
        const auto before = std::chrono::steady_clock::now();
        worker.ask(e.map, e.revision);
        // Asking only hands the map over (a generous bound: not a timing test, a blocking one).
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 0.5);
        EXPECT_EQ(worker.current().revision, e.revision);
    }
    const EditVerdict last = waitFor(worker, e.revision);
    EXPECT_EQ(last.revision, e.revision);
    EXPECT_EQ(last.finish, FinishYes);
}

}  // namespace
