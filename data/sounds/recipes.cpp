#include "data/sounds/recipes.h"

#include <cmath>

#include "data/sounds/synth.h"

namespace bd::sounds {

namespace {

using namespace synth;

// All sounds master a little under the limit so that rounding never reaches it.
constexpr float kPeak = 12800.0f;

Buffer noise(float seconds, uint32_t seed) {
    Noise n(seed);
    Buffer b(samplesFor(seconds));
    for (float& v : b) v = n.next();
    return b;
}

// A short sharp click: a burst of noise ringing at a resonance.
Buffer click(float centre, float q, float decay, uint32_t seed) {
    Buffer b = noise(decay * 6, seed);
    shape(b, [decay](float t) { return hitEnvelope(t, 0.0005f, decay); });
    bandPass(b, centre, q);
    return b;
}

// Object 21: a blast. A thump that drops in pitch under a roar that darkens as it dies.
std::vector<int16_t> explosion() {
    Buffer roar = noise(1.0f, 1);
    shape(roar, [](float t) { return hitEnvelope(t, 0.004f, 0.28f); });
    for (int pass = 0; pass < 2; ++pass) lowPassSweep(roar, [](float t) { return 3000.0f * std::exp(-t * 4.0f) + 150.0f; });
    Buffer thump = sweep(0.6f, [](float t) { return 34.0f + 90.0f * std::exp(-t * 9.0f); });
    shape(thump, [](float t) { return hitEnvelope(t, 0.002f, 0.16f); });
    Buffer crack = click(1800, 1.5f, 0.012f, 2);
    Buffer out;
    addAt(out, roar, 0, 1.0f);
    addAt(out, thump, 0, 0.9f);
    addAt(out, crack, 0, 0.5f);
    // Debris falling back.
    for (int k = 0; k < 6; ++k) addAt(out, click(700.0f + 230.0f * static_cast<float>(k), 4, 0.01f, 10 + static_cast<uint32_t>(k)), 0.25f + 0.09f * static_cast<float>(k), 0.18f);
    return master(out, kPeak);
}

// Object 29: the door's last heave: a wooden knock and a heavy thud as it settles.
std::vector<int16_t> doorEnd() {
    Buffer thud = sweep(0.45f, [](float t) { return 62.0f + 40.0f * std::exp(-t * 20.0f); });
    shape(thud, [](float t) { return hitEnvelope(t, 0.003f, 0.09f); });
    Buffer wood = ring(0.3f, {{190, 1.0f, 0.05f}, {433, 0.6f, 0.035f}, {711, 0.35f, 0.02f}});
    Buffer rattle = noise(0.3f, 3);
    shape(rattle, [](float t) { return hitEnvelope(t, 0.001f, 0.03f); });
    lowPass(rattle, 900);
    Buffer out;
    addAt(out, wood, 0, 0.7f);
    addAt(out, rattle, 0, 0.6f);
    addAt(out, thud, 0.01f, 1.0f);
    return master(out, kPeak);
}

// Object 18: a torch catching: a soft whoosh swelling up through the band, then crackles.
std::vector<int16_t> catchFire() {
    Buffer whoosh = noise(0.7f, 4);
    bandPassSweep(whoosh, [](float t) { return 300.0f + 2200.0f * std::min(t / 0.25f, 1.0f); }, 1.6f);
    shape(whoosh, [](float t) { return t < 0.18f ? t / 0.18f : std::exp(-(t - 0.18f) / 0.16f); });
    Buffer out;
    addAt(out, whoosh, 0, 1.0f);
    Noise pick(5);
    for (int k = 0; k < 9; ++k) {
        float at = 0.12f + 0.5f * (pick.next() * 0.5f + 0.5f);
        addAt(out, click(1500.0f + 1500.0f * (pick.next() * 0.5f + 0.5f), 3, 0.004f, 20 + static_cast<uint32_t>(k)), at, 0.35f);
    }
    return master(out, kPeak);
}

// Object 31: the ball drops into the basket: a hollow knock, a smaller bounce, and a rustle.
std::vector<int16_t> ballBox() {
    auto knock = [](float pitch) {
        Buffer b = sweep(0.16f, [pitch](float t) { return pitch * (0.7f + 0.3f * std::exp(-t * 40.0f)); });
        shape(b, [](float t) { return hitEnvelope(t, 0.001f, 0.035f); });
        Buffer body = ring(0.16f, {{pitch * 1.9f, 0.5f, 0.025f}, {pitch * 3.1f, 0.25f, 0.015f}});
        addAt(b, body, 0, 1.0f);
        return b;
    };
    Buffer rustle = noise(0.25f, 6);
    bandPass(rustle, 2400, 1.2f);
    shape(rustle, [](float t) { return hitEnvelope(t, 0.01f, 0.06f); });
    Buffer out;
    addAt(out, knock(260), 0, 1.0f);
    addAt(out, knock(300), 0.13f, 0.45f);
    addAt(out, knock(320), 0.21f, 0.2f);
    addAt(out, rustle, 0.01f, 0.3f);
    return master(out, kPeak);
}

// Objects 34 and 35: the hero is singed: a sharp sizzle with crackles and a little yelp.
std::vector<int16_t> inFire() {
    Buffer sizzle = noise(0.6f, 7);
    highPass(sizzle, 2000);
    shape(sizzle, [](float t) { return hitEnvelope(t, 0.01f, 0.2f) * (0.7f + 0.3f * std::sin(t * 90.0f)); });
    Buffer yelp = sweep(0.22f, [](float t) { return 900.0f - 1600.0f * t; });
    shape(yelp, [](float t) { return std::sin(3.14159f * std::min(t / 0.22f, 1.0f)); });
    Buffer out;
    addAt(out, sizzle, 0, 0.8f);
    addAt(out, yelp, 0.02f, 0.45f);
    Noise pick(8);
    for (int k = 0; k < 7; ++k) addAt(out, click(2800, 3, 0.003f, 40 + static_cast<uint32_t>(k)), 0.05f + 0.07f * static_cast<float>(k) + 0.02f * pick.next(), 0.5f);
    return master(out, kPeak);
}

// Object 26: the key turns in the lock: two clicks of the wards, then the bolt going back.
std::vector<int16_t> lockTurn() {
    Buffer out;
    addAt(out, click(3000, 8, 0.006f, 50), 0, 0.7f);
    addAt(out, click(2600, 8, 0.006f, 51), 0.11f, 0.8f);
    Buffer bolt = ring(0.3f, {{520, 1.0f, 0.06f}, {1310, 0.5f, 0.04f}, {2230, 0.3f, 0.03f}});
    Buffer slide = noise(0.12f, 52);
    bandPass(slide, 1200, 2);
    shape(slide, [](float t) { return std::sin(3.14159f * std::min(t / 0.12f, 1.0f)); });
    addAt(out, slide, 0.18f, 0.4f);
    addAt(out, bolt, 0.3f, 0.8f);
    addAt(out, click(1800, 4, 0.01f, 53), 0.3f, 0.9f);
    return master(out, kPeak);
}

// Object 14: the switch is thrown: a firm clack and its spring.
std::vector<int16_t> switchThrown() {
    Buffer out;
    addAt(out, click(2200, 6, 0.005f, 60), 0, 1.0f);
    addAt(out, ring(0.2f, {{880, 1.0f, 0.03f}, {1990, 0.4f, 0.02f}}), 0, 0.5f);
    addAt(out, click(3200, 6, 0.004f, 61), 0.07f, 0.6f);
    Buffer twang = sweep(0.18f, [](float t) { return 420.0f + 60.0f * std::sin(t * 120.0f); });
    shape(twang, [](float t) { return hitEnvelope(t, 0.002f, 0.05f); });
    addAt(out, twang, 0.07f, 0.3f);
    return master(out, kPeak);
}

// The hero under water: muffled rumble and bubbles rising past.
std::vector<int16_t> underWater() {
    Buffer rumble = noise(0.8f, 9);
    lowPass(rumble, 300);
    lowPass(rumble, 300);
    shape(rumble, [](float t) { return std::sin(3.14159f * std::min(t / 0.8f, 1.0f)); });
    Buffer out;
    addAt(out, rumble, 0, 1.2f);
    Noise pick(10);
    for (int k = 0; k < 10; ++k) {
        float f0 = 350.0f + 500.0f * (pick.next() * 0.5f + 0.5f);
        float len = 0.04f + 0.03f * (pick.next() * 0.5f + 0.5f);
        Buffer bubble = sweep(len, [f0, len](float t) { return f0 * (1.0f + 1.5f * t / len); });
        shape(bubble, [len](float t) { return std::sin(3.14159f * t / len); });
        addAt(out, bubble, 0.04f + 0.065f * static_cast<float>(k), 0.5f);
    }
    return master(out, kPeak);
}

// A portcullis chain running: clanks speeding or slowing, with the bars' ring.
Buffer gateRattle(bool rising, uint32_t seed) {
    Buffer out;
    float t = 0;
    int k = 0;
    while (t < 0.62f) {
        float f = rising ? 520.0f + 300.0f * t : 820.0f - 300.0f * t;
        Buffer c = ring(0.06f, {{f, 1.0f, 0.012f}, {f * 2.76f, 0.5f, 0.008f}});
        addAt(c, click(2000, 3, 0.003f, seed + static_cast<uint32_t>(k)), 0, 0.5f);
        addAt(out, c, t, 0.55f + 0.1f * static_cast<float>(k % 2));
        t += rising ? 0.055f - 0.02f * t : 0.035f + 0.03f * t;
        ++k;
    }
    Buffer grind = noise(0.65f, seed + 100);
    bandPass(grind, rising ? 700.0f : 500.0f, 2);
    shape(grind, [](float tt) { return std::sin(3.14159f * std::min(tt / 0.65f, 1.0f)); });
    addAt(out, grind, 0, 0.35f);
    return out;
}

// Object 60: the gate opens, winching up.
std::vector<int16_t> gateOpen() {
    Buffer out = gateRattle(true, 70);
    addAt(out, click(1400, 5, 0.01f, 71), 0.64f, 0.6f);
    return master(out, kPeak);
}

// Object 51: the gate drops shut and lands with a clang.
std::vector<int16_t> gateClose() {
    Buffer out = gateRattle(false, 80);
    Buffer clang = ring(0.5f, {{196, 1.0f, 0.16f}, {523, 0.7f, 0.12f}, {917, 0.5f, 0.08f}, {1430, 0.35f, 0.05f}});
    addAt(clang, click(1600, 2, 0.008f, 81), 0, 0.8f);
    addAt(out, clang, 0.5f, 1.3f);
    return master(out, kPeak);
}

// Object 59: stained glass shatters: a crack, then shards tinkling down.
std::vector<int16_t> glassShatter() {
    Buffer crash = noise(0.25f, 90);
    highPass(crash, 1500);
    shape(crash, [](float t) { return hitEnvelope(t, 0.001f, 0.05f); });
    Buffer out;
    addAt(out, crash, 0, 1.0f);
    Noise pick(91);
    for (int k = 0; k < 22; ++k) {
        float at = 0.01f + 0.75f * std::pow(pick.next() * 0.5f + 0.5f, 1.6f);
        float f = 2000.0f + 3000.0f * (pick.next() * 0.5f + 0.5f);
        Buffer shard = ring(0.12f, {{f, 1.0f, 0.02f}, {f * 1.37f, 0.5f, 0.012f}});
        addAt(out, shard, at, 0.3f * (1.0f - at));
    }
    return master(out, kPeak);
}

// A short beep of a key.
std::vector<int16_t> keyBeep() {
    Buffer b = sweep(0.07f, [](float) { return 1320.0f; });
    shape(b, [](float t) { return std::min(1.0f, std::min(t / 0.004f, (0.07f - t) / 0.012f)); });
    return master(b, kPeak);
}

// Something taken away by the exit: a shimmering sweep upwards.
std::vector<int16_t> teleport() {
    Buffer out;
    for (int v = 0; v < 3; ++v) {
        float ratio = 1.0f + 0.5f * static_cast<float>(v);
        Buffer s = sweep(0.7f, [ratio](float t) { return ratio * (260.0f + 1400.0f * t * t) * (1.0f + 0.04f * std::sin(t * 190.0f)); });
        shape(s, [](float t) { return std::sin(3.14159f * std::min(t / 0.7f, 1.0f)) * (0.6f + 0.4f * std::sin(t * 60.0f)); });
        addAt(out, s, 0, 1.0f / ratio);
    }
    return master(out, kPeak);
}

// A sword cutting the air: a swish that rises and falls, and a faint ring of the blade.
std::vector<int16_t> swordSwish() {
    Buffer swish = noise(0.32f, 95);
    bandPassSweep(swish, [](float t) { return 600.0f + 2600.0f * std::sin(3.14159f * std::min(t / 0.3f, 1.0f)); }, 2.5f);
    shape(swish, [](float t) { return std::pow(std::sin(3.14159f * std::min(t / 0.32f, 1.0f)), 2.0f); });
    Buffer blade = ring(0.32f, {{2480, 1.0f, 0.1f}, {3710, 0.5f, 0.07f}});
    shape(blade, [](float t) { return std::min(1.0f, t / 0.12f); });
    Buffer out;
    addAt(out, swish, 0, 1.0f);
    addAt(out, blade, 0, 0.12f);
    return master(out, kPeak);
}

const SoundRecipe kRecipes[] = {
    {"EXPLOSE", explosion}, {"DOOREND", doorEnd},    {"ENFLAM", catchFire},   {"BALLBOX", ballBox},
    {"INFIRE", inFire},     {"SERRURE", lockTurn},   {"SWITCH", switchThrown}, {"WATER", underWater},
    {"GRILLE", gateOpen},   {"GRILLEC", gateClose},  {"VITRAIL", glassShatter}, {"BIPKBD", keyBeep},
    {"TELEP", teleport},    {"SWORD", swordSwish},
};

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

const SoundRecipe* soundRecipes(size_t& count) {
    count = std::size(kRecipes);
    return kRecipes;
}

std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples) {
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<uint8_t>(c));
    put32(out, 36 + dataBytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<uint8_t>(c));
    put32(out, 16);                       // format chunk size
    put16(out, 1);                        // PCM
    put16(out, 1);                        // mono
    put32(out, kSoundRate);               // samples a second
    put32(out, kSoundRate * 2);           // bytes a second
    put16(out, 2);                        // bytes per sample frame
    put16(out, 16);                       // bits per sample
    for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<uint8_t>(c));
    put32(out, dataBytes);
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace bd::sounds
