/*
 * Keeps the one catalog of translated texts and decides which language fills it.
 * ensureGameLanguage takes a code from environmentLanguage, which uses languageAvailable as its
 * test, and hands it to setGameLanguage; that empties the catalog and loads locale/CODE.mo into
 * it. Both routes share the flag `chosen`, so an explicit choice switches the automatic one off.
 * utf8Of and utf8Format turn texts in the game's encoding into UTF-8 for printing.
 */
#include "game/language.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

#include "world/data_file.h"
#include "world/datafolder.h"

namespace bd {

namespace {

// Loaded at start-up or when the player picks another language, never during play.
Catalog& theCatalog() {
    // Made and emptied at the first call, so lookups work before a language is set.
    static std::unique_ptr<Catalog> catalog = [] {
        auto c = std::make_unique<Catalog>();
        clearCatalog(*c);
        return c;
    }();
    return *catalog;
}

int catalogPath(const char* code, char* path) {
    char name[32];
    std::snprintf(name, sizeof name, "locale/%s.mo", code);
    return dataFilePath(path, name);
}

bool chosen = false;

}  // namespace

const Catalog& gameCatalog() { return theCatalog(); }

std::string utf8Format(const char* gameFormat, ...) {
    // Only the format is converted; the arguments are UTF-8 already and go in untouched. A result
    // over 1535 bytes is cut.
    const std::string format = utf8Of(gameFormat);
    char out[1536];
    va_list args;
    va_start(args, gameFormat);
    std::vsnprintf(out, sizeof out, format.c_str(), args);
    va_end(args);
    return out;
}

std::string utf8Of(const char* gameText) {
    // Room for three UTF-8 bytes per game byte and the end zero: 10 bytes in reserve 31. The
    // resize drops what stayed unused.
    std::string out(std::strlen(gameText) * 3 + 1, '\0');
    gameTextToUtf8(gameText, out.data(), out.size());
    out.resize(std::strlen(out.c_str()));
    return out;
}

int languageAvailable(const char* code) {
    char path[kPathMax];
    return code != nullptr && code[0] != '\0' && catalogPath(code, path) && probeDataFile(path) == FileProblem::None;
}

int setGameLanguage(const char* code, char* error, size_t errorSize) {
    // Set before anything can fail, so that a refused language is not replaced by the
    // environment's later.
    chosen = true;
    Catalog& c = theCatalog();
    // Emptied first, so the early returns below leave English.
    clearCatalog(c);
    if (code == nullptr || code[0] == '\0') return 1;
    char path[kPathMax];
    if (!catalogPath(code, path)) {
        std::snprintf(error, errorSize, "no data folder for the language %s", code);
        return 0;
    }
    return loadCatalogFrom(path, code, c, error, errorSize);
}

void ensureGameLanguage() {
    if (chosen) return;
    char code[kLanguageCodeMax];
    environmentLanguage(code, sizeof code);
    char why[kPathMax + 200];
    if (!setGameLanguage(code, why, sizeof why)) std::fprintf(stderr, "barrowdeep: %s; the game speaks English\n", why);
}

void environmentLanguage(char* out, size_t outSize) {
    const char* lang = std::getenv("LANG");
#ifdef _WIN32
    // Windows sets no locale variables: the language the user reads Windows in decides, unless
    // LANG says otherwise ("de-DE" is taken as "de_DE").
    char ui[LOCALE_NAME_MAX_LENGTH] = "";
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    if ((lang == nullptr || lang[0] == '\0') &&
        LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0) {
        size_t n = 0;
        for (const wchar_t* c = name; *c != 0 && n + 1 < sizeof ui; ++c)
            ui[n++] = *c == L'-' ? '_' : *c < 128 ? static_cast<char>(*c) : '?';
        ui[n] = '\0';
        // `ui` is declared outside this block because `lang` still points into it in the call
        // below.
        lang = ui;
    }
#endif
    languageFromEnvironment(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), lang,
                            languageAvailable, out, outSize);
}

}  // namespace bd
