// What the folder search remembers for the rest of the run (world/datafolder.cpp). Only the
// search itself and the tests' seam (tests/support/folder_seam.h), which forgets it between
// tests, look in here.
#pragma once

#include "world/datafolder.h"

namespace bd::folder_search {

extern char dataFolderCache[kPathMax];  // empty until the first successful lookup
extern char rootOption[kPathMax];
extern char dataProblem[2048];
extern char dataNotices[4096];  // what the last successful search passed over, one line each

extern char userFolderCache[kPathMax];  // empty until made
extern int userFolderTried;
extern char playerSubfolder[kFileNameRoom];  // a set of the player's own: its folder within ours
extern char userProblem[kPathMax + 256];

// With installedOverridden, installedOverride is the one installed data folder (empty: none) in
// place of the real ones.
extern int installedOverridden;
extern char installedOverride[kPathMax];

}  // namespace bd::folder_search
