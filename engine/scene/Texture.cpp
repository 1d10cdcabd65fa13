// PNG reading (libpng's simplified API) and the once-per-run picture cache.
#include "scene/Texture.hpp"

#include "core/Assets.hpp"
#include "core/Log.hpp"

#include <cstring>
#include <new>
#include <png.h>

namespace eng {

Texture* Texture::create(int width, int height, std::vector<std::uint8_t> pixels, std::string name) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return nullptr;
    }
    auto* t = new (std::nothrow) Texture();
    if (!t) {
        return nullptr;
    }
    t->m_width = width;
    t->m_height = height;
    t->m_pixels = std::move(pixels);
    t->m_name = std::move(name);
    t->autorelease();
    return t;
}

namespace {
// Widest and tallest picture a file may hold (the pack's largest is 1024).
constexpr unsigned kMaxSide = 8192;
} // namespace

Texture* Texture::createFromFile(const std::string& path, std::string name) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return nullptr;
    }
    // A damaged header can claim a picture of gigabytes: refuse it rather than die allocating.
    if (image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (pixels.empty() || !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    // The file holds straight alpha; the renderer blends premultiplied.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a != 255) {
            for (int c = 0; c < 3; ++c) {
                pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * a + 127) / 255);
            }
        }
    }
    return create(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels),
                  std::move(name));
}

TextureCache& TextureCache::instance() {
    // Never destroyed: nodes released late at exit may still ask for it.
    static auto* cache = new TextureCache();
    return *cache;
}

Texture* TextureCache::get(const std::string& file) {
    auto it = m_entries.find(file);
    if (it != m_entries.end()) {
        return it->second.get();
    }
    ++m_diskReads;
    Texture* tex = file.empty() ? nullptr : Texture::createFromFile(Assets::path(file), file);
    if (!tex) {
        log::write("TextureCache: cannot load picture %s", file.c_str());
    }
    m_entries.emplace(file, RefPtr<Texture>(tex));
    return tex;
}

void TextureCache::add(const std::string& file, Texture* tex) {
    m_entries[file] = RefPtr<Texture>(tex);
}

void TextureCache::clear() {
    m_entries.clear();
    m_diskReads = 0;
}

} // namespace eng
