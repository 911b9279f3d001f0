// A message catalog in the data folder may be damaged or foreign: any bytes must be refused or
// give texts that end inside the catalog and hold nothing the screens cannot draw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto catalog = std::make_unique<bd::Catalog>();
    char why[200];
    if (!bd::parseCatalog(data, size, "de", *catalog, why, sizeof why)) {
        if (catalog->count != 0 || std::strchr(why, '\n') != nullptr) std::abort();
        return 0;
    }
    for (int32_t i = 0; i < catalog->count; ++i) {
        const bd::CatalogEntry& e = catalog->entries[i];
        if (e.key + e.keyLength >= catalog->textUsed || e.value + e.valueLength >= catalog->textUsed) std::abort();
        const char* key = catalog->text + e.key;
        if (std::strlen(key) != e.keyLength) std::abort();
        // Every text can be found again by its own key.
        const char* glue = static_cast<const char*>(std::memchr(key, '\x04', e.keyLength));
        char context[1024];
        const char* found = nullptr;
        if (glue != nullptr && static_cast<size_t>(glue - key) < sizeof context) {
            std::memcpy(context, key, static_cast<size_t>(glue - key));
            context[glue - key] = '\0';
            found = bd::translate(*catalog, context, glue + 1);
        } else if (glue == nullptr) {
            found = bd::translate(*catalog, nullptr, key);
        }
        if (found != nullptr && found == key) std::abort();
        for (const char* c = catalog->text + e.value; c < catalog->text + e.value + e.valueLength; ++c) {
            const unsigned char u = static_cast<unsigned char>(*c);
            if (u != 0 && u < 32 && u != '\n' && u > 7) std::abort();
        }
        // Back into UTF-8 (for the terminal and the lines told) and in again, it is the same text.
        const char* value = catalog->text + e.value;
        static char utf8[4 * 1024], again[2 * 1024];
        bd::gameTextToUtf8(value, utf8, sizeof utf8);
        if (std::strlen(value) * 3 < sizeof utf8 &&
            (!bd::utf8ToGameText(utf8, std::strlen(utf8), again, sizeof again) || std::strcmp(again, value) != 0))
            std::abort();
    }
    (void)bd::translatePlural(*catalog, nullptr, "%d move", "%d moves", 2);
    return 0;
}
