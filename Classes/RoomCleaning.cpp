// RoomCleaning: level 2 on the shared cleaning play.
#include "RoomCleaning.hpp"

#include "Level_Screen.hpp"

using Play = cleaning::Play<RoomCleaning>;

// Adapts the bedroom level to the cleaning play shared through a template. Engine callbacks arrive
// here and are forwarded to Play's static functions, most of them with this object, whose public
// fields hold the state.
RoomCleaning* RoomCleaning::create() {
    return scaffold::create<RoomCleaning>();
}

eng::Scene* RoomCleaning::createScene() {
    return scaffold::createScene<RoomCleaning>();
}

// Overrides the 0 given to touch_log_no in the class.
RoomCleaning::RoomCleaning() : ScreenLayer(rows::kCleaning), touch_log_no(1) {}

RoomCleaning::~RoomCleaning() = default;

bool RoomCleaning::init() {
    return Play::init(*this);
}

void RoomCleaning::world_Design(float) {
    Play::world_Design(*this);
}

void RoomCleaning::tool_create(float) {
    Play::tool_create(*this);
}

bool RoomCleaning::onTouchBegan(eng::Touch* touch, eng::Event*) {
    return Play::touchBegan(*this, touch);
}

void RoomCleaning::onTouchesMoved(eng::Touch* touch, eng::Event*) {
    Play::touchMoved(*this, touch);
}

void RoomCleaning::onTouchesEnded(eng::Touch* touch, eng::Event*) {
    Play::touchEnded(*this, touch);
}

void RoomCleaning::tool_effect(eng::Sprite* tool) {
    // Passes only the sprite, unlike its neighbours.
    Play::tool_effect(tool);
}

void RoomCleaning::partice(float) {
    Play::partice(*this);
}

void RoomCleaning::set_touch_enable(float) {
    scaffold::setInput(true);
}

void RoomCleaning::onKeyReleased(eng::KeyCode key, eng::Event*) {
    // The template argument names the screen that Back leads to.
    Play::keyReleased<Level_Screen>(key);
}
