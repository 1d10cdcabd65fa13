// SDL events to touches, keys and window signals: mouse and fingers by id, Back, focus, close.
#include "platform/sdl/detail/SdlInput.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::KeyCode;
using eng::TouchPhase;
using eng::WindowSignal;

// Builds SDL events by hand, passes them through eng::SdlInput and checks what comes out on its
// two paths: input events delivered to a sink, and a window signal returned to the caller.
// Recorder is the sink and keeps deliveries in arrival order, so tests can check counts, order and
// contents. The fixture holds one SdlInput for a whole test, so the order of the feeds matters: a
// move or release counts only after its press. The window signal cases each use a fresh SdlInput
// and also check that nothing reaches the sink.
class Recorder : public eng::InputSink {
public:
    void deliver(const eng::InputEvent& e) override { got.push_back(e); }
    std::vector<eng::InputEvent> got;
};

// Positions are in window pixels. The default which of 0 stands for an ordinary mouse; passing
// SDL_TOUCH_MOUSEID marks an event SDL made from a finger.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// Unlike the mouse builders, x and y are fractions of the window from 0 to 1, as SDL reports
// fingers; the handler scales them by the window size.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL sets repeat on the key-downs it generates while a key is held, so a true here imitates
// holding the key.
SDL_Event keyEvent(Uint32 type, SDL_Scancode code, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event windowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    // The fixed 800 by 600 window is what finger fractions are scaled by, so the expected pixels
    // in the tests depend on it.
    WindowSignal feed(const SDL_Event& e) { return m_input.handle(e, {800, 600}, m_sink); }
    // Remembers the touches and Back presses in progress between feeds. GoogleTest builds a new
    // fixture for each test, so none of them leak into the next one.
    eng::SdlInput m_input;
    Recorder m_sink;
};

TEST_F(SdlInputTest, LeftMouseIsTouchZeroFromPressToRelease) {
    feed(mouseMotion(5, 5)); // hovering is no touch
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200));
    feed(mouseMotion(120, 210));
    feed(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 130, 220));
    // After the release a move is hovering again, so five feeds give three events.
    feed(mouseMotion(140, 230));
    ASSERT_EQ(m_sink.got.size(), 3u);
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended};
    const eng::Vec2 where[] = {{100, 200}, {120, 210}, {130, 220}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_sink.got[i].source, eng::InputSource::Mouse);
        EXPECT_EQ(m_sink.got[i].phase, phases[i]);
        EXPECT_EQ(m_sink.got[i].id, 0);
        EXPECT_EQ(m_sink.got[i].pixel, where[i]);
    }
}

TEST_F(SdlInputTest, OtherButtonsAndMouseEventsMadeFromFingersAreNoTouches) {
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10));
    feed(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, 10));
    // These use the left button, so only the mouse id tells them from a real click. If they
    // passed, one finger would be reported as two touches.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID));
    feed(mouseMotion(20, 20, SDL_TOUCH_MOUSEID));
    feed(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 20, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(m_sink.got.empty());
}

TEST_F(SdlInputTest, FingersKeepTheirOwnIdsAndLandInWindowPixels) {
    // 0.25 of 800 and 0.5 of 600 give pixel (200, 300).
    feed(finger(SDL_FINGERDOWN, 501, 0.25f, 0.5f));
    feed(finger(SDL_FINGERDOWN, 777, 0.75f, 0.5f));
    feed(finger(SDL_FINGERMOTION, 501, 0.5f, 0.25f));
    feed(finger(SDL_FINGERUP, 501, 0.5f, 0.25f));
    // Finger 777 still holds id 1, so the new finger gets 0 and ids stay small however large SDL's
    // own finger ids are.
    feed(finger(SDL_FINGERDOWN, 902, 0.1f, 0.1f));     // takes the id the first finger freed
    feed(finger(SDL_FINGERMOTION, 12345, 0.1f, 0.1f)); // never pressed: ignored
    feed(finger(SDL_FINGERUP, 777, 1.0f, 1.0f));
    ASSERT_EQ(m_sink.got.size(), 6u);
    const struct {
        TouchPhase phase;
        int id;
        eng::Vec2 pixel;
    } want[] = {{TouchPhase::Began, 0, {200, 300}}, {TouchPhase::Began, 1, {600, 300}},
                {TouchPhase::Moved, 0, {400, 150}}, {TouchPhase::Ended, 0, {400, 150}},
                {TouchPhase::Began, 0, {80, 60}},   {TouchPhase::Ended, 1, {800, 600}}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m_sink.got[i].phase, want[i].phase) << i;
        EXPECT_EQ(m_sink.got[i].id, want[i].id) << i;
        // Fractions such as 0.1f have no exact binary form, so the scaled pixels are compared with
        // a small tolerance.
        EXPECT_NEAR(m_sink.got[i].pixel.x, want[i].pixel.x, 0.01) << i;
        EXPECT_NEAR(m_sink.got[i].pixel.y, want[i].pixel.y, 0.01) << i;
    }
}

TEST_F(SdlInputTest, MouseAndFingerShareTheIds) {
    feed(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    // The finger already holds 0, so the mouse gets 1: the mouse has no reserved id and takes 0
    // only when it is free.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10));
    ASSERT_EQ(m_sink.got.size(), 2u);
    EXPECT_EQ(m_sink.got[0].id, 0);
    EXPECT_EQ(m_sink.got[0].source, eng::InputSource::Touch);
    EXPECT_EQ(m_sink.got[1].id, 1);
    EXPECT_EQ(m_sink.got[1].source, eng::InputSource::Mouse);
}

TEST_F(SdlInputTest, EscapeAndAcBackAreTheBackKeyWithoutRepeats) {
    feed(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    feed(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true));
    feed(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    feed(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK));
    feed(keyEvent(SDL_KEYUP, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK));
    feed(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a));
    feed(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
    // Seven feeds give four events: the repeat, the A key and Backspace add nothing.
    ASSERT_EQ(m_sink.got.size(), 4u);
    const bool pressed[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_sink.got[i].source, eng::InputSource::Key);
        EXPECT_EQ(m_sink.got[i].key, KeyCode::Back);
        // Pins the numeric value as well as the name, so reordering the KeyCode enum fails here.
        EXPECT_EQ(static_cast<int>(m_sink.got[i].key), 6);
        EXPECT_EQ(m_sink.got[i].pressed, pressed[i]);
    }
}

// The Escape that dismissed a dialog box was pressed in the box; its release reaches the window alone
// and must not open the dialog again.
TEST_F(SdlInputTest, ABackReleaseWithoutItsPressIsIgnored) {
    feed(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    feed(keyEvent(SDL_KEYUP, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK));
    EXPECT_TRUE(m_sink.got.empty());
    feed(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    feed(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    // The release before this one used up the press, so this second one has no match and is
    // dropped.
    feed(keyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    ASSERT_EQ(m_sink.got.size(), 2u);
    EXPECT_TRUE(m_sink.got[0].pressed);
    EXPECT_FALSE(m_sink.got[1].pressed);
}

// One row of the signal table. The label becomes the test's name suffix, so it must be unique and
// hold only letters, digits and underscores.
struct SignalCase {
    const char* label;
    SDL_Event event;
    WindowSignal signal;
};

class WindowSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(WindowSignals, MapToTheAppLifecycle) {
    eng::SdlInput input;
    Recorder sink;
    EXPECT_EQ(input.handle(GetParam().event, {800, 600}, sink), GetParam().signal);
    EXPECT_TRUE(sink.got.empty());
}

// For events recognised by their type alone; the rest stays zero.
SDL_Event ofType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// Several events share a signal: losing focus and minimising both give Background, for example.
// The moved row shows that a window event without a mapping gives None.
INSTANTIATE_TEST_SUITE_P(
    Events, WindowSignals,
    ::testing::Values(
        SignalCase{"quit", ofType(SDL_QUIT), WindowSignal::Quit},
        SignalCase{"close", windowEvent(SDL_WINDOWEVENT_CLOSE), WindowSignal::Quit},
        SignalCase{"focus_lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowSignal::Background},
        SignalCase{"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowSignal::Background},
        SignalCase{"app_background", ofType(SDL_APP_WILLENTERBACKGROUND), WindowSignal::Background},
        SignalCase{"focus_gained", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowSignal::Foreground},
        SignalCase{"restored", windowEvent(SDL_WINDOWEVENT_RESTORED), WindowSignal::Foreground},
        SignalCase{"app_foreground", ofType(SDL_APP_DIDENTERFOREGROUND), WindowSignal::Foreground},
        SignalCase{"resized", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), WindowSignal::Resized},
        SignalCase{"moved", windowEvent(SDL_WINDOWEVENT_MOVED), WindowSignal::None}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SdlInputTest, CancelAllEndsEveryTouchInProgress) {
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
    feed(finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f));
    // Drops the two Began events, so that only what cancelAll delivers is counted.
    m_sink.got.clear();
    // Must forget the touches as well as report them; otherwise the late releases below would
    // deliver Ended for touches already cancelled.
    m_input.cancelAll(m_sink);
    ASSERT_EQ(m_sink.got.size(), 2u);
    EXPECT_EQ(m_sink.got[0].phase, TouchPhase::Cancelled);
    // A cancel has no position of its own, so it carries the touch's last known one, here the
    // press at (10, 20).
    EXPECT_EQ(m_sink.got[0].pixel, (eng::Vec2{10, 20}));
    EXPECT_EQ(m_sink.got[1].phase, TouchPhase::Cancelled);
    m_sink.got.clear();
    feed(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20)); // already ended
    feed(finger(SDL_FINGERUP, 9, 0.5f, 0.5f));
    EXPECT_TRUE(m_sink.got.empty());
}

} // namespace
