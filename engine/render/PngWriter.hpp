// Saves an RGBA frame as a PNG file (libpng).
#pragma once

#include <cstdint>
#include <string>

namespace eng {

/// `rgba` holds width * height * 4 bytes, rows from the top. Written as 8-bit RGBA into a new file
/// beside `path`, then renamed over it, so a failure leaves whatever was there untouched. A target
/// that exists but is no regular file (a device, a FIFO, a folder, a link) is refused. False with a
/// one-line reason in `error` when the file cannot be written.
[[nodiscard]] bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgba,
                            std::string* error);

} // namespace eng
