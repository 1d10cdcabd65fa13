// The headless backend: a virtual clock, scripted input, no surface unless a screenshot asks.
#pragma once

#include "core/Clock.hpp"
#include "platform/DesktopBanner.hpp"
#include "platform/Platform.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class SoftwareRenderer;

/// What screenshots draw with in place of the software renderer (the GPU off-screen: see
/// platform/egl): a renderer, and the frame it ended last read back.
class ScreenshotSurface {
public:
    virtual ~ScreenshotSurface() = default;
    [[nodiscard]] virtual Renderer& renderer() = 0;
    /// The frame last ended: width * height * 4 bytes, RGBA, rows from the top; false with the
    /// reason in `error` (when given).
    virtual bool read(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string* error) = 0;
};

/// Frames run as fast as they are asked for, each one 1/60 s on the virtual clock. Input is
/// what the harness (or a script) posts; it reaches the game at the next frame's pump, in the
/// order posted. Nothing is drawn per frame unless asked (drawEachFrame: `--draw`, the
/// benchmarks); a screenshot draws the frame at that moment. Both draw with the platform's one
/// renderer: the software renderer, or the surface set instead. Sounds go to the recording
/// backend, the bridge to the Java VM the process started (or none).
class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(Size framePixels = {1024, 768});
    ~HeadlessPlatform() override;
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    [[nodiscard]] const char* name() const override { return "headless"; }
    [[nodiscard]] bool canOpenWindow(std::string* why) const override;

    /// Scripted input for the next frame (frame pixels).
    void postTouch(TouchPhase phase, int id, Vec2 pixel);
    void postKey(KeyCode key, bool pressed);
    void pumpEvents(PlatformEvents& sink) override;

    /// Frames stepped so far / 60.
    [[nodiscard]] double now() const override { return static_cast<double>(m_frames) / kFramesPerSecond; }
    /// Steps until the game ends, without pacing.
    void run(FrameStep& frame) override;
    /// `n` steps (fewer when the game ends first); false once it has ended.
    bool runFrames(FrameStep& frame, int n);

    [[nodiscard]] Size frameSize() const override { return m_frame; }
    [[nodiscard]] Insets safeArea() const override { return m_safe; }
    /// A window resized or a phone turned: the next pump reports it.
    void resize(Size framePixels, Insets safeArea = {});
    /// Null unless drawEachFrame() is on: then the frame loop draws every changed frame, overlay
    /// included, as the window does.
    [[nodiscard]] Renderer* renderer() override;
    /// Each frame is drawn from now on (`--draw`), with `r` if given (not owned; a probe in
    /// tests), else with the platform's own renderer; off: nothing is drawn per frame.
    void drawEachFrame(bool on, Renderer* r = nullptr);
    /// What screenshots and drawEachFrame() draw with: the surface's renderer, else the
    /// software renderer (made on first use, kept).
    [[nodiscard]] Renderer& ownRenderer();
    void drawOverlay(Renderer& r) override { m_banner.draw(r); }
    void present() override {}

    [[nodiscard]] AudioBackend* audio() override { return nullptr; }
    [[nodiscard]] bridge::AppSide* appSide() override { return nullptr; }

    /// The desktop's placeholder banner, drawn into screenshots where the screens leave room.
    [[nodiscard]] DesktopBanner& banner() { return m_banner; }
    /// The frame as the player would see it now (the scene through Director::draw, then the
    /// banner) written as a PNG. False with the reason when there is no frame or the file
    /// cannot be written.
    bool screenshot(const std::string& file, std::string* error);
    /// Screenshots draw with `surface` from now on; null: with the software renderer again.
    void setScreenshotSurface(std::unique_ptr<ScreenshotSurface> surface);

private:
    Size m_frame;
    Insets m_safe;
    bool m_resized = false;
    std::int64_t m_frames = 0;
    std::vector<InputEvent> m_posted;
    std::vector<InputEvent> m_pumping;
    DesktopBanner m_banner;
    bool m_drawEachFrame = false;
    Renderer* m_frameRenderer = nullptr;          // given to drawEachFrame, not owned
    std::unique_ptr<SoftwareRenderer> m_software; // made on first use, kept for the next
    std::unique_ptr<ScreenshotSurface> m_surface;
    std::vector<std::uint8_t> m_readBack;
};

} // namespace eng
