#include "platform/version.h"

#include "bd_version.h"

namespace bd {

const char* programVersion() {
    static const char kCommit[] = BD_COMMIT;
    return sizeof kCommit > 1 ? BD_VERSION " (git " BD_COMMIT ")" : BD_VERSION;
}

}  // namespace bd
