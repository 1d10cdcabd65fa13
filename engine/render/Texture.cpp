// PNG reading (libpng's simplified API) and the once-per-run picture cache.
#include "render/Texture.hpp"

#include "core/Assets.hpp"
#include "core/Log.hpp"

#include <cstring>
#include <new>
#include <png.h>

namespace eng {

// Textures are made either from ready premultiplied pixels or from a PNG whose header is read at
// once and whose pixels wait for the first pixels() call. A non-empty m_path marks pixels still to
// decode, while m_file keeps the path so that releasePixels() can free the memory and arm another
// decode. A texture remembers one GPU holder at a time and tells it when its copy is no longer
// wanted. The cache maps file names to textures, with null standing for a failed load.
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
    // libpng's simplified API requires the structure to be zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return nullptr;
    }
    // This ends the read and frees libpng's working state; the width and height stay in the
    // structure and are still used below.
    png_image_free(&image);
    // A damaged header can claim a picture of gigabytes: refuse it rather than die allocating.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        return nullptr;
    }
    auto* t = new (std::nothrow) Texture();
    if (!t) {
        return nullptr;
    }
    t->m_width = static_cast<int>(image.width);
    t->m_height = static_cast<int>(image.height);
    // Both start as the same path, but decode() empties m_path while m_file stays, which also
    // tells file pictures from those made in memory.
    t->m_path = path;
    t->m_file = path;
    t->m_name = std::move(name);
    t->autorelease();
    return t;
}

// The reference is to the texture's own buffer, which a later releasePixels() empties. Decoding
// changes mutable members without a lock, despite the const.
const std::vector<std::uint8_t>& Texture::pixels() const {
    if (!m_path.empty()) {
        decode();
    }
    return m_pixels;
}

Texture::~Texture() {
    // m_holder is a plain pointer, so a holder that goes away first must call forgetGpuHandle() on
    // its textures, or this call would reach a dead object.
    if (m_holder) {
        m_holder->textureGone(*this, m_gpuHandle);
    }
}

bool Texture::releasePixels() const {
    if (m_file.empty()) {
        return false;
    }
    if (m_path.empty()) {
        // Swapping with an empty vector gives the memory back, whereas clear() would keep the
        // capacity. If the pixels are already waiting to be decoded, nothing is done and the
        // answer is still true.
        std::vector<std::uint8_t>().swap(m_pixels);
        m_path = m_file;
    }
    return true;
}

void Texture::setGpuHandle(TextureHolder* holder, std::uint32_t handle) const {
    // Only a change of holder is reported. When the same holder sets a new handle, the old one is
    // overwritten without notice.
    if (m_holder && m_holder != holder) {
        m_holder->textureGone(*this, m_gpuHandle);
    }
    m_holder = holder;
    m_gpuHandle = handle;
}

void Texture::forgetGpuHandle(const TextureHolder* holder) const {
    // A holder that has already been replaced changes nothing here, so it cannot wipe its
    // successor's handle.
    if (m_holder == holder) {
        m_holder = nullptr;
        m_gpuHandle = 0;
    }
}

void Texture::decode() const {
    const std::string path = std::move(m_path);
    // A moved-from string has no guaranteed content, so it is emptied explicitly. Doing this
    // before the read also means a failed picture is not tried again on every pixels() call.
    m_path.clear();
    const std::size_t bytes = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_file(&image, path.c_str()) != 0;
    if (ok && (static_cast<int>(image.width) != m_width || static_cast<int>(image.height) != m_height)) {
        ok = false; // the file changed since its header was read
    }
    if (ok) {
        // Asks libpng to convert whatever the file holds, such as palette or grey, to four 8-bit
        // channels, which matches the buffer size. The row stride of 0 below means tightly packed
        // rows.
        image.format = PNG_FORMAT_RGBA;
        m_pixels.assign(bytes, 0);
        ok = png_image_finish_read(&image, nullptr, m_pixels.data(), 0, nullptr) != 0;
    }
    png_image_free(&image);
    if (!ok) {
        // A read that breaks off may have filled some rows already, so the buffer is zeroed again
        // to make the whole picture transparent.
        m_pixels.assign(bytes, 0);
        log::write("Texture: cannot decode picture %s", m_name.c_str());
        return;
    }
    // The file holds straight alpha; the renderer blends premultiplied.
    for (std::size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        const unsigned a = m_pixels[i + 3];
        if (a != 255) {
            for (int c = 0; c < 3; ++c) {
                // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) /
                // 255 = 100.
                m_pixels[i + c] = static_cast<std::uint8_t>((m_pixels[i + c] * a + 127) / 255);
            }
        }
    }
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
    // A null result is stored as well, which is what keeps a missing picture from being looked up
    // and logged again.
    m_entries.emplace(file, RefPtr<Texture>(tex));
    return tex;
}

void TextureCache::add(const std::string& file, Texture* tex) {
    // Replaces whatever was stored under the name, including a remembered failure, and leaves the
    // disk read count alone.
    m_entries[file] = RefPtr<Texture>(tex);
}

void TextureCache::clear() {
    // Drops the cache's own references, so a plain pointer obtained from get() is good afterwards
    // only if something else still holds the texture.
    m_entries.clear();
    m_diskReads = 0;
}

} // namespace eng
