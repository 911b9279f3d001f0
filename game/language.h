// The language the game speaks: one catalog for the whole run, picked from the player's
// environment (or a setting) and loaded from the data folder's "locale" folder. Every text the
// player reads passes through tr() (or trc(), trn()) on its way to the screen; with no catalog,
// or for a text the catalog lacks, the English text is shown.
//
// Texts are marked for the extraction into po/barrowdeep.pot by these names (scripts/update-po.sh
// gives them to xgettext): tr("text"), trc("context", "text"), trn("one", "many", n).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/catalog.h"

namespace bd {

// The languages the game ships beside English, in the order the settings screen offers them.
inline constexpr const char* kShippedLanguages[] = {"de", "fr"};

// The catalog in use; English (empty) until a language is set.
const Catalog& gameCatalog();

// Speak `code` ("de", "fr"; "" for English). 1 on success; 0 with a one-line reason (and English)
// when its catalog is missing or refused.
int setGameLanguage(const char* code, char* error, size_t errorSize);

// The language the environment asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) among those whose
// catalog is in the data folder, into out; "" for English.
void environmentLanguage(char* out, size_t outSize);

// At the first call, speaks the environment's language (saying on stderr, once, why not when its
// catalog is refused); later calls, and calls after setGameLanguage, do nothing.
void ensureGameLanguage();

// 1 when the data folder holds a catalog for `code`.
int languageAvailable(const char* code);

inline const char* tr(const char* text) { return translate(gameCatalog(), nullptr, text); }
inline const char* trc(const char* context, const char* text) { return translate(gameCatalog(), context, text); }
inline const char* trn(const char* one, const char* many, int32_t n) {
    return translatePlural(gameCatalog(), nullptr, one, many, n);
}

// A text marked for the catalog where it is written (a table of names) and translated where it is
// shown, with tr().
constexpr const char* tx(const char* text) { return text; }
// The same for a text said in a context of its own (shown with trc()).
constexpr const char* txc(const char*, const char* text) { return text; }

// A translated text for the terminal, the window's title and the lines told to the player, which
// speak UTF-8: tr() gives the game's own encoding (game/catalog.h).
std::string utf8Of(const char* gameText);
// printf with a translated format (tr("cannot save %s: %s")) and UTF-8 arguments (paths, reasons),
// into UTF-8.
std::string utf8Format(const char* gameFormat, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace bd
