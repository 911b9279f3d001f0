// The resume file on any bytes: read or refused with one line; what is read writes back as a
// file that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "session/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bd::ResumeRecord r;
    std::string error;
    if (!bd::parseResume(text, "resume.txt", r, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (r.level < 0 || r.level >= bd::kLevelCount || (r.water != 0 && r.water != 1)) std::abort();
    bd::ResumeRecord back;
    if (!bd::parseResume(bd::resumeText(r), "again", back, error)) std::abort();
    if (bd::resumeText(back) != bd::resumeText(r)) std::abort();
    return 0;
}
