/*
 * Reads the command line into an Options and writes the texts that describe it: what --help
 * prints, and the OPTIONS and CONTROLS entries of the man page. kOptionDocs and kControlDocs feed
 * both descriptions; usage() passes their texts through tr(), while manOptions() and manControls()
 * skip tr() and escape them for troff. parseArguments does not read the tables: it compares names
 * in a chain of its own, so a new option needs a row in the table and a branch there. It stops at
 * the first argument it cannot take.
 */
#include "platform/desktop/options.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>

#include "game/language.h"
#include "game/settings.h"
#include "world/datafolder.h"

namespace bd::shell {

// The command line's options, one row each: --help and the man page barrowdeep(6) are made from
// this table, and the tests check that the parser takes every row.
const OptionDoc kOptionDocs[] = {
#ifdef _WIN32
    // xgettext:no-c-format
    {"--root", "DIR", "C:\\Games",
     tx("the folder that holds the game's data folder \"Barrowdeep\"; without it\n"
     "the data is looked for in %BARROWDEEP_ROOT%\\Barrowdeep, in the folder the\n"
     "registry value HKEY_LOCAL_MACHINE\\Software\\Barrowdeep names, beside\n"
     "barrowdeep.exe, then in %APPDATA%\\Barrowdeep")},
#else
    {"--root", "DIR", "/opt/games",
     tx("the folder that holds the game's data folder \"Barrowdeep\"; without it\n"
     "the data is looked for in $BARROWDEEP_ROOT/Barrowdeep, then barrowdeep/ in\n"
     "$XDG_DATA_HOME (~/.local/share), in each of $XDG_DATA_DIRS and where the\n"
     "game was installed: there only a complete set, the newest of them")},
#endif
    {"--mute", nullptr, nullptr, tx("play without sound; no audio device is opened")},
    {"--volume", "N", "7", tx("sound volume 0 to 10 for this run")},
    {"--scale", "N", "2", tx("open the window at N times the picture's size (1 to 10; 3 unless given)")},
    {"--fit", nullptr, nullptr, tx("let the picture fill the window at any size (keeping its shape)")},
    {"--whole", nullptr, nullptr, tx("show the picture at whole multiples of its size only")},
    {"--fullscreen", nullptr, nullptr, tx("start on the whole screen")},
    {"--windowed", nullptr, nullptr, tx("start in a window")},
    {"--watch", "LEVEL SCRIPT", "0 replay.txt", tx("play back a replay or solution of a level reached (0 to 50)")},
    {"--levels", "DIR", "my-levels", tx("play a set of your own: the level sources NAME.txt of DIR in the order\n"
     "of their names (NAME.solution beside one gives its hints); its progress\n"
     "and replays are kept apart from the main set's")},
    {"--watch-files", nullptr, nullptr, tx("with --levels: a level source changed on disk is loaded again at once\n"
     "(a level being played starts afresh; one that no longer loads says why\n"
     "and its last good version plays on)")},
    {"--edit", "[FILE.txt]", "my-level.txt", tx("open the level editor on FILE.txt (a new level when it is missing),\n"
     "or on a new level that Save puts in levels/ of the per-user folder")},
    {"--help", nullptr, nullptr, tx("show the options and the controls, and exit")},
    {"--version", nullptr, nullptr, tx("show the version and exit")},
};
// The header declares the table without a size, so other files cannot use sizeof on it; the count
// is worked out here, where the rows are known.
const int kOptionDocCount = static_cast<int>(sizeof kOptionDocs / sizeof kOptionDocs[0]);

// The controls with their default keys, for --help and the man page (the settings screen
// changes the keys).
const ControlDoc kControlDocs[] = {
    {tx("arrow keys or WASD"), tx("move the hero the way the key points")},
    {tx("Enter or Space"), tx("leave a picture, go on")},
    {tx("P or Page Up"), tx("previous level")},
    {tx("N or Page Down"), tx("next level")},
    {tx("R or Backspace"), tx("restart the level")},
    {tx("U or Z / Y"), tx("undo the last move (a restart too) / redo what was undone\n(also Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z)")},
    {"V", tx("watch your best replay of the level")},
    {"1 2 4 8", tx("while a replay plays: its speed; Space pauses, . steps a frame;\na move, undo or restart takes over from the replay")},
    {"L", tx("the level list")},
    {"I", tx("the level's note again")},
    {tx("Tab (held)"), tx("the whole map of a large level")},
    {"H", tx("a hint")},
    {tx("F1 or ?"), tx("all the controls")},
    {tx("Pause or K"), tx("pause")},
    {"F2", tx("settings")},
    {"M", tx("sound on and off")},
    {tx("Escape"), tx("back: closes the open screen, the note or the touch menu; in play,\nthe pause menu (go on, level list, controls, settings, quit)")},
    {tx("Ctrl+Q"), tx("exit the game (closing the window does the same)")},
    {tx("F11 or Alt+Enter"), tx("full screen on and off")},
    {tx("mouse click"), tx("a tap on the screen: opens the touch menu (restart, previous and\nnext level, undo, level list, hint, reverse screen, exit)")},
#ifndef _WIN32
    {tx("game controller"), tx("d-pad or left stick moves, A leaves a picture, B restarts,\nthe shoulder buttons change the level, X undoes, Y redoes,\nStart shows the level list, Back exits")},
#endif
};
// Differs between platforms: the game controller row is left out on Windows, so a loop elsewhere
// must take its bound from here.
const int kControlDocCount = static_cast<int>(sizeof kControlDocs / sizeof kControlDocs[0]);

namespace {

// `text` with every line after the first indented to `indent` columns.
void appendIndented(std::string& out, const char* text, int indent) {
    // The blanks follow each newline at once, so a text should not end in one: that would add a
    // line of nothing but blanks.
    for (const char* p = text; *p != '\0'; ++p) {
        out += *p;
        if (*p == '\n') out.append(static_cast<size_t>(indent), ' ');
    }
    out += '\n';
}

// A name and its text in two columns, the text on a line of its own when the name is wide.
void appendRow(std::string& out, const std::string& name, const char* text, int column) {
    out += "  " + name;
    // The name starts two columns in and needs at least two blanks behind it. With column 17,
    // "--root DIR" (10 characters) gets 5 blanks and its text starts at 17; a name of 14 or more,
    // such as "--watch LEVEL SCRIPT", sends its text to the next line, at the same column.
    if (static_cast<int>(name.size()) + 2 < column - 1) {
        out.append(static_cast<size_t>(column - 2 - static_cast<int>(name.size())), ' ');
    } else {
        out += '\n';
        out.append(static_cast<size_t>(column), ' ');
    }
    appendIndented(out, text, column);
}

// In the player's language, in the game's encoding (turned into UTF-8 as a whole).
std::string usage() {
    // Has to come before the first tr() below, since the translations depend on the language.
    ensureGameLanguage();
    std::string out = tr("Usage: barrowdeep [--root DIR] [--mute] [--volume N] [--scale N] [--fit | --whole]\n"
                         "                  [--fullscreen | --windowed] [--watch LEVEL SCRIPT]\n"
                         "                  [--levels DIR [--watch-files]] [--edit [FILE.txt]]\n"
                         "Barrowdeep, a puzzle game: steer the hero through 51 underground levels to the exit.\n");
    out += "\n";
    // Name and argument word share the left column and stay untranslated; only the description
    // goes through tr().
    for (const OptionDoc& o : kOptionDocs)
        appendRow(out, std::string(o.name) + (o.argument != nullptr ? std::string(" ") + o.argument : ""), tr(o.text), 17);
    out += "\n";
#ifdef _WIN32
    out += tr("Your progress is kept in the data folder, or in %APPDATA%\\Barrowdeep when the game\n"
              "cannot write there.\n");
#else
    out += tr("Your progress is kept in $XDG_DATA_HOME/barrowdeep/ (~/.local/share/barrowdeep/).\n");
#endif
    out += "\n";
    out += tr("The options hold for this run only; the settings screen (F2) keeps its choices in\n"
              "settings.txt in the per-user folder.\n");
    out += "\n";
    out += tr("Controls (the settings screen changes the keys):\n");
    // With column 22 the longest name that keeps its text beside it has 18 characters, which
    // "arrow keys or WASD" just meets. The keys are translated too, so a longer translation moves
    // its text to the next line.
    for (const ControlDoc& c : kControlDocs) appendRow(out, tr(c.keys), tr(c.what), 22);
    out += "\n";
    out += tr("Leaving in the middle of a level (Quit in the pause menu, Ctrl+Q, closing the window)\n"
              "brings you back to it, with its undo history, at the next start.\n");
    // Converted once, at the end: until here all pieces are in one encoding, and appendRow has
    // measured the names in it.
    return utf8Of(out.c_str());
}

// Text as troff shows it: minus signs and backslashes escaped, new lines as spaces.
std::string troff(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        // "--watch-files" comes out as "\-\-watch\-files". Turning newlines into spaces also keeps
        // a table line that starts with a dot from being read as a troff request.
        if (*p == '-') out += "\\-";
        else if (*p == '\\') out += "\\e";
        else if (*p == '\n') out += ' ';
        else out += *p;
    }
    return out;
}

}  // namespace

// The text is built on the first call and the same string is handed out afterwards, so the pointer
// stays good while the program runs and the caller frees nothing. A language changed after the
// first call does not show in it.
const char* usageText() {
    static const std::string text = usage();
    return text.c_str();
}

std::string manOptions() {
    std::string out;
    for (const OptionDoc& o : kOptionDocs) {
        out += ".TP\n";
        // .BI sets its arguments in bold and italic by turns and joins them without a space. The
        // quotes therefore carry the space before the argument and keep "LEVEL SCRIPT" in one
        // piece: .BI \-\-watch " LEVEL SCRIPT".
        if (o.argument != nullptr) out += ".BI " + troff(o.name) + " \" " + troff(o.argument) + "\"\n";
        else out += ".B " + troff(o.name) + "\n";
        std::string text = troff(o.text);
        // The table's texts start small and have no full stop, as --help shows them; here each
        // becomes a sentence. toupper takes only unsigned char values or EOF, hence the cast.
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        out += text + ".\n";
    }
    return out;
}

std::string manControls() {
    std::string out;
    for (const ControlDoc& c : kControlDocs) {
        std::string text = troff(c.what);
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        // The keys follow .B without quotes, so "1 2 4 8" reaches the macro as four arguments,
        // which it sets in bold with spaces between.
        out += ".TP\n.B " + troff(c.keys) + "\n" + text + ".\n";
    }
    return out;
}

namespace {

// The number in `v`, or -1 when the text is no whole number or lies outside low..high; as -1 marks
// failure, `low` must not be negative. "7x" stops at the x, an empty text leaves `end` at its
// start, and a number too big for a long comes back as the type's limit, which the range check
// refuses.
long wholeNumber(const char* v, long low, long high) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return end == v || *end != '\0' || n < low || n > high ? -1 : n;
}

}  // namespace

// `o` is not reset first, so the defaults hold only if the caller passes a fresh Options. The
// texts are kept as pointers into argv, which must outlive `o`. On a return of 0 the fields set so
// far stay set; `error` is written only then.
int parseArguments(int argc, char** argv, Options& o, char* error, int room) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Only noted: the loop goes on, so a mistake later in the line still makes the call return
        // 0.
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            o.help = true;
        } else if (std::strcmp(a, "--version") == 0) {
            o.version = true;
        } else if (std::strcmp(a, "--mute") == 0) {
            o.mute = true;
        } else if (std::strcmp(a, "--watch") == 0) {
            // Both values must be there: for "--watch 0" alone, i is 1 and argc 3, so 3 >= 3
            // refuses it; with a script argc is 4 and it passes.
            if (i + 2 >= argc) {
                std::snprintf(error, room, "--watch needs a level and a script (see --help)");
                return 0;
            }
            o.watchLevel = argv[++i];
            o.watchScript = argv[++i];
            // The level is checked as a number but kept as text. The limit 50 also stands in the
            // --watch row, and usage() speaks of 51 levels, so they change together.
            if (wholeNumber(o.watchLevel, 0, 50) < 0) {
                std::snprintf(error, room, "--watch wants a level number from 0 to 50, not '%s'", o.watchLevel);
                return 0;
            }
        } else if (std::strcmp(a, "--levels") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::snprintf(error, room, "--levels needs a folder of level sources (see --help)");
                return 0;
            }
            o.levels = argv[++i];
        } else if (std::strcmp(a, "--watch-files") == 0) {
            o.watchFiles = true;
        } else if (std::strcmp(a, "--edit") == 0) {
            o.edit = true;
            // The file is optional: an argument that starts with '-' is left for the loop as the
            // next option, so such a file name has to be written as "./-name.txt".
            if (i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0') o.editFile = argv[++i];
        } else if (std::strcmp(a, "--fit") == 0 || std::strcmp(a, "--whole") == 0) {
            // The third character tells the two names apart. Both write the same field, so the
            // later one on the line wins.
            o.scaling = a[2] == 'f' ? bd::ScaleFit : bd::ScaleWhole;
            o.overridden |= kGivenScaling;
        } else if (std::strcmp(a, "--fullscreen") == 0 || std::strcmp(a, "--windowed") == 0) {
            o.fullscreen = a[2] == 'f' ? 1 : 0;
            o.overridden |= kGivenFullscreen;
        } else if (std::strcmp(a, "--root") == 0 || std::strcmp(a, "--scale") == 0 || std::strcmp(a, "--volume") == 0) {
            // The next argument is taken as the value whatever it starts with, so "--volume -3"
            // reaches the range check and is answered with the limits.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::snprintf(error, room, "%s needs a value (see --help)", a);
                return 0;
            }
            const char* v = argv[++i];
            if (a[2] == 'r') {
                // Leaves room in a path of kPathMax for "/Barrowdeep/" and a file name behind the
                // folder. sizeof counts the literal's closing zero, so it takes off 13, not 12.
                if (std::strlen(v) > static_cast<size_t>(bd::kPathMax - bd::kFileNameRoom) - sizeof "/Barrowdeep/") {
                    std::snprintf(error, room, "the folder given with --root is too long");
                    return 0;
                }
                o.root = v;
            } else if (a[2] == 's') {
                // The --scale row gives the range 1 to 10 and the default 3 in words, so a change
                // to kMaxScale or to Options::scale has to be made there too.
                long s = wholeNumber(v, 1, kMaxScale);
                if (s < 0) {
                    std::snprintf(error, room, "--scale wants a whole number from 1 to %d, not '%s'",
                                 kMaxScale, v);
                    return 0;
                }
                o.scale = static_cast<int>(s);
            } else {
                long n = wholeNumber(v, 0, bd::kVolumeMax);
                if (n < 0) {
                    std::snprintf(error, room, "--volume wants a whole number from 0 to %d, not '%s'",
                                 static_cast<int>(bd::kVolumeMax), v);
                    return 0;
                }
                o.volume = static_cast<int32_t>(n);
                // 0 is both the field's default and a volume the player may ask for; only this bit
                // tells "--volume 0" from no --volume.
                o.overridden |= kGivenVolume;
            }
        } else {
            std::snprintf(error, room, "unknown argument '%s' (see --help)", a);
            return 0;
        }
    }
    // Checked after the loop so that the order does not matter: --watch-files may stand before
    // --levels.
    if (o.watchFiles && o.levels == nullptr) {
        std::snprintf(error, room, "--watch-files watches a set given with --levels DIR (see --help)");
        return 0;
    }
    return 1;
}

}  // namespace bd::shell
