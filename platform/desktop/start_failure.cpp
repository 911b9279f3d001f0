#include "platform/desktop/start_failure.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "audio/sound_bank.h"
#include "audio/wave_output.h"
#include "world/datafolder.h"
#include "world/file_io.h"
#include "world/level.h"

namespace bd::shell {

namespace {

void fileFailure(char* out, int room, const char* what, const char* name, const char* folder) {
    char path[kPathMax + 64];
    std::snprintf(path, sizeof path, "%s%s", folder, name);
    if (pathExists(path))
        std::snprintf(out, room, "the %s %s in %s cannot be used (damaged or not ours)", what, name, folder);
    else
        std::snprintf(out, room, "the %s %s is missing from %s", what, name, folder);
}

}  // namespace

void explainStartFailure(const char* deviceError, const char* folderHint, char* out, int room) {
    char device[256];
    std::snprintf(device, sizeof device, "%s", deviceError != nullptr ? deviceError : "");

    char folder[kPathMax];
    getDataFolder(folder);
    if (folder[0] == '\0') {
        std::snprintf(out, room, "no folder with the game's data found (%s); give --root DIR or set BARROWDEEP_ROOT",
                      dataFolderProblem());
        return;
    }
    if (!isFolder(folder)) {
        std::snprintf(out, room, "the data folder %s is missing (%s)", folder, folderHint);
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
    auto levels = std::make_unique<LevelTable>();
    if (!dataFilePath(path, "MapData.dat") || !loadLevelFileFrom(*levels, path)) {
        fileFailure(out, room, "level file", "MapData.dat", folder);
        return;
    }
    // Everything before it loads, so the pictures stopped the start.
    fileFailure(out, room, "graphics file", "GrDataC.dat", folder);
}

}  // namespace bd::shell
