#include "platform/desktop/start_failure.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "audio/sound_bank.h"
#include "audio/wave_output.h"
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
    if (problem == FileProblem::Missing)
        std::snprintf(out, room, "the %s %s is missing from %s", what, name, folder);
    else if (problem != FileProblem::None)
        std::snprintf(out, room, "the %s %s in %s %s", what, name, folder, fileProblemText(problem));
    else if (damage != nullptr && damage[0] != '\0')
        std::snprintf(out, room, "the %s %s in %s %s", what, name, folder, damage);
    else
        std::snprintf(out, room, "the %s %s in %s cannot be used (damaged or not ours)", what, name, folder);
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
            fileFailure(out, room, "sound file", name, folder);
            return;
        }
    }
    releaseSoundBank(bank);
    if (audioDeviceFailed()) {
        std::snprintf(out, room, "no audio device to play on (%s); start with --mute to play without sound",
                      device[0] != '\0' ? device : "no reason given");
        return;
    }

    char path[kPathMax];
    char damage[160] = "";
    auto levels = std::make_unique<LevelTable>();
    if (!dataFilePath(path, "MapData.dat") || !loadLevelFileFrom(*levels, path, damage, sizeof damage)) {
        fileFailure(out, room, "level file", "MapData.dat", folder, damage);
        return;
    }
    // Everything before it loads, so the pictures stopped the start: the file itself, or a
    // picture in it that the game cannot show.
    if (spriteTooWide)
        std::snprintf(out, room, "the graphics file GrDataC.dat in %s has a picture wider than the screen (%d pixels at most)",
                      folder, kSpriteMaxWidth);
    else
        fileFailure(out, room, "graphics file", "GrDataC.dat", folder);
}

}  // namespace bd::shell
