/*
 * Turns move scripts into one entry per frame and back, and plays such entries on a Game without
 * drawing. parseScript expands counted tokens and scriptText folds equal neighbours into runs
 * again. playFrame takes one entry through the hero's request, the world tick and then the
 * animations, which work on the map the tick has left.
 */
#include "world/level_check.h"

#include <cctype>

#include "gfx/compose.h"
#include "rules/rules.h"

namespace bd {

// "2R ." becomes 1, 1, 0. On a refusal, moves still holds the tokens before the bad one.
int parseScript(const std::string& text, std::vector<ScriptMove>& moves, std::string& error) {
    moves.clear();
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            const size_t start = i;
            long count = 1;
            if (std::isdigit(static_cast<unsigned char>(c))) {
                count = 0;
                while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                    count = count * 10 + (text[i] - '0');
                    // Stopping here keeps count at 10000009 or less, so it cannot overflow. The
                    // index stays on a digit, which is no move letter, so the token is refused
                    // below.
                    if (count > 1000000) break;
                    ++i;
                }
            }
            // Stays -1 for an unknown letter, for a count at the end of the text and for a count
            // parted from its letter, as in "3 R".
            ScriptMove move = -1;
            if (i < text.size()) {
                switch (text[i]) {
                    case 'R': move = 1; break;
                    case 'L': move = 2; break;
                    case 'U': move = 3; break;
                    case 'D': move = 4; break;
                    case '.': move = 0; break;
                    default: break;
                }
            }
            size_t end = i + 1;
            // "RL" is refused, while "3R#note" passes because a comment may follow directly.
            const bool separated = end >= text.size() || std::isspace(static_cast<unsigned char>(text[end])) ||
                                   text[end] == '#';
            if (move < 0 || !separated || count <= 0 || count > 1000000) {
                // Runs from the token's start to the next white space, so the message quotes "3RL"
                // whole.
                size_t stop = start;
                while (stop < text.size() && !std::isspace(static_cast<unsigned char>(text[stop]))) ++stop;
                error = "line " + std::to_string(line) + ": unknown token '" + text.substr(start, stop - start) + "'";
                return 0;
            }
            moves.insert(moves.end(), static_cast<size_t>(count), move);
            i = end;
        }
    }
    return 1;
}

// Entries must be 0 to 4, since they index kLetter. 1, 1, 1, 3, 0 gives "3R U ." and a line end;
// no moves give an empty string.
std::string scriptText(const std::vector<ScriptMove>& moves, size_t width) {
    static const char kLetter[5] = {'.', 'R', 'L', 'U', 'D'};
    std::string out, line;
    for (size_t i = 0; i < moves.size();) {
        size_t j = i;
        while (j < moves.size() && moves[j] == moves[i]) ++j;
        std::string token = (j - i > 1 ? std::to_string(j - i) : std::string()) + kLetter[moves[i]];
        // The 1 is the space between tokens. A token wider than width still gets a line of its
        // own.
        if (!line.empty() && line.size() + 1 + token.size() > width) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += token;
        i = j;
    }
    if (!line.empty()) out += line + "\n";
    return out;
}

namespace {

// The codes whose records may step on (more than one frame) or that count down the effort
// sprite (the hero).
struct MayAnimate {
    // One entry for each value of a byte, so a lookup by uint8_t stays in range; codes past the
    // object table remain false.
    bool code[256];
};
MayAnimate mayAnimate() {
    MayAnimate m{};
    for (int id = 1; id < kObjectTypeCount; ++id) m.code[id] = ObjectTypeTable[id].frames > 1 || isHero(id);
    return m;
}

}  // namespace

void advanceAnimations(World& world, int32_t& effortCountdown) {
    static const MayAnimate kMay = mayAnimate();
    // Each record steps on by itself, so the cells may be taken in the order they are stored.
    // First the layers that may move at all (most stand still: walls, floor not yet placed),
    // listed without a branch, then those.
    int16_t list[kMapBytes];
    int n = 0;
    const int column = 3 * world.mapHeight;
    for (int x = 0; x < world.mapWidth; ++x)
        for (int i = mapIndex(x, 0, 0), end = i + column; i < end; ++i) {
            const uint8_t id = static_cast<uint8_t>(world.map[i]);
            // Written every time, but n moves on only for a layer to keep, so the next index
            // overwrites a rejected one.
            list[n] = static_cast<int16_t>(i);
            // The hero is listed even when his animation is not running, because the effort
            // countdown below depends on finding him.
            n += kMay.code[id] && ((world.cells[i].flags & kAnimRunning) != 0 || isHero(id));
        }
    for (int k = 0; k < n; ++k) {
        const int i = list[k];
        const int id = world.map[i];
        advanceAnimation(world.cells[i], ObjectTypeTable[id]);
        if (isHero(id) && effortCountdown > 0) --effortCountdown;
    }
}

void playFrame(Game& game, ScriptMove move, bool withWaterTiles) {
    if (move > 0) {
        // A frame without a key leaves an earlier request and the tick counter as they are.
        game.hero.directionRequest = move;
        game.tick.tickCounter = 3;
    }
    // Cleared before the tick, so that sounds of earlier frames do not pile up.
    game.sounds.count = 0;
    worldTick(game, withWaterTiles);
    advanceAnimations(game.world, game.hero.effortCountdown);
}

}  // namespace bd
