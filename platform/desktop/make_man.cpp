// bd-man TEMPLATE OUT: the man page barrowdeep(6), its options and controls made from the
// command line's own tables (platform/desktop/options.cpp), so that the page and --help say the
// same. Run by the build.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/desktop/options.h"

namespace {

bool replace(std::string& text, const std::string& mark, const std::string& with) {
    const size_t at = text.find(mark);
    if (at == std::string::npos) return false;
    text.replace(at, mark.size(), with);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bd-man TEMPLATE OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    if (!in || !replace(page, "@OPTIONS@\n", bd::shell::manOptions()) ||
        !replace(page, "@CONTROLS@\n", bd::shell::manControls())) {
        std::fprintf(stderr, "bd-man: %s is not the man page's template\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << page;
    out.close();
    if (!out) {
        std::fprintf(stderr, "bd-man: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
