/*
 * Measures a level from its play, in two ways that share the small helpers at the top. Given
 * solutions are replayed frame by frame on a copy of the start, comparing the state before and
 * after each frame to sort keys into actions, idle frames and steps back. The level itself is
 * searched breadth first over packed states, recording the moves between them as edges. Those
 * edges are then followed backwards from the finishing moves, which tells dead ends from live
 * states, and forwards from the start to find and judge the first actions. The resulting shares
 * feed one difficulty figure.
 */
#include "solver/level_measures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#include "session/step.h"
#include "solver/hint.h"
#include "solver/level_checks.h"
#include "solver/search.h"
#include "solver/state_pack.h"

namespace bd::design {

namespace {

// Indexed by the move: 0 stays put, 1 and 2 change x, 3 and 4 change y. The order must match the
// direction keys, since the moves index these tables directly.
constexpr int kStepX[5] = {0, 1, -1, 0, 0};
constexpr int kStepY[5] = {0, 0, 0, 1, -1};

// Meant for 1 to 4 only: every value but 1, 2 and 3 falls through to 3, so 0 has no opposite of
// its own.
int opposite(int move) { return move == 1 ? 2 : move == 2 ? 1 : move == 3 ? 4 : 3; }

// What the hero can push along (it has a weight his strength can cover), or throw.
bool pushable(int id) {
    // Answered before the weight test, so a switch counts whatever the weight table holds for it.
    if (id == Switch) return true;
    if (!isObjectCode(id) || isAnyHero(id) || id == Explosion || id == BallDropping) return false;
    return ObjectWeightTable[id] > 0 && ObjectWeightTable[id] < 200;
}

// Keeps throws out of the joining of pushes in actionsOf: each one is an action of its own.
bool isThrow(int id) { return id == Switch || id == ThrownSwitch; }

bool insideMap(const Game& g, int x, int y) { return x >= 0 && y >= 0 && x < g.world.mapWidth && y < g.world.mapHeight; }

// The middle-layer code in front of the hero for `move` (and where), or -1.
int frontOf(const Game& g, int move, int& fx, int& fy) {
    int hx = 0, hy = 0;
    // The direction is tested first, as it indexes the step tables. On this return fx and fy are
    // left as the caller had them.
    if (move < 1 || move > 4 || !solver::findHero(g, hx, hy)) return -1;
    fx = hx + kStepX[move];
    fy = hy + kStepY[move];
    // Must come before the map is read: a hero at the edge may face a cell that does not exist.
    if (!insideMap(g, fx, fy)) return -1;
    return g.world.map[mapIndex(fx, fy, kMiddle)];
}

// Whether the key pushed or threw what stood in front of the hero: it was something he moves,
// and the frame changed that cell. `before` is the state before the frame, `after` after it.
bool isActionFrame(const Game& before, const Game& after, int move, int& code, int& fx, int& fy) {
    code = frontOf(before, move, fx, fy);
    if (code < 0 || !pushable(code)) return false;
    // Only the cell in front is compared, against the code it held before the frame. A key against
    // a box that stays put leaves the code as it was, and is no action.
    return after.world.map[mapIndex(fx, fy, kMiddle)] != code;
}

}  // namespace

// Replays the moves and looks at each direction key for a push or throw. Frames that are neither
// leave the last action open, so a pause or a walk in the middle of a run does not split it.
std::vector<Action> actionsOf(const Game& start, const std::vector<ScriptMove>& moves) {
    std::vector<Action> out;
    auto g = std::make_unique<Game>(start), before = std::make_unique<Game>();
    int lastX = -100, lastY = -100;  // where the last push found its object
    for (size_t i = 0; i < moves.size(); ++i) {
        const ScriptMove m = moves[i];
        *before = *g;
        stepFrame(*g, m, false);
        int code = 0, fx = 0, fy = 0;
        if (isDirection(m) && isActionFrame(*before, *g, m, code, fx, fy)) {
            // A run goes on when the same kind of object is met one cell further along the same
            // direction. Pushing right with the object found at x 5, then 6, then 7 gives one
            // action of three pushes; finding one at x 9 next starts a new action.
            const bool goesOn = !out.empty() && out.back().move == m && !isThrow(code) &&
                                out.back().object == kLegend[code] && fx == lastX + kStepX[m] && fy == lastY + kStepY[m];
            if (goesOn) {
                ++out.back().pushes;
            } else {
                // The frame and the cell are those of the run's first push and stay so while the
                // count grows.
                out.push_back(Action{static_cast<int>(i), kLegend[code], fx, fy, m, 1});
            }
            lastX = fx;
            lastY = fy;
        }
        // The frame that finishes the level is still counted; moves after it are not played.
        if (levelFinished(*g)) break;
    }
    return out;
}

// Gives every frame one idle flag while the kinds are counted, then finds the longest run of flags
// in a second pass. Each frame falls into the first kind that fits: wait, dead key, step back, or
// real work.
HonestIdle honestIdle(const Game& start, const std::vector<ScriptMove>& moves) {
    HonestIdle r;
    auto g = std::make_unique<Game>(start), before = std::make_unique<Game>();
    std::vector<char> idle;
    // The last frame's walk: a step of the hero and nothing else, from where to where.
    int walkMove = 0, walkFromX = 0, walkFromY = 0, walkToX = 0, walkToY = 0;
    bool walkCounted = false;
    for (size_t i = 0; i < moves.size(); ++i) {
        const ScriptMove m = moves[i];
        *before = *g;
        // Asked before the frame is stepped, because the question is about the state in which the
        // key is pressed.
        const bool dead = isDirection(m) && keyChangesNothing(*g, m);
        stepFrame(*g, m, false);
        int hx0 = -1, hy0 = -1, hx1 = -1, hy1 = -1, code = 0, fx = 0, fy = 0;
        solver::findHero(*before, hx0, hy0);
        solver::findHero(*g, hx1, hy1);
        // A plain step: the hero ends exactly one cell along the key's direction and nothing in
        // front of him was pushed or thrown. A push that also moves him is therefore no walk and
        // cannot be half of a reversal.
        const bool walk = isDirection(m) && !dead && !isActionFrame(*before, *g, m, code, fx, fy) &&
                          hx1 == hx0 + kStepX[m] && hy1 == hy0 + kStepY[m];
        if (m == 0) {
            ++r.waits;
            idle.push_back(1);
        } else if (dead) {
            ++r.deadKeys;
            idle.push_back(1);
        } else if (walk && walkMove == opposite(m) && hx0 == walkToX && hy0 == walkToY && hx1 == walkFromX &&
                   hy1 == walkFromY) {
            // Straight back: this step and the one there.
            r.backSteps += walkCounted ? 1 : 2;
            if (!walkCounted) idle.back() = 1;
            idle.push_back(1);
        } else {
            idle.push_back(0);
        }
        // Remembers that this step is already in the count, so that turning round again at once
        // adds one frame and not two: right, left, right gives 2 and then 1, three back steps in
        // all.
        walkCounted = walk && idle.back() == 1;
        if (walk) {
            walkMove = m;
            walkFromX = hx0;
            walkFromY = hy0;
            walkToX = hx1;
            walkToY = hy1;
        } else if (m != 0) {
            // A push, a dead key or any other key that was no walk forgets the last step; a wait
            // keeps it, so a step, a wait and the step back still make a reversal.
            walkMove = 0;
        }
        if (levelFinished(*g)) break;
    }
    for (size_t i = 0; i < idle.size();) {
        size_t j = i;
        while (j < idle.size() && idle[j]) ++j;
        // Strictly longer, so of equal runs the earliest is given. Flags 0 1 1 0 1 give a longest
        // wait of 2 at frame 1. With no idle frame the start stays -1.
        if (static_cast<int>(j - i) > r.longestWait) {
            r.longestWait = static_cast<int>(j - i);
            r.longestAt = static_cast<int>(i);
        }
        // Frame j is either not idle or past the end, so the next run cannot begin before j + 1.
        i = j + 1;
    }
    return r;
}

// ---- Every reachable state ----

bool muchLonger(int best, int shortest) { return best - shortest >= std::max(10, shortest / 4); }

// Unknown verdicts are not counted, so an exploration that was stopped early may report fewer
// traps than the level has.
int Exploration::traps() const {
    int n = 0;
    for (const FirstAction& a : firstActions) n += a.verdict == FirstAction::Lost || a.verdict == FirstAction::Longer;
    return n;
}

double Exploration::trapShare() const {
    // A level without first actions gives 0 rather than a division by zero.
    return firstActions.empty() ? 0 : static_cast<double>(traps()) / static_cast<double>(firstActions.size());
}

namespace {

constexpr int32_t kNone = -1;   // the move took the hero off the map: never finishes
constexpr int32_t kGoal = -2;   // the move finishes the level

// One state met by the search. Its bytes are found by offset, which stays good as the store grows.
// Parent, keys and move may be replaced by a route with fewer keys, but the depth is final from
// the start.
struct Node {
    uint64_t offset;
    uint32_t length;
    int32_t parent;
    int32_t depth;
    int32_t keys;
    int8_t move;
    uint8_t actions;  // bit m: the move m pushed or threw something
};

// Packed states by their digest, each with its node.
class StateTable {
public:
    struct Slot {
        solver::Digest d;
        int32_t node;
    };
    // Linear probing from the digest's low bits. The table must have had an insert before, as it
    // starts without slots, and the search ends only because grow keeps free slots in it.
    int32_t find(const solver::Digest& d) const {
        const size_t mask = slots_.size() - 1;
        for (size_t i = d.lo & mask;; i = (i + 1) & mask) {
            if (slots_[i].node < 0) return -1;
            if (slots_[i].d == d) return slots_[i].node;
        }
    }
    // Does not look for the digest first: the caller must know that it is absent. The table stays
    // at most half full, so 1024 slots take 512 states and the next one doubles them.
    void insert(const solver::Digest& d, int32_t node) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        place(d, node);
        ++used_;
    }
    size_t bytes() const { return slots_.size() * sizeof(Slot); }

private:
    void place(const solver::Digest& d, int32_t node) {
        const size_t mask = slots_.size() - 1;
        size_t i = d.lo & mask;
        while (slots_[i].node >= 0) i = (i + 1) & mask;
        slots_[i] = Slot{d, node};
    }
    void grow() {
        // Sizes start at 1024 and double, which keeps them powers of two as the masks require.
        // Every entry is placed anew, since its slot depends on the mask.
        std::vector<Slot> old(std::max<size_t>(1024, slots_.size() * 2), Slot{{0, 0}, -1});
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.node >= 0) place(s.d, s.node);
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

}  // namespace

// The node list is also the queue: states are appended as they are met and expanded in that order,
// so depths never decrease along it. The later passes rely on this order and on each expanded node
// having exactly five edges.
Exploration explore(const Game& start, const ExploreOptions& options) {
    Exploration out;
    solver::StatePacker packer(start);
    std::vector<Node> nodes;
    std::vector<int32_t> edges;  // five per node, in the order of the nodes
    solver::ByteBuffer store, scratch;
    StateTable table;
    auto parent = std::make_unique<Game>(start), child = std::make_unique<Game>(start);
    {
        const size_t n = packer.pack(start, store);
        const solver::Digest d = solver::digestOf(store.data(), n);
        table.insert(d, 0);
        nodes.push_back(Node{0, static_cast<uint32_t>(n), -1, 0, 0, 0, 0});
    }
    int32_t goalParent = -1, goalKeys = 0;
    int8_t goalMove = 0;
    bool stopped = false;
    size_t next = 0;
    for (; next < nodes.size(); ++next) {
        const uint64_t bytes = nodes.size() * (sizeof(Node) + 5 * sizeof(int32_t)) + table.bytes() + store.capacity();
        out.peakBytes = std::max(out.peakBytes, bytes);
        // The flag is read only once every 256 states, to keep its cost out of the loop.
        const bool cancelled = (next & 255) == 0 && options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
        if (cancelled || static_cast<long>(nodes.size()) >= options.maxStates || bytes >= options.memoryLimit) {
            // The state at hand is left whole: no edges of it are recorded, so it and all after it
            // count as unexpanded.
            stopped = true;
            break;
        }
        // A copy, because adding children below may move the node list in memory.
        const Node at = nodes[next];
        // Depths come in order, so by now every state that could finish in the shortest time has
        // been expanded and the fewest keys are settled.
        if (options.stopAtShortest && out.shortest > 0 && at.depth >= out.shortest) break;
        // Past the shortest solution's depth nothing is needed for the fewest keys, but every
        // state is still expanded to tell the dead ends.
        packer.unpack(store.data() + at.offset, at.length, *parent);
        for (int m = 0; m < 5; ++m) {
            packer.copyPlayState(*child, *parent);
            solver::searchFrame(*child, static_cast<solver::Move>(m));
            int code = 0, fx = 0, fy = 0;
            if (m > 0 && isActionFrame(*parent, *child, m, code, fx, fy)) nodes[next].actions |= static_cast<uint8_t>(1 << m);
            const int32_t keys = at.keys + (m != 0);
            if (levelFinished(*child)) {
                edges.push_back(kGoal);
                // Breadth first, the first finish found is already a shortest one. Later ones
                // matter only at the same length and with fewer keys; on a tie the first stays.
                if (out.shortest < 0 || (at.depth + 1 == out.shortest && keys < goalKeys)) {
                    out.shortest = at.depth + 1;
                    goalParent = static_cast<int32_t>(next);
                    goalMove = static_cast<int8_t>(m);
                    goalKeys = keys;
                }
                continue;
            }
            scratch.clear();
            bool hero = false;
            const size_t n = packer.pack(*child, scratch, &hero);
            // Without a hero the state can never finish, so it gets no node, only the mark on the
            // edge.
            if (!hero) {
                edges.push_back(kNone);
                continue;
            }
            solver::Digest d = solver::digestOf(scratch.data(), n);
            d.lo |= 1;
            int32_t found = table.find(d);
            if (found < 0) {
                found = static_cast<int32_t>(nodes.size());
                const uint64_t offset = store.size();
                std::memcpy(store.extend(n), scratch.data(), n);
                nodes.push_back(Node{offset, static_cast<uint32_t>(n), static_cast<int32_t>(next), at.depth + 1, keys,
                                     static_cast<int8_t>(m), 0});
                table.insert(d, found);
            } else {
                Node& seen = nodes[static_cast<size_t>(found)];
                // Only a route of the same length may replace the old one, or the script would no
                // longer be shortest. A state at this depth has not been expanded yet, so its
                // lower key count still reaches its children.
                if (seen.depth == at.depth + 1 && keys < seen.keys) {
                    seen.parent = static_cast<int32_t>(next);
                    seen.move = static_cast<int8_t>(m);
                    seen.keys = keys;
                }
            }
            // Recorded for states seen before too: the backward passes need every move into a
            // state, not just the one that found it.
            edges.push_back(found);
        }
    }
    const size_t expanded = next;
    out.complete = !stopped;
    out.states = static_cast<long>(nodes.size());
    out.expanded = static_cast<long>(expanded);
    if (goalParent >= 0) {
        out.fewestKeys.push_back(goalMove);
        // Node 0 is the start and was reached by no move, so the walk up the parents ends before
        // it.
        for (int32_t i = goalParent; i > 0; i = nodes[static_cast<size_t>(i)].parent)
            out.fewestKeys.push_back(nodes[static_cast<size_t>(i)].move);
        std::reverse(out.fewestKeys.begin(), out.fewestKeys.end());
        out.fewestKeyCount = goalKeys;
    }
    if (options.stopAtShortest) return out;

    // Frames to the exit from each state, by a search backwards from the finishing moves; the
    // states that reach one left unexpanded may finish too.
    const size_t n = nodes.size();
    // The moves into each state, laid end to end: those into v are inFrom from inStart[v] up to
    // inStart[v + 1]. Counts are put one place late so that summing turns them into starts: 2, 0
    // and 3 moves give 0, 2, 2, 5.
    std::vector<int32_t> inStart(n + 1, 0), inFrom;
    for (size_t u = 0; u < expanded; ++u)
        for (int m = 0; m < 5; ++m)
            if (edges[5 * u + m] >= 0) ++inStart[static_cast<size_t>(edges[5 * u + m]) + 1];
    for (size_t v = 0; v < n; ++v) inStart[v + 1] += inStart[v];
    inFrom.resize(static_cast<size_t>(inStart[n]));
    {
        // A moving write position for each state, so that inStart itself keeps the starts.
        std::vector<int32_t> fill(inStart.begin(), inStart.end() - 1);
        for (size_t u = 0; u < expanded; ++u)
            for (int m = 0; m < 5; ++m)
                if (edges[5 * u + m] >= 0) inFrom[static_cast<size_t>(fill[static_cast<size_t>(edges[5 * u + m])]++)] = static_cast<int32_t>(u);
    }
    std::vector<int32_t> toGoal(n, -1);
    std::vector<char> maybe(n, 0);
    std::vector<int32_t> queue;
    for (size_t u = 0; u < expanded; ++u)
        for (int m = 0; m < 5; ++m)
            if (edges[5 * u + m] == kGoal && toGoal[u] < 0) {
                // The finishing move is itself a frame, so these states are one frame from the
                // exit.
                toGoal[u] = 1;
                queue.push_back(static_cast<int32_t>(u));
            }
    // Backwards from the states queued, along every move into them: `reach(u, v)` for the
    // state u before v, true to go on from u.
    auto backwards = [&](auto reach) {
        // The queue grows during the loop, so it is walked by index up to its current size.
        for (size_t q = 0; q < queue.size(); ++q) {
            const size_t v = static_cast<size_t>(queue[q]);
            for (int32_t k = inStart[v]; k < inStart[v + 1]; ++k) {
                const size_t u = static_cast<size_t>(inFrom[static_cast<size_t>(k)]);
                if (reach(u, v)) queue.push_back(static_cast<int32_t>(u));
            }
        }
    };
    backwards([&](size_t u, size_t v) {
        // The first visit is the shortest way, because the queue holds states in order of their
        // distance; later visits must not overwrite it.
        if (toGoal[u] >= 0) return false;
        toGoal[u] = toGoal[v] + 1;
        return true;
    });
    // The second pass starts from the states never expanded, whose futures are not known.
    // Everything that can reach one is marked, and so cannot be called dead.
    queue.clear();
    for (size_t v = expanded; v < n; ++v) {
        maybe[v] = 1;
        queue.push_back(static_cast<int32_t>(v));
    }
    backwards([&](size_t u, size_t) {
        if (maybe[u]) return false;
        maybe[u] = 1;
        return true;
    });
    auto lost = [&](size_t u) { return toGoal[u] < 0 && !maybe[u]; };
    // Half the shortest solution, rounded down: 41 frames give depth 20. Without a solution it is
    // the depth of the last state expanded, so every expanded state counts as near.
    const int near = out.shortest > 0 ? out.shortest / 2 : nodes.empty() ? 0 : nodes[expanded > 0 ? expanded - 1 : 0].depth;
    for (size_t u = 0; u < expanded; ++u) {
        const bool d = lost(u);
        out.dead += d;
        if (nodes[u].depth <= near) {
            ++out.nearStates;
            out.nearDead += d;
        }
    }

    // The natural first actions: from the start by walking and waiting alone, the first push of
    // each object in each direction and each throw, and the best finish after it.
    std::vector<int32_t> walkDepth(n, -1);
    queue.assign(1, 0);
    walkDepth[0] = 0;
    for (size_t q = 0; q < queue.size(); ++q) {
        const size_t u = static_cast<size_t>(queue[q]);
        // Unexpanded states have no edges, and reading them would run past the end of the list.
        if (u >= expanded) continue;
        for (int m = 0; m < 5; ++m) {
            const int32_t v = edges[5 * u + m];
            if (v < 0) continue;
            // An action ends the walk here: the state after it is judged but not queued, so each
            // action recorded has only walking and waiting before it.
            if (nodes[u].actions & (1 << m)) {
                packer.unpack(store.data() + nodes[u].offset, nodes[u].length, *parent);
                int fx = 0, fy = 0;
                const int code = frontOf(*parent, m, fx, fy);
                FirstAction* a = nullptr;
                for (FirstAction& f : out.firstActions)
                    if (f.object == kLegend[code] && f.x == fx && f.y == fy && f.move == m) a = &f;
                if (a == nullptr) {
                    // States come in order of walking distance, so the first meeting gives the
                    // earliest frame. Lost stands until a way to the exit, or a state of unknown
                    // future, is found behind the action.
                    out.firstActions.push_back(FirstAction{kLegend[code], fx, fy, m, walkDepth[u], FirstAction::Lost, 0});
                    a = &out.firstActions.back();
                }
                const size_t c = static_cast<size_t>(v);
                if (toGoal[c] >= 0) {
                    // The same action may be reached from several states, so the best total is
                    // kept. Six frames of walking, the push, and 10 frames from there make 17.
                    const int total = walkDepth[u] + 1 + toGoal[c];
                    if (a->best == 0 || total < a->best) a->best = total;
                } else if (maybe[c] && a->best == 0) {
                    // Provisional: a finish found from another state sets best, and the verdict is
                    // then settled below.
                    a->verdict = FirstAction::Unknown;
                }
            } else if (walkDepth[static_cast<size_t>(v)] < 0) {
                walkDepth[static_cast<size_t>(v)] = walkDepth[u] + 1;
                queue.push_back(v);
            }
        }
    }
    // Much longer is proven only when every state was seen (a shorter way might pass the rest).
    for (FirstAction& a : out.firstActions)
        if (a.best > 0)
            a.verdict = out.shortest <= 0 || !muchLonger(a.best, out.shortest) ? FirstAction::Fine
                        : out.complete                                     ? FirstAction::Longer
                                                                           : FirstAction::Unknown;
    // Earliest first, then by cell and direction, so the list reads in the order a player could
    // meet them.
    std::sort(out.firstActions.begin(), out.firstActions.end(), [](const FirstAction& a, const FirstAction& b) {
        return a.at != b.at ? a.at < b.at : a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.move < b.move;
    });
    return out;
}

// ---- The level as a whole ----

double difficultyOf(int actions, double trapShare, double nearDeadShare, long states) {
    // With 10 actions, a trap share of 0.5, a near dead share of 0.25 and 9999 states this is 10 *
    // 1.75 + 0.5 * 4 = 19.5. Ten times the states add only about half a point, and a negative
    // count is taken as 0 to keep the logarithm defined.
    return static_cast<double>(actions) * (1.0 + trapShare + nearDeadShare) +
           0.5 * std::log10(1.0 + static_cast<double>(std::max(0L, states)));
}

}  // namespace bd::design
