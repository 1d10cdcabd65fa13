// RoomDecoration: level 3 on the shared decoration play.
#include "RoomDecoration.hpp"

#include "Level_Screen.hpp"

using Play = decoration::Play<RoomDecoration>;

// Binds this screen to decoration::Play, whose static functions receive the screen as *this, or
// just the key code for key releases. The click handlers differ only in the number, 0 to 9, that
// they give to Play::tap. Creation goes through the scaffold's factory, which calls init and
// through it Play::init.
RoomDecoration* RoomDecoration::create() {
    return scaffold::create<RoomDecoration>();
}

eng::Scene* RoomDecoration::createScene() {
    return scaffold::createScene<RoomDecoration>();
}

// The base stores a pointer to this row, not a copy; the row is a namespace constant, so it
// outlives the screen.
RoomDecoration::RoomDecoration() : ScreenLayer(rows::kDecoration) {}

RoomDecoration::~RoomDecoration() = default;

bool RoomDecoration::init() {
    return Play::init(*this);
}

void RoomDecoration::Create_world(float) {
    Play::Create_world(*this);
}

void RoomDecoration::Create_BTN(float) {
    Play::Create_BTN(*this);
}

bool RoomDecoration::onTouchBegan(eng::Touch* touch, eng::Event*) {
    return Play::touchBegan(*this, touch);
}

void RoomDecoration::Bed_clicked(float) {
    Play::tap(*this, 0);
}
void RoomDecoration::Chair_clicked(float) {
    Play::tap(*this, 1);
}
void RoomDecoration::Floor_clicked(float) {
    Play::tap(*this, 2);
}
void RoomDecoration::zoomer_clicked(float) {
    Play::tap(*this, 3);
}
void RoomDecoration::CupBoard_clicked(float) {
    Play::tap(*this, 4);
}
void RoomDecoration::Carpet_clicked(float) {
    Play::tap(*this, 5);
}
void RoomDecoration::Table_clicked(float) {
    Play::tap(*this, 6);
}
void RoomDecoration::Mirror_clicked(float) {
    Play::tap(*this, 7);
}
void RoomDecoration::Wall_clicked(float) {
    Play::tap(*this, 8);
}
void RoomDecoration::Window_clicked(float) {
    Play::tap(*this, 9);
}

void RoomDecoration::partice(float) {
    Play::partice(*this);
}

// Acts on the app-wide dispatcher, so input comes back for every layer, not just this one.
void RoomDecoration::set_TouchEnable(float) {
    scaffold::setInput(true);
}

void RoomDecoration::onTouchesMoved(eng::Touch*, eng::Event*) {}

void RoomDecoration::onTouchesEnded(eng::Touch* touch, eng::Event*) {
    Play::touchEnded(*this, touch);
}

void RoomDecoration::onKeyReleased(eng::KeyCode key, eng::Event*) {
    Play::keyReleased<Level_Screen>(key);
}
