// Loading_Screen: its layout table and timeline, walked by one function.
#include "Loading_Screen.hpp"

#include "Main_Screen.hpp"

#include "actions/Actions.hpp"
#include "scene/Sprite.hpp"

#include <string>
#include <vector>

namespace {

// Plays a timed opening animation, then hands over to the main screen. init measures the window
// first, because the size fields feed both layoutPoint and the sprite scales, and then walks the
// table; addElement turns each row into one sprite whose drift, sway, move and frame actions run
// side by side. A one-shot timer set in init ends the scene through Replace_scene. Touches are
// only logged, and Back opens the exit dialog.
enum class Frames { None, Flap, Bar, Boy, Girl };

/// One row of the layout: where a sprite starts and what it does. A zero duration means the
/// row has no such action.
struct Element {
    const char* picture;
    // A point of the 768 x 1024 frame, like the other points in a row; addElement passes it
    // through layoutPoint, so the table holds no window units.
    eng::Vec2 start;
    eng::Vec2 anchor;
    // forever: move-to `drift_to` in `drift_s`, hide, move-to `drift_back` in 0.1 s, show
    eng::Vec2 drift_to;
    // Gates the whole drift: at 0 neither drift point is read.
    float drift_s;
    eng::Vec2 drift_back;
    // forever: rotate-to `sway` in 1 s, rotate-to -`sway` in 1 s
    float sway;
    // once: delay `move_delay`, then move-to `move_to` in `move_s`
    float move_delay;
    eng::Vec2 move_to;
    // Gates the move: a row with a delay but 0 here stays where it starts.
    float move_s;
    Frames frames;
    bool grows; // the loading bar: starts at scale 0, delay 3 s, scale-to 1.0 in 3 s
};

constexpr eng::Vec2 kCentre{0.5f, 0.5f};
constexpr eng::Vec2 kFoot{0.5f, 0.0f};
// Filler for points whose duration is 0, so it is never used as a target.
constexpr eng::Vec2 kNone{};

// clang-format off
constexpr Element kLayout[Loading_Screen::kElements] = {
    {"Loading_Background.png", {384, 512}, kCentre, kNone, 0, kNone, 0, 0, kNone, 0, Frames::None, false},
    {"Cloud-1.png", {1000, 680}, kCentre, {-200, 680}, 12, {1000, 680}, 0, 0, kNone, 0, Frames::None, false},
    {"Cloud-2.png", {-384, 830}, kCentre, {850, 830}, 12, {-384, 830}, 0, 0, kNone, 0, Frames::None, false},
    {"Cloud-3.png", {1000, 950}, kCentre, {-200, 950}, 12, {1000, 950}, 0, 0, kNone, 0, Frames::None, false},
    {"Tree-1.png", {252.216034f, 108.498505f}, kFoot, kNone, 0, kNone, -2, 0, kNone, 0, Frames::None, false},
    {"Tree-2.png", {396.978241f, 135.454239f}, kFoot, kNone, 0, kNone, 2, 0, kNone, 0, Frames::None, false},
    {"Tree-3.png", {528.761841f, 133.45752f}, kFoot, kNone, 0, kNone, -2, 0, kNone, 0, Frames::None, false},
    {"Bird-1.png", {-30, 650.772095f}, kCentre, {770, 940}, 5, {-210, 650}, 0, 0, kNone, 0, Frames::Flap, false},
    {"Bird-1.png", {-120, 700.772095f}, kCentre, {770, 740}, 5.5f, {-30, 650}, 0, 0, kNone, 0, Frames::Flap, false},
    {"Bird-1.png", {-210, 500.772095f}, kCentre, {770, 840}, 6, {-120, 650}, 0, 0, kNone, 0, Frames::Flap, false},
    {"Loding_Salon_Title.png", {384, 1500}, kCentre, kNone, 0, kNone, 5, 2, {384, 800}, 2, Frames::None, false},
    {"Loading-1.png", {384, 480}, kCentre, kNone, 0, kNone, 0, 0, kNone, 0, Frames::Bar, true},
    {"boy1.png", {800, 175.552643f}, kCentre, kNone, 0, kNone, 0, 0, {642.574829f, 250}, 2, Frames::Boy, false},
    {"girl1.png", {-200, 175.552643f}, kCentre, kNone, 0, kNone, 0, 2, {135.414459f, 245}, 2, Frames::Girl, false},
};
// clang-format on

/// "<prefix>1.png" to "<prefix><n>.png".
std::vector<std::string> numbered(const char* prefix, int n) {
    std::vector<std::string> files;
    // n must not be negative: the cast would turn it into a huge size and reserve would throw.
    files.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        // std::to_string comes second so that the sum is a std::string: prefix "Bird-" with n = 5
        // gives "Bird-1.png" to "Bird-5.png".
        files.push_back(prefix + std::to_string(i) + ".png");
    }
    return files;
}

/// A fresh frame animation for each sprite (each bird has its own).
eng::Action* frameAnimation(Frames f) {
    eng::Animation* anim = nullptr;
    switch (f) {
    case Frames::None:
        return nullptr;
    case Frames::Flap:
        anim = eng::Animation::create(numbered("Bird-", 5), 0.2f);
        break;
    case Frames::Bar:
        anim = eng::Animation::create(numbered("Loading-", 4), 0.5f);
        break;
    case Frames::Boy:
        anim = eng::Animation::create(numbered("boy", 10), 0.5f);
        break;
    case Frames::Girl:
        anim = eng::Animation::create(numbered("girl", 10), 0.5f);
        break;
    }
    // Without an animation the sprite still appears, showing just its starting picture.
    if (!anim) {
        return nullptr;
    }
    return eng::RepeatForever::create(eng::Animate::create(anim));
}

// Takes null so that addElement can pass on the result of frameAnimation unchecked; rows with
// Frames::None give null.
void run(eng::Node* node, eng::Action* action) {
    if (action) {
        node->runAction(action);
    }
}

} // namespace

bool Loading_Screen::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 1.0f});
    scaffold::setInput(true);
    setKeypadEnabled(true);

    const eng::Size win = scaffold::winSize();
    m_w = win.width;
    m_h = win.height;
    // Only the picture scales depend on orientation. A 1024 x 768 window gives 1 and 1, and so
    // does 768 x 1024; a square 768 x 768 takes the second branch and gives 1 and 0.75.
    // layoutPoint divides by 768 and 1024 in both cases, so the centre (384, 512) lands at (512,
    // 384) on a 1024 x 768 window.
    if (m_w > m_h) {
        m_sx = m_w / 1024.0f;
        m_sy = m_h / 768.0f;
    } else {
        m_sx = m_w / 768.0f;
        m_sy = m_h / 1024.0f;
    }

    for (int row = 0; row < kElements; ++row) {
        addElement(row);
    }

    // Longer than every one-off in the table: the title lands at 2 + 2 = 4 s and the bar is full
    // at 3 + 3 = 6 s. Keep it so when changing those times.
    scheduleOnce(&Loading_Screen::Replace_scene, 10.0);
    listenTouches(this);
    setKeypadEnabled(true);
    setKeyboardEnabled(true);
    startViewScale();
    return true;
}

void Loading_Screen::addElement(int row) {
    // No range check: row must be 0 to kElements - 1.
    const Element& e = kLayout[row];
    eng::Sprite* s = eng::Sprite::create(e.picture);
    // Stored before the null test, so element(row) returns null for a missing picture.
    m_elements[row] = s;
    if (!s) {
        return; // a missing picture is the engine's to report
    }
    s->setAnchorPoint(e.anchor);
    s->setPosition(layoutPoint(e.start));
    if (e.grows) {
        s->setScale(0.0f);
    } else {
        s->setScale(m_sx, m_sy);
    }

    // The first bird flies from (-30, 650.77) to (770, 940) in 5 s, is hidden for the 0.1 s trip
    // to (-210, 650), and shows again. Later laps therefore begin at drift_back, which need not
    // equal start.
    if (e.drift_s > 0) {
        run(s, eng::RepeatForever::create(eng::Sequence::create({
                   eng::MoveTo::create(e.drift_s, layoutPoint(e.drift_to)),
                   eng::Hide::create(),
                   eng::MoveTo::create(0.1f, layoutPoint(e.drift_back)),
                   eng::Show::create(),
               })));
    }
    // Tested against 0 and not for being positive, since Tree-1 and Tree-3 use -2; the sign picks
    // the side they lean to first, which sets them against Tree-2.
    if (e.sway != 0) {
        run(s, eng::RepeatForever::create(eng::Sequence::create({
                   eng::RotateTo::create(1.0f, e.sway),
                   eng::RotateTo::create(1.0f, -e.sway),
               })));
    }
    if (e.move_s > 0) {
        eng::FiniteTimeAction* move = eng::MoveTo::create(e.move_s, layoutPoint(e.move_to));
        // The boy has no delay and arrives at 2 s; the girl waits 2 s and arrives at 4 s.
        if (e.move_delay > 0) {
            run(s, eng::Sequence::create({eng::DelayTime::create(e.move_delay), move}));
        } else {
            run(s, move);
        }
    }
    if (e.grows) {
        run(s, eng::Sequence::create({eng::DelayTime::create(3.0f), eng::ScaleTo::create(3.0f, 1.0f)}));
    }
    run(s, frameAnimation(e.frames));
    addChild(s);
}

// Reached only from the timer: no touch or key handler calls it, so the animation can't be
// skipped.
void Loading_Screen::Replace_scene(float) {
    scaffold::replaceNow<Main_Screen>();
}

bool Loading_Screen::onTouchBegan(eng::Touch* touch, eng::Event*) {
    (void)touchInLayer(touch);
    return true;
}

void Loading_Screen::onTouchesMoved(eng::Touch*, eng::Event*) {}

void Loading_Screen::onTouchesEnded(eng::Touch* touch, eng::Event*) {
    const eng::Vec2 p = touch->location();
    eng::log::write("x= %f  y = %f", p.x, p.y);
}

// Back leaves the ten-second timer running.
void Loading_Screen::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (!scaffold::isBack(key)) {
        return;
    }
    logBack();
    AdmobHelper::exitDialog();
}
