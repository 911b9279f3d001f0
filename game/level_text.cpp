/*
 * Reads level titles and notes from a text file and puts them into the player's language. A line
 * holds a two-digit number, a tab, the title and, after another tab, the note. loadLevelTexts
 * finds the file, parses it, makes sure a language is set and then translates in place. Every
 * failure leaves the texts empty with a reason in `error`. formatLevelTextLine writes the same
 * line form.
 */
#include "game/level_text.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/language.h"
#include "world/data_file.h"
#include "world/datafolder.h"
#include "world/file_io.h"

namespace bd {

namespace {

// Copies one tab-separated field, cut to its room, odd characters made visible.
void copyField(const char* from, const char* to, char* out, size_t room) {
    size_t n = 0;
    for (const char* c = from; c < to && n + 1 < room; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        out[n++] = u >= 32 && u < 127 ? static_cast<char>(u) : '?';
    }
    out[n] = '\0';
}

}  // namespace

int parseLevelTexts(const char* bytes, size_t size, LevelTexts& out, char* error, size_t errorSize) {
    // Clearing by bytes requires LevelTexts to stay plain data.
    std::memset(&out, 0, sizeof out);
    if (size > kLevelTextFileMax) {
        std::snprintf(error, errorSize, "larger than %zu bytes", kLevelTextFileMax);
        return 0;
    }
    const char* end = bytes + size;
    const char* line = bytes;
    int lineNo = 0;
    while (line < end) {
        ++lineNo;
        // The search is bounded by `end` because the bytes need no end zero; a last line without a
        // line break runs to `end`.
        const char* eol = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        if (eol == nullptr) eol = end;
        const char* last = eol;
        if (last > line && last[-1] == '\r') --last;
        // Tested after the '\r' is cut, so an empty line with Windows line ends is skipped too.
        // Skipped lines still count in lineNo.
        if (last == line || line[0] == '#') {
            line = eol + 1;
            continue;
        }
        // The length test comes first and guards the three reads after it.
        if (last - line < 3 || line[0] < '0' || line[0] > '9' || line[1] < '0' || line[1] > '9' || line[2] != '\t') {
            // Lines already taken are dropped too: the file counts whole or not at all.
            std::memset(&out, 0, sizeof out);
            std::snprintf(error, errorSize, "line %d: not a level number and a tab", lineNo);
            return 0;
        }
        const int n = (line[0] - '0') * 10 + (line[1] - '0');
        if (n >= kLevelCount) {
            std::memset(&out, 0, sizeof out);
            std::snprintf(error, errorSize, "line %d: level %d is not 00 to 50", lineNo, n);
            return 0;
        }
        const char* title = line + 3;
        // Without a second tab the rest is all title and the note stays empty. Further tabs belong
        // to the note, where copyField turns them into '?'.
        const char* tab = static_cast<const char*>(std::memchr(title, '\t', static_cast<size_t>(last - title)));
        const char* titleEnd = tab != nullptr ? tab : last;
        copyField(title, titleEnd, out.title[n], kLevelTitleMax);
        if (tab != nullptr) copyField(tab + 1, last, out.note[n], kLevelNoteMax);
        line = eol + 1;
    }
    return 1;
}

int loadLevelTextsFrom(const char* path, LevelTexts& out, char* error, size_t errorSize) {
    std::memset(&out, 0, sizeof out);
    FileProblem problem = FileProblem::None;
    FILE* f = openDataFile(path, &problem);  // never waits on a FIFO
    if (f == nullptr) {
        std::snprintf(error, errorSize, "%s %s", path, fileProblemText(problem));
        return 0;
    }
    // One byte more than allowed tells a file that is too large.
    static char bytes[kLevelTextFileMax + 1];
    // The buffer is static and shared by all calls, so two threads must not load at once.
    const size_t got = std::fread(bytes, 1, sizeof bytes, f);
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        std::snprintf(error, errorSize, "cannot read %s", path);
        return 0;
    }
    return parseLevelTexts(bytes, got, out, error, errorSize);
}

int loadLevelTexts(LevelTexts& out, char* error, size_t errorSize) {
    char path[kPathMax];
    if (!dataFilePath(path, "LevelText.txt")) {
        std::memset(&out, 0, sizeof out);
        std::snprintf(error, errorSize, "no data folder");
        return 0;
    }
    if (!loadLevelTextsFrom(path, out, error, errorSize)) return 0;
    // Must come before the translation, which would otherwise find an empty catalog when no
    // language has been set.
    ensureGameLanguage();
    translateLevelTexts(out, gameCatalog());
    return 1;
}

// The text is both the key and the place of the result, so it must still be English here. Another
// language needs the file loaded again.
void translateLevelTexts(LevelTexts& texts, const Catalog& catalog) {
    for (int n = 0; n < kLevelCount; ++n) {
        char context[16];
        // The number is part of the key ("level 07"), so equal titles in two levels can be
        // translated apart.
        std::snprintf(context, sizeof context, "level %02d", n);
        for (int k = 0; k < 2; ++k) {
            char* text = k == 0 ? texts.title[n] : texts.note[n];
            const size_t room = k == 0 ? kLevelTitleMax : kLevelNoteMax;
            if (text[0] == '\0') continue;
            const char* said = translate(catalog, context, text);
            // A translation that does not fit with its end zero is passed over, and the English
            // stays whole.
            if (said != text && std::strlen(said) < room) std::memmove(text, said, std::strlen(said) + 1);
        }
    }
}

int formatLevelTextLine(int32_t n, const char* title, const char* note, char* out, size_t outSize) {
    // These characters would split the field or the line when it is read back.
    for (const char* s : {title, note})
        for (const char* c = s; *c; ++c)
            if (*c == '\t' || *c == '\n' || *c == '\r') return 0;
    const int w = std::snprintf(out, outSize, "%02d\t%s\t%s\n", static_cast<int>(n), title, note);
    // snprintf returns the length it needed, so a result equal to outSize already means a cut
    // line.
    return w > 0 && static_cast<size_t>(w) < outSize;
}

}  // namespace bd
