// Loading_Screen: its layout table and timeline, walked by one function.
#include "Loading_Screen.hpp"

#include "actions/Actions.hpp"
#include "scene/Sprite.hpp"

#include <string>
#include <vector>

namespace {

/// The pictures of a frame animation: "<prefix>1.png" to "<prefix><count>.png", `delay` apart.
struct FrameStrip {
    const char* prefix;
    int count;
    float delay;
};

// Five pictures 0.2 s apart make a wing beat of one second. The bar's four at 0.5 s take 2 s, and
// the boy's and girl's ten take 5 s.
constexpr FrameStrip kFlap{.prefix = "Bird-", .count = 5, .delay = 0.2f};
constexpr FrameStrip kBar{.prefix = "Loading-", .count = 4, .delay = 0.5f};
constexpr FrameStrip kBoy{.prefix = "boy", .count = 10, .delay = 0.5f};
constexpr FrameStrip kGirl{.prefix = "girl", .count = 10, .delay = 0.5f};

constexpr eng::Vec2 kCentre{0.5f, 0.5f};
// The trees turn about their anchor, so it sits at the bottom middle: the foot stays put while the
// crown sways.
constexpr eng::Vec2 kFoot{0.5f, 0.0f};

/// One row of the layout: where a sprite starts and what it does. A zero duration means the
/// row has no such action.
struct Element {
    const char* picture;
    eng::Vec2 start;
    eng::Vec2 anchor = kCentre;
    // forever: move-to `driftTo` in `driftSeconds`, hide, move-to `driftBack` in 0.1 s, show
    eng::Vec2 driftTo{};
    // This decides whether the drift runs; at zero, `driftTo` and `driftBack` are ignored.
    float driftSeconds = 0;
    eng::Vec2 driftBack{};
    // forever: rotate-to `sway` in 1 s, rotate-to -`sway` in 1 s
    float sway = 0;
    // once: delay `moveDelay`, then move-to `moveTo` in `moveSeconds`
    float moveDelay = 0;
    eng::Vec2 moveTo{};
    float moveSeconds = 0;
    // Rows may share a strip because it is only read; each sprite still gets its own animation
    // from it.
    const FrameStrip* frames = nullptr; // null: a still picture
    bool grows = false;                 // the loading bar: starts at scale 0, delay 3 s, scale-to 1.0 in 3 s
};

// The row order is both the drawing order and the index for `element()`, so moving a row changes
// both. Points are in the 768 x 1024 frame, and an x outside 0 to 768 starts a sprite beyond the
// side: the first cloud enters from x 1000 and heads for -200.
constexpr Element kLayout[Loading_Screen::kElements] = {
    {.picture = "Loading_Background.png", .start = {384, 512}},
    {.picture = "Cloud-1.png",
     .start = {1000, 680},
     .driftTo = {-200, 680},
     .driftSeconds = 12,
     .driftBack = {1000, 680}},
    {.picture = "Cloud-2.png",
     .start = {-384, 830},
     .driftTo = {850, 830},
     .driftSeconds = 12,
     .driftBack = {-384, 830}},
    {.picture = "Cloud-3.png",
     .start = {1000, 950},
     .driftTo = {-200, 950},
     .driftSeconds = 12,
     .driftBack = {1000, 950}},
    {.picture = "Tree-1.png", .start = {252.216034f, 108.498505f}, .anchor = kFoot, .sway = -2},
    {.picture = "Tree-2.png", .start = {396.978241f, 135.454239f}, .anchor = kFoot, .sway = 2},
    {.picture = "Tree-3.png", .start = {528.761841f, 133.45752f}, .anchor = kFoot, .sway = -2},
    {.picture = "Bird-1.png",
     .start = {-30, 650.772095f},
     .driftTo = {770, 940},
     .driftSeconds = 5,
     .driftBack = {-210, 650},
     .frames = &kFlap},
    {.picture = "Bird-1.png",
     .start = {-120, 700.772095f},
     .driftTo = {770, 740},
     .driftSeconds = 5.5f,
     .driftBack = {-30, 650},
     .frames = &kFlap},
    {.picture = "Bird-1.png",
     .start = {-210, 500.772095f},
     .driftTo = {770, 840},
     .driftSeconds = 6,
     .driftBack = {-120, 650},
     .frames = &kFlap},
    {.picture = "Loding_Salon_Title.png",
     .start = {384, 1500},
     .sway = 5,
     .moveDelay = 2,
     .moveTo = {384, 800},
     .moveSeconds = 2},
    {.picture = "Loading-1.png", .start = {384, 480}, .frames = &kBar, .grows = true},
    {.picture = "boy1.png",
     .start = {800, 175.552643f},
     .moveTo = {642.574829f, 250},
     .moveSeconds = 2,
     .frames = &kBoy},
    {.picture = "girl1.png",
     .start = {-200, 175.552643f},
     .moveDelay = 2,
     .moveTo = {135.414459f, 245},
     .moveSeconds = 2,
     .frames = &kGirl},
};

/// "<prefix>1.png" to "<prefix><n>.png".
std::vector<std::string> numbered(const char* prefix, int n) {
    std::vector<std::string> files;
    // `n` must not be negative: the cast would turn it into a huge size and the reserve would
    // throw.
    files.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        files.push_back(prefix + std::to_string(i) + ".png");
    }
    return files;
}

/// A fresh frame animation for each sprite (each bird has its own).
eng::Action* frameAnimation(const FrameStrip* strip) {
    // A row without a strip is a still picture; the null goes on to `run`, which ignores it.
    if (!strip) {
        return nullptr;
    }
    eng::Animation* anim = eng::Animation::create(numbered(strip->prefix, strip->count), strip->delay);
    // Without an animation the sprite simply keeps the row's `picture`.
    if (!anim) {
        return nullptr;
    }
    return eng::RepeatForever::create(eng::Animate::create(anim));
}

// Taking a null action lets callers pass on a result unchecked. The node itself must not be null.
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
    // The scale factors swap their base with the orientation, but `layoutPoint` always divides by
    // 768 and 1024. On a 1024 x 768 window both factors are 1, while the background's centre (384,
    // 512) lands on (512, 384). A square window takes the second branch.
    if (m_w > m_h) {
        m_sx = m_w / 1024.0f;
        m_sy = m_h / 768.0f;
    } else {
        m_sx = m_w / 768.0f;
        m_sy = m_h / 1024.0f;
    }

    // The window size and factors must be set by now, since each row is placed and scaled with
    // them.
    for (int row = 0; row < kElements; ++row) {
        addElement(row);
    }

    // The longest entrances end well before this: the title arrives after 4 s and the bar is full
    // after 6 s.
    scheduleOnce(&Loading_Screen::Replace_scene, kShowSeconds);
    listenTouches(this);
    setKeypadEnabled(true);
    setKeyboardEnabled(true);
    startViewScale();
    return true;
}

// Builds one row's sprite and starts its actions, which all run side by side. Drift and the single
// move both set the position, so a row should use only one of them; the present rows do. `row`
// must be from 0 to `kElements` - 1.
void Loading_Screen::addElement(int row) {
    const Element& e = kLayout[row];
    eng::Sprite* s = eng::Sprite::create(e.picture);
    // Stored before the null check, so `element(row)` gives null for a missing picture and the
    // other rows keep their index.
    m_elements[row] = s;
    if (!s) {
        return; // a missing picture is the engine's to report
    }
    s->setAnchorPoint(e.anchor);
    s->setPosition(layoutPoint(e.start));
    // The bar must start at nothing, or it would show at full size during its 3 s delay.
    if (e.grows) {
        s->setScale(0.0f);
    } else {
        s->setScale(m_sx, m_sy);
    }

    // The sprite is hidden for the 0.1 s trip back, so the jump is not seen. Only the first lap
    // begins at `start`: the first bird sets out from x -30, and from -210 on later laps. A cloud
    // needs 12 s for one crossing, longer than the screen shows.
    if (e.driftSeconds > 0) {
        run(s, eng::RepeatForever::create(eng::Sequence::create({
                   eng::MoveTo::create(e.driftSeconds, layoutPoint(e.driftTo)),
                   eng::Hide::create(),
                   eng::MoveTo::create(0.1f, layoutPoint(e.driftBack)),
                   eng::Show::create(),
               })));
    }
    // The test is for non-zero, not positive, because the sign picks the first direction: trees at
    // -2 lean against the one at 2. The first swing covers half the arc, from upright to `sway`;
    // later ones go from side to side.
    if (e.sway != 0) {
        run(s, eng::RepeatForever::create(eng::Sequence::create({
                   eng::RotateTo::create(1.0f, e.sway),
                   eng::RotateTo::create(1.0f, -e.sway),
               })));
    }
    if (e.moveSeconds > 0) {
        eng::FiniteTimeAction* move = eng::MoveTo::create(e.moveSeconds, layoutPoint(e.moveTo));
        // With no delay the move starts at once: the boy arrives after 2 s, while the girl waits 2
        // s and arrives after 4 s.
        if (e.moveDelay > 0) {
            run(s, eng::Sequence::create({eng::DelayTime::create(e.moveDelay), move}));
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

void Loading_Screen::Replace_scene(float) {
    scaffold::go(Screen::MainScreen);
}

bool Loading_Screen::onTouchBegan(eng::Touch* touch, eng::Event*) {
    (void)touchInLayer(touch);
    // Claims the touch wherever it lands.
    return true;
}

void Loading_Screen::onTouchesMoved(eng::Touch*, eng::Event*) {}

void Loading_Screen::onTouchesEnded(eng::Touch* touch, eng::Event*) {
    const eng::Vec2 p = touch->location();
    eng::log::write("x= %f  y = %f", p.x, p.y);
}

// Back opens the exit dialog; the scheduled change to the main screen is not cancelled here.
void Loading_Screen::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (!scaffold::isBack(key)) {
        return;
    }
    logBack();
    AdmobHelper::exitDialog();
}
