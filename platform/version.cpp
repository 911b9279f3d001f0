#include "platform/version.h"

// Written at build time by cmake/WriteVersion.cmake; a build that does not write it (a cross
// build of the tool alone) still says the version it was given, if any.
#if __has_include("bd_version.h")
#include "bd_version.h"
#endif
#ifndef BD_VERSION
#define BD_VERSION "(version unknown)"
#endif
#ifndef BD_COMMIT
#define BD_COMMIT ""
#endif

namespace bd {

const char* programVersion() {
    static const char kCommit[] = BD_COMMIT;
    return sizeof kCommit > 1 ? BD_VERSION " (git " BD_COMMIT ")" : BD_VERSION;
}

}  // namespace bd
