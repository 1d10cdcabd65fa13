// The desktop backend on SDL2: window, SDL events, SDL_mixer audio, frame pacing, the exit dialog.
#pragma once

#include "platform/DesktopBanner.hpp"
#include "platform/Platform.hpp"

#include <memory>
#include <string>

namespace eng {

class SdlAudioBackend;
class SdlInput;
class SdlWindow;
class SoftwareRenderer;

/// A resizable window the frame is drawn into by the GPU (OpenGL ES 2.0 in the window's own
/// context) or by the software renderer in memory; the mouse and fingers
/// are touches, Escape is Back, focus and minimising are the lifecycle, closing the window (or
/// SIGTERM) is a quit request. run() paces one step per 1/60 s (vsync where the driver has it,
/// a timer besides); a late frame catches up with update-only steps and draws once; it sleeps
/// on the window's events while the game is idle. No SDL type
/// shows in this header: only this backend sees SDL.
class SdlPlatform final : public Platform {
public:
    /// Real seconds a frame may take before the pacing gives up catching up (a stall: a dialog,
    /// a debugger, a suspended machine); the game's clock itself always steps 1/60 s per step.
    static constexpr double kStallSeconds = eng::kStallSeconds;
    /// First argument that makes an executable the exit question's own process: its main then
    /// returns runConfirmBox(argc, argv) (the box runs apart, so the window keeps its events).
    static const char* const kConfirmBoxFlag;
    static int runConfirmBox(int argc, char** argv);
    /// When the next step is due: one 1/60 s step after `due`, or `now` after a stall.
    [[nodiscard]] static double nextFrameDue(double due, double now);

    struct Options {
        std::string title = "Trelvask";
        Size frame{1024, 768};
        /// Draw with OpenGL ES 2.0 when a context can be had (else the software renderer, and
        /// the reason in the log line); false: the software renderer.
        bool gpu = true;
    };

    /// Opens the window and the audio device (without one the game plays on the silent
    /// recording backend), and says in one log line which renderer draws. Null, with the reason
    /// in `error`, when there is no display or the window cannot be made.
    static std::unique_ptr<SdlPlatform> create(const Options& options, std::string* error);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    [[nodiscard]] const char* name() const override { return "sdl"; }
    [[nodiscard]] bool canOpenWindow(std::string* why) const override;

    void pumpEvents(PlatformEvents& sink) override;
    [[nodiscard]] double now() const override;
    void run(FrameStep& frame) override;

    [[nodiscard]] Size frameSize() const override;
    /// The GPU's back buffer is not kept after a swap: every frame is drawn whole.
    [[nodiscard]] bool keepsFrame() const override { return !m_gpu; }
    /// The GPU renderer (sized to the window's drawable first) or the software one.
    [[nodiscard]] Renderer* renderer() override;
    void drawOverlay(Renderer& r) override { m_banner.draw(r); }
    void present() override;
    void setTitle(const std::string& title) override;

    [[nodiscard]] AudioBackend* audio() override;
    /// Null: the bridge's JNI side, over the VM the app started (or none).
    [[nodiscard]] bridge::AppSide* appSide() override { return nullptr; }
    /// A modal yes/no box over the window; true on yes.
    bool confirm(const char* title, const char* question) override;

    /// The placeholder banner, drawn where the screens leave room.
    [[nodiscard]] DesktopBanner& banner() { return m_banner; }

private:
    SdlPlatform();

    std::unique_ptr<SdlWindow> m_window;
    std::unique_ptr<SdlInput> m_input;
    std::unique_ptr<SdlAudioBackend> m_audio;
    std::unique_ptr<Renderer> m_gpu; // a Gles2Renderer; goes before the window, whose context it needs
    std::unique_ptr<SoftwareRenderer> m_frame;
    DesktopBanner m_banner;
    bool m_background = false;
};

} // namespace eng
