/*
 * Holds the player's settings from file to play and back. Loading parses the text into a scratch
 * copy that replaces the defaults only if the whole file is accepted; saving writes the same words
 * out again. A SettingsRun then keeps the file's values apart from the live ones, so that a
 * command line option does not leak into the file unless the player changes that setting. Key
 * names tie the parts together: the file uses them untranslated, the labels on screen translated,
 * and a key code of 0 means an empty slot throughout.
 */
#include "game/settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/language.h"
#include "world/safe_file.h"

namespace bd {

namespace {

// One action: the word the settings file uses, the label to be translated for the screen, and its
// two default keys, 0 for none. An action's number is its index in the table below, so the order
// there must match the numbers used elsewhere.
struct ActionInfo {
    const char* name;
    const char* label;
    uint8_t keys[2];
};

// The defaults: the arrows and a second set on WASD for walking; the keys of the README.
constexpr ActionInfo kActions[kActionCount] = {
    {"walk-left", tx("Walk left"), {37, 'A'}},
    {"walk-up", tx("Walk up"), {38, 'W'}},
    {"walk-right", tx("Walk right"), {39, 'D'}},
    {"walk-down", tx("Walk down"), {40, 'S'}},
    {"go-on", tx("Go on"), {13, 32}},
    {"restart", tx("Restart level"), {'R', 8}},
    {"previous-level", tx("Previous level"), {'P', 33}},
    {"next-level", tx("Next level"), {'N', 34}},
    {"undo", tx("Undo"), {'U', 'Z'}},
    {"redo", tx("Redo"), {'Y', 0}},
    {"level-list", tx("Level list"), {'L', 0}},
    {"help", tx("Help"), {112, 191}},
    {"pause", tx("Pause"), {19, 'K'}},
    {"info", tx("Level note"), {'I', 0}},
    {"mute", tx("Sound on/off"), {'M', 0}},
    {"whole-map", tx("Whole map (hold)"), {9, 0}},
    {"hint", tx("Hint"), {'H', 0}},
    {"settings", tx("Settings"), {113, 0}},
    {"watch-replay", tx("Best replay"), {'V', 0}},
};

// A key code and its untranslated name.
struct KeyInfo {
    uint8_t vk;
    const char* name;
};

// These names are also what the settings file is read by, so changing one makes files that use the
// old name be refused.
constexpr KeyInfo kNamedKeys[] = {
    {8, tx("Backspace")}, {9, tx("Tab")},      {13, tx("Enter")},    {19, tx("Pause")},  {27, tx("Escape")}, {32, tx("Space")},
    {33, tx("PageUp")},   {34, tx("PageDown")}, {35, tx("End")},     {36, tx("Home")},   {37, tx("Left")},   {38, tx("Up")},
    {39, tx("Right")},    {40, tx("Down")},     {45, tx("Insert")},  {46, tx("Delete")}, {186, ";"},     {187, "="},
    {188, ","},       {189, "-"},       {190, "."},      {191, "/"},     {192, "`"},     {219, "["},
    {220, "\\"},      {221, "]"},       {222, "'"},
};

// Letters, digits, F1..F12 and the keypad's digits are named by rule.
char generated[256][8];

// Builds a name once and keeps it in the static table, so the pointer stays valid for the whole
// run. An empty entry means not built yet. The code must lie within 0 to 255, which keyName checks
// first. For example, 112 gives F1 and 105 gives Pad9.
const char* generatedName(int32_t vk) {
    char* out = generated[vk];
    if (out[0] != '\0') return out;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        out[0] = static_cast<char>(vk);
        out[1] = '\0';
    } else if (vk >= 112 && vk <= 123) {
        std::snprintf(out, 8, "F%d", static_cast<int>(vk - 111));
    } else if (vk >= 96 && vk <= 105) {
        std::snprintf(out, 8, "Pad%d", static_cast<int>(vk - 96));
    } else {
        return nullptr;
    }
    return out;
}

// Compares without regard to ASCII case. The first word is given by its length because it points
// into a line and has no terminator; the second must be terminated.
bool sameWord(const char* a, size_t n, const char* b) {
    if (std::strlen(b) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The words of one line, split at spaces and tabs.
struct Words {
    // Pointers into the caller's line, valid only as long as its bytes are.
    const char* at[5];
    size_t len[5];
    int count;
};

Words split(const char* line, size_t n) {
    Words w{};
    size_t i = 0;
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        size_t start = i;
        while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
        // A sixth word has no room in the arrays, so the count alone records it and the rest of
        // the line is dropped.
        if (w.count == 5) {
            w.count = 6;  // too many
            return w;
        }
        w.at[w.count] = line + start;
        w.len[w.count] = i - start;
        ++w.count;
    }
    return w;
}

// A whole number of at most six digits, possibly negative; 0 when it is none.
int number(const char* s, size_t n, int32_t& out) {
    size_t i = 0;
    bool negative = n > 0 && s[0] == '-';
    if (negative) ++i;
    // Refuses an empty word and a lone minus sign. Six digits at most keep the value within
    // 999999, so the sum below cannot overflow.
    if (i == n || n - i > 6) return 0;
    int32_t v = 0;
    for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        v = v * 10 + (s[i] - '0');
    }
    out = negative ? -v : v;
    return 1;
}

// Returns 0 and leaves out untouched for any other word.
int onOff(const char* s, size_t n, int32_t& out) {
    if (sameWord(s, n, "on")) out = 1;
    else if (sameWord(s, n, "off")) out = 0;
    else return 0;
    return 1;
}

// "auto" (as the system asks: ""), or a language's code as catalogs are named ("en", "de",
// "pt_BR"): two or three small letters, then perhaps "_" and two capitals.
int languageWord(const char* s, size_t n, char (&out)[8]) {
    if (sameWord(s, n, "auto")) {
        out[0] = '\0';
        return 1;
    }
    size_t i = 0;
    while (i < n && s[i] >= 'a' && s[i] <= 'z') ++i;
    if (i < 2 || i > 3) return 0;
    // After the small letters the word must end or have exactly three more characters: "pt_BR" has
    // i at 2 and n at 5. The longest form, such as three letters with a country, is 6 characters,
    // so it fits the 8 bytes with its terminator.
    if (i < n && !(n == i + 3 && s[i] == '_' && s[i + 1] >= 'A' && s[i + 1] <= 'Z' && s[i + 2] >= 'A' && s[i + 2] <= 'Z'))
        return 0;
    std::memcpy(out, s, n);
    out[n] = '\0';
    return 1;
}

// Keeps the first notice only; later ones are dropped. The text comes in untranslated and is
// translated here.
void note(char* notice, size_t size, int line, const char* what) {
    if (notice[0] == '\0') std::snprintf(notice, size, "%s", utf8Format(tr("line %d: %s"), line, utf8Of(tr(what)).c_str()).c_str());
}

}  // namespace

// The starting point for every load, and what a refused file falls back to.
void defaultSettings(Settings& s) {
    // Fields not set below stay zero, among them the language, whose empty string means as the
    // system asks.
    std::memset(&s, 0, sizeof s);
    s.volume = kVolumeMax;
    s.mute = 0;
    s.scaling = ScaleWhole;
    s.fullscreen = 0;
    for (int a = 0; a < kActionCount; ++a) {
        s.keys[a][0] = kActions[a].keys[0];
        s.keys[a][1] = kActions[a].keys[1];
    }
}

const char* actionName(int32_t action) { return action >= 0 && action < kActionCount ? kActions[action].name : ""; }
const char* actionLabel(int32_t action) { return action >= 0 && action < kActionCount ? tr(kActions[action].label) : ""; }

// The untranslated name, or null for a code that is out of range or has no name. Null is also how
// bindKey tells that a key cannot be bound.
const char* keyName(int32_t vk) {
    if (vk <= 0 || vk > 255) return nullptr;
    for (const KeyInfo& k : kNamedKeys)
        if (k.vk == vk) return k.name;
    return generatedName(vk);
}

// The name for the screen, translated. Code 191 is shown as "?" here but stays "/" in the settings
// file, which goes through keyName.
const char* keyLabel(int32_t vk) {
    const char* name = vk == 191 ? "?" : keyName(vk);
    return name != nullptr ? tr(name) : nullptr;
}

// The reverse of keyName, found by trying every code, so both directions share one set of names.
// Returns 0 for an unknown word.
int32_t keyByName(const char* name, size_t length) {
    for (int32_t vk = 1; vk < 256; ++vk) {
        const char* n = keyName(vk);
        if (n != nullptr && sameWord(name, length, n)) return vk;
    }
    return 0;
}

int32_t actionForKey(const Settings& s, int32_t vk) {
    // Zero marks an empty slot and would otherwise match the first action with a free one. Escape
    // is turned away even if a slot holds it.
    if (vk <= 0 || vk == kVkEscape) return -1;
    for (int32_t a = 0; a < kActionCount; ++a)
        if (s.keys[a][0] == vk || s.keys[a][1] == vk) return a;
    return -1;
}

// Puts a key into one slot of an action, or empties the slot when vk is 0. Returns 0 and changes
// nothing for a bad action or slot, for Escape, or for a key without a name, since the file could
// not write that down.
int bindKey(Settings& s, int32_t action, int32_t slot, int32_t vk) {
    if (action < 0 || action >= kActionCount || slot < 0 || slot > 1) return 0;
    if (vk != 0 && (vk == kVkEscape || keyName(vk) == nullptr)) return 0;
    // The key is first taken from wherever it was, the same action's other slot included, so it
    // has one meaning. This must come before the store, or the new binding would be wiped too.
    // Binding R to undo leaves restart with Backspace alone.
    if (vk != 0)
        for (auto& pair : s.keys)
            for (uint8_t& k : pair)
                if (k == vk) k = 0;
    s.keys[action][slot] = static_cast<uint8_t>(vk);
    return 1;
}

// Returns 1 when the file is accepted, perhaps with a notice about something put right, and 0 with
// defaults and a reason when it is refused. The bytes need no terminator, but the notice buffer
// must have room for at least one.
int parseSettings(const char* bytes, size_t size, Settings& out, char* notice, size_t noticeSize) {
    defaultSettings(out);
    notice[0] = '\0';
    // Replaces any milder notice given earlier, since the whole file is now set aside.
    auto refuse = [&](int line, const char* why) {
        defaultSettings(out);
        std::snprintf(notice, noticeSize, "%s", utf8Format(tr("line %d: %s"), line, utf8Of(tr(why)).c_str()).c_str());
        return 0;
    };
    if (size > kSettingsFileMax) {
        defaultSettings(out);
        std::snprintf(notice, noticeSize, "%s", utf8Format(tr("larger than %zu bytes"), kSettingsFileMax).c_str());
        return 0;
    }
    // Filled line by line and copied to out only at the end, so a refusal halfway leaves no
    // mixture behind.
    Settings read = out;
    int keySeen[kActionCount] = {};  // the line that binds the action, 0 for its default keys
    const char* end = bytes + size;
    const char* line = bytes;
    int lineNo = 0;
    while (line < end) {
        ++lineNo;
        const char* eol = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        // The last line may lack its newline.
        if (eol == nullptr) eol = end;
        size_t n = static_cast<size_t>(eol - line);
        if (n > 0 && line[n - 1] == '\r') --n;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            // Checked before comments are skipped, so a comment holding an accented letter also
            // refuses the file.
            if ((c < 32 && c != '\t') || c > 126) return refuse(lineNo, tx("holds bytes that are not text"));
        }
        Words w = split(line, n);
        line = eol + 1;
        if (w.count == 0 || w.at[0][0] == '#') continue;
        // The longest valid line is "key", an action and two keys. The overfull count from split
        // is caught here as well.
        if (w.count > 4) return refuse(lineNo, tx("has too many words"));
        const char* word = w.at[0];
        const size_t len = w.len[0];
        int32_t v = 0;
        if (sameWord(word, len, "volume")) {
            if (w.count != 2 || !number(w.at[1], w.len[1], v)) return refuse(lineNo, tx("volume wants a number 0 to 10"));
            // A number out of range is put right rather than refused: "volume 15" is held to
            // kVolumeMax and "volume -3" to 0.
            if (v < 0 || v > kVolumeMax) {
                note(notice, noticeSize, lineNo, tx("volume held to 0 to 10"));
                v = v < 0 ? 0 : kVolumeMax;
            }
            read.volume = v;
        } else if (sameWord(word, len, "mute") || sameWord(word, len, "fullscreen")) {
            // Either word may have matched, so the first letter then picks the field.
            if (w.count != 2 || !onOff(w.at[1], w.len[1], v)) return refuse(lineNo, tx("wants on or off"));
            (word[0] == 'm' || word[0] == 'M' ? read.mute : read.fullscreen) = v;
        } else if (sameWord(word, len, "finishable-light") || sameWord(word, len, "reduced-motion")) {
            if (w.count != 2 || !onOff(w.at[1], w.len[1], v)) return refuse(lineNo, tx("wants on or off"));
            (word[0] == 'f' || word[0] == 'F' ? read.finishableLight : read.reducedMotion) = v;
        } else if (sameWord(word, len, "language")) {
            if (w.count != 2 || !languageWord(w.at[1], w.len[1], read.language))
                return refuse(lineNo, tx("language wants auto, en or a language's code"));
        } else if (sameWord(word, len, "text-size")) {
            if (w.count == 2 && sameWord(w.at[1], w.len[1], "normal")) read.textSize = TextNormal;
            else if (w.count == 2 && sameWord(w.at[1], w.len[1], "large")) read.textSize = TextLarge;
            else return refuse(lineNo, tx("text-size wants normal or large"));
        } else if (sameWord(word, len, "scaling")) {
            if (w.count == 2 && sameWord(w.at[1], w.len[1], "whole")) read.scaling = ScaleWhole;
            else if (w.count == 2 && sameWord(w.at[1], w.len[1], "fit")) read.scaling = ScaleFit;
            else return refuse(lineNo, tx("scaling wants whole or fit"));
        } else if (sameWord(word, len, "key")) {
            if (w.count < 3) return refuse(lineNo, tx("key wants an action and one or two keys"));
            int32_t action = -1;
            for (int32_t a = 0; a < kActionCount; ++a)
                if (sameWord(w.at[1], w.len[1], kActions[a].name)) action = a;
            if (action < 0) return refuse(lineNo, tx("names no action"));
            if (keySeen[action]) return refuse(lineNo, tx("binds an action a second time"));
            keySeen[action] = lineNo;
            int32_t keys[2] = {0, 0};
            // A key line replaces both slots. "key undo U" gives U and nothing, so the default Z
            // is gone; "none" leaves its slot empty in the same way.
            for (int k = 0; k + 2 < w.count; ++k) {
                if (sameWord(w.at[k + 2], w.len[k + 2], "none")) continue;
                keys[k] = keyByName(w.at[k + 2], w.len[k + 2]);
                if (keys[k] == 0) return refuse(lineNo, tx("names a key this game does not know"));
            }
            if (keys[0] == kVkEscape || keys[1] == kVkEscape) {
                // Escape always goes back: the action keeps its default keys.
                note(notice, noticeSize, lineNo, tx("Escape cannot be bound (it always goes back)"));
                continue;
            }
            read.keys[action][0] = static_cast<uint8_t>(keys[0]);
            read.keys[action][1] = static_cast<uint8_t>(keys[1]);
        } else {
            return refuse(lineNo, tx("is no setting of this game"));
        }
    }
    // A key given to two actions: what the file binds wins over a default, and of two lines of
    // the file the first wins.
    auto before = [&](int32_t b, int32_t a) {
        if ((keySeen[b] != 0) != (keySeen[a] != 0)) return keySeen[b] != 0;
        return keySeen[b] != 0 ? keySeen[b] < keySeen[a] : b < a;
    };
    for (int32_t a = 0; a < kActionCount; ++a)
        for (int slot = 0; slot < 2; ++slot) {
            // A key is dropped only when some higher-ranked action still holds it. The
            // highest-ranked holder is never outranked, so one always keeps the key, whatever
            // order the actions are visited in.
            const uint8_t k = read.keys[a][slot];
            if (k == 0) continue;
            for (int32_t b = 0; b < kActionCount; ++b) {
                if (b == a || (read.keys[b][0] != k && read.keys[b][1] != k) || !before(b, a)) continue;
                read.keys[a][slot] = 0;
                // Losing a default is silent; only a key the player wrote down is worth a notice.
                if (notice[0] == '\0' && keySeen[a] != 0)
                    // TRANSLATORS: a key's and an action's names as the settings file writes them.
                    std::snprintf(notice, noticeSize, "%s",
                                  utf8Format(tr("the key %s is bound twice; %s keeps it"), keyName(k), kActions[b].name).c_str());
                break;
            }
        }
    out = read;
    return 1;
}

// Writes the settings as parseSettings reads them. Returns the length without the terminator, or 0
// when the text does not fit, in which case out may hold an unfinished part.
size_t formatSettings(const Settings& s, char* out, size_t room) {
    size_t n = 0;
    auto put = [&](const char* text) {
        const size_t len = std::strlen(text);
        if (n + len + 1 > room) {
            // One past the room serves as a failed mark: each later put then fails too, and the
            // final test returns 0.
            n = room + 1;
            return;
        }
        std::memcpy(out + n, text, len);
        n += len;
        out[n] = '\0';
    };
    char line[160];
    put("# Barrowdeep settings (the game rewrites this file when you change them in the game)\n");
    std::snprintf(line, sizeof line,
                  "volume %d\nmute %s\nscaling %s\nfullscreen %s\nfinishable-light %s\nreduced-motion %s\n",
                  static_cast<int>(s.volume), s.mute ? "on" : "off", s.scaling == ScaleFit ? "fit" : "whole",
                  s.fullscreen ? "on" : "off", s.finishableLight ? "on" : "off", s.reducedMotion ? "on" : "off");
    put(line);
    // An empty language is written as "auto", which reads back as empty.
    std::snprintf(line, sizeof line, "language %s\ntext-size %s\n", s.language[0] != '\0' ? s.language : "auto",
                  s.textSize == TextLarge ? "large" : "normal");
    put(line);
    // Every action gets a line, defaults included, so on the next load the whole key set comes
    // from the file.
    for (int32_t a = 0; a < kActionCount; ++a) {
        const char* k0 = keyName(s.keys[a][0]);
        const char* k1 = keyName(s.keys[a][1]);
        std::snprintf(line, sizeof line, "key %s %s %s\n", kActions[a].name, k0 ? k0 : "none", k1 ? k1 : "none");
        put(line);
    }
    return n > room ? 0 : n;
}

// Returns 1 only for a file that was read and accepted. On 0 the defaults are in place, and the
// notice tells the cases apart: empty for a missing file, a reason for a refused one.
int loadSettingsFrom(const char* path, Settings& out, char* notice, size_t noticeSize) {
    defaultSettings(out);
    notice[0] = '\0';
    std::string bytes, why;
    switch (readFileSafely(path, kSettingsFileMax, bytes, why)) {
        case ReadResult::Missing: return 0;  // no file: the defaults, quietly
        case ReadResult::Refused: std::snprintf(notice, noticeSize, "%s", why.c_str()); return 0;
        case ReadResult::Read: break;
    }
    return parseSettings(bytes.data(), bytes.size(), out, notice, noticeSize);
}

int saveSettingsTo(const char* path, const Settings& s, char* why, size_t room) {
    // The buffer is as large as the biggest file the loader takes, so what is saved here is not
    // refused for its size.
    char text[kSettingsFileMax];
    const size_t n = formatSettings(s, text, sizeof text);
    WriteFailure failure;
    if (n != 0 && writeFileSafely(path, text, n, &failure)) return 1;
    if (why != nullptr && room > 0) std::snprintf(why, room, "%s", writeFailureText(failure).c_str());
    return 0;
}

// Starts play from the file's values with the command line's laid over them. Each bit in
// overridden marks a field whose live value must stay out of the file.
void startSettingsRun(SettingsRun& run, const Settings& file, const Settings& commandLine, uint32_t overridden) {
    run.file = file;
    run.live = file;
    run.overridden = overridden;
    if (overridden & FieldVolume) run.live.volume = commandLine.volume;
    if (overridden & FieldMute) run.live.mute = commandLine.mute;
    if (overridden & FieldScaling) run.live.scaling = commandLine.scaling;
    if (overridden & FieldFullscreen) run.live.fullscreen = commandLine.fullscreen;
    // Taken after the overrides, so that they don't count as changes by the player.
    run.seen = run.live;
}

// Carries the player's changes into the file's copy and returns nonzero when it must be saved.
// With volume 7 in the file and 3 from the command line, toggling mute keeps 7 in the file; moving
// the volume to 4 ends the override and stores 4.
int takeSettingsChange(SettingsRun& run) {
    struct Field {
        uint32_t bit;
        int32_t Settings::*value;
    };
    static constexpr Field kFields[] = {{FieldVolume, &Settings::volume},
                                        {FieldMute, &Settings::mute},
                                        {FieldScaling, &Settings::scaling},
                                        {FieldFullscreen, &Settings::fullscreen}};
    const Settings before = run.file;
    for (const Field& f : kFields) {
        // A live value that differs from the last one seen was changed in play. The bit must be
        // cleared before the next line tests it, or the new value would miss this save.
        if (run.live.*f.value != run.seen.*f.value) run.overridden &= ~f.bit;
        if (!(run.overridden & f.bit)) run.file.*f.value = run.live.*f.value;
    }
    std::memcpy(run.file.keys, run.live.keys, sizeof run.file.keys);
    run.file.finishableLight = run.live.finishableLight;  // no command line option sets these
    run.file.reducedMotion = run.live.reducedMotion;
    std::memcpy(run.file.language, run.live.language, sizeof run.file.language);
    run.file.textSize = run.live.textSize;
    run.seen = run.live;
    // Compares the file's copy before and after, so a change that affects only overridden or
    // unchanged values asks for no write.
    return std::memcmp(&before, &run.file, sizeof before) != 0;
}

}  // namespace bd
