// The editor's live verdicts on the page, worked out in the page's verdict worker (a second
// instance of this module, hint-worker.js, as the hints' is): the page hands it the level's
// source after every edit and gets every stage's answer back as it comes, so that the page goes
// on drawing however long the solver searches. A newer edit while the worker still searches an
// older one ends that worker and starts another (page.js); without a worker the editor answers
// at once with a small budget (game/edit_verdicts.h).
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/edit_verdicts.h"
#include "game/editor.h"
#include "game/level_edit.h"
#include "world/text_map.h"

namespace {

// The question, to the page's verdict worker: 0 when there is none.
EM_JS(int32_t, jsVerdictAsk, (const char* source, uint32_t revision, double shortestStates, double checkStates), {
    if (!Module.bdPage || !Module.bdPage.verdictAsk) return 0;
    return Module.bdPage.verdictAsk(UTF8ToString(source), revision, shortestStates, checkStates);
});
// In the worker: a stage's answer, packed, back to the page.
EM_JS(void, jsVerdictStage, (const uint8_t* bytes, int32_t size), {
    if (Module.bdVerdictOut) Module.bdVerdictOut(HEAPU8.slice(bytes, bytes + size));
});

const bd::EditVerdictRemote kVerdictWorker = {
    [](const std::string& source, uint32_t revision, const bd::EditBudget& budget) -> int {
        return jsVerdictAsk(source.c_str(), revision, static_cast<double>(budget.shortestStates),
                            static_cast<double>(budget.checkStates));
    },
};

void sendStage(const bd::EditVerdict& v, void*) {
    const std::vector<uint8_t> bytes = bd::packVerdict(v);
    jsVerdictStage(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// A level source is a few kilobytes; anything much longer is not one the editor wrote.
constexpr int32_t kMostSourceBytes = 64 * 1024;

}  // namespace

extern "C" {

// In the page: the editor's questions go to the page's verdict worker from now on.
EMSCRIPTEN_KEEPALIVE void bd_web_use_verdict_worker() { bd::setEditVerdictRemote(&kVerdictWorker); }

// In the page: a stage's answer from the worker. Its stage when it is the latest question's;
// -1 when it is dropped (an older edit's, or bytes that do not add up).
EMSCRIPTEN_KEEPALIVE int32_t bd_web_verdict_deliver(const uint8_t* bytes, int32_t size) {
    bd::EditVerdict v;
    if (bytes == nullptr || size < 0 || !bd::unpackVerdict(bytes, static_cast<size_t>(size), v)) return -1;
    return bd::EditVerdicts::deliver(v) ? v.stage : -1;
}

// In the worker (which never starts the game): the verdicts of the level source `source`
// (`length` bytes) for edit `revision`, every stage sent back as it is known, the last one
// complete. The source is read as any level source is (a map that does not read is the answer).
EMSCRIPTEN_KEEPALIVE void bd_web_verdict_work(const char* source, int32_t length, uint32_t revision, double shortestStates,
                                              double checkStates) {
    bd::EditVerdict v;
    v.revision = revision;
    v.asked = 1;
    v.stage = bd::StageDone;
    if (source == nullptr || length < 0 || length > kMostSourceBytes) {
        v.problem = "the level's source is too long";
        sendStage(v, nullptr);
        return;
    }
    const std::string text(source, static_cast<size_t>(length));
    auto map = std::make_unique<bd::TextMap>();
    char why[256];
    if (!bd::parseTextMap(text.c_str(), *map, why, sizeof why)) {
        v.problem = why;
        sendStage(v, nullptr);
        return;
    }
    bd::EditBudget budget;
    budget.shortestStates = static_cast<long>(shortestStates);
    budget.checkStates = static_cast<long>(checkStates);
    budget.threads = 1;
    sendStage(bd::editVerdicts(*map, revision, budget, nullptr, sendStage, nullptr), nullptr);
}

// The level in the editor as its source, and where its verdicts stand (revision of the edit,
// revision of the verdict, its stage, finishable), for the page's tests; "" with no editor.
EMSCRIPTEN_KEEPALIVE const char* bd_web_editor_source(int32_t* facts) {
    static std::string text;
    const bd::EditorRun* r = bd::editorRun();
    text = r != nullptr ? bd::editSourceText(r->edit.map) : std::string();
    const bd::EditVerdict v = r != nullptr && r->verdicts ? r->verdicts->current() : bd::EditVerdict{};
    const int32_t out[4] = {r != nullptr ? static_cast<int32_t>(r->edit.revision) : -1, static_cast<int32_t>(v.revision), v.stage, v.finish};
    for (int i = 0; i < 4; ++i) facts[i] = out[i];
    return text.c_str();
}

}  // extern "C"
