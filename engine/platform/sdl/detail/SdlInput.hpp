// Turns SDL events into the engine's touches, keys and window changes.
#pragma once

#include "core/Math.hpp"
#include "events/Event.hpp"
#include "platform/Platform.hpp"
#include "platform/TouchIds.hpp"

#include <SDL_events.h>

#include <array>

namespace eng {

/// What the event means for the window and the app's lifecycle. Touches and keys go to an
/// InputSink (the frame loop on the desktop, a recorder in tests).
enum class WindowSignal { None, Quit, Background, Foreground, Resized };

/// The left mouse button is touch 0; each finger takes the lowest touch id free at its press
/// (the mouse and fingers share the ids) and keeps it until it lifts. Escape and the AC Back
/// key are the Back key (repeats, and a release whose press this window never saw, ignored). Losing focus or
/// being minimised means background; gaining focus or being restored, foreground; closing the window or
/// SDL_QUIT, quit.
class SdlInput {
public:
    static constexpr int kMaxTouches = 10;

    SdlInput();
    /// `windowPixels` converts fingers' normalised positions into frame pixels.
    WindowSignal handle(const SDL_Event& e, Size windowPixels, InputSink& sink);
    /// Ends every touch in progress (lost focus): a cancel for each.
    void cancelAll(InputSink& sink);

private:
    TouchIds m_ids{kMaxTouches};
    std::array<Vec2, kMaxTouches> m_last{};
    bool m_backDown = false;
};

} // namespace eng
