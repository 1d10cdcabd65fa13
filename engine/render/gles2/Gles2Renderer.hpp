// Draws the scene with OpenGL ES 2.0 only (GLSL ES 1.00, nothing WebGL 1 lacks): the desktop
// window, headless GPU screenshots and, unchanged, the browser. It never makes a context itself.
#pragma once

#include "render/Renderer.hpp"
#include "render/Texture.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Gles2Target;

/// The same pictures as SoftwareRenderer: premultiplied textures sampled bilinearly through any
/// affine transform, tint and opacity, normal (premultiplied over) and additive blending,
/// filled rectangles, the pie-slice mask (a test in the fragment shader), every pixel opaque.
/// A quad that overwrites what it covers (an opaque picture or fill at full opacity, normal blending,
/// no mask) is drawn without blending; when one covers the whole frame, the frame is not cleared and
/// the quads before it are not drawn.
///
/// Draws are recorded as quads into one vertex array that is uploaded once a frame; consecutive
/// quads with the same GL texture, blend mode and mask go out in one draw call (fills use a white
/// texel, so they batch like sprites). Small pictures share atlas pages, so a run of them is one
/// draw call too. Once the number of quads is stable nothing is allocated per frame.
///
/// A texture is uploaded at its first draw and, when it came from a file, its decoded pixels are
/// freed (setReleasePixels); the GPU copy goes when the texture does (deleted, or its atlas place
/// freed, at the next beginFrame, when the context is surely current and the frame that drew it
/// is out). Every call, destruction included, must be made with the renderer's context current.
class Gles2Renderer : public Renderer, public TextureHolder {
public:
    struct FrameStats {
        int drawCalls = 0;
        int quads = 0;
        /// Runs of consecutive draws on one texture (a fill draws with the white texel): the
        /// fewest draw calls that could show the frame in order with a GL texture a picture.
        int textureRuns = 0;
        int uploads = 0;
        /// Quads drawn without blending: opaque pictures and fills at full opacity, unmasked.
        int unblendedQuads = 0;
        /// Quads not drawn at all, under a later one of those that covers the whole frame.
        int hiddenQuads = 0;
        /// False when such a quad covered the frame, so that it was not cleared first.
        bool cleared = true;
    };

    /// Pictures no larger than this on either side go into atlas pages by default.
    static constexpr int kDefaultAtlasLimit = 512;

    /// Compiles the shaders in the context current on this thread; null with one line in `why`.
    static std::unique_ptr<Gles2Renderer> create(std::string* why);
    ~Gles2Renderer() override;
    Gles2Renderer(const Gles2Renderer&) = delete;
    Gles2Renderer& operator=(const Gles2Renderer&) = delete;

    void beginFrame(Size framePixels) override;
    void drawTexture(const Texture& tex, const AffineTransform& toFrame, Color4 tint,
                     BlendMode blend) override;
    void fillRect(const Rect& framePixels, Color4 color) override;
    void beginSectorMask(Vec2 centre, float fromDegrees, float sweepDegrees) override;
    void endMask() override;
    /// Issues the frame's draw calls; does not wait for the GPU nor present.
    void endFrame() override;

    /// Frames go into `target` (resized to each frame), or, null (the default), into the
    /// framebuffer bound by the surface's owner (a window's own).
    void setTarget(Gles2Target* target) { m_target = target; }
    /// Size in pixels of the surface's framebuffer when it differs from the frame (a window's
    /// drawable on a high-density screen); 0 x 0: the frame's size.
    void setSurfacePixels(int width, int height);
    /// What beginFrame clears to (straight colour; the frame is opaque).
    void setClearColor(Color4 c) { m_clear = c; }
    /// Whether a picture read from a file gives its decoded pixels back once uploaded (default on).
    void setReleasePixels(bool on) { m_releasePixels = on; }
    /// Pictures uploaded from now on that are at most `pixels` wide and high share atlas pages;
    /// 0: each its own texture. Without highp fragment precision there is no atlas.
    void setAtlasLimit(int pixels) { m_atlasLimit = m_atlasSize > 0 ? std::max(0, pixels) : 0; }

    /// Seconds of uploads a frame may spend; a picture not yet uploaded past them waits for a
    /// later frame, and that frame is not drawn at all (frameWhole() false), so no half-drawn
    /// frame is ever shown; a picture of its own texture goes up in strips of rows across frames.
    /// 0 (the default): every picture the frame needs is uploaded in it, whole.
    void setUploadBudget(double seconds) { m_uploadBudget = std::max(0.0, seconds); }
    /// Whether the last frame ended had every picture it draws (a frame over the upload budget
    /// leaves the surface as it was).
    [[nodiscard]] bool frameWhole() const { return m_frameWhole; }

    /// Uploads `tex` now if it is not yet (a screen about to show); false when it cannot be.
    bool upload(const Texture& tex);
    /// Draws a tiny frame of every kind of draw (both blend modes, fills, masked and not) into a
    /// scratch target and waits for it, so that a driver that compiles its shaders at their first
    /// use (Mesa's llvmpipe) does it now and not in the first frame. The bound framebuffer is kept.
    void warmUp();
    /// Figures of the last frame ended.
    [[nodiscard]] const FrameStats& lastFrame() const { return m_last; }
    /// Live textures with a GPU copy (their own texture or a place in an atlas page).
    [[nodiscard]] std::size_t texturesHeld() const { return m_held.size(); }
    /// Atlas pages in use.
    [[nodiscard]] int atlasPages() const;
    /// GL_RENDERER and GL_VERSION of the context, e.g. "llvmpipe (LLVM 15.0.6, 256 bits), OpenGL ES 3.2
    /// Mesa".
    [[nodiscard]] const std::string& description() const { return m_description; }

    void textureGone(const Texture& tex, std::uint32_t handle) override;

    /// The context was lost and took every GL object with it (a browser's WebGL): the textures
    /// are told they have no copy here and nothing is deleted later; destroy the renderer next.
    void abandonContext();

private:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    // Where a texture's texels are: its own GL texture or a place in an atlas page.
    struct Placement {
        std::uint32_t texture = 0;      // GL name (the page's for an atlas picture)
        int page = -1;                  // -1: its own texture
        int x = 0, y = 0, w = 0, h = 0; // the place in the page, padding included
        float uv[4] = {0, 1, 1, 0};     // s and t at content (0,0), then at (w,h)
        int rowsUp = -1;                // rows of its own texture uploaded so far, -1: all
    };
    struct Slot {
        int x, y, w, h;
    };
    struct Shelf {
        int y, height, nextX;
    };
    struct AtlasPage {
        std::uint32_t texture = 0; // 0: a page slot not in use
        std::vector<Shelf> shelves;
        std::vector<Slot> free; // places of pictures gone
        int nextY = 0;
        int live = 0; // pictures placed
    };
    struct Batch {
        std::uint32_t texture = 0;
        BlendMode blend = BlendMode::Normal;
        int mask = -1; // index into m_masks, -1: none
        int firstQuad = 0;
        int quads = 0;
        bool opaque = false; // every quad overwrites what it covers: no blending
    };
    struct Mask {
        Vec2 centre;
        Vec2 from;
        Vec2 to;
        bool wide = false;
    };

    Gles2Renderer() = default;
    bool init(std::string* why);
    const Placement* placementFor(const Texture& tex);
    /// Uploads `held`'s next strips of rows while the frame's upload budget lasts; true once all are.
    bool uploadRows(const Texture& tex, Placement& held);
    [[nodiscard]] bool overUploadBudget() const;
    /// Whether this frame's uploads are over (an upload went and the budget is past); the frame is
    /// then not whole.
    bool budgetSpent();
    bool placeInAtlas(int w, int h, const std::vector<std::uint8_t>& texels, Placement& out);
    bool placeInPage(AtlasPage& page, int w, int h, Slot& out) const;
    int newPage();
    void addQuad(std::uint32_t texture, const void* picture, BlendMode blend, const Vec2 corners[4],
                 const Vec2 texCoords[4], Color4 premultiplied, bool opaque);
    [[nodiscard]] bool coversFrame(const Vec2 corners[4]) const;
    void drawBatches(float frameWidth, float frameHeight, int surfaceWidth, int surfaceHeight);
    void deleteGone();
    void pointAttributes(std::size_t firstQuad);

    std::uint32_t m_plain = 0;  // program without the mask
    std::uint32_t m_masked = 0; // program with the pie-slice test
    int m_plainToClip = -1;
    int m_maskedToClip = -1;
    int m_maskCentre = -1;
    int m_maskFrom = -1;
    int m_maskTo = -1;
    int m_maskWide = -1;
    int m_maskFrag = -1;
    std::uint32_t m_vertexBuffer = 0;
    std::uint32_t m_indexBuffer = 0;
    std::uint32_t m_white = 0;
    int m_maxTextureSize = 0;
    int m_atlasSize = 0; // side of an atlas page; 0: no atlas
    int m_atlasLimit = 0;
    std::vector<AtlasPage> m_pages;
    std::vector<std::uint8_t> m_padded; // a picture with its edge texels repeated around it
    std::string m_description;

    Gles2Target* m_target = nullptr;
    int m_surfaceWidth = 0;
    int m_surfaceHeight = 0;
    Color4 m_clear{0, 0, 0, 1};
    bool m_releasePixels = true;

    Size m_frame;
    bool m_hasFrame = false;
    std::vector<Vertex> m_vertices;
    std::vector<Batch> m_batches;
    std::vector<Mask> m_masks;
    int m_mask = -1;        // the mask in force for new draws
    bool m_hideAll = false; // a mask of no sweep: nothing is drawn until endMask
    const void* m_lastPicture = nullptr;
    int m_coverQuad = -1; // the last quad that overwrites the whole frame; -1: none
    FrameStats m_frameStats;
    double m_uploadBudget = 0;
    std::chrono::steady_clock::time_point m_frameBegan;
    bool m_frameWhole = true;
    FrameStats m_last;

    std::unordered_map<const Texture*, Placement> m_held;
    std::vector<Placement> m_gone; // GPU copies of textures that went, to delete or free
    bool m_warnedTooLarge = false;
};

/// An off-screen RGBA8 framebuffer (a texture attachment: renderable on every ES 2.0 and WebGL 1)
/// for frames read back to memory: headless GPU screenshots, comparisons, benchmarks.
class Gles2Target {
public:
    /// Needs a current context; the framebuffer is made at the first resize.
    Gles2Target() = default;
    ~Gles2Target();
    Gles2Target(const Gles2Target&) = delete;
    Gles2Target& operator=(const Gles2Target&) = delete;

    /// Makes the framebuffer `width` x `height` (kept when the size is unchanged) and binds it;
    /// false when the driver cannot make it complete.
    bool bind(int width, int height);
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    /// Waits for the GPU and copies the frame into `out`: width * height * 4 bytes, RGBA, rows
    /// from the top (as SoftwareRenderer::pixels()).
    bool read(std::vector<std::uint8_t>& out);

private:
    std::uint32_t m_framebuffer = 0;
    std::uint32_t m_texture = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_row;
};

} // namespace eng
