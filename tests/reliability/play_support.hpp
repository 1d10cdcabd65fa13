// Plays every screen of the game along a fixed path (taps on its buttons and pictures, drags between
// them, Back), for the damaged-pack, Java-side and lifecycle tests.
#pragma once

#include "game/support/GameFixture.hpp"

#include "BathRoomDecoration.hpp"
#include "HotelRoomCleaning.hpp"
#include "Level_Screen.hpp"
#include "Loading_Screen.hpp"
#include "Main_Screen.hpp"
#include "RoomCleaning.hpp"
#include "RoomDecoration.hpp"

#include "scene/Sprite.hpp"
#include "ui/Menu.hpp"
#include "ui/MenuItem.hpp"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace rel {

struct ScreenInfo {
    const char* name;
    eng::Scene* (*make)();
};

inline const std::vector<ScreenInfo>& screens() {
    static const std::vector<ScreenInfo> all = {
        {"Loading_Screen", &Loading_Screen::createScene},
        {"Main_Screen", &Main_Screen::createScene},
        {"Level_Screen", &Level_Screen::createScene},
        {"HotelRoomCleaning", &HotelRoomCleaning::createScene},
        {"RoomCleaning", &RoomCleaning::createScene},
        {"RoomDecoration", &RoomDecoration::createScene},
        {"BathRoomDecoration", &BathRoomDecoration::createScene},
    };
    return all;
}

/// The screen layer of the running scene, if any.
inline ScreenLayer* screenLayer() {
    eng::Scene* scene = eng::Director::instance().contentScene();
    if (!scene) {
        return nullptr;
    }
    for (eng::Node* c : scene->children()) {
        if (auto* s = dynamic_cast<ScreenLayer*>(c)) {
            return s;
        }
    }
    return nullptr;
}

/// Class of the running screen ("" when there is none).
inline std::string screenName() {
    ScreenLayer* s = screenLayer();
    return s ? s->className() : std::string();
}

inline void collect(eng::Node* n, const eng::Rect& win, std::vector<eng::Vec2>& out) {
    if (!n->isVisible() || std::fabs(n->position().x) > 1e6f || std::fabs(n->position().y) > 1e6f) {
        return;
    }
    const bool item = dynamic_cast<eng::MenuItem*>(n) != nullptr;
    const bool sprite = dynamic_cast<eng::Sprite*>(n) != nullptr && !n->pictureName().empty();
    if (item || sprite) {
        const eng::Rect box = eng::HeadlessRuntime::worldBox(n);
        const eng::Vec2 c = eng::HeadlessRuntime::centreOf(n);
        if (box.size.width > 0 && win.containsPoint(c)) {
            out.push_back(c);
        }
    }
    for (eng::Node* child : n->children()) {
        collect(child, win, out);
    }
}

/// Centres of the buttons and pictures of the running scene that lie inside the window.
inline std::vector<eng::Vec2> targets() {
    std::vector<eng::Vec2> out;
    const eng::Size s = eng::Director::instance().winSize();
    if (eng::Scene* scene = eng::Director::instance().contentScene()) {
        collect(scene, {0, 0, s.width, s.height}, out);
    }
    return out;
}

/// Taps and drags known to open the popups (design points of the 1024 x 768 frame).
struct Extra {
    enum Kind { Tap, Wait } kind;
    eng::Vec2 at;
    double seconds;
};

inline std::vector<Extra> extrasFor(const std::string& screen) {
    if (screen == "Main_Screen") {
        // The language popup and language 4; the settings strip's sound button on the way.
        return {{Extra::Tap, {80.3f, 195.31f}, 0},
                {Extra::Wait, {}, 1.2},
                {Extra::Tap, {310, 510}, 0},
                {Extra::Wait, {}, 2.5}};
    }
    if (screen == "Level_Screen") {
        // Level 2 while locked opens the rate popup; Rate unlocks it.
        return {{Extra::Tap, {770.58f, 500.86f}, 0},
                {Extra::Wait, {}, 0.3},
                {Extra::Tap, {390.9f, 293.4f}, 0},
                {Extra::Wait, {}, 1.2}};
    }
    return {};
}

/// One screen's path: build it, let its timeline run, the extras, a tap on each of `points`
/// (the screen is built again whenever a tap left it), drags from each point to a few others,
/// a rub, and Back. False when the screen did not build.
inline bool playScreen(eng::HeadlessRuntime& rt, const ScreenInfo& screen,
                       const std::vector<eng::Vec2>& points, std::uint32_t seed, int framesAfterTap = 12) {
    eng::Director& d = rt.director();
    const auto build = [&] {
        d.replaceScene(screen.make());
        rt.runFrames(2);
        return screenName() == screen.name;
    };
    if (!build()) {
        return false;
    }
    rt.runSeconds(2.5);
    for (const Extra& e : extrasFor(screen.name)) {
        if (e.kind == Extra::Tap) {
            rt.tap(e.at);
        } else {
            rt.runSeconds(e.seconds);
        }
    }
    for (const eng::Vec2& p : points) {
        if (screenName() != screen.name && !build()) {
            return false;
        }
        rt.tap(p);
        rt.runFrames(framesAfterTap);
    }
    std::mt19937 rng(seed);
    if (!points.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, points.size() - 1);
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (screenName() != screen.name && !build()) {
                return false;
            }
            for (int k = 0; k < 2; ++k) {
                rt.drag(points[i], points[pick(rng)], 6);
            }
        }
        const eng::Vec2 at = points[pick(rng)];
        rt.touchDown(at);
        for (int i = 0; i < 40; ++i) {
            rt.touchMove(
                {at.x + static_cast<float>(i % 7) * 12 - 36, at.y + static_cast<float>(i % 5) * 10 - 20});
        }
        rt.touchUp(at);
    }
    rt.runSeconds(1.0);
    rt.key(eng::KeyCode::Back);
    rt.runSeconds(1.0);
    return true;
}

} // namespace rel
