#include "game/language.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "world/data_file.h"
#include "world/datafolder.h"

namespace bd {

namespace {

// Loaded at start-up or when the player picks another language, never during play.
Catalog& theCatalog() {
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

int languageAvailable(const char* code) {
    char path[kPathMax];
    return code != nullptr && code[0] != '\0' && catalogPath(code, path) && probeDataFile(path) == FileProblem::None;
}

int setGameLanguage(const char* code, char* error, size_t errorSize) {
    chosen = true;
    Catalog& c = theCatalog();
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
    languageFromEnvironment(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                            std::getenv("LANG"), languageAvailable, out, outSize);
}

}  // namespace bd
