#include "session/history.h"

#include <cstring>
#include <memory>

#include "rules/rules.h"
#include "session/level_start.h"
#include "session/step.h"

namespace bd {

Snapshot takeSnapshot(const Game& g) {
    return Snapshot{g.world, g.water, g.tick, g.hero, g.camera, g.banner, g.shown};
}

void putSnapshot(Game& g, const Snapshot& s) {
    g.world = s.world;
    g.water = s.water;
    g.tick = s.tick;
    g.hero = s.hero;
    g.camera = s.camera;
    g.banner = s.banner;
    g.shown = s.shown;
}

namespace {

bool isStep(ScriptMove m) { return isDirection(m) || m == kMoveRestart; }

// One recorded frame again, exactly as it first ran.
void replayFrame(const History& h, Game& g, ScriptMove move) {
    if (move == kMoveRestart) {
        startLevel(g, *h.levels, h.level);
        stepFrame(g, 0);
    } else {
        stepFrame(g, move);
    }
}

// A delta is runs of (bytes alike, bytes that differ, those bytes XOR the whole state), each count
// a little-endian base-128 number.
void putCount(std::vector<uint8_t>& out, size_t n) {
    while (n >= 128) {
        out.push_back(static_cast<uint8_t>(n & 127) | 128);
        n >>= 7;
    }
    out.push_back(static_cast<uint8_t>(n));
}

size_t getCount(const std::vector<uint8_t>& in, size_t& at) {
    size_t n = 0;
    for (int shift = 0; at < in.size(); shift += 7) {
        const uint8_t b = in[at++];
        n |= static_cast<size_t>(b & 127) << shift;
        if ((b & 128) == 0) break;
    }
    return n;
}

std::vector<uint8_t> deltaOf(const Snapshot& state, const Snapshot& base) {
    const auto* a = reinterpret_cast<const uint8_t*>(&state);
    const auto* b = reinterpret_cast<const uint8_t*>(&base);
    constexpr size_t n = sizeof(Snapshot);
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < n) {
        size_t same = i;
        while (same < n && a[same] == b[same]) ++same;
        size_t end = same;
        // A short stretch of equal bytes inside a differing one costs less kept than counted.
        while (end < n && (a[end] != b[end] || (end + 2 < n && (a[end + 1] != b[end + 1] || a[end + 2] != b[end + 2])))) ++end;
        putCount(out, same - i);
        putCount(out, end - same);
        for (size_t k = same; k < end; ++k) out.push_back(a[k] ^ b[k]);
        i = end;
    }
    return out;
}

void applyDelta(Snapshot& state, const std::vector<uint8_t>& delta) {
    auto* a = reinterpret_cast<uint8_t*>(&state);
    constexpr size_t n = sizeof(Snapshot);
    size_t i = 0, at = 0;
    while (at < delta.size() && i < n) {
        i += getCount(delta, at);
        const size_t differing = getCount(delta, at);
        for (size_t k = 0; k < differing && i < n && at < delta.size(); ++k) a[i++] ^= delta[at++];
    }
}

// The state a keyframe holds, into the game.
void putKeyframe(const History& h, Game& g, const History::Keyframe& k) {
    Snapshot state = h.wholes[k.whole];
    applyDelta(state, k.delta);
    putSnapshot(g, state);
}

void addKeyframe(History& h, uint32_t pos, uint32_t step, const Snapshot& state) {
    History::Keyframe k{pos, step, 0, {}};
    if (h.keyframes.size() % kWholeKeyframeEvery == 0) {
        h.wholes.push_back(state);
        k.whole = static_cast<uint32_t>(h.wholes.size() - 1);
    } else {
        k.whole = h.keyframes.back().whole;
        k.delta = deltaOf(state, h.wholes[k.whole]);
    }
    h.keyframes.push_back(std::move(k));
}

// The keyframe nearest before path position pos.
const History::Keyframe& keyframeBefore(const History& h, uint32_t pos) {
    size_t i = h.keyframes.size() - 1;
    while (i > 0 && h.keyframes[i].pos > pos) --i;
    return h.keyframes[i];
}

// The game as it stood before path[pos], and after `extra` frames beyond the path (which
// continue path[pos..] at the same place). Only the simulation changes; the frame's sounds are
// not played again.
void rebuild(History& h, Game& g, uint32_t pos, const std::vector<ScriptMove>* extra) {
    const History::Keyframe& k = keyframeBefore(h, pos);
    h.rebuilt += pos - k.pos + (extra != nullptr ? extra->size() : 0);
    const int32_t advance = g.progress.advanceRequest;
    putKeyframe(h, g, k);
    for (uint32_t i = k.pos; i < pos; ++i) replayFrame(h, g, h.path[i]);
    if (extra != nullptr)
        for (ScriptMove m : *extra) replayFrame(h, g, m);
    g.progress.advanceRequest = advance;
    g.sounds.count = 0;
    g.sounds.dropped = 0;
}

// Frames that rebuilding the state at pos would run.
uint32_t replayLength(const History& h, uint32_t pos) { return pos - keyframeBefore(h, pos).pos; }

// Before a step at the end of the path: a keyframe of the state before it, when one is due.
void keyframeIfDue(History& h, const Snapshot& before) {
    const History::Keyframe& last = h.keyframes.back();
    const uint32_t pos = static_cast<uint32_t>(h.path.size());
    const uint32_t step = static_cast<uint32_t>(h.steps.size());
    if (last.pos == pos) return;
    if (step - last.step >= kKeyframeSteps || pos - last.pos >= kKeyframeFrames) addKeyframe(h, pos, step, before);
}

void dropKeyframesAfter(History& h, uint32_t pos) {
    while (h.keyframes.size() > 1 && h.keyframes.back().pos > pos) {
        if ((h.keyframes.size() - 1) % kWholeKeyframeEvery == 0) h.wholes.pop_back();
        h.keyframes.pop_back();
    }
}

void addStep(History& h, ScriptMove move, uint8_t moved) {
    h.steps.push_back(static_cast<uint32_t>(h.path.size()));
    h.moved.push_back(moved);
    if (isDirection(move)) ++h.directions;
}

// One frame of play on the clock.
void tickClock(History& h) {
    if (h.clockRunning && !h.clockHeld) ++h.clock;
}

// A restart stops the clock at zero; the clock it stopped is kept for an undo of the restart.
void clockRestarted(History& h) {
    h.clockAtRestart.push_back(h.clockRunning ? h.clock : -1);
    h.clock = 0;
    h.clockRunning = 0;
}

void clockRestartUndone(History& h) {
    if (h.clockAtRestart.empty()) return;
    const int64_t before = h.clockAtRestart.back();
    h.clockAtRestart.pop_back();
    if (before >= 0) {
        h.clock += before;
        h.clockRunning = 1;
    }
}

void clearClock(History& h) {
    h.clock = 0;
    h.clockRunning = 0;
    h.clockAtRestart.clear();
}

}  // namespace

void historyBegin(History& h, const Game& g, const LevelTable& levels, int32_t level) {
    h.levels = &levels;
    h.level = level;
    h.startWater = (g.water.stepCounter - 1) & 1;  // the level's set-up takes a water step
    h.startSubmerged = g.hero.submergedCounter;
    h.path.clear();
    h.steps.clear();
    h.moved.clear();
    h.directions = 0;
    clearClock(h);
    h.keyframes.clear();
    h.wholes.clear();
    h.now = takeSnapshot(g);
    addKeyframe(h, 0, 0, h.now);
    h.redo.clear();
    h.log.clear();
    h.rebuilt = 0;
}

void historyEnd(History& h) {
    h.level = -1;
    h.path.clear();
    h.steps.clear();
    h.moved.clear();
    h.directions = 0;
    clearClock(h);
    h.keyframes.clear();
    h.wholes.clear();
    h.redo.clear();
    h.log.clear();
}

void historyRecord(History& h, const Game& g, ScriptMove move) {
    if (!historyActive(h)) return;
    if (!isStep(move) && move != kMoveWait) return;
    if (isStep(move)) {
        h.redo.clear();
        keyframeIfDue(h, h.now);
        addStep(h, move, isDirection(move) && keyMovedSomething(h.now, g) ? 1 : 0);
    }
    if (move == kMoveRestart) clockRestarted(h);
    if (isDirection(move)) h.clockRunning = 1;
    tickClock(h);
    h.path.push_back(move);
    h.log.push_back(move);
    h.now = takeSnapshot(g);
}

int historyUndo(History& h, Game& g) {
    if (!historyActive(h)) return 0;
    h.log.push_back(kMoveUndo);
    tickClock(h);
    if (h.steps.empty()) return 0;
    const uint32_t cut = h.steps.back();
    const uint8_t moved = h.moved.back();
    h.steps.pop_back();
    h.moved.pop_back();
    if (isDirection(h.path[cut])) --h.directions;
    if (h.path[cut] == kMoveRestart) clockRestartUndone(h);
    History::Redo r{cut, moved, std::vector<ScriptMove>(h.path.begin() + cut, h.path.end()), false, {}};
    // Coming back here would run the whole undone stretch again: keep its end instead, told
    // against the state the undo returns to.
    const bool keepEnd = replayLength(h, cut) + r.frames.size() > kKeyframeFrames;
    const Snapshot end = h.now;
    h.path.resize(cut);
    dropKeyframesAfter(h, cut);
    rebuild(h, g, cut, nullptr);
    h.now = takeSnapshot(g);
    if (keepEnd) {
        r.hasEnd = true;
        r.end = deltaOf(end, h.now);
    }
    h.redo.push_back(std::move(r));
    return 1;
}

int historyRedo(History& h, Game& g) {
    if (!historyActive(h)) return 0;
    h.log.push_back(kMoveRedo);
    tickClock(h);
    if (h.redo.empty()) return 0;
    History::Redo r = std::move(h.redo.back());
    h.redo.pop_back();
    // The frames that ran since the undo are not part of the line that is brought back.
    h.path.resize(r.cut);
    dropKeyframesAfter(h, r.cut);
    const History::Keyframe& last = h.keyframes.back();
    const bool keyframeDue = h.steps.size() - last.step >= kKeyframeSteps || r.cut - last.pos >= kKeyframeFrames;
    if (keyframeDue || r.hasEnd) {
        rebuild(h, g, r.cut, nullptr);
        if (keyframeDue) keyframeIfDue(h, takeSnapshot(g));
    }
    addStep(h, r.frames.front(), r.moved);
    if (r.frames.front() == kMoveRestart) clockRestarted(h);
    h.path.insert(h.path.end(), r.frames.begin(), r.frames.end());
    if (r.hasEnd) {
        Snapshot end = takeSnapshot(g);
        applyDelta(end, r.end);
        putSnapshot(g, end);
    } else {
        rebuild(h, g, static_cast<uint32_t>(h.path.size()), nullptr);
    }
    h.now = takeSnapshot(g);
    return 1;
}

void historyPlay(History& h, Game& g, ScriptMove move) {
    if (move == kMoveUndo) {
        historyUndo(h, g);
    } else if (move == kMoveRedo) {
        historyRedo(h, g);
    } else if (move == kMoveRestart) {
        startLevel(g, *h.levels, h.level);
        stepFrame(g, 0);
        historyRecord(h, g, kMoveRestart);
    } else {
        stepFrame(g, move);
        historyRecord(h, g, move);
    }
}

int32_t historyAttemptMoves(const History& h) {
    int32_t n = 0;
    for (size_t i = h.steps.size(); i-- > 0;) {
        if (h.path[h.steps[i]] == kMoveRestart) break;
        n += h.moved[i];
    }
    return n;
}

size_t attemptStart(const std::vector<ScriptMove>& line) {
    size_t from = 0;
    for (size_t i = line.size(); i-- > 0;) {
        if (line[i] == kMoveRestart) {
            from = i + 1;
            break;
        }
    }
    while (from < line.size() && !isDirection(line[from])) ++from;
    return from;
}

bool keyMovedSomething(const Snapshot& before, const Game& after) {
    // The same frame from the same state, its rule step brought forward as the key brings it,
    // but with no key: what differs is the key's doing.
    thread_local std::unique_ptr<Game> still;
    if (!still) still = std::make_unique<Game>();
    *still = after;
    putSnapshot(*still, before);
    bringRuleStepForward(*still);
    stepFrame(*still, 0, false);
    const Hero& a = after.hero;
    if (a.heroCellX != still->hero.heroCellX || a.heroCellY != still->hero.heroCellY) return true;
    // Where the hero stood as the step began, the key may only have turned him (or burnt him at
    // the edge of a fire): no move, as long as he is still there.
    auto heroForm = [](int id) { return isHero(id) || id == BurntHeroLeft || id == BurntHeroRight; };
    const int heroCell = insideLevel(after.world, a.heroCellX, a.heroCellY) ? mapIndex(a.heroCellX, a.heroCellY, kMiddle) : -1;
    for (int i = 0; i < static_cast<int>(sizeof after.world.map); ++i) {
        const int x = after.world.map[i], y = still->world.map[i];
        if (x != y && !(i == heroCell && heroForm(x) && heroForm(y))) return true;
    }
    return false;
}

namespace {

// Whether two states play on alike: all that the rules read (the map and its records, the
// water and its step's parity, the rule state and the hero's) is the same. The level's survey
// (plates loaded, no ball left) is made afresh before any rule reads it.
bool sameForTheRules(const Game& a, const Game& b) {
    const World& wa = a.world;
    const World& wb = b.world;
    const WaterGrid& ga = a.water.grid;
    const WaterGrid& gb = b.water.grid;
    return std::memcmp(wa.map, wb.map, sizeof wa.map) == 0 && std::memcmp(wa.cells, wb.cells, sizeof wa.cells) == 0 &&
           wa.mapWidth == wb.mapWidth && wa.mapHeight == wb.mapHeight && ga.widthLimit == gb.widthLimit &&
           ga.heightLimit == gb.heightLimit &&
           std::memcmp(ga.subcellFlags, gb.subcellFlags, sizeof ga.subcellFlags) == 0 &&
           ((a.water.stepCounter ^ b.water.stepCounter) & 1) == 0 && a.tick.tickCounter == b.tick.tickCounter &&
           a.tick.switchOn == b.tick.switchOn && a.hero.heroCellX == b.hero.heroCellX &&
           a.hero.heroCellY == b.hero.heroCellY && a.hero.directionRequest == b.hero.directionRequest &&
           a.hero.effortCountdown == b.hero.effortCountdown;
}

// 1 when the level after the restart at path[from] (its frame run) is the level as a fresh
// start on the water's parity `water` has it after its first frame: then the line from the
// restart plays the same from a fresh start, frame for frame.
bool restartIsAFreshStart(const History& h, const Game& g, uint32_t from, int32_t water) {
    if (h.levels == nullptr) return false;
    auto played = std::make_unique<Game>(g);
    const History::Keyframe& k = keyframeBefore(h, from + 1);
    putKeyframe(h, *played, k);
    for (uint32_t i = k.pos; i <= from; ++i) replayFrame(h, *played, h.path[i]);
    auto fresh = std::make_unique<Game>();
    std::memset(fresh.get(), 0, sizeof(Game));
    fresh->water.stepCounter = water;
    fresh->phase = Playing;
    startLevel(*fresh, *h.levels, h.level);
    stepFrame(*fresh, 0);
    return sameForTheRules(*played, *fresh);
}

}  // namespace

std::vector<ScriptMove> historyLine(const History& h, const Game& g, int32_t& water) {
    size_t from = 0;
    bool restarted = false;
    for (size_t i = h.steps.size(); i-- > 0 && !restarted;) {
        if (h.path[h.steps[i]] == kMoveRestart) {
            from = h.steps[i];
            restarted = true;
        }
    }
    std::vector<ScriptMove> line(h.path.begin() + static_cast<long>(from), h.path.end());
    if (!line.empty() && line[0] == kMoveRestart) line[0] = kMoveWait;
    if (!restarted) {
        water = h.startWater;
        return line;
    }
    // Every frame takes one water step and a restart keeps the count, so the count at the
    // restart is the count now less the frames since; its set-up took one more.
    water = (g.water.stepCounter - static_cast<int32_t>(line.size()) - 1) & 1;
    // A restart keeps the water's age as the level left it, so the level after it may not be the
    // level as it starts. Then the line goes back to the level's start, restarts included.
    if (restartIsAFreshStart(h, g, static_cast<uint32_t>(from), water)) return line;
    water = h.startWater;
    return h.path;
}

size_t historyBytes(const History& h) {
    size_t n = sizeof h;
    n += h.path.capacity() * sizeof(ScriptMove) + h.log.capacity() * sizeof(ScriptMove);
    n += h.steps.capacity() * sizeof(uint32_t) + h.moved.capacity() + h.clockAtRestart.capacity() * sizeof(int64_t);
    n += h.keyframes.capacity() * sizeof(History::Keyframe) + h.wholes.capacity() * sizeof(Snapshot);
    for (const History::Keyframe& k : h.keyframes) n += k.delta.capacity();
    n += h.redo.capacity() * sizeof(History::Redo);
    for (const History::Redo& r : h.redo) n += r.frames.capacity() + r.end.capacity();
    return n;
}

}  // namespace bd
