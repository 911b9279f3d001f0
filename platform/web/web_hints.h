// The page's hints in its hint worker (platform/web/web_hints.cpp): a game-free call for the
// page's entry point.
#pragma once

namespace bd::web {

// From now on the hints' questions go to the page's worker when the page has one.
void useHintWorker();

}  // namespace bd::web
