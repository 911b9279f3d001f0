// The command line's one table of options: the parser takes every row, and --help and the man
// page are made from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/options.h"

namespace bd::shell {
namespace {

// Runs each row of kOptionDocs through parseArguments as a command line of its own, then looks for
// the rows of the option and control tables in the texts of usageText, manOptions and manControls.
// Both tests walk the tables by their counts, so a new row is covered without a change here.
TEST(CommandLine, TheParserTakesEveryOptionOfTheTable) {
    for (int i = 0; i < kOptionDocCount; ++i) {
        const OptionDoc& o = kOptionDocs[i];
        std::vector<std::string> words = {"barrowdeep", o.name};
        if (o.example != nullptr) {
            std::string rest = o.example;
            // An example can hold several arguments, and the parser takes one per argv entry: "a
            // b" becomes "a" and "b", the last pushed after the loop.
            for (size_t at = rest.find(' '); at != std::string::npos; at = rest.find(' ')) {
                words.push_back(rest.substr(0, at));
                rest = rest.substr(at + 1);
            }
            words.push_back(rest);
        }
        if (std::string(o.name) == "--watch-files") words.insert(words.begin() + 1, {"--levels", "my-levels"});  // it watches their folder
        // Pointers are taken once words is complete, since a later insert could move the strings
        // and leave argv dangling.
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        Options options;
        char why[256] = "";
        EXPECT_EQ(parseArguments(static_cast<int>(argv.size()), argv.data(), options, why, sizeof why), 1)
            << o.name << ": " << why;
        EXPECT_EQ(o.argument == nullptr, o.example == nullptr) << o.name << " shows an argument as it takes one";
    }
}

TEST(CommandLine, HelpAndTheManPageSayEveryOptionAndControl) {
    const std::string help = usageText(), options = manOptions(), controls = manControls();
    // The man page writes a hyphen as \-, so --levels is searched for as \-\-levels.
    auto troff = [](std::string s) {
        std::string out;
        for (char c : s) out += c == '-' ? std::string("\\-") : std::string(1, c);
        return out;
    };
    for (int i = 0; i < kOptionDocCount; ++i) {
        // The two spaces tie the match to an indented entry, not a mention within a sentence.
        EXPECT_NE(help.find(std::string("  ") + kOptionDocs[i].name), std::string::npos) << kOptionDocs[i].name;
        EXPECT_NE(options.find(troff(kOptionDocs[i].name)), std::string::npos) << kOptionDocs[i].name;
    }
    for (int i = 0; i < kControlDocCount; ++i) {
        EXPECT_NE(help.find(kControlDocs[i].keys), std::string::npos) << kControlDocs[i].keys;
        EXPECT_NE(controls.find(troff(kControlDocs[i].keys)), std::string::npos) << kControlDocs[i].keys;
    }
}

}  // namespace
}  // namespace bd::shell
