#include "platform/desktop/start_failure.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "audio/sound_bank.h"
#include "audio/wave_output.h"
#include "game/language.h"
#include "game/window.h"
#include "gfx/sprites.h"
#include "world/data_file.h"
#include "world/datafolder.h"
#include "world/file_io.h"
#include "world/level.h"

namespace bd::shell {

namespace {

// Why a file of the data folder stopped the start: what stands there, or, for a readable file,
// `damage` (the loader's own reason) or that it is damaged.
void fileFailure(char* out, int room, const char* what, const char* name, const char* folder,
                 const char* damage = nullptr) {
    char path[kPathMax + 64];
    std::snprintf(path, sizeof path, "%s%s", folder, name);
    FileProblem problem = probeDataFile(path);
    // In the player's language when the data folder gave a catalog (the system's reasons stay
    // as the system gives them). TRANSLATORS: the first %s is "sound file", "level file" or
    // "graphics file", then the file's name and the folder.
    const std::string kind = utf8Of(tr(what));
    std::string line;
    if (problem == FileProblem::Missing)
        line = utf8Format(tr("the %s %s is missing from %s"), kind.c_str(), name, folder);
    else if (problem != FileProblem::None)
        line = utf8Format(tr("the %s %s in %s %s"), kind.c_str(), name, folder, fileProblemText(problem));
    else if (damage != nullptr && damage[0] != '\0')
        line = utf8Format(tr("the %s %s in %s %s"), kind.c_str(), name, folder, damage);
    else
        line = utf8Format(tr("the %s %s in %s cannot be used (damaged or not ours)"), kind.c_str(), name, folder);
    std::snprintf(out, room, "%s", line.c_str());
}

}  // namespace

void explainStartFailure(const char* deviceError, const char* folderHint, char* out, int room) {
    // The start raises the quit request only for a sprite too wide for the screen.
    const bool spriteTooWide = quitRequested != 0;
    char device[256];
    std::snprintf(device, sizeof device, "%s", deviceError != nullptr ? deviceError : "");

    char folder[kPathMax];
    getDataFolder(folder);
    if (folder[0] == '\0') {
        std::snprintf(out, room, "no folder with the game's data found (%s); give --root DIR or set BARROWDEEP_ROOT",
                      dataFolderProblem());
        return;
    }
    switch (folderState(folder)) {
        case FolderState::Folder:
            break;
        case FolderState::Missing:
            std::snprintf(out, room, "the data folder %s is missing (%s)", folder, folderHint);
            return;
        case FolderState::Unreachable:
            std::snprintf(out, room, "the data folder %s cannot be reached (permission denied)", folder);
            return;
        case FolderState::NotAFolder:
            std::snprintf(out, room, "the data folder %s is not a folder", folder);
            return;
        case FolderState::Unreadable:
            std::snprintf(out, room, "the data folder %s cannot be read (permission denied)", folder);
            return;
    }

    // The same order as the start: the sounds, the audio device, the levels, the pictures.
    SoundBank bank = makeSoundBank();
    for (int i = 1; i < kSoundSlots; ++i) {
        if (!loadWavFrom(bank.slots[i], folder)) {
            char name[64];
            std::snprintf(name, sizeof name, "%s.wav", bank.slots[i].name);
            releaseSoundBank(bank);
            fileFailure(out, room, tx("sound file"), name, folder);
            return;
        }
    }
    releaseSoundBank(bank);
    if (audioDeviceFailed()) {
        std::snprintf(out, room, "%s",
                      utf8Format(tr("no audio device to play on (%s); start with --mute to play without sound"),
                                 device[0] != '\0' ? device : utf8Of(tr("no reason given")).c_str())
                          .c_str());
        return;
    }

    char path[kPathMax];
    char damage[160] = "";
    auto levels = std::make_unique<LevelTable>();
    if (!dataFilePath(path, "MapData.dat") || !loadLevelFileFrom(*levels, path, damage, sizeof damage)) {
        fileFailure(out, room, tx("level file"), "MapData.dat", folder, damage);
        return;
    }
    // Everything before it loads, so the pictures stopped the start: the file itself, or a
    // picture in it that the game cannot show.
    if (spriteTooWide)
        std::snprintf(out, room, "%s",
                      utf8Format(tr("the graphics file GrDataC.dat in %s has a picture wider than the screen (%d pixels at most)"),
                                 folder, kSpriteMaxWidth)
                          .c_str());
    else
        fileFailure(out, room, tx("graphics file"), "GrDataC.dat", folder);
}

}  // namespace bd::shell
