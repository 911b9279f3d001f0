// Where the game's data files live, where the player's own files live, and the program-wide
// quit request.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bd {

// Room for the data folder with a file name appended.
inline constexpr int kPathMax = 1024;
// Room kept after a folder for the longest name a file of ours is given in it
// ("replays/NN-latest.txt", "LevelInfo.dat.new", ...): a folder longer than
// kPathMax - kFileNameRoom is not accepted.
inline constexpr int kFileNameRoom = 64;

// The folder that holds the "Barrowdeep" data folder, as given on the command line
// (`--root DIR`); nullptr clears it. Must be set before the first lookup to take effect.
void setDataRootOption(const char* dir);

// Fills buf (at least kPathMax bytes) with the data folder, ending in '/', so that a file name
// can be appended directly; an empty string when no folder can be found (dataFolderProblem says why).
// The first successful lookup is kept for the rest of the run.
//
// Looked for in this order:
//   1. --root DIR: DIR/Barrowdeep/, taken as given (the player asked for that one);
//   2. $BARROWDEEP_ROOT/Barrowdeep/, when it is a readable folder holding MapData.dat;
//   3. the shared places, each only with a complete data set (world/data_stamp.h: every file its
//      DataStamp.txt lists is there and unchanged; a set without a stamp must at least load its
//      levels): the per-user data home $XDG_DATA_HOME/barrowdeep/ (else ~/.local/share/...),
//      ENTRY/barrowdeep/ for each entry of $XDG_DATA_DIRS (else /usr/local/share:/usr/share),
//      then the folder the game was installed with (PREFIX/share/barrowdeep/ from
//      PREFIX/games/barrowdeep, then the one the build was configured for). Of the complete sets
//      the newest build wins (an unstamped copy is older than any stamped one), the first of
//      equals; a damaged set, or an older one that a newer one beat, is said in one line on
//      stderr (dataFolderNotices()). Relative XDG paths are ignored.
// Why each place did not count is kept for dataFolderProblem().
void getDataFolder(char* buf);

// The data folder followed by name, into buf (kPathMax bytes). Returns 0 (and an empty buf)
// when the result would not fit.
int dataFilePath(char* buf, const char* name);

// After a failed lookup: one line saying why each place looked at was not used ("BARROWDEEP_ROOT
// is longer than the game accepts; /usr/share/barrowdeep/ is missing; ..."). Empty otherwise.
const char* dataFolderProblem();

// After a successful lookup: the places passed over on the way that held a data set (damaged, or
// older than the one used), one line each ending in '\n'; said on stderr once. Empty otherwise.
const char* dataFolderNotices();

// The per-user folder for the player's own files (LevelInfo.dat, resume.txt, replays/,
// settings.txt): $XDG_DATA_HOME/barrowdeep/, else ~/.local/share/barrowdeep/, ending in '/'.
// It is created (mode 0700) at the first call. When it cannot be, buf is empty, the reason is
// said once on stderr and the game plays on without keeping the player's files.
void getUserFolder(char* buf);

// The per-user folder followed by name (which may hold one folder level, as in
// "replays/03-best.txt"; that folder is created too). Returns 0 (and an empty buf) when there is
// no per-user folder or the result would not fit.
int userFilePath(char* buf, const char* name);

// The player's files of a level set of his own live in a folder of their own within the
// per-user one ("sets/0123456789abcdef/"): from this call on, userFilePath puts every name under
// it, so that set's progress, resume and replays never meet the main set's. The subfolder is
// ours (letters, digits and '/', ending in '/', no "." or ".." parts); nullptr or "" goes back to
// the main set. Returns 0 (and changes nothing) for a subfolder that is not of that form.
int setPlayerFilesSubfolder(const char* subfolder);
// The subfolder given, "" for the main set.
const char* playerFilesSubfolder();
// The data folder earlier versions of the game read and wrote by default,
// $XDG_DATA_HOME/Barrowdeep/ (else ~/.local/share/Barrowdeep/): where a player's progress may
// still lie. Empty when there is no data home.
void getEarlierDataFolder(char* buf);

// Why there is no per-user folder (what was said on stderr); empty when there is one.
const char* userFolderProblem();

}  // namespace bd
