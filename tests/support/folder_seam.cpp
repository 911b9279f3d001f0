/*
 * Returns the folder search's remembered state to empty between tests and can fix the installed
 * data folder; since a reset drops that choice, reset first and set after.
 */
#include "tests/support/folder_seam.h"

#include <cstdio>

#include "game/window.h"
#include "world/folder_search.h"

namespace bd {

void resetDataFolderForTests() {
    using namespace folder_search;
    dataFolderCache[0] = '\0';
    rootOption[0] = '\0';
    dataProblem[0] = '\0';
    dataNotices[0] = '\0';
    userFolderCache[0] = '\0';
    userFolderTried = 0;
    userProblem[0] = '\0';
    playerSubfolder[0] = '\0';
    installedOverridden = 0;
    quitRequested = 0;  // a test that asked to quit leaves the next one playing
}

void setInstalledDataFolderForTests(const char* folder) {
    // Raised for nullptr too, which keeps "no folder" apart from "no override".
    folder_search::installedOverridden = 1;
    std::snprintf(folder_search::installedOverride, sizeof folder_search::installedOverride, "%s",
                  folder != nullptr ? folder : "");
}


}  // namespace bd
