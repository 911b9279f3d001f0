// The icon in the forms other programs take it: a Windows .ico holding every size, and the
// pixels of one size as a C array the desktop game builds in for its window.
#pragma once

#include <string>

namespace art {

// DIR/barrowdeep.ico from the PNG files DIR/barrowdeep-N.png (the sizes bd-art draws; Windows
// reads PNG entries of any size), and DIR/window_icon.inc: `kWindowIconSize` and the RGBA bytes
// of the SIZE-pixel icon, top row first. 1 on success.
int saveIconFiles(const std::string& dir, const int* sizes, int count, int windowSize, std::string& error);

}  // namespace art
