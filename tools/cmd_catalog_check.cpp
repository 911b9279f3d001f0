// catalog-check: reads compiled message catalogs as the game does, so that a translation the game
// would refuse (a letter its faces cannot show, a rule for plurals it does not know) fails the
// build that makes it, naming the text and the letter.
#include <cstdio>
#include <memory>

#include "game/catalog.h"
#include "tools/tool.h"

namespace {

int runCatalogCheck(int argc, char** argv) {
    if (argc < 2) return bd::tool::fail("catalog-check: needs one or more FILE.mo");
    auto catalog = std::make_unique<bd::Catalog>();
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        char why[1400];
        if (!bd::loadCatalogFrom(argv[i], "", *catalog, why, sizeof why)) {
            std::fprintf(stderr, "barrowdeep-tool: catalog-check: %s\n", why);
            status = 1;
        }
    }
    return status;
}

bd::tool::ToolCommand catalogCheck{"catalog-check", "catalog-check FILE.mo...   does the game accept these catalogs?",
                                   runCatalogCheck};

}  // namespace
