// Draws the scene into an RGBA frame buffer in memory: screenshots, tests and the desktop window.
#pragma once

#include "render/Renderer.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

/// Textured parallelograms through any affine transform (bilinear sampling), tint and opacity,
/// normal (premultiplied over) and additive blending, filled rectangles and a pie-slice mask.
/// The buffer is RGBA8, rows from the top, cleared to opaque black (the clear colour), so every
/// pixel stays opaque.
///
/// Draws are recorded and carried out by endFrame, in order, in horizontal bands that worker
/// threads take one after another, several per thread (a band sees every draw, so the result
/// does not depend on the number of threads or bands). A band starts at the last draw that overwrites all
/// of it with opaque pixels (a background picture): neither the clear nor the draws below it are done
/// there. Work per draw is proportional to the pixels it covers;
/// once the frame size and the number of draws are stable nothing is allocated per frame. The pictures drawn
/// must live until endFrame. A picture still to decode is decoded (or waited for, see
/// TextureCache::setDecodeAhead) on the calling thread when drawn.
class SoftwareRenderer : public Renderer {
public:
    struct Pixel {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
    };

    /// `threads` 0: as many as this process may run on (its CPU affinity), at most 8; 1: everything
    /// on the calling thread.
    explicit SoftwareRenderer(unsigned threads = 0);
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    void beginFrame(Size framePixels) override;
    void drawTexture(const Texture& tex, const AffineTransform& toFrame, Color4 tint,
                     BlendMode blend) override;
    void fillRect(const Rect& framePixels, Color4 color) override;
    void beginSectorMask(Vec2 centre, float fromDegrees, float sweepDegrees) override;
    void endMask() override;
    void endFrame() override;

    /// What beginFrame clears to (straight colour; alpha ignored, the frame is opaque).
    void setClearColor(Color4 c) { m_clear = c; }

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    /// width * height * 4 bytes, RGBA, rows from the top; complete after endFrame.
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    /// Out-of-range coordinates read as all zero.
    [[nodiscard]] Pixel pixel(int x, int y) const;
    [[nodiscard]] unsigned threads() const { return m_threads; }

private:
    /// The pie slice outside which nothing is drawn while it is on.
    struct Mask {
        bool on = false;
        bool all = false;
        bool none = false;
        bool wide = false;
        Vec2 centre;
        Vec2 from;
        Vec2 to;
        [[nodiscard]] bool hides(float px, float py) const;
    };
    struct Command {
        const Texture* texture = nullptr; // null: a filled rectangle
        const std::uint8_t* texels = nullptr;
        AffineTransform toFrame;
        Rect rect;
        Color4 color;
        BlendMode blend = BlendMode::Normal;
        Mask mask;
        /// Every pixel it covers is overwritten with an opaque one (an opaque picture or fill at
        /// full opacity, normal blending, no mask): what lies below it there cannot show.
        bool overwrites = false;
    };

    static constexpr int kBandsPerThread = 8;
    static constexpr int kMinBandRows = 8;

    void runBands();
    void runBand(int rowFrom, int rowTo);
    [[nodiscard]] bool covers(const Command& c, int rowFrom, int rowTo) const;
    void fillBand(const Command& c, int rowFrom, int rowTo);
    void textureBand(const Command& c, int rowFrom, int rowTo);
    void worker();

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
    std::vector<Command> m_commands;
    Color4 m_clear{0, 0, 0, 1};
    Mask m_mask;

    unsigned m_threads = 1;
    std::vector<std::thread> m_workers;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::uint64_t m_generation = 0;
    int m_bandRows = 0;
    int m_bandCount = 0;
    std::atomic<int> m_nextBand{0};
    unsigned m_busy = 0;
    bool m_quit = false;
};

} // namespace eng
