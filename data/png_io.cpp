/*
 * Converts between PNG files and plain RGBA buffers with libpng's simplified interface, where one
 * `png_image` carries the state and the error text from step to step. Reading checks the
 * dimensions before it allocates pixels; writing encodes in memory and touches the disk only once
 * that has succeeded.
 */
#include "data/png_io.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "world/safe_file.h"

namespace bd::png {

int readPng(const std::string& path, Image& out, std::string& error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        error = path + ": " + img.message;
        return 0;
    }
    img.format = PNG_FORMAT_RGBA;
    // Checked before the buffer is allocated, which limits it to 16384 * 16384 * 4 bytes, or 1
    // GiB. Returning here skips the finishing call, so the read state must be freed by hand.
    if (img.width > 16384 || img.height > 16384) {
        png_image_free(&img);
        error = path + ": image too large";
        return 0;
    }
    out.width = static_cast<int32_t>(img.width);
    out.height = static_cast<int32_t>(img.height);
    out.rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        error = path + ": " + img.message;
        png_image_free(&img);
        return 0;
    }
    return 1;
}

int writePng(const std::string& path, const Image& image, std::string& error) {
    // Widening before multiplying keeps the product from overflowing `int32_t`. A 2 by 3 image
    // needs exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        error = path + ": bad image size";
        return 0;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.width);
    img.height = static_cast<png_uint_32>(image.height);
    img.format = PNG_FORMAT_RGBA;
    // Into memory first, then through the safe writer: no half picture, no link followed.
    png_alloc_size_t size = 0;
    // With a null buffer this call only works out the size needed for the second one.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
        error = path + ": " + img.message;
        return 0;
    }
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&img, bytes.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
        error = path + ": " + img.message;
        return 0;
    }
    WriteFailure failure;
    if (!writeFileSafely(path.c_str(), bytes.data(), size, &failure)) {
        error = path + ": " + writeFailureText(failure);
        return 0;
    }
    return 1;
}

}  // namespace bd::png
