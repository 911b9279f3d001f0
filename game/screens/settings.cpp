// Settings: the volume, the sound, the picture's fit, full screen, the finishable light, reduced
// motion, the language, the text size, and two keys for every action, each bound by pressing it.
#include "game/screens/screen.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/controls.h"
#include "game/language.h"
#include "game/settings.h"

namespace bd::screens {

namespace {

int32_t settingsRows() { return kSettingValues + kActionCount; }

// Where the rows lie in the text size in effect: below the heading, above the line of keys at
// the foot (wrapped to as many lines as it needs).
struct SettingsLayout {
    int32_t top, row, shown;  // the first row's top, a row's height, the rows shown
    int32_t value, slotW;     // where the values and the first key slot start; a key slot's width
                              // (in the large size the values end at the right instead)
    int32_t titleBase, rule;
};

const char* settingsFoot(const Screens& s) {
    return s.selected < kSettingValues ? tr("Left/Right: change   Backspace: back")
                                       : tr("Left/Right: key   Enter: new key   Delete: none   Backspace: back");
}

SettingsLayout settingsLayout(const Screens& s) {
    const int large = largeText();
    SettingsLayout l = large ? SettingsLayout{44, 24, 0, 160, 73, 32, 37} : SettingsLayout{36, 16, 0, 150, 80, 24, 29};
    int32_t starts[3], lengths[3];
    const int32_t footLines = wrapText(faceSmall(), settingsFoot(s), 296, starts, lengths, 3);
    const int32_t footTop = 229 - footLines * faceSmall().lineHeight;
    l.shown = (footTop - l.top) / l.row;
    if (l.shown > 11) l.shown = 11;
    return l;
}

// The languages the Language row offers, in turn: as the system asks, English, then every
// language whose catalog is in the data folder.
int32_t languageChoices(const char* (&codes)[2 + std::size(kShippedLanguages)]) {
    int32_t n = 0;
    codes[n++] = "";
    codes[n++] = "en";
    for (const char* code : kShippedLanguages)
        if (languageAvailable(code)) codes[n++] = code;
    return n;
}

// A language by its own name, as its speakers look for it.
const char* languageName(const char* code) {
    if (code[0] == '\0') return tr("from the system");
    if (std::strcmp(code, "en") == 0) return "English";
    if (std::strcmp(code, "de") == 0) return "Deutsch";
    if (std::strcmp(code, "fr") == 0) return "Fran\xe7" "ais";
    return code;
}

void drawSettings(const Screens& s, const Ink& ink) {
    const SettingsLayout l = settingsLayout(s);
    drawPlate(ink, 4, 4, 312, 232, 255);
    drawTextAligned(ink, faceTitle(), 160, l.titleBase, tr("Settings"), colour::gold, Align::Centre);
    fillRect(ink, 100, l.rule, 120, 1, colour::goldDark);
    if (s.settings == nullptr) return;
    const Settings& st = *s.settings;
    const char* on = tr("on");
    const char* off = tr("off");
    char line[96];
    for (int32_t i = 0; i < l.shown; ++i) {
        const int32_t row = s.top + i;
        if (row >= settingsRows()) break;
        const int32_t y = l.top + i * l.row;
        const int32_t base = y + (l.row - 1 + faceBold().ascent) / 2 - 1;
        const bool sel = row == s.selected;
        if (sel) fillRect(ink, 10, y, 300, l.row - 1, colour::highlight, 220);
        const uint16_t text = sel ? colour::pale : colour::parchment;
        if (row < kSettingValues) {
            const char* names[kSettingValues] = {tr("Volume"),           tr("Sound"),          tr("Picture"),
                                                 tr("Full screen"),      tr("Finishable light"), tr("Reduced motion"),
                                                 tr("Language"),         tr("Text size")};
            drawText(ink, faceBold(), 20, base, names[row], text);
            if (row == 0) {
                const int32_t step = scaled(9, largeText()), bar = (l.row - 1) / 2, x0 = largeText() ? 150 : l.value;
                for (int32_t k = 0; k < kVolumeMax; ++k)
                    fillRect(ink, x0 + k * step, y + (l.row - 1 - bar) / 2, step - 2, bar,
                             k < st.volume ? colour::gold : colour::goldDark, k < st.volume ? 255 : 120);
                std::snprintf(line, sizeof line, "%d", static_cast<int>(st.volume));
                drawText(ink, faceBold(), x0 + kVolumeMax * step + 6, base, line, text);
            } else {
                const char* value = row == 1   ? (s.noSoundDevice ? tr("no sound device") : st.mute ? tr("off (M)") : tr("on (M)"))
                                    : row == 2 ? (st.scaling == ScaleFit ? tr("fit the window") : tr("whole multiples"))
                                    : row == 3 ? (st.fullscreen ? on : off)
                                    : row == 4 ? (st.finishableLight ? on : off)
                                    : row == 5 ? (st.reducedMotion ? on : off)
                                    : row == 6 ? languageName(st.language)
                                               : (st.textSize == TextLarge ? tr("large") : tr("normal"));
                std::snprintf(line, sizeof line, "%c %s %c", kMarkLeft, value, kMarkRight);
                if (largeText()) drawTextAligned(ink, faceBold(), 306, base, line, text, Align::Right);
                else drawText(ink, faceBold(), l.value, base, line, text);
            }
        } else {
            const int32_t action = row - kSettingValues;
            drawText(ink, faceSmall(), 20, base, actionLabel(action), text, 0);
            for (int slot = 0; slot < 2; ++slot) {
                const int32_t x = l.value + slot * l.slotW;
                const bool here = sel && s.capture == 0 && slot == s.slot;
                const char* name = keyLabel(st.keys[action][slot]);
                if (sel && s.capture != 0) {
                    // The key awaited takes the room of both.
                    if (s.capture == slot + 1) drawText(ink, faceBold(), l.value, base, tr("press a key"), colour::gold);
                    continue;
                }
                if (here) fillRect(ink, x - 3, y + 1, l.slotW - 6, l.row - 3, colour::goldDark, 200);
                // In the large size the key names take the small face, to fit their slots.
                drawText(ink, largeText() ? faceSmall() : faceBold(), x, base, name != nullptr ? name : "-",
                         name != nullptr ? text : colour::dim);
            }
        }
    }
    drawFoot(ink, settingsFoot(s), 228);
}

void changeSetting(Screens& s, int32_t step) {
    if (s.settings == nullptr) return;
    Settings& st = *s.settings;
    switch (s.selected) {
        case 0:
            st.volume += step;
            if (st.volume < 0) st.volume = 0;
            if (st.volume > kVolumeMax) st.volume = kVolumeMax;
            break;
        case 1: st.mute = !st.mute; break;
        case 2: st.scaling = st.scaling == ScaleFit ? ScaleWhole : ScaleFit; break;
        case 3: st.fullscreen = !st.fullscreen; break;
        case 4: st.finishableLight = !st.finishableLight; break;
        case 5: st.reducedMotion = !st.reducedMotion; break;
        case 6: {
            const char* codes[2 + std::size(kShippedLanguages)];
            const int32_t n = languageChoices(codes);
            int32_t at = 0;
            while (at < n && std::strcmp(codes[at], st.language) != 0) ++at;
            at = at == n ? 0 : (at + step + n) % n;
            std::snprintf(st.language, sizeof st.language, "%s", codes[at]);
            break;
        }
        case 7: st.textSize = st.textSize == TextLarge ? TextNormal : TextLarge; break;
        default: return;
    }
    changed(s);
}

void settingsKeys(Game& game, Screens& s) {
    if (s.capture != 0) return;  // the window hands the next key to screensCaptureKey
    const int32_t rows = settingsRows();
    if (pressed(game, kSeenUp)) s.selected = (s.selected + rows - 1) % rows;
    if (pressed(game, kSeenDown)) s.selected = (s.selected + 1) % rows;
    const SettingsLayout l = settingsLayout(s);
    if (s.selected < s.top) s.top = s.selected;
    if (s.selected >= s.top + l.shown) s.top = s.selected - l.shown + 1;
    const bool left = pressed(game, kSeenLeft), right = pressed(game, kSeenRight);
    if (s.selected < kSettingValues) {
        if (left) changeSetting(s, -1);
        if (right) changeSetting(s, +1);
        if (pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2)) changeSetting(s, +1);
    } else {
        if (left) s.slot = 0;
        if (right) s.slot = 1;
        if (pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2)) s.capture = s.slot + 1;
        if (pressed(game, 46) && s.settings != nullptr) {
            s.settings->keys[s.selected - kSettingValues][s.slot] = 0;
            changed(s);
        }
    }
    int32_t x = 0, y = 0;
    if (tapOf(game, s, x, y) && y >= l.top && y < l.top + l.shown * l.row) {
        const int32_t row = s.top + (y - l.top) / l.row;
        if (row < rows) {
            s.selected = row;
            if (row < kSettingValues) changeSetting(s, x < 200 ? -1 : +1);
            else if (x >= l.value - 3) {
                s.slot = x >= l.value + l.slotW - 3 ? 1 : 0;
                s.capture = s.slot + 1;
            }
        }
    }
    if (pressedEither(game, kKeyRestart, kKeyRestart2)) s.open = ScreenNone;
}

void drawSettingsScreen(const Game&, const Screens& s, const Ink& ink) { drawSettings(s, ink); }

// A key awaited for a row is no longer awaited once the screen closes.
void closeSettings(Screens& s) { s.capture = 0; }

}  // namespace

const Screen kSettingsScreen = {nullptr, settingsKeys, drawSettingsScreen, closeSettings};

}  // namespace bd::screens

namespace bd {

// The key the settings screen waits for, bound to the row chosen.
int screensCaptureKey(Screens& s, int32_t vk) {
    if (s.open != ScreenSettings || s.capture == 0 || s.settings == nullptr) return 0;
    const int32_t row = s.selected - screens::kSettingValues;
    if (row >= 0 && row < kActionCount) bindKey(*s.settings, row, s.capture - 1, vk);
    s.capture = 0;
    s.dirty |= 1;
    screens::changed(s);
    return 1;
}

}  // namespace bd
