// The data set's stamp, DataStamp.txt: any bytes are read or refused, and a stamp that is read
// writes back as text that reads to the same stamp.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "world/data_stamp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bd::DataStamp stamp, again;
    static char text[bd::kStampMax * 2];
    char why[200];
    if (!bd::parseDataStamp(data, size, stamp, why, sizeof why)) {
        if (why[0] == '\0') std::abort();  // a refusal always says why
        return 0;
    }
    size_t len = bd::formatDataStamp(stamp, text, sizeof text);
    if (len == 0 || !bd::parseDataStamp(reinterpret_cast<const uint8_t*>(text), len, again, why, sizeof why)) std::abort();
    if (bd::compareDataStamps(stamp, again) != 0 || again.fileCount != stamp.fileCount) std::abort();
    for (int i = 0; i < stamp.fileCount; ++i)
        if (std::strcmp(stamp.files[i].name, again.files[i].name) != 0 || stamp.files[i].digest != again.files[i].digest ||
            stamp.files[i].size != again.files[i].size)
            std::abort();
    return 0;
}
