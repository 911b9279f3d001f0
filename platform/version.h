// What --version says: the version of the game, and the commit it was built from.
#pragma once

namespace bd {

// "0.1 (git 587be99a1b2c)", or "0.1" when the build did not come from a git checkout;
// "+changes" after the commit when the checkout had uncommitted changes.
const char* programVersion();

}  // namespace bd
