// Reading and writing PNG images as 8-bit RGBA, top row first. For the tools and tests only:
// the game itself never reads PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bd::png {

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, top row first
};

// 1 on success; on failure 0 with a one-line reason in error.
int readPng(const std::string& path, Image& out, std::string& error);
int writePng(const std::string& path, const Image& image, std::string& error);

}  // namespace bd::png
