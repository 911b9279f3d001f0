/*
 * Layers, filters and levels float buffers for the recipes. Layers are summed with addAt, where
 * amplitudes may pass 1, and master comes last to set the final level. The fixed-frequency filters
 * pass a constant function to the header's sweeping templates, so both share one loop.
 */
#include "data/sounds/synth.h"

#include <algorithm>

namespace bd::sounds::synth {

void addAt(Buffer& dst, const Buffer& src, float at, float gain) {
    size_t start = samplesFor(at);
    // Grows with zeros, so a gap before a late layer is silence; a longer dst keeps its length.
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[start + i] += src[i] * gain;
}

float hitEnvelope(float t, float attack, float decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

void lowPass(Buffer& b, float cutoff) {
    lowPassSweep(b, [cutoff](float) { return cutoff; });
}

void highPass(Buffer& b, float cutoff) {
    // Filtering works in place, so the low part needs its own copy to subtract.
    Buffer low = b;
    lowPass(low, cutoff);
    for (size_t i = 0; i < b.size(); ++i) b[i] -= low[i];
}

void bandPass(Buffer& b, float centre, float q) {
    bandPassSweep(b, [centre](float) { return centre; }, q);
}

Buffer ring(float seconds, const std::vector<Partial>& partials) {
    Buffer out(samplesFor(seconds), 0.0f);
    for (const Partial& p : partials)
        for (size_t i = 0; i < out.size(); ++i) {
            float t = timeOf(i);
            out[i] += p.level * std::sin(kTwoPi * p.freq * t) * std::exp(-t / p.decay);
        }
    return out;
}

std::vector<int16_t> master(Buffer b, float peak) {
    // Take out any offset first, so that the peak is the sound's own.
    float mean = 0;
    for (float v : b) mean += v;
    if (!b.empty()) mean /= static_cast<float>(b.size());
    for (float& v : b) v -= mean;
    // At most a quarter each, so the fades never overlap: normally 44 samples, and none below four
    // samples.
    size_t fade = std::min(b.size() / 4, samplesFor(0.004f));
    for (size_t i = 0; i < fade; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(fade);
        b[i] *= k;
        b[b.size() - 1 - i] *= k;
    }
    // Measured after the fades, which may lower the peak; silence gets gain 0 instead of a
    // division by zero.
    float top = 0;
    for (float v : b) top = std::max(top, std::abs(v));
    float gain = top > 0 ? peak / top : 0.0f;
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        long v = std::lround(b[i] * gain);
        out[i] = static_cast<int16_t>(std::clamp(v, -static_cast<long>(peak), static_cast<long>(peak)));
    }
    return out;
}

}  // namespace bd::sounds::synth
