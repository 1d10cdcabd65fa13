// Pictures in memory, and the cache that reads each picture file once per run.
#pragma once

#include "core/Math.hpp"
#include "core/Ref.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Texture;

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

/// RGBA8 pixels with PREMULTIPLIED alpha, rows from the top of the picture down, kept in
/// memory for the software renderer. One texture pixel is one design unit of content.
class Texture : public Ref {
public:
    /// `pixels` holds width*height*4 bytes (premultiplied RGBA); null if the sizes disagree.
    static Texture* create(int width, int height, std::vector<std::uint8_t> pixels, std::string name);
    /// Reads a PNG file's header (full path) now and its pixels at the first pixels() call, so
    /// a picture never drawn (headless) costs neither decoding time nor memory. Null if the file
    /// is missing or not a readable picture. Pixels that fail to decode later read as
    /// transparent, with one log line.
    static Texture* createFromFile(const std::string& path, std::string name);

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] Size contentSize() const {
        return {static_cast<float>(m_width), static_cast<float>(m_height)};
    }
    /// Decodes the file on the first call.
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const;
    /// The pixels are in memory (always for a texture made from pixels).
    [[nodiscard]] bool isDecoded() const { return m_path.empty(); }
    /// The asset name it was loaded under.
    [[nodiscard]] const std::string& name() const { return m_name; }

    /// Frees the decoded pixels of a picture read from a file (a GPU holds them now); the next
    /// pixels() call decodes it again. False, keeping them, for a texture made from pixels.
    bool releasePixels() const;
    /// The handle of `holder`'s GPU copy; 0 when it has none.
    [[nodiscard]] std::uint32_t gpuHandle(const TextureHolder* holder) const {
        return m_holder == holder ? m_gpuHandle : 0;
    }
    /// Records `holder`'s GPU copy; a holder that had one before is told it lost it.
    void setGpuHandle(TextureHolder* holder, std::uint32_t handle) const;
    /// `holder` let its copy go (it is going itself): nobody is told anything.
    void forgetGpuHandle(const TextureHolder* holder) const;

    ~Texture() override;

private:
    Texture() = default;
    void decode() const;
    int m_width = 0;
    int m_height = 0;
    mutable std::vector<std::uint8_t> m_pixels;
    mutable std::string m_path; // still to decode; empty once decoded
    mutable std::string m_file; // where a picture from a file decodes again from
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
    /// Forgets every picture and every remembered failure.
    void clear();
    /// Files read from disk so far (successful or not) since the last clear.
    [[nodiscard]] int diskReads() const { return m_diskReads; }
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }

private:
    TextureCache() = default;
    std::unordered_map<std::string, RefPtr<Texture>> m_entries; // null: failed
    int m_diskReads = 0;
};

} // namespace eng
