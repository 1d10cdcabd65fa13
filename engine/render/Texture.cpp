// Pictures from files, decoded at their first draw or ahead of it, and the once-per-run cache.
#include "render/Texture.hpp"

#include "core/Assets.hpp"
#include "core/Log.hpp"
#include "render/detail/PictureDecoder.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <png.h>

namespace eng {

// Starts from the first box, so no default 0,0,0,0 box pulls the result to the origin. Boxes
// {2,0,5,3} and {1,6,4,9} give {1,0,5,9}; without parts the result is a box whose empty() is true.
TexelBox VisibleParts::bounds() const {
    if (count == 0) {
        return {};
    }
    TexelBox out = boxes[0];
    for (const TexelBox& b : parts()) {
        out = {std::min(out.x0, b.x0), std::min(out.y0, b.y0), std::max(out.x1, b.x1),
               std::max(out.y1, b.y1)};
    }
    return out;
}

// Unlike a picture from a file, this one has its coverage measured at once. Its m_path stays
// empty, and that is how releasePixels knows these bytes could not be read again.
Texture* Texture::create(int width, int height, std::vector<std::uint8_t> pixels, std::string name) {
    // The sides are widened to size_t before they are multiplied, so a large width times height
    // cannot overflow int and match a short buffer by accident.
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
    const PixelCoverage coverage = coverageOf(t->m_pixels.data(), width, height);
    t->m_opaque = coverage.opaque;
    t->m_visible = coverage.visible;
    t->m_name = std::move(name);
    t->autorelease();
    return t;
}

// Leaves the texture in the state "header known, pixels pending": the size is fixed here, and
// keep() later compares the decoded picture with it.
Texture* Texture::createFromFile(const std::string& path, std::string name) {
    png_image image;
    // libpng's simplified API needs a zeroed structure with its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return nullptr;
    }
    // Frees libpng's read state only; the width and height read from the header stay in the
    // structure and are used below.
    png_image_free(&image);
    // A damaged header can claim a picture of gigabytes: refuse it rather than die allocating.
    const auto side = static_cast<unsigned>(kMaxPictureSide);
    if (image.width == 0 || image.height == 0 || image.width > side || image.height > side) {
        return nullptr;
    }
    auto* t = new (std::nothrow) Texture();
    if (!t) {
        return nullptr;
    }
    t->m_width = static_cast<int>(image.width);
    t->m_height = static_cast<int>(image.height);
    t->m_path = path;
    t->m_decoded = false;
    // Until keep() has measured the real pixels, one box over the whole picture counts as visible,
    // so nothing that might show is left out.
    t->m_visible = {{TexelBox{0, 0, t->m_width, t->m_height}}, 1};
    t->m_name = std::move(name);
    t->autorelease();
    return t;
}

// The holder is told while this object still exists, because it finds its record by the texture's
// address.
Texture::~Texture() {
    if (m_holder) {
        m_holder->textureGone(*this, m_gpuHandle);
    }
}

const std::vector<std::uint8_t>& Texture::pixels() const {
    if (!m_decoded) {
        if (m_job) {
            // The job is moved out because its result can be taken once. If releasePixels empties
            // the cache later, m_job is null and the next call decodes the file here instead.
            const std::shared_ptr<DecodeJob> job = std::move(m_job);
            keep(PictureDecoder::instance().take(*job));
        } else {
            keep(decodePicture(m_path, m_width, m_height));
        }
    }
    return m_pixels;
}

void Texture::keep(DecodedPicture&& picture) const {
    // Set for a failure too, so a broken file is not decoded again, and logged again, at each
    // draw.
    m_decoded = true;
    // A picture read ahead was not checked against this header yet.
    if (!picture.ok || picture.width != m_width || picture.height != m_height) {
        m_opaque = false;
        m_visible = {};
        // Zeros of the full size keep the promise of width*height*4 bytes, so code that indexes by
        // the header's size stays inside the buffer.
        m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0);
        log::write("Texture: cannot decode picture %s", m_name.c_str());
        return;
    }
    m_opaque = picture.opaque;
    m_visible = picture.visible;
    m_pixels = std::move(picture.pixels);
}

bool Texture::isDecoded() const {
    return m_decoded || (m_job && PictureDecoder::instance().done(*m_job));
}

bool Texture::releasePixels() const {
    // Without a path there is nothing to decode again, so the pixels must stay.
    if (m_path.empty()) {
        return false;
    }
    if (m_decoded) {
        // Swapping with an empty temporary gives the memory back; clear() would keep the vector's
        // capacity.
        std::vector<std::uint8_t>().swap(m_pixels);
        m_decoded = false;
    }
    return true;
}

void Texture::setGpuHandle(TextureHolder* holder, std::uint32_t handle) const {
    // The old holder hears of its loss before m_gpuHandle is overwritten, since it is passed its
    // own handle. The same holder recording a new handle is not told.
    if (m_holder && m_holder != holder) {
        m_holder->textureGone(*this, m_gpuHandle);
    }
    m_holder = holder;
    m_gpuHandle = handle;
}

void Texture::forgetGpuHandle(const TextureHolder* holder) const {
    // A holder that has already lost the texture to another must not wipe the new holder's handle.
    if (m_holder == holder) {
        m_holder = nullptr;
        m_gpuHandle = 0;
    }
}

TextureCache& TextureCache::instance() {
    // Never destroyed: nodes released late at exit may still ask for it.
    static auto* cache = new TextureCache();
    return *cache;
}

// The first request for a name creates the texture and, while decoding ahead is on, ties a
// decoding job to it; later requests end at the lookup.
Texture* TextureCache::get(const std::string& file) {
    auto it = m_entries.find(file);
    if (it != m_entries.end()) {
        return it->second.get();
    }
    ++m_diskReads;
    const std::string where = file.empty() ? std::string() : Assets::picturePath(file);
    Texture* tex = file.empty() ? nullptr : Texture::createFromFile(where, file);
    if (!tex) {
        log::write("TextureCache: cannot load picture %s", file.c_str());
    }
    // A null is stored as well, which is how a failure is remembered. The entry must exist before
    // queuePack runs below, as that skips names already in m_entries.
    m_entries.emplace(file, RefPtr<Texture>(tex));
    if (m_decodeAhead) {
        if (m_packRoot != Assets::root()) {
            queuePack(); // the asset folder changed: its own list
        }
        auto ahead = m_readAhead.find(file);
        if (ahead != m_readAhead.end() && where != Assets::path(file)) {
            m_readAhead.erase(ahead); // read ahead from the plain file, before a variant was chosen
            ahead = m_readAhead.end();
        }
        if (ahead != m_readAhead.end()) {
            if (tex) {
                // The early job becomes the texture's own, so pixels() takes its result, and hurry
                // moves it up if no worker has started it.
                tex->m_job = std::move(ahead->second);
                PictureDecoder::instance().hurry(tex->m_job);
            }
            m_readAhead.erase(ahead);
        } else if (tex) {
            // No early job to take over: the file is queued as urgent, with the header's size to
            // check it against.
            tex->m_job = PictureDecoder::instance().queue(tex->m_path, tex->m_width, tex->m_height, true);
        }
    }
    return tex;
}

void TextureCache::queuePack() {
    // Jobs of the previous folder are let go first, so a name in both lists cannot yield the old
    // folder's picture.
    m_readAhead.clear();
    m_packRoot = Assets::root();
    std::ifstream list(Assets::path("MANIFEST.txt"));
    std::string name;
    while (std::getline(list, name)) {
        // The length test comes first because size() - 4 would wrap round for shorter lines;
        // "a.png" passes, a bare ".png" does not.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 && !m_entries.count(name)) {
            // Sizes of 0 mean that no header has been read yet; keep() makes the comparison once a
            // texture takes the result.
            m_readAhead.emplace(name,
                                PictureDecoder::instance().queue(Assets::picturePath(name), 0, 0, false));
        }
    }
}

std::size_t TextureCache::readAheadDone() const {
    std::size_t n = 0;
    for (const auto& entry : m_readAhead) {
        n += PictureDecoder::instance().done(*entry.second) ? 1 : 0;
    }
    return n;
}

void TextureCache::setDecodeAhead(bool on) {
    if (on == m_decodeAhead) {
        return;
    }
    m_decodeAhead = on;
    if (on) {
        // The workers start before the list is queued, since jobs are queued for them only while
        // they run.
        PictureDecoder::instance().start();
        queuePack();
        return;
    }
    // Waiting jobs are dropped before the workers are joined, leaving just the pictures already
    // being decoded to wait for. A texture whose job was dropped still gets its pixels, as take()
    // then decodes on the caller's thread.
    PictureDecoder::instance().dropQueued();
    PictureDecoder::instance().stop();
    m_readAhead.clear();
    m_packRoot.clear();
}

void TextureCache::add(const std::string& file, Texture* tex) {
    // Replaces whatever the name held, a remembered failure included.
    m_entries[file] = RefPtr<Texture>(tex);
}

void TextureCache::clear() {
    // The pictures decoded ahead stay: the next game asks for the same ones.
    m_entries.clear();
    m_diskReads = 0;
}

} // namespace eng
