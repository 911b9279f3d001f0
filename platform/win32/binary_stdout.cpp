// The command-line tools write their reports byte for byte as on Linux: Windows' text mode
// would turn every "\n" of a trace into "\r\n".
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

struct BinaryStreams {
    BinaryStreams() {
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stdin), _O_BINARY);
    }
} binaryStreams;

}  // namespace
