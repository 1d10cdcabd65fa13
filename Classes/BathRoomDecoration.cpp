// BathRoomDecoration: level 4 on the shared decoration play.
#include "BathRoomDecoration.hpp"

#include "Level_Screen.hpp"

using Play = decoration::Play<BathRoomDecoration>;

// Plugs the bathroom level into the shared decoration play: the callbacks hand this object to
// static functions of Play, which work on the level's own fields. Play behaviour is therefore
// changed in the shared code for all its rooms, while the category numbers and the screen behind
// the back key are settled here.
BathRoomDecoration* BathRoomDecoration::create() {
    return scaffold::create<BathRoomDecoration>();
}

eng::Scene* BathRoomDecoration::createScene() {
    return scaffold::createScene<BathRoomDecoration>();
}

BathRoomDecoration::BathRoomDecoration() : ScreenLayer(rows::kDecoration) {}

BathRoomDecoration::~BathRoomDecoration() = default;

bool BathRoomDecoration::init() {
    return Play::init(*this);
}

void BathRoomDecoration::Create_world(float) {
    Play::Create_world(*this);
}

void BathRoomDecoration::Create_BTN(float) {
    Play::Create_BTN(*this);
}

bool BathRoomDecoration::onTouchBegan(eng::Touch* touch, eng::Event*) {
    return Play::touchBegan(*this, touch);
}

// The number is the category index k, from 0 to 10, and must match the order of the per-category
// arrays. Tub is the sixth category and passes 5; swapping two numbers would make one button act
// on another category.
void BathRoomDecoration::Chair_clicked(float) {
    Play::tap(*this, 0);
}
void BathRoomDecoration::SpaRoom_clicked(float) {
    Play::tap(*this, 1);
}
void BathRoomDecoration::Gendi_clicked(float) {
    Play::tap(*this, 2);
}
void BathRoomDecoration::Floor_clicked(float) {
    Play::tap(*this, 3);
}
void BathRoomDecoration::Mirror_clicked(float) {
    Play::tap(*this, 4);
}
void BathRoomDecoration::Tub_clicked(float) {
    Play::tap(*this, 5);
}
void BathRoomDecoration::Carpet_clicked(float) {
    Play::tap(*this, 6);
}
void BathRoomDecoration::Wall_clicked(float) {
    Play::tap(*this, 7);
}
void BathRoomDecoration::Light_clicked(float) {
    Play::tap(*this, 8);
}
void BathRoomDecoration::Towel_clicked(float) {
    Play::tap(*this, 9);
}
void BathRoomDecoration::Window_clicked(float) {
    Play::tap(*this, 10);
}

void BathRoomDecoration::partice(float) {
    Play::partice(*this);
}

void BathRoomDecoration::set_TouchEnable(float) {
    scaffold::setInput(true);
}

void BathRoomDecoration::onTouchesMoved(eng::Touch*, eng::Event*) {}

void BathRoomDecoration::onTouchesEnded(eng::Touch* touch, eng::Event*) {
    Play::touchEnded(*this, touch);
}

// Level_Screen is passed as a template argument, so the shared play can name the target screen
// without knowing its header.
void BathRoomDecoration::onKeyReleased(eng::KeyCode key, eng::Event*) {
    Play::keyReleased<Level_Screen>(key);
}
