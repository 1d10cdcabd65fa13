// A backend to copy: every member of the platform contract with what it must do, and nothing
// done. It compiles and links, so it stays in step with the contract; a new backend starts as a
// copy of this folder (docs/platforms.md, "Writing a backend").
#pragma once

#include "platform/FrameLoop.hpp"
#include "platform/Platform.hpp"
#include "platform/TouchIds.hpp"

#include <string>

namespace eng {

class TemplatePlatform final : public Platform {
public:
    TemplatePlatform() = default;

    /// A short lowercase name for log lines and the trace; never branched on.
    [[nodiscard]] const char* name() const override { return "template"; }
    /// Whether a window (or canvas, or surface) can be had here, with one line of reason if not.
    [[nodiscard]] bool canOpenWindow(std::string* why) const override;

    /// Hands every input and lifecycle event that arrived since the last call to `sink`, in order
    /// of arrival, without blocking: touches (ids from a TouchIds), keys, background/foreground
    /// (every touch cancelled first), resized, quitRequested / quitNow.
    void pumpEvents(PlatformEvents& sink) override;
    /// Seconds on a monotonic clock.
    [[nodiscard]] double now() const override;
    /// Calls frame.update() as often as FramePacer says is owed, then frame.draw() once, for each
    /// display frame, until an update returns false; may sleep while frame.idle().
    void run(FrameStep& frame) override;

    /// The surface's size in device pixels: the frame the launch classifies.
    [[nodiscard]] Size frameSize() const override { return m_frame; }
    /// What the system covers (a notch), in frame pixels; asked at start and at each resize.
    [[nodiscard]] Insets safeArea() const override { return {}; }
    /// The renderer to draw the next frame with (chooseRenderer: the GPU one, else software);
    /// null draws nothing.
    [[nodiscard]] Renderer* renderer() override { return nullptr; }
    /// True when the surface keeps what was presented (a picture in memory); false for a GPU
    /// back buffer that must be drawn whole each frame.
    [[nodiscard]] bool keepsFrame() const override { return true; }
    /// Shows the frame the renderer ended last.
    void present() override;
    /// The game named its view: a window title, a page title.
    void setTitle(const std::string& title) override;

    /// The sound backend (null: sounds are recorded, not heard).
    [[nodiscard]] AudioBackend* audio() override { return nullptr; }
    /// The app's other half (null: the bridge's JNI default).
    [[nodiscard]] bridge::AppSide* appSide() override { return nullptr; }
    /// The asset pack's and the settings' folders ("" keeps the defaults or the command line's).
    [[nodiscard]] std::string assetRoot() const override { return {}; }
    [[nodiscard]] std::string dataDir() const override { return {}; }
    /// A yes/no question to the player (the exit dialog); false when it cannot ask.
    bool confirm(const char* title, const char* question) override;

private:
    /// The system's pointer numbers to the game's small ids.
    TouchIds m_pointers{16};
    Size m_frame{0, 0};
    FramePacer m_pacer;
};

} // namespace eng
