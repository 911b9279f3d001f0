// The page's hints: worked out in the page's hint worker (platform/web/hint-worker.js, a second
// instance of this module that the page hands each level and question), so that the page keeps
// drawing while a hint searches; without a worker, at once when asked.
#include "platform/web/web_hints.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "game/game.h"
#include "solver/hint.h"

namespace {

// The hints' questions, to the page's worker: 0 when there is none.
EM_JS(int32_t, jsHintLevel, (uint32_t service, const uint8_t* starts, int32_t startsSize, const uint8_t* scripts, int32_t scriptsSize), {
    if (!Module.bdPage || !Module.bdPage.hintLevel) return 0;
    return Module.bdPage.hintLevel(service, HEAPU8.slice(starts, starts + startsSize), HEAPU8.slice(scripts, scripts + scriptsSize));
});
EM_JS(int32_t, jsHintAsk, (uint32_t service, uint32_t question, const uint8_t* game, int32_t size, double maxStates, double memoryLimit), {
    if (!Module.bdPage || !Module.bdPage.hintAsk) return 0;
    return Module.bdPage.hintAsk(service, question, HEAPU8.slice(game, game + size), maxStates, memoryLimit);
});

// The known ways as the worker takes them: for each, its name's length (4 bytes), the name, the
// number of its moves (4 bytes) and the moves.
std::vector<uint8_t> packScripts(const std::vector<bd::solver::KnownScript>& scripts) {
    std::vector<uint8_t> out;
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (const bd::solver::KnownScript& s : scripts) {
        put32(static_cast<uint32_t>(s.name.size()));
        out.insert(out.end(), s.name.begin(), s.name.end());
        put32(static_cast<uint32_t>(s.moves.size()));
        for (bd::solver::Move m : s.moves) out.push_back(static_cast<uint8_t>(m));
    }
    return out;
}

// The other way; false when the bytes do not add up.
bool unpackScripts(const uint8_t* p, size_t n, std::vector<bd::solver::KnownScript>& out) {
    size_t at = 0;
    const auto get32 = [&](uint32_t& v) {
        if (n - at < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[at + i]) << (8 * i);
        at += 4;
        return true;
    };
    while (at < n) {
        bd::solver::KnownScript s;
        uint32_t len = 0;
        if (!get32(len) || n - at < len) return false;
        s.name.assign(reinterpret_cast<const char*>(p + at), len);
        at += len;
        if (!get32(len) || n - at < len) return false;
        for (uint32_t i = 0; i < len; ++i) s.moves.push_back(static_cast<bd::solver::Move>(p[at + i]));
        at += len;
        out.push_back(std::move(s));
    }
    return true;
}

const bd::solver::HintRemote kHintWorker = {
    [](uintptr_t service, const std::vector<bd::Game>& starts, const std::vector<bd::solver::KnownScript>& scripts) -> int {
        const std::vector<uint8_t> packed = packScripts(scripts);
        return jsHintLevel(static_cast<uint32_t>(service), reinterpret_cast<const uint8_t*>(starts.data()),
                           static_cast<int32_t>(starts.size() * sizeof(bd::Game)), packed.data(), static_cast<int32_t>(packed.size()));
    },
    [](uintptr_t service, uint32_t question, const bd::Game& now, const bd::solver::HintBudget& budget) -> int {
        return jsHintAsk(static_cast<uint32_t>(service), question, reinterpret_cast<const uint8_t*>(&now),
                         static_cast<int32_t>(sizeof now), static_cast<double>(budget.maxStates), static_cast<double>(budget.memoryLimit));
    },
};

// In the hint worker: the known ways of each service's level, as the page handed them over.
std::map<uint32_t, std::unique_ptr<bd::solver::KnownWays>> workerKnown;

}  // namespace

namespace bd::web {

void useHintWorker() { bd::solver::setHintRemote(&kHintWorker); }

}  // namespace bd::web

extern "C" {

// ---- The hints' side of it. In the page: an answer from the worker.
EMSCRIPTEN_KEEPALIVE void bd_web_hint_deliver(uint32_t service, const int32_t* answer) {
    bd::solver::HintService* s = bd::solver::HintService::ofRemoteId(service);
    if (s == nullptr) return;
    bd::solver::Hint h;
    h.question = static_cast<uint32_t>(answer[0]);
    h.status = static_cast<bd::solver::HintStatus>(answer[1]);
    h.key = static_cast<bd::solver::Move>(answer[2]);
    h.waitFrames = answer[3];
    h.framesLeft = answer[4];
    h.heroX = answer[5];
    h.heroY = answer[6];
    s->deliver(h);
}

// In the worker (which never starts the game): a service's level, its starts one Game after
// another and its known ways packed as packScripts has them. 0 when they do not add up.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_hint_level(uint32_t service, const uint8_t* starts, int32_t startsSize,
                                               const uint8_t* scripts, int32_t scriptsSize) {
    workerKnown.erase(service);
    if (startsSize <= 0 || startsSize % static_cast<int32_t>(sizeof(bd::Game)) != 0) return 0;
    std::vector<bd::Game> games(static_cast<size_t>(startsSize) / sizeof(bd::Game));
    std::memcpy(static_cast<void*>(games.data()), starts, static_cast<size_t>(startsSize));
    std::vector<bd::solver::KnownScript> known;
    if (!unpackScripts(scripts, static_cast<size_t>(scriptsSize), known)) return 0;
    std::string unused;  // the page's own service tells the player
    workerKnown[service] = bd::solver::knownWaysOf(games, known, unused);
    return 1;
}

// In the worker: the answer to a question, into answer[0..6] (question, status, key, wait
// frames, frames left, hero x, hero y).
EMSCRIPTEN_KEEPALIVE void bd_web_hint_answer(uint32_t service, uint32_t question, const uint8_t* state, int32_t size,
                                             double maxStates, double memoryLimit, int32_t* answer) {
    bd::solver::Hint h;
    h.status = bd::solver::HintStatus::TooFar;
    if (size == static_cast<int32_t>(sizeof(bd::Game))) {
        auto now = std::make_unique<bd::Game>();
        std::memcpy(static_cast<void*>(now.get()), state, sizeof(bd::Game));
        bd::solver::HintBudget budget;
        budget.threads = 1;
        budget.maxStates = static_cast<uint64_t>(maxStates);
        budget.memoryLimit = static_cast<uint64_t>(memoryLimit);
        const auto known = workerKnown.find(service);
        try {
            h = bd::solver::HintService::answer(*now, budget, nullptr, known == workerKnown.end() ? nullptr : known->second.get());
        } catch (const std::bad_alloc&) {
            h.status = bd::solver::HintStatus::TooFar;
        }
    }
    const int32_t v[7] = {static_cast<int32_t>(question), static_cast<int32_t>(h.status), h.key, h.waitFrames, h.framesLeft, h.heroX, h.heroY};
    std::memcpy(answer, v, sizeof v);
}

}  // extern "C"
