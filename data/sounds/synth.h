// A few synthesis building blocks for the sound recipes: deterministic noise, oscillators,
// envelopes and simple filters over float buffers at the game's rate.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace bd::sounds::synth {

inline constexpr float kRate = 11025.0f;
inline constexpr float kTwoPi = 6.28318531f;

using Buffer = std::vector<float>;

inline size_t samplesFor(float seconds) { return static_cast<size_t>(seconds * kRate); }
inline float timeOf(size_t i) { return static_cast<float>(i) / kRate; }

// White noise in -1..1 from a fixed seed.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

// A sine whose frequency follows freq(t), phase-continuous.
template <typename FreqFn>
Buffer sweep(float seconds, FreqFn&& freq) {
    Buffer out(samplesFor(seconds));
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = std::sin(phase);
        phase += kTwoPi * freq(timeOf(i)) / kRate;
        if (phase > kTwoPi) phase -= kTwoPi;
    }
    return out;
}

// Multiplies by env(t).
template <typename EnvFn>
void shape(Buffer& b, EnvFn&& env) {
    for (size_t i = 0; i < b.size(); ++i) b[i] *= env(timeOf(i));
}

// Adds src (times gain) into dst starting at the given time, growing dst as needed.
void addAt(Buffer& dst, const Buffer& src, float at, float gain = 1.0f);

// Envelopes: a quick rise then an exponential fall with the given time constant.
float hitEnvelope(float t, float attack, float decay);

// One-pole low-pass and high-pass; cutoff may vary with time.
template <typename CutFn>
void lowPassSweep(Buffer& b, CutFn&& cutoff) {
    float y = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float a = 1.0f - std::exp(-kTwoPi * cutoff(timeOf(i)) / kRate);
        y += a * (b[i] - y);
        b[i] = y;
    }
}
void lowPass(Buffer& b, float cutoff);
void highPass(Buffer& b, float cutoff);

// A resonant band-pass (two-pole) with centre and sharpness q; centre may vary with time.
template <typename CentreFn>
void bandPassSweep(Buffer& b, CentreFn&& centre, float q) {
    float y1 = 0, y2 = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float f = centre(timeOf(i));
        float r = std::exp(-kTwoPi * f / (q * kRate) * 0.5f);
        float c = 2 * r * std::cos(kTwoPi * f / kRate);
        float y = (1 - r) * b[i] + c * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        b[i] = y;
    }
}
void bandPass(Buffer& b, float centre, float q);

// A struck metal or glass: inharmonic partials (frequency, relative level, decay seconds).
struct Partial {
    float freq, level, decay;
};
Buffer ring(float seconds, const std::vector<Partial>& partials);

// Scales to the game's peak and rounds to 16-bit, with a short fade at both ends so no
// sound starts or stops with a click.
std::vector<int16_t> master(Buffer b, float peak);

}  // namespace bd::sounds::synth
