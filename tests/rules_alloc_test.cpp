// No frame of play allocates: every heap allocation is counted around a few hundred world ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "tests/rules_busy_level.h"
#include "tests/rules_support.h"

namespace {
std::atomic<long> gAllocations{0};
std::atomic<bool> gCounting{false};

void* allocate(std::size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace bd;

TEST(RulesMemory, PlayAllocatesNothing) {
    auto g = std::make_unique<Game>(test::gameFromText(test::kBusyLevel));
    // The keg goes up at the first rule step, so an explosion is part of the run.
    g->world.map[mapIndex(9, 7, kMiddle)] = Explosion;
    g->world.cells[mapIndex(9, 7, kMiddle)] = CellState{0, 2, kAnimOneShot | kAnimRunning, 0};
    long before = gAllocations.load();
    gCounting = true;
    for (long call = 0; call < 600; ++call) {
        if (call % 3 == 2) g->hero.directionRequest = test::busyWalk(call / 3);
        worldTick(*g);
        g->sounds.count = 0;  // the frame loop hands them on
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_GT(g->water.stepCounter, 600);
}
