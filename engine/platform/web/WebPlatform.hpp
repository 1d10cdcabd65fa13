// The browser backend: a canvas filling the page, touch / mouse / keys / Back, the page's
// lifecycle, Web Audio, the page's app side and the browser's persistent storage.
#pragma once

#include "bridge/web/WebAppSide.hpp"
#include "platform/FrameLoop.hpp"
#include "platform/Platform.hpp"
#include "platform/TouchIds.hpp"
#include "platform/web/BufferGovernor.hpp"
#include "platform/web/ScaledRenderer.hpp"
#include "platform/web/WebAudioBackend.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Gles2Renderer;
class SoftwareRenderer;

/// One per page. The canvas (`#canvas`) fills the page; its device pixels (CSS size x
/// devicePixelRatio) are the frame the launch classifies, its drawing buffer is that frame
/// scaled down to the budget (drawingBuffer) and the browser scales it up. Each finger keeps one id while
/// it is down (the lowest free, as a phone numbers its pointers), the mouse is touch 0, Escape and the
/// phone's Back button are Back (the page keeps a history entry of its own and puts it back each time Back
/// takes it). A hidden page, a page left, or a phone held upright (the page then shows its "turn the device"
/// picture) is the background. Frames are drawn with WebGL 1 through the OpenGL ES 2.0 renderer; where the
/// browser gives no WebGL, with the software renderer into a 2D canvas (one log line says so).
/// Each animation frame runs the engine steps the time since the last one owes (FramePacer),
/// then draws once.
///
///     WebPlatform platform(options);
///     FrameLoop loop(platform);
///     loop.launch(app);
///     platform.run(loop);   // returns at once: the browser calls back each animation frame
class WebPlatform final : public Platform {
public:
    struct Options {
        /// Input comes from a script, not from the player: the page's own input is ignored and
        /// every animation frame runs `stepsPerFrame` steps, whatever the time, and draws once.
        bool scripted = false;
        int stepsPerFrame = 1;
    };

    /// At most this many drawing-buffer pixels per CSS pixel, along each side.
    static constexpr double kMaxBufferRatio = 2.0;
    /// At most this many drawing-buffer pixels in all.
    static constexpr double kMaxBufferPixels = 2100000.0;
    /// The drawing buffer of a `frame` (device pixels) shown at `ratio` device pixels per CSS
    /// pixel: the frame scaled by min(1, kMaxBufferRatio / ratio, sqrt(kMaxBufferPixels / its
    /// pixels)), each side rounded down.
    [[nodiscard]] static Size drawingBuffer(Size frame, double ratio);

    explicit WebPlatform(Options options);
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    [[nodiscard]] const char* name() const override { return "web"; }
    [[nodiscard]] bool canOpenWindow(std::string* why) const override;

    void pumpEvents(PlatformEvents& sink) override;
    [[nodiscard]] double now() const override;
    void run(FrameStep& frame) override;

    [[nodiscard]] Size frameSize() const override { return m_frame; }
    /// The page's CSS env(safe-area-inset-*), in frame pixels.
    [[nodiscard]] Insets safeArea() const override { return m_safe; }
    /// The canvas's drawing buffer (what the renderer fills): within the budget, stepped down
    /// while the device draws slowly (BufferGovernor; a scripted run keeps the budget).
    [[nodiscard]] Size bufferSize() const { return m_buffer; }
    /// The largest drawing buffer for the frame (drawingBuffer).
    [[nodiscard]] Size bufferBudget() const { return m_budget; }
    [[nodiscard]] Renderer* renderer() override;
    /// The WebGL context alone, made current (renderer() makes it if this was not called): the
    /// start makes it in a task of its own, the shaders in the next, each long on a slow phone.
    void makeGpuContext();
    /// A WebGL canvas is cleared after each animation frame that drew: each draw is whole.
    [[nodiscard]] bool keepsFrame() const override { return m_gpu == nullptr; }
    void present() override;
    void setTitle(const std::string& title) override;

    [[nodiscard]] AudioBackend* audio() override { return &m_audio; }
    [[nodiscard]] bridge::AppSide* appSide() override { return &m_appSide; }
    [[nodiscard]] std::string assetRoot() const override { return "/assets"; }
    /// The settings folder ("/data") is set by the page's start-up, which fills it from the
    /// browser's storage before the game starts.
    [[nodiscard]] std::string dataDir() const override { return {}; }
    bool confirm(const char* title, const char* question) override;
    /// "webgl" or "software" once the first frame asked for a renderer.
    [[nodiscard]] const char* rendererName() const;

    /// The page is paused: hidden, left, or held upright.
    [[nodiscard]] bool paused() const { return m_hidden || m_portrait; }

    // Called from the page's event handlers (web/site/platform.js and the html5 callbacks).
    /// CSS pixels on the page to the classified frame's, whatever the drawing buffer holds.
    [[nodiscard]] Vec2 cssToFrame(long clientX, long clientY) const;
    /// A finger under the browser's identifier: the lowest free id while it is down.
    void onFinger(TouchPhase phase, long identifier, Vec2 pixel);
    /// The mouse's left button: the lowest free id while it is down, as a finger's.
    void onMouse(TouchPhase phase, Vec2 pixel);
    void onKey(KeyCode key, bool pressed);
    void onBack();
    void onResize();
    void onVisibility(bool hidden);
    void onPageLeft(bool mayComeBack);
    void onPageBack();
    /// One animation frame of the browser.
    void onAnimationFrame(double nowSeconds);

    /// The WebGL context went (a GPU reset, too many contexts) or came back: drawing stops, then
    /// the GPU renderer is made again and every picture uploaded again, else the software renderer.
    void onContextLost();
    void onContextRestored();

    /// The page's storage may log and merge from now on (the trace, if any, is attached).
    void storageStarted();

private:
    /// More fingers than any screen reports.
    static constexpr int kMaxFingers = 64;
    static constexpr const char* kCanvas = "#canvas";

    // Each job's listeners, set up by the constructor (WebInput.cpp, WebLifecycle.cpp,
    // WebStorageBridge.cpp); the GPU context's own once it exists (WebGpuContext.cpp).
    void listenInput();
    void listenPage();
    void listenStorage();
    void stopStorage();
    void releaseGpu();

    /// Tells the sink about a change of pause or a quit as soon as it happens: a hidden page
    /// gets no animation frames to carry it.
    void deliverLifecycle();
    void updatePortrait();
    void listenCanvas();
    void useSoftware(const std::string& why);
    /// A finger or the mouse (the input of a playing, shown page only), to the frame loop.
    void onPointer(TouchPhase phase, TouchIds::Kind kind, long pointer, Vec2 pixel);
    /// Every pointer down lifted for the game (the page is going to the background).
    void cancelPointers();
    /// A frame drawn while playing: the buffer steps if the frame rate says so.
    void bufferFrameDrawn(double nowSeconds);
    /// Sizes the canvas to the governor's buffer and tells the page.
    void applyBuffer();
    /// Whether this animation frame draws: always while playing, once a second while paused.
    bool drawsNow(double nowSeconds);

    Options m_options;
    Size m_frame{0, 0};
    Insets m_safe;
    Size m_buffer{0, 0};
    Size m_budget{0, 0};
    BufferGovernor m_governor;
    double m_pausedDrawAt = -1; // the last frame drawn while paused, -1: none since playing
    bool m_hidden = false;
    bool m_portrait = false;
    bool m_sinkPaused = false;
    bool m_quit = false;
    bool m_quitDelivered = false;
    bool m_resized = false;
    TouchIds m_pointers{kMaxFingers};       // the fingers' and the mouse's ids while they are down
    std::array<Vec2, kMaxFingers> m_last{}; // each id's last pixel, for a cancel
    PlatformEvents* m_sink = nullptr;
    FrameStep* m_frameStep = nullptr;
    FramePacer m_pacer;
    WebAudioBackend m_audio;
    bridge::WebAppSide m_appSide;
    int m_gl = 0; // the WebGL context, 0: none
    bool m_contextTried = false;
    bool m_rendererChosen = false;
    std::unique_ptr<Gles2Renderer> m_gpu;
    std::unique_ptr<SoftwareRenderer> m_software;
    std::unique_ptr<ScaledRenderer> m_scaled; // the software renderer into the smaller buffer
    bool m_contextLost = false;
    double m_lostAt = 0;   // when the context went, less the time without frames since
    double m_lostSeen = 0; // the last frame that found it gone
};

} // namespace eng
