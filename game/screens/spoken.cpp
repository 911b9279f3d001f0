// What the screens say for a screen reader, beside what they draw: the level's note as it shows,
// the lines and hints told to the player, the open screen's chosen entry, the touch menu's
// buttons as it opens, and the card of a finished level. The page writes the last line into a live region; it is kept in UTF-8.
#include "game/screens/screen.h"

#include <cstdio>
#include <cstring>

#include "game/catalog.h"
#include "game/language.h"
#include "game/settings.h"

namespace bd {

namespace {

// The game's one-byte text as UTF-8: its marks as words or left out, the letters beyond ASCII
// as their code points.
void toUtf8(const char* text, char* out, size_t room) {
    size_t n = 0;
    auto put = [&](uint32_t c) {
        char bytes[4];
        size_t k = 0;
        if (c < 0x80) {
            bytes[k++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[k++] = static_cast<char>(0xC0 | c >> 6);
            bytes[k++] = static_cast<char>(0x80 | (c & 63));
        } else {
            bytes[k++] = static_cast<char>(0xE0 | c >> 12);
            bytes[k++] = static_cast<char>(0x80 | ((c >> 6) & 63));
            bytes[k++] = static_cast<char>(0x80 | (c & 63));
        }
        if (n + k >= room) return;
        std::memcpy(out + n, bytes, k);
        n += k;
    };
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const unsigned char c = *p;
        if (c == static_cast<unsigned char>(kMarkDot)) put(',');
        else if (c == static_cast<unsigned char>(kMarkEllipsis)) put(0x2026);
        else if (c < 0x20) continue;  // the other marks are pictures
        else if (c >= 128 && c < 136) put(kGameLetters[c - 128]);
        else put(c);
    }
    out[n] = '\0';
}

}  // namespace

void screensSay(Screens& s, const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    toUtf8(text, s.spoken, sizeof s.spoken);
    s.spokenCount += 1;
}

void screensSayHint(Screens& s, const char* text) {
    if (std::strcmp(text, s.saidHint) == 0) return;
    std::snprintf(s.saidHint, sizeof s.saidHint, "%s", text);
    screensSay(s, text);
}

}  // namespace bd

namespace bd::screens {

void sayNote(const Game& game, Screens& s) {
    const int32_t level = game.progress.level;
    if (level < 0 || level >= kLevelCount) return;
    char keys[240], line[sizeof s.spoken];
    noteKeys(game, s, keys, sizeof keys);
    const char* title = titleOf(s, level);
    const char* note = s.texts != nullptr ? s.texts->note[level] : "";
    // A long note is cut: the region holds what fits.
    // TRANSLATORS: the level's number, ": " and its title when it has one, its note, then the keys line.
    const int wrote = std::snprintf(line, sizeof line, tr("Level %d%s%s. %s%s%s"), static_cast<int>(level), title[0] ? ": " : "",
                                    title, note, keys[0] != '\0' ? " " : "", keys);
    if (wrote > 0) screensSay(s, line);
}

void sayTouchMenu(Screens& s) {
    screensSay(s, tr("Menu: Restart Level, Previous Level, Next Level, Undo, Levels, Hint, Reverse Screen, Exit Game; "
                     "the cross at the top right closes it."));
}

void sayPicture(const Game& game, Screens& s) {
    const char* goOn = s.byTouch ? tr("Tap the picture to go on.") : tr("Enter or an arrow key goes on; Escape pauses.");
    char line[sizeof s.spoken];
    switch (game.pictureIndex) {
        case 0:
            std::snprintf(line, sizeof line, "%s %s", tr("Barrowdeep, a puzzle beneath the hills."),
                          s.byTouch ? tr("Tap the picture to start.") : tr("Press an arrow key, or Enter to start at once."));
            break;
        case 1:
            std::snprintf(line, sizeof line, "%s %s",
                          tr("Controls: the arrows walk and push; Enter or Space goes on; U or Z undoes a move, Y redoes; R or "
                             "Backspace restarts the level; H gives a hint; L the level list; F1 every key; Escape goes back, "
                             "pauses and quits; a click opens the menu. Drop every ball into a basket, then walk out."),
                          goOn);
            break;
        default:
            std::snprintf(line, sizeof line, "%s %s", tr("The End. You have found the heart of the barrow. Thank you for playing."), goOn);
            break;
    }
    screensSay(s, line);
}

void sayCard(Screens& s) {
    char line[sizeof s.spoken], time[16];
    formatTime(s.cardFrames, time, sizeof time);
    std::snprintf(line, sizeof line, tr("Level %d done: %d moves, %s.%s Any key or a tap: the next level."),
                  static_cast<int>(s.cardLevel), static_cast<int>(s.cardMoves), time,
                  s.cardNewBest ? tr(" New best!") : "");
    screensSay(s, line);
}

void sayOpenScreen(const Game& game, Screens& s) {
    char line[sizeof s.spoken], keys[40];
    const int32_t i = s.selected;
    switch (s.open) {
        case ScreenPause:
            std::snprintf(line, sizeof line, tr("Paused: %s, %d of %d"), tr(pauseEntry(i)), static_cast<int>(i + 1),
                          static_cast<int>(kPauseEntryCount));
            break;
        case ScreenLevelList: {
            if (i >= levelCount(s)) {
                // Past the levels: a source that does not load (its reason), or My levels.
                const LevelSetEntry* e = unloaded(s, i - levelCount(s));
                std::snprintf(line, sizeof line, tr("Levels: %s"), e != nullptr ? e->reason.c_str() : tr("My levels"));
                break;
            }
            const LevelResult r = resultOf(s, i);
            const char* title = titleOf(s, i);
            const bool reached = i <= game.progress.highestLevel;
            std::snprintf(line, sizeof line, tr("Levels: level %d%s%s%s"), static_cast<int>(i), title[0] ? ", " : "", title,
                          !reached ? tr(", not reached yet") : r.finished || i < game.progress.highestLevel ? tr(", finished") : "");
            break;
        }
        case ScreenSettings: {
            const int32_t action = i - kSettingValues;
            if (action >= 0 && action < kActionCount) {
                keysOf(s, action, keys, sizeof keys);
                std::snprintf(line, sizeof line, tr("Settings: %s, keys %s"), actionLabel(action), keys);
            } else {
                std::snprintf(line, sizeof line, "%s", tr("Settings"));
            }
            break;
        }
        case ScreenHelp: {
            // Every action with its keys, as the screen lists them.
            int32_t n = std::snprintf(line, sizeof line, "%s", tr("Controls."));
            for (int32_t a = 0; a < kActionCount && n > 0 && n < static_cast<int32_t>(sizeof line); ++a) {
                keysOf(s, a, keys, sizeof keys);
                n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %s: %s.", actionLabel(a), keys);
            }
            break;
        }
        default: return;
    }
    screensSay(s, line);
}

}  // namespace bd::screens
