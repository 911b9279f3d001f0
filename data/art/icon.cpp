#include "data/art/icon.h"

#include "data/art/kit.h"

namespace art {

Canvas appIcon(int size) {
    Canvas cv(size, size);
    const float s = F(size);
    auto u = [s](float v) { return v * s; };  // unit square to pixels

    // The barrow's stone face, rounded, lit from the upper left.
    fill(cv, roundBox(u(0.04f), u(0.04f), u(0.96f), u(0.96f), u(0.16f)), [&](float x, float y) {
        float light = 1.15f - 0.45f * (x + y) / (2 * s);
        return tone(pal::wallBase, light);
    });
    // Courses of stone, only where there are pixels enough to show them.
    if (size >= 48) {
        Rgba joint = withAlpha(pal::mortar, 0.55f);
        for (float row : {0.30f, 0.55f, 0.80f})
            fill(cv, box(u(0.04f), u(row) - s * 0.008f, u(0.96f), u(row) + s * 0.008f), joint);
    }
    // The dark doorway: an arch.
    Sdf arch = unite(box(u(0.28f), u(0.42f), u(0.72f), u(0.90f)), circle(u(0.50f), u(0.42f), u(0.22f)));
    fill(cv, arch, tone(pal::ink, 1.4f));
    // Its frame of dressed stone.
    fill(cv, subtract(unite(box(u(0.22f), u(0.42f), u(0.78f), u(0.90f)), circle(u(0.50f), u(0.42f), u(0.28f))), arch),
         pal::copperDark);
    // The golden ball before the door.
    const float bx = u(0.50f), by = u(0.70f), br = u(0.17f);
    fill(cv, circle(bx, by, br), [&](float x, float y) { return sphereLit(pal::gold, bx, by, br, x, y, 0.8f); });
    if (size >= 32) outline(cv, pal::ink, 0.5f);
    return cv;
}

}  // namespace art
