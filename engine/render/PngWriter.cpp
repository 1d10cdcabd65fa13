// PNG output through libpng's simplified writer.
#include "render/PngWriter.hpp"

#include <png.h>

#include <cstring>

namespace eng {

bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgba, std::string* error) {
    if (width <= 0 || height <= 0 || !rgba) {
        if (error) {
            *error = "nothing to write: empty frame";
        }
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba, width * 4, nullptr)) {
        if (error) {
            *error = "cannot write " + path + ": " + image.message;
        }
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace eng
