// Loading_Screen: the first scene of every run, a ten-second animation before the main screen.
#pragma once

#include "ScreenScaffold.hpp"

namespace eng {
class Sprite;
}

class Loading_Screen : public ScreenLayer {
public:
    /// Rows of the layout table, in drawing order.
    static constexpr int kElements = 14;
    /// How long the screen shows before the main screen replaces it.
    static constexpr float kShowSeconds = 10.0f;

    static Loading_Screen* create() { return scaffold::create<Loading_Screen>(); }
    static eng::Scene* createScene() { return scaffold::createScene<Loading_Screen>(); }
    Loading_Screen() : ScreenLayer(rows::kLoading) {}

    bool init() override;
    /// The main screen, with no transition (scheduled once after 10 s).
    void Replace_scene(float dt);

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchesMoved(eng::Touch* touch, eng::Event* event);
    void onTouchesEnded(eng::Touch* touch, eng::Event* event);
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    /// Orientation factors: landscape W/1024, H/768; portrait or square W/768, H/1024.
    [[nodiscard]] float SX() const { return m_sx; }
    [[nodiscard]] float SY() const { return m_sy; }
    /// A point of the 768 x 1024 layout frame on this window.
    [[nodiscard]] eng::Vec2 layoutPoint(eng::Vec2 p) const {
        return {m_w / 768.0f * p.x, m_h / 1024.0f * p.y};
    }
    [[nodiscard]] eng::Sprite* element(int row) const { return m_elements[row]; }

private:
    void addElement(int row);

    float m_w = 0;
    float m_h = 0;
    float m_sx = 0;
    float m_sy = 0;
    eng::Sprite* m_elements[kElements] = {};
};
