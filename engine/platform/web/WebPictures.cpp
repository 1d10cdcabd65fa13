// The page decodes the pack's pictures off its main thread (createImageBitmap in a worker); the
// engine takes each one once instead of decoding it on the frame that first draws it.
#include "platform/web/WebPictures.hpp"

#include "render/Texture.hpp"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

// clang-format off
// The picture's size when the worker has it (0 when not, or when it could not decode it).
EM_JS(int, web_picture_size, (const char* path, int* width, int* height), {
    const p = Module.trelvaskPictures && Module.trelvaskPictures.get(UTF8ToString(path));
    if (!p) return 0;
    HEAP32[width >> 2] = p.width;
    HEAP32[height >> 2] = p.height;
    return 1;
});
// Its straight-alpha pixels into `out`, once: the page's copy is dropped.
EM_JS(void, web_picture_take, (const char* path, std::uint8_t* out), {
    const name = UTF8ToString(path);
    const p = Module.trelvaskPictures.get(name);
    HEAPU8.set(p.pixels, out);
    Module.trelvaskPictures.delete(name);
});
// clang-format on

namespace eng {

namespace {

bool browserPicture(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba) {
    if (!web_picture_size(path.c_str(), &width, &height)) {
        return false;
    }
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    web_picture_take(path.c_str(), rgba.data());
    return true;
}

} // namespace

void useBrowserPictures() {
    setPictureSource(&browserPicture);
}

} // namespace eng
