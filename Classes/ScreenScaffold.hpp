// The pattern every screen and popup is built on: the factory, the scene builder, touch and key
// wiring, input gating and the view-scale protocol, written once.
#pragma once

#include "AdmobHelper.hpp"
#include "Globals.hpp"

#include "actions/Actions.hpp"
#include "audio/AudioEngine.hpp"
#include "core/Log.hpp"
#include "events/EventDispatcher.hpp"
#include "scene/Director.hpp"
#include "scene/Layer.hpp"
#include "scene/Scene.hpp"
#include "scene/Transition.hpp"

#include <functional>
#include <new>
#include <vector>

/// The screens one goes to by name; a level's play area is reached through its catalogue row.
enum class Screen { Loading, MainScreen, LevelMap };
/// How one scene gives way to the next.
enum class Transition { None, Fade, RadialCW };

namespace scaffold {

/// `C::create()`: allocate without throwing, construct, init; autoreleased on success, destroyed
/// through the virtual destructor when init fails, null when allocation fails. A fresh object
/// starts with its fields cleared because every member of every screen class has an initialiser.
template <class C> C* create() {
    C* obj = new (std::nothrow) C();
    if (!obj) {
        return nullptr;
    }
    if (obj->init()) {
        obj->autorelease();
        return obj;
    }
    obj->release();
    return nullptr;
}

/// `C::createScene()`: an empty scene holding one new `C` at the default z-order.
template <class C> eng::Scene* createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (C* layer = C::create()) {
        scene->addChild(layer);
    }
    return scene;
}

// --- the 1024 x 768 reference frame, read afresh at each use
[[nodiscard]] inline eng::Size winSize() {
    return eng::Director::instance().winSize();
}
[[nodiscard]] inline float sx() {
    return winSize().width / 1024.0f;
}
[[nodiscard]] inline float sy() {
    return winSize().height / 768.0f;
}
/// Uniform scale of buttons and pulses: (sx + sy) / 2.
[[nodiscard]] inline float uniform() {
    return (sx() + sy()) / 2.0f;
}
[[nodiscard]] inline eng::Vec2 designPoint(float x, float y) {
    return {sx() * x, sy() * y};
}

// --- sound: every effect once, pitch 1.0, pan 0.0, gain 1.0
inline void playEffect(const char* file) {
    eng::AudioEngine::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

// --- the app-wide input switch
inline void setInput(bool on) {
    eng::Director::instance().eventDispatcher().setEnabled(on);
}

// --- scene changes: always a freshly created scene
/// `scene` replaces the running one through `how`, lasting `seconds`.
inline void replace(eng::Scene* scene, Transition how, float seconds) {
    eng::Director& director = eng::Director::instance();
    switch (how) {
    case Transition::None:
        director.replaceScene(scene);
        break;
    case Transition::Fade:
        director.replaceScene(eng::TransitionFade::create(seconds, scene));
        break;
    case Transition::RadialCW:
        director.replaceScene(eng::TransitionProgressRadialCW::create(seconds, scene));
        break;
    }
}
/// A fresh `screen` replaces the running scene. The catalogue defines it, so that no screen
/// includes another.
void go(Screen screen, Transition how = Transition::None, float seconds = 0.0f);

/// The Back key is key code 6; the handlers ignore every other key.
[[nodiscard]] inline bool isBack(eng::KeyCode key) {
    return key == eng::KeyCode::Back;
}

} // namespace scaffold

/// When a screen turns its keypad and keyboard handling on.
/// How a screen differs in the scaffold: when the view-scale protocol starts, how long its scale
/// animation runs, and the z-order of its settings panel (0: none). The other columns of the
/// differences (instant scale, when keys and input come on) are steps of each screen's own init.
struct ScreenRow {
    float delay5SecondAfter;
    float viewScaleDuration;
    int settingsPanelZ;
};

/// The per-screen table.
namespace rows {
inline constexpr ScreenRow kLoading{0.5f, 1.0f, 0};
inline constexpr ScreenRow kMainScreen{0.0f, 0.0f, 100000};
inline constexpr ScreenRow kLevel{0.0f, 0.0f, 0};
inline constexpr ScreenRow kCleaning{0.0f, 0.0f, 9000};
inline constexpr ScreenRow kDecoration{0.0f, 1.0f, 1000};
} // namespace rows

/// Base of the seven screens and, for input gating, of nothing else: the popups and panels derive
/// from the engine's layer directly.
class ScreenLayer : public eng::Layer {
public:
    // View-scale protocol: wait, poll the bridge every frame while `scale_view` is 1.0, then scale the
    // layer to (1, scale_view) once its vertical scale reads exactly 1.0. The content is already laid
    // out in window units, so the window factors are not applied to the layer a second time.
    void delay_5_second(float dt);
    void getscale_method(float dt);
    void view_scale(float dt);

    /// Turns on keypad and then keyboard handling, so that `onKeyReleased` is called.
    void set_keypad_enable(float dt);

    /// Runs the input helpers still waiting (see `inputOffFor`), then leaves.
    void onExit() override;

    /// Defaults for screens with nothing to do on a drag or a release: moved does nothing, ended
    /// writes "x= %f  y = %f" with the touch location.
    void onTouchesMoved(eng::Touch* touch, eng::Event* event);
    void onTouchesEnded(eng::Touch* touch, eng::Event* event);

    /// Which window edge a control keeps to under the keep-proportions layout.
    enum class Edge { Left, Right, TopLeft };
    /// Keeps `n` (a child of this screen, already placed in the 1024 x 768 layout) at its edge of
    /// the window's safe area under the keep-proportions layout, now and after every resize.
    /// Under the frame classes nothing moves.
    void pinToEdge(eng::Node* n, Edge edge);
    /// Every live screen's pinned controls to the view's current edges (the view's change handler).
    static void followView();

    [[nodiscard]] const ScreenRow& row() const { return *m_row; }
    /// Input helpers scheduled through `inputOffFor` and not run yet.
    [[nodiscard]] int pendingInputGates() const;

protected:
    /// Step 8 of every screen's init: `delay_5_second` once after the row's delay.
    void startViewScale() { scheduleOnce(&ScreenLayer::delay_5_second, m_row->delay5SecondAfter); }
    /// Step 5 of the decoration play areas: an instant scale-to (1, `scale_view`).
    void instantViewScale();

    explicit ScreenLayer(const ScreenRow& row);
    ~ScreenLayer() override;

    /// Touch began goes to the virtual `onTouchBegan`; moved and ended to the screen's own
    /// `onTouchesMoved` / `onTouchesEnded`. Touches are not swallowed.
    template <class C> void listenTouches(C* self) {
        auto* listener = eng::TouchListener::create();
        listener->onTouchBegan = [self](eng::Touch* t, eng::Event* e) { return self->onTouchBegan(t, e); };
        listener->onTouchMoved = [self](eng::Touch* t, eng::Event* e) { self->onTouchesMoved(t, e); };
        listener->onTouchEnded = [self](eng::Touch* t, eng::Event* e) { self->onTouchesEnded(t, e); };
        eng::Director::instance().eventDispatcher().addListenerWithSceneGraphPriority(listener, self);
    }

    /// Input off for `seconds`: the app-wide switch goes off and `helper` (the screen's
    /// `set_touch_enable` / `set_TouchEnable`) is scheduled once to switch it on again. If the screen
    /// leaves the running scene while the helper still waits, the helper runs as it leaves: otherwise
    /// the next screen would start with input off for good. It does not run when another screen still
    /// running holds a gate of its own (an incoming screen that paused input keeps its timeline; its
    /// helper switches input on in time).
    template <class C> void inputOffFor(float seconds, void (C::*helper)(float)) {
        scaffold::setInput(false);
        gateAfter(seconds, helper);
    }
    /// Schedules `helper` once after `seconds` as an input gate (released on exit like above),
    /// for screens that switch input off themselves a little earlier.
    template <class C> void gateAfter(float seconds, void (C::*helper)(float)) {
        scheduleOnce(helper, seconds);
        rememberGate(eng::CallbackKey::of(helper),
                     [self = static_cast<C*>(this), helper] { (self->*helper)(0); });
    }

    /// "You pressed back button", written by every Back handler before it acts.
    static void logBack() { eng::log::write("You pressed back button"); }
    /// The touch in this layer's own space (undoes the view scale; unchanged on an unscaled layer).
    [[nodiscard]] eng::Vec2 touchInLayer(eng::Touch* touch) const;

private:
    struct Gate {
        eng::CallbackKey key;
        std::function<void()> run;
    };
    void rememberGate(eng::CallbackKey key, std::function<void()> run);
    [[nodiscard]] bool anotherScreenHoldsAGate() const;

    struct Pin {
        eng::Node* node;
        eng::Vec2 laidOut;
        Edge edge;
    };
    void placePins();

    const ScreenRow* m_row = nullptr;
    std::vector<Gate> m_gates{};
    std::vector<Pin> m_pins{};
};
