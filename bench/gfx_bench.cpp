// Speed of the graphics: unpacking the graphics file, composing a frame of play on a full
// 18 x 13 level, and the display writers' copy onto each panel layout.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/compose.h"
#include "gfx/display.h"
#include "gfx/pack.h"
#include "gfx/unpack.h"
#include "tests/support/graphics.h"
#include "tests/support/text_map.h"

using namespace bd;

namespace {

// The standard test art, with soft edges on the middle-layer objects so that blending is paid.
std::vector<uint8_t> benchUnpacked() {
    auto sources = test::standardSources();
    for (int t : {Ball, HeroLeft, HeroRight, Box, Key, Torch, LitTorch, Fire, Crate}) {
        for (auto& img : sources->frames[t])
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    if (x < 3 || y < 3 || x >= img.width - 3) img.rgba[(y * img.width + x) * 4 + 3] = x < 1 ? 0 : 128;
    }
    std::vector<uint8_t> out;
    std::string error;
    buildUnpackedGraphics(*sources, out, error);
    return out;
}

struct BenchBank {
    test::OwnedBank owned;
    BenchBank() {
        std::vector<uint8_t> file = test::graphicsFileFromUnpacked(benchUnpacked());
        loadSpriteBankFromBytes(owned.bank, file.data(), file.size());
    }
};

const SpriteBank& bank() {
    static BenchBank b;
    return b.owned.bank;
}

// A full level: floor everywhere, a mix of walls, objects and water in the middle layer.
std::unique_ptr<Game> fullLevel() {
    std::string text = "ground:\n";
    for (int y = 0; y < 13; ++y) text += std::string(18, y % 4 == 0 ? ',' : '_') + "\n";
    text += "middle:\n";
    const char* pattern = "#..o.b.<..x.T.l.c..#";
    for (int y = 0; y < 13; ++y) {
        std::string row;
        for (int x = 0; x < 18; ++x) row += (y == 0 || y == 12 || x == 0 || x == 17) ? '#' : pattern[(x * 3 + y) % 20];
        text += row + "\n";
    }
    auto g = std::make_unique<Game>(test::gameFromText(text));
    for (int i = 0; i < kSubCells; ++i) g->water.grid.displayTiles[i] = static_cast<uint8_t>(i % 5 == 0 ? 2 : 0);
    return g;
}

void BM_UnpackGraphics(benchmark::State& state) {
    std::vector<uint8_t> raw = benchUnpacked();
    std::vector<uint8_t> stream = packGraphics(raw.data(), raw.size());
    std::vector<uint8_t> out(kUnpackedMax);
    for (auto _ : state) {
        benchmark::DoNotOptimize(unpackGraphics(stream.data(), stream.size(), out.data(), out.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(raw.size()));
    state.counters["packed"] = static_cast<double>(stream.size());
    state.counters["unpacked"] = static_cast<double>(raw.size());
}
BENCHMARK(BM_UnpackGraphics)->Unit(benchmark::kMillisecond);

// The drawing part of a frame of play on a full level (the world tick is measured by the
// rules' own benchmarks).
void BM_ComposeFrameDrawing(benchmark::State& state) {
    const SpriteBank& b = bank();
    auto g = fullLevel();
    auto buffer = std::make_unique<BackBuffer>();
    for (auto _ : state) {
        int32_t effort = 1;
        animateAndDrawMap(*g, b, *buffer, effort);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeFrameDrawing)->Unit(benchmark::kMicrosecond);

// A whole frame of play: the world tick (water every frame, rules every third) and the drawing.
void BM_ComposeFrame(benchmark::State& state) {
    const SpriteBank& b = bank();
    auto g = fullLevel();
    const auto start = std::make_unique<Game>(*g);
    auto buffer = std::make_unique<BackBuffer>();
    int n = 0;
    for (auto _ : state) {
        int32_t effort = 1;
        composeFrame(*g, b, *buffer, effort);
        if (++n == 3000) {  // keep the level busy
            *g = *start;
            n = 0;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

void BM_WriteDisplay(benchmark::State& state) {
    const PanelLayout layout = static_cast<PanelLayout>(state.range(0));
    auto g = std::make_unique<Game>();
    g->screenFlipped = static_cast<int32_t>(state.range(1));
    auto buffer = std::make_unique<BackBuffer>();
    // A panel memory of that layout, with its base where every pixel stays inside.
    std::vector<uint8_t> panel(240 * 320 * 2);
    const size_t offset = layout == PanelLayout::Alt ? 638 : layout == PanelLayout::Direct ? 640 * 239 : 0;
    for (auto _ : state) {
        copyToPanel(*g, *buffer, panel.data() + offset, layout);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WriteDisplay)
    ->ArgNames({"layout", "flipped"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
