// The browser layer's event queue: a press released before the loop looked at its keys still
// reaches readDirectionKeys, and nothing else is held back or reordered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/web_input.h"

namespace bd::web {
namespace {

// What the loop sees, pass by pass: "d38" a key-down of 38, "u38" its key-up, "p" a pen-down,
// "-" an empty answer (after which the loop reads its keys).
std::vector<std::string> drain(EventQueue& q, int polls) {
    std::vector<std::string> seen;
    for (int i = 0; i < polls; ++i) {
        PlatformEvent e{};
        if (!popEvent(q, e)) {
            seen.push_back("-");
            continue;
        }
        if (e.kind == EventKind::KeyDown) seen.push_back("d" + std::to_string(e.key));
        else if (e.kind == EventKind::KeyUp) seen.push_back("u" + std::to_string(e.key));
        else seen.push_back("p");
    }
    return seen;
}

struct Case {
    const char* name;
    std::vector<PlatformEvent> events;
    std::vector<std::string> seen;
};

constexpr PlatformEvent down(int32_t key) { return {EventKind::KeyDown, key, 0, 0}; }
constexpr PlatformEvent up(int32_t key) { return {EventKind::KeyUp, key, 0, 0}; }

TEST(WebEventQueue, KeepsQuickPressesForOnePass) {
    const std::vector<Case> cases = {
        {"a press and its release in one go", {down(38), up(38)}, {"d38", "-", "u38", "-"}},
        {"two quick taps of one key", {down(38), up(38), down(38), up(38)}, {"d38", "-", "u38", "d38", "-", "u38", "-"}},
        {"another key's release is not held", {down(38), up(40)}, {"d38", "u40", "-"}},
        {"a release on its own is not held", {up(38)}, {"u38", "-"}},
        {"two keys, both released", {down(38), down(40), up(38), up(40)}, {"d38", "d40", "-", "u38", "u40", "-"}},
        {"a pen tap passes straight through", {{EventKind::PenDown, 0, 5, 6}, down(195)}, {"p", "d195", "-"}},
    };
    for (const Case& c : cases) {
        EventQueue q{};
        for (const PlatformEvent& e : c.events) ASSERT_TRUE(pushEvent(q, e)) << c.name;
        EXPECT_EQ(drain(q, static_cast<int>(c.seen.size())), c.seen) << c.name;
    }
}

TEST(WebEventQueue, AReleaseArrivingAfterThePassIsNotHeld) {
    EventQueue q{};
    pushEvent(q, down(39));
    EXPECT_EQ(drain(q, 2), (std::vector<std::string>{"d39", "-"}));
    pushEvent(q, up(39));
    EXPECT_EQ(drain(q, 2), (std::vector<std::string>{"u39", "-"}));
}

TEST(WebEventQueue, AFullQueueDropsNewEvents) {
    EventQueue q{};
    for (int i = 0; i < kQueueRoom; ++i) ASSERT_TRUE(pushEvent(q, down(37)));
    EXPECT_FALSE(pushEvent(q, up(37)));
    EXPECT_EQ(q.count, kQueueRoom);
}

TEST(WebEventQueue, ADragNeverFillsTheQueueAndKeepsItsEnd) {
    // A thousand moves of the held pen before the loop looks: the latest of a run stands for it,
    // a move with the other button or after another event is its own, and the release comes.
    EventQueue q{};
    pushEvent(q, {EventKind::PenDown, 0, 1, 1});
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(pushPenMove(q, {EventKind::PenMove, 0, i, 2 * i}));
    ASSERT_TRUE(pushPenMove(q, {EventKind::PenMove, 3, 7, 8}));
    ASSERT_TRUE(pushEvent(q, {EventKind::PenUp, 0, 0, 0}));
    ASSERT_TRUE(pushPenMove(q, {EventKind::PenMove, 0, 9, 9}));
    const std::vector<std::vector<int32_t>> want = {{static_cast<int32_t>(EventKind::PenDown), 0, 1, 1},
                                                    {static_cast<int32_t>(EventKind::PenMove), 0, 999, 1998},
                                                    {static_cast<int32_t>(EventKind::PenMove), 3, 7, 8},
                                                    {static_cast<int32_t>(EventKind::PenUp), 0, 0, 0},
                                                    {static_cast<int32_t>(EventKind::PenMove), 0, 9, 9}};
    std::vector<std::vector<int32_t>> seen;
    for (PlatformEvent e{}; popEvent(q, e);) seen.push_back({static_cast<int32_t>(e.kind), e.key, e.x, e.y});
    EXPECT_EQ(seen, want);
}

}  // namespace
}  // namespace bd::web
