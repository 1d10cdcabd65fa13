// Pictures in memory, and the cache that reads each picture file once per run.
#pragma once

#include "core/Math.hpp"
#include "core/Ref.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class DecodeJob;
class Texture;
class TextureCache;
struct DecodedPicture;

/// Pictures decoded outside the engine (in a browser, its own decoder off the page's main thread):
/// asked first for a picture file's straight-alpha RGBA8 pixels, rows from the top, and its size;
/// false leaves the file to libpng. Set once, before the first picture is decoded.
using PictureSource = bool (*)(const std::string& path, int& width, int& height,
                               std::vector<std::uint8_t>& rgba);
void setPictureSource(PictureSource source);

/// Keeps a GPU copy of textures (a GPU renderer); told when a texture no longer has its copy.
class TextureHolder {
public:
    /// `tex` is being destroyed, or another holder took it: the copy under `handle` is no
    /// longer asked for. Called on the thread that drops the texture; no GL call may be
    /// assumed possible here.
    virtual void textureGone(const Texture& tex, std::uint32_t handle) = 0;

protected:
    ~TextureHolder() = default;
};

/// A rectangle of texels in content coordinates (x right, y up from the picture's bottom-left),
/// x0 <= x < x1, y0 <= y < y1; empty when x0 >= x1.
struct TexelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
    friend bool operator==(const TexelBox&, const TexelBox&) = default;
};

/// The parts of a picture a draw can change: up to kMaxParts boxes, one above the other, that
/// share no texel row.
struct VisibleParts {
    static constexpr int kMaxParts = 4;
    std::array<TexelBox, kMaxParts> boxes{};
    int count = 0;
    [[nodiscard]] std::span<const TexelBox> parts() const {
        return {boxes.data(), static_cast<std::size_t>(count)};
    }
    /// The box around all of them.
    [[nodiscard]] TexelBox bounds() const;
};

/// RGBA8 pixels with PREMULTIPLIED alpha, rows from the top of the picture down, kept in
/// memory for the software renderer. One texture pixel is one design unit of content.
/// For the game thread only (the decoding it hands to workers is theirs).
/// Its picture never changes once made. What the const members below change is a cache of that
/// picture (the decoded pixels, a GPU's copy of them), so renderers that see `const Texture&`
/// may fill and empty it; a second thread could not, hence the game-thread rule.
class Texture : public Ref {
public:
    /// `pixels` holds width*height*4 bytes (premultiplied RGBA); null if the sizes disagree.
    static Texture* create(int width, int height, std::vector<std::uint8_t> pixels, std::string name);
    /// Reads a PNG file's header (full path) now and its pixels at the first pixels() call, so
    /// a picture never drawn (headless) costs neither decoding time nor memory. Null if the file
    /// is missing or not a readable picture. Pixels that fail to decode later read as
    /// transparent, with one log line.
    static Texture* createFromFile(const std::string& path, std::string name);
    ~Texture() override;

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] Size contentSize() const {
        return {static_cast<float>(m_width), static_cast<float>(m_height)};
    }
    /// Decodes the file on the first call, or takes what a decoding worker made of it (waiting
    /// for it if it is not done yet). Const: it fills the cache, the picture is the same.
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const;
    /// pixels() would return at once: the pixels are in memory or a worker has decoded them
    /// (always for a texture made from pixels).
    [[nodiscard]] bool isDecoded() const;
    /// Every pixel's alpha is 255, so a draw at full opacity may overwrite instead of blending.
    /// Found once from the decoded pixels (false until they are; kept when they are released).
    [[nodiscard]] bool opaque() const { return m_opaque; }
    /// Boxes around the texels that are not all zero, one texel around them added, within the
    /// picture: a bilinear sample outside them reads only zero texels, so drawing just these parts
    /// of the picture (its size, anchor and hit area stay) changes the same pixels in either blend
    /// mode. None for a fully transparent picture; the whole picture until the pixels are decoded;
    /// kept when they are released.
    [[nodiscard]] const VisibleParts& visible() const { return m_visible; }
    /// The asset name it was loaded under.
    [[nodiscard]] const std::string& name() const { return m_name; }

    /// Frees the decoded pixels of a picture read from a file (a GPU holds them now); the next
    /// pixels() call decodes it again. False, keeping them, for a texture made from pixels.
    /// Const: it empties the cache, which pixels() refills with the same bytes.
    bool releasePixels() const;
    /// The handle of `holder`'s GPU copy; 0 when it has none.
    [[nodiscard]] std::uint32_t gpuHandle(const TextureHolder* holder) const {
        return m_holder == holder ? m_gpuHandle : 0;
    }
    /// Records `holder`'s GPU copy; a holder that had one before is told it lost it. Const: the
    /// copy is the holder's cache of these pixels, not a change to the picture.
    void setGpuHandle(TextureHolder* holder, std::uint32_t handle) const;
    /// `holder` let its copy go (it is going itself): nobody is told anything.
    void forgetGpuHandle(const TextureHolder* holder) const;

private:
    friend class TextureCache;
    Texture() = default;
    void keep(DecodedPicture&& picture) const;

    int m_width = 0;
    int m_height = 0;
    // The cache the const members fill and empty (see the class comment).
    mutable std::vector<std::uint8_t> m_pixels;
    mutable bool m_decoded = true; // false: m_path still to decode
    mutable bool m_opaque = false;
    mutable VisibleParts m_visible;
    std::string m_path;                       // empty for a texture made from pixels
    mutable std::shared_ptr<DecodeJob> m_job; // a worker's decoding of m_path
    std::string m_name;
    mutable TextureHolder* m_holder = nullptr;
    mutable std::uint32_t m_gpuHandle = 0;
};

/// Names resolve with Assets::path(). A picture is read from disk at most once per run;
/// a failure is remembered too (one log line "TextureCache: cannot load picture <file>",
/// null on every later request without retrying).
class TextureCache {
public:
    static TextureCache& instance();

    [[nodiscard]] Texture* get(const std::string& file);
    /// Puts a texture made in memory under `file` (tests, generated pictures).
    void add(const std::string& file, Texture* tex);
    /// Forgets every picture and every remembered failure (not the pictures decoded ahead of
    /// their first request: a new game asks for them again).
    void clear();
    /// Files read from disk so far (successful or not) since the last clear.
    [[nodiscard]] int diskReads() const { return m_diskReads; }
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }

    /// For a process that draws (the window, measurements): turn it on early, but after anything
    /// that forks (a window toolkit starting up may), as it starts threads. While on, every picture of the
    /// pack's list (the .png lines of MANIFEST.txt in the asset folder) decodes on worker threads in the
    /// background, and a picture asked for that is not decoded yet goes first, so that a screen's first frame
    /// finds its pictures ready. Off (the default, headless): a picture decodes at its first
    /// draw, on the drawing thread; turning it off waits for the workers' current pictures,
    /// stops them and frees what was decoded ahead and not asked for.
    void setDecodeAhead(bool on);
    [[nodiscard]] bool decodeAhead() const { return m_decodeAhead; }
    /// Pictures of the pack's list decoded (or decoding) ahead that nothing has asked for yet.
    [[nodiscard]] std::size_t readAhead() const { return m_readAhead.size(); }
    /// Of those, the ones whose pixels are ready.
    [[nodiscard]] std::size_t readAheadDone() const;

private:
    TextureCache() = default;
    void queuePack(); // the list of the current asset folder

    std::unordered_map<std::string, RefPtr<Texture>> m_entries; // null: failed
    std::unordered_map<std::string, std::shared_ptr<DecodeJob>> m_readAhead;
    int m_diskReads = 0;
    bool m_decodeAhead = false;
    std::string m_packRoot; // the asset folder whose list was read ahead
};

/// Pictures decode ahead while it lives (TextureCache::setDecodeAhead), in a process that draws.
class DecodingAhead {
public:
    DecodingAhead() { TextureCache::instance().setDecodeAhead(true); }
    ~DecodingAhead() { TextureCache::instance().setDecodeAhead(false); }
    DecodingAhead(const DecodingAhead&) = delete;
    DecodingAhead& operator=(const DecodingAhead&) = delete;
};

} // namespace eng
