/*
 * Measures how much a level depends on its objects by solving altered copies of it. objectCosts
 * takes each letter from costedObjects, solves a fresh copy without it and, for a fixed piece, a
 * second copy changed by wallUp, then classes the result by its length against the shortest known
 * solution. rankCorrelation stands apart: it turns two series into ranks and correlates those, so
 * it sees order and not size.
 */
#include "tools/level_measures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "tools/level_design.h"

namespace bd::design {

// ---- Object cost ----

const char* effectWord(ObjectCost::Effect e) {
    switch (e) {
        case ObjectCost::Unsolvable: return "unsolvable";
        case ObjectCost::Longer: return "longer";
        case ObjectCost::Shorter: return "shorter";
        case ObjectCost::OtherWay: return "other way";
        case ObjectCost::Unchanged: return "unchanged";
        case ObjectCost::Unknown: break;
    }
    return "unknown";
}

// strchr also finds the terminating zero of its string, so without the second test '\0' would pass
// as a fixed piece.
bool isFixedPiece(char object) { return std::strchr("SD/\\-:+", object) != nullptr && object != '\0'; }

std::string costedObjects(const TextMap& map) {
    std::string out;
    for (char c : objectsOf(map))
        if (c != 'E' && c != 'x') out += c;
    return out;
}

void wallUp(TextMap& map, char object) {
    const int id = legendCode(object);
    const int h = map.level.height;
    for (int x = 0; x < map.level.width; ++x)
        for (int y = 0; y < h; ++y) {
            // Cells lie column by column, three layers to a cell: with h = 10, cell (2, 4) starts
            // at 2 * 30 + 4 * 3 = 72.
            int8_t* cell = map.level.cells + x * h * 3 + y * 3;
            if (cell[0] == id || cell[1] == id || cell[2] == id) {
                cell[kGround] = Empty;
                cell[kMiddle] = Wall;
                cell[kTop] = Empty;
            }
        }
}

std::vector<ObjectCost> objectCosts(const TextMap& map, int shortest, const std::vector<ScriptMove>& shipped,
                                    long maxStates) {
    std::vector<ObjectCost> out;
    auto g = std::make_unique<Game>();
    auto edited = std::make_unique<TextMap>();
    for (char c : costedObjects(map))
        for (bool walled : {false, true}) {
            if (walled && !isFixedPiece(c)) continue;
            *edited = map;
            if (walled) wallUp(*edited, c);
            startGame(*edited, walled ? "" : std::string(1, c), false, *g);
            SearchOptions o;
            o.maxStates = maxStates;
            const SearchResult r = search(*g, o);
            ObjectCost cost;
            cost.object = c;
            cost.walled = walled;
            cost.states = r.states;
            if (r.found) {
                cost.frames = static_cast<int>(r.script.size());
                // Equal length alone does not show that the object is idle, so in that case the
                // shipped script is replayed: if it still finishes in `shortest` frames the result
                // is Unchanged, otherwise OtherWay.
                if (cost.frames > shortest)
                    cost.effect = ObjectCost::Longer;
                else if (cost.frames < shortest)
                    cost.effect = ObjectCost::Shorter;
                else
                    cost.effect = framesToFinish(*g, shipped) == shortest ? ObjectCost::Unchanged : ObjectCost::OtherWay;
            } else {
                // Finding nothing proves the level unsolvable only if the search was exhaustive.
                // Otherwise the result is Unknown, which matters() still counts as mattering.
                cost.effect = r.exhaustive ? ObjectCost::Unsolvable : ObjectCost::Unknown;
            }
            out.push_back(cost);
        }
    return out;
}

namespace {

std::vector<double> ranks(const std::vector<double>& v) {
    std::vector<size_t> order(v.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
    std::vector<double> r(v.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]]) ++j;
        // i and j are the zero-based ends of a run of equal values, hence the + 1: for 5, 3, 5 the
        // 3 gets rank 1 and both 5s share (1 + 2) / 2 + 1 = 2.5.
        const double mean = (static_cast<double>(i) + static_cast<double>(j)) / 2.0 + 1.0;
        for (size_t k = i; k <= j; ++k) r[order[k]] = mean;
        i = j + 1;
    }
    return r;
}

}  // namespace

double rankCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size() || a.size() < 2) return 0;
    const std::vector<double> ra = ranks(a), rb = ranks(b);
    const double n = static_cast<double>(a.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        ma += ra[i] / n;
        mb += rb[i] / n;
    }
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        sab += (ra[i] - ma) * (rb[i] - mb);
        saa += (ra[i] - ma) * (ra[i] - ma);
        sbb += (rb[i] - mb) * (rb[i] - mb);
    }
    // A series of equal values has no spread; the test keeps it from causing a division by zero.
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

}  // namespace bd::design
