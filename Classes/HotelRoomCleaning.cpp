// HotelRoomCleaning: level 1 on the shared cleaning play.
#include "HotelRoomCleaning.hpp"

#include "Level_Screen.hpp"

using Play = cleaning::Play<HotelRoomCleaning>;

// Binds level 1 to the shared cleaning play. The methods pass this object, or just the tool, to
// `Play`, which holds the behaviour and keeps its state in the fields of this class. A change to
// the rules therefore belongs in `Play`, and a change to the level's data in `table`.
HotelRoomCleaning* HotelRoomCleaning::create() {
    return scaffold::create<HotelRoomCleaning>();
}

eng::Scene* HotelRoomCleaning::createScene() {
    return scaffold::createScene<HotelRoomCleaning>();
}

// The 1 here overrides the 0 given to `touch_log_no` in the class.
HotelRoomCleaning::HotelRoomCleaning() : ScreenLayer(rows::kCleaning), touch_log_no(1) {}

HotelRoomCleaning::~HotelRoomCleaning() = default;

bool HotelRoomCleaning::init() {
    return Play::init(*this);
}

void HotelRoomCleaning::world_Design(float) {
    Play::world_Design(*this);
}

void HotelRoomCleaning::tool_create(float) {
    Play::tool_create(*this);
}

bool HotelRoomCleaning::onTouchBegan(eng::Touch* touch, eng::Event*) {
    return Play::touchBegan(*this, touch);
}

void HotelRoomCleaning::onTouchesMoved(eng::Touch* touch, eng::Event*) {
    Play::touchMoved(*this, touch);
}

void HotelRoomCleaning::onTouchesEnded(eng::Touch* touch, eng::Event*) {
    Play::touchEnded(*this, touch);
}

void HotelRoomCleaning::tool_effect(eng::Sprite* tool) {
    Play::tool_effect(tool);
}

void HotelRoomCleaning::partice(float) {
    Play::partice(*this);
}

void HotelRoomCleaning::set_touch_enable(float) {
    scaffold::setInput(true);
}

// Naming `Level_Screen` as the target only here keeps its header out of this class's own header.
void HotelRoomCleaning::onKeyReleased(eng::KeyCode key, eng::Event*) {
    Play::keyReleased<Level_Screen>(key);
}
