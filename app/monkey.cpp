// The monkey's event stream, its invariant checks, its escape probe and its report.
#include "monkey.hpp"

#include "Baby_setting_panel.hpp"
#include "Catalogue.hpp"
#include "Globals.hpp"
#include "LanguageSelection.hpp"
#include "Rate_Us_Popup_screen.hpp"
#include "Setting_Playarea.hpp"

#include "audio/AudioEngine.hpp"
#include "core/Clock.hpp"
#include "core/Trace.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "scene/Director.hpp"
#include "scene/Layer.hpp"
#include "scene/Scene.hpp"
#include "scene/Sprite.hpp"
#include "storage/SettingsStore.hpp"
#include "ui/Menu.hpp"
#include "ui/MenuItem.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

// Plays a seeded stream of random input on a running game and stops at the first rule the game
// breaks. Each pass of the run loop picks one kind of event, writes a line about it into a shared
// ring of text, and only then sends the input, so a crash still shows the event that caused it.
// Two callbacks work alongside the loop: trace records feed counters and check stored values as
// they are written, and the frame update checks state once a frame. The Back check and the search
// for a way out compare those counters before and after their input, so both callbacks must be in
// place first.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace app {

namespace {

using eng::kFramesPerSecond;
/// Longest the app-wide input may stay off: 5 simulated seconds.
constexpr int kMaxInputOffFrames = 5 * kFramesPerSecond;
// Lines kept in the ring, and the size of each in bytes with its closing zero.
constexpr std::size_t kRing = 24;
constexpr std::size_t kLine = 160;

// The last events, kept as text so that a crash handler can write them without allocating.
struct EventRing {
    std::array<std::array<char, kLine>, kRing> lines{};
    std::size_t next = 0;
    // Filled lines, at most kRing. Until the ring is full this equals next; afterwards it stays at
    // kRing while next goes on wrapping.
    std::size_t used = 0;
    std::uint32_t seed = 0;
};
EventRing g_ring;

// Writes straight to descriptor 2, without stdio buffers, so the text is out even if the process
// dies right after.
void writeRaw(const char* s) {
    const std::size_t n = std::strlen(s);
    if (::write(2, s, n) < 0) {
        return;
    }
}

void dumpRing() {
    char head[96];
    std::snprintf(head, sizeof head, "monkey: seed %u, last events:\n", g_ring.seed);
    writeRaw(head);
    // The oldest line. With next 5 and used 5 this is (5 + 24 - 5) % 24 = 0; with a full ring and
    // next 5 it is 29 - 24 = 5, the slot to be overwritten next. Adding kRing first keeps the
    // unsigned subtraction from wrapping below zero.
    const std::size_t first = (g_ring.next + kRing - g_ring.used) % kRing;
    for (std::size_t i = 0; i < g_ring.used; ++i) {
        writeRaw("  ");
        writeRaw(g_ring.lines[(first + i) % kRing].data());
        writeRaw("\n");
    }
}

void onFatalSignal(int sig) {
    char line[64];
    std::snprintf(line, sizeof line, "monkey: crashed with signal %d\n", sig);
    writeRaw(line);
    dumpRing();
    // The default action has to be back before the signal is raised again: the process then ends
    // with the signal's own status, where this handler would otherwise be entered once more.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// A sanitizer report (ASan, UBSan, LSan at exit) ends through the death callback; without a
// sanitizer the fatal signals are caught instead.
void installCrashReport() {
    // The symbol is weak, so its address is null when no sanitizer runtime is linked in. Returning
    // early also leaves the sanitizer's own signal handlers in place.
    if (&__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback(dumpRing);
        return;
    }
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        std::signal(sig, onFatalSignal);
    }
}

/// The catalogue's name of the screen `layer` shows (a static string, for the report's keys).
const char* screenName(eng::Node* layer) {
    if (!layer) {
        return "(none)";
    }
    // className() is copied into a local string, so the result must be the catalogue's own
    // pointer; a pointer into the local would dangle after the return.
    const std::string shown = layer->className();
    for (const char* name : catalogue::screenNames()) {
        if (shown == name) {
            return name;
        }
    }
    return "(other)";
}

/// Loading and main screen: Back asks Java for the exit dialog; the others replace the scene.
bool backAsksForExit(eng::Node* layer) {
    const char* name = screenName(layer);
    for (Screen id : {Screen::Loading, Screen::MainScreen}) {
        if (std::string_view(name) == catalogue::screen(id).name) {
            return true;
        }
    }
    return false;
}

// A node more than a million units out on either axis counts as put away: it is no target, and a
// popup there is not counted as open. The position tested is the node's own, relative to its
// parent.
bool isFar(eng::Vec2 p) {
    return std::fabs(p.x) > 1e6f || std::fabs(p.y) > 1e6f;
}

class Monkey : public eng::FrameUpdatable {
public:
    Monkey(eng::HeadlessRuntime& rt, const MonkeyOptions& o) : m_rt(rt), m_options(o), m_rng(o.seed) {}

    MonkeyReport run();
    void frameUpdate(double dt) override;

private:
    // A node worth touching, with its box in window coordinates. The pointer holds only until the
    // game next runs, since input may remove the node, so every event that aims at targets
    // collects them afresh.
    struct Target {
        eng::Node* node;
        eng::Rect box;
        bool button;
    };

    // --- state of the game
    [[nodiscard]] eng::Node* screenLayer() const;
    [[nodiscard]] eng::Rect window() const;
    void collectTargets(std::vector<Target>& out) const;
    void collectFrom(eng::Node* n, const eng::Rect& win, std::vector<Target>& out) const;
    void notePopups();

    // --- events
    void oneEvent();
    void tapTarget();
    void tapRandom();
    void dragTargets();
    void rub();
    void multiTouch();
    void back();
    void backgroundAndBack();
    void idle();
    bool escape();

    // --- invariants
    void onRecord(const eng::TraceRecord& r);
    void checkStore();
    void checkVolumes();
    // The format attribute counts the hidden object argument as the first, which makes the format
    // string the second and its values start at the third.
    void fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void note(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // All random choices draw from m_rng, so the number and order of draws decide the whole run.
    // An added, dropped or reordered draw changes what every existing seed plays.
    [[nodiscard]] float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(m_rng);
    }
    [[nodiscard]] int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    [[nodiscard]] eng::Vec2 randomPoint() {
        const eng::Rect w = window();
        // Braces evaluate their parts from left to right, so x is drawn before y. As arguments of
        // a plain function call the order would be open, and a seed could play differently
        // elsewhere.
        return {uniform(w.minX(), w.maxX()), uniform(w.minY(), w.maxY())};
    }
    // Draws from the part of the box inside the window: a box from 900 to 1100 in a window 1024
    // wide gives x between 900 and 1024. When no area is left, it returns the middle of the
    // clipped edges without using the generator.
    [[nodiscard]] eng::Vec2 pointIn(const eng::Rect& box) {
        const eng::Rect w = window();
        const float x0 = std::max(box.minX(), w.minX());
        const float x1 = std::min(box.maxX(), w.maxX());
        const float y0 = std::max(box.minY(), w.minY());
        const float y1 = std::min(box.maxY(), w.maxY());
        if (x1 <= x0 || y1 <= y0) {
            return {(x0 + x1) / 2, (y0 + y1) / 2};
        }
        return {uniform(x0, x1), uniform(y0, y1)};
    }
    [[nodiscard]] bool failed() const { return !m_report.fault.empty(); }

    eng::HeadlessRuntime& m_rt;
    MonkeyOptions m_options;
    std::mt19937 m_rng;
    MonkeyReport m_report;
    std::vector<Target> m_targets;

    // trace-derived
    long long m_sceneRequests = 0;
    // Frame of the latest scene request; -1 matches no frame, so nothing counts as pending before
    // the first request.
    std::int64_t m_lastRequestFrame = -1;
    long long m_backLines = 0;
    long long m_exitRequests = 0;

    // per frame
    int m_inputOffFrames = 0;
    // Layer seen at the last frame update. It is only compared, never followed, because its scene
    // may already be gone.
    eng::Node* m_screen = nullptr;
    std::int64_t m_screenSince = 0;

    // the store as the monkey found it
    int m_startLevelOpen = 0;
    int m_startLanguage = 0;
    int m_startLock = 0;
    bool m_hadLanguage = false;
    bool m_hadLock = false;
};

// The first direct child of the scene that is a ScreenLayer. Null when there is no scene or no
// such child, so callers must expect null.
eng::Node* Monkey::screenLayer() const {
    eng::Scene* scene = m_rt.director().contentScene();
    if (!scene || scene->children().empty()) {
        return nullptr;
    }
    for (eng::Node* child : scene->children()) {
        if (dynamic_cast<ScreenLayer*>(child)) {
            return child;
        }
    }
    return nullptr;
}

eng::Rect Monkey::window() const {
    const eng::Size s = m_rt.director().winSize();
    return {0, 0, s.width, s.height};
}

void Monkey::collectFrom(eng::Node* n, const eng::Rect& win, std::vector<Target>& out) const {
    // Returning here drops the whole subtree, so children of a hidden or far node are not
    // collected either. A disabled menu is cut off the same way below.
    if (!n->isVisible() || isFar(n->position())) {
        return;
    }
    if (auto* menu = dynamic_cast<eng::Menu*>(n); menu && !menu->isEnabled()) {
        return;
    }
    const auto* item = dynamic_cast<eng::MenuItem*>(n);
    const bool sprite = dynamic_cast<eng::Sprite*>(n) != nullptr && !n->pictureName().empty();
    // A disabled item is no button, but the walk still goes into its children, so its pictures can
    // be collected as plain ones.
    if ((item && item->isEnabled()) || sprite) {
        const eng::Rect box = eng::HeadlessRuntime::worldBox(n);
        if (box.intersectsRect(win) && box.size.width > 0 && box.size.height > 0) {
            out.push_back({n, box, item != nullptr});
        }
    }
    for (eng::Node* c : n->children()) {
        collectFrom(c, win, out);
    }
}

void Monkey::collectTargets(std::vector<Target>& out) const {
    out.clear();
    if (eng::Scene* scene = m_rt.director().contentScene()) {
        collectFrom(scene, window(), out);
    }
}

void Monkey::notePopups() {
    eng::Scene* scene = m_rt.director().contentScene();
    if (!scene) {
        return;
    }
    // A lambda cannot name itself, so it takes itself as its first argument in order to recurse.
    const auto walk = [&](auto&& self, eng::Node* n) -> void {
        // The two panels stay in the tree while closed, so their is_open flag decides. The other
        // two have no flag tested here: being in the tree and not far away counts as open.
        if (auto* p = dynamic_cast<Baby_setting_panel*>(n); p && p->is_open) {
            ++m_report.popupEvents["Baby_setting_panel (open)"];
        } else if (auto* q = dynamic_cast<Setting_Playarea*>(n); q && q->is_open) {
            ++m_report.popupEvents["Setting_Playarea (open)"];
        } else if (dynamic_cast<LanguageSelection*>(n) && !isFar(n->position())) {
            ++m_report.popupEvents["LanguageSelection"];
        } else if (dynamic_cast<Rate_Us_Popup_screen*>(n) && !isFar(n->position())) {
            ++m_report.popupEvents["Rate_Us_Popup_screen"];
        }
        for (eng::Node* c : n->children()) {
            self(self, c);
        }
    };
    walk(walk, scene);
}

// Must be called before the input it describes. Text longer than the buffer is cut, and the buffer
// leaves 48 bytes of the line for the event number, frame and screen name.
void Monkey::note(const char* fmt, ...) {
    char text[kLine - 48];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    std::snprintf(g_ring.lines[g_ring.next].data(), kLine, "#%lld frame %lld %s: %s", m_report.events,
                  static_cast<long long>(m_rt.director().frameIndex()), screenName(screenLayer()), text);
    g_ring.next = (g_ring.next + 1) % kRing;
    g_ring.used = std::min(g_ring.used + 1, kRing);
}

void Monkey::fail(const char* fmt, ...) {
    // The first fault stays. Later checks in the same event often fail as a result of it and would
    // hide the cause.
    if (failed()) {
        return;
    }
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    char where[96];
    std::snprintf(where, sizeof where, " (frame %lld, %s)",
                  static_cast<long long>(m_rt.director().frameIndex()), screenName(screenLayer()));
    m_report.fault = std::string(text) + where;
}

// --- invariants

void Monkey::onRecord(const eng::TraceRecord& r) {
    switch (r.kind) {
    case eng::TraceKind::Scene:
        ++m_sceneRequests;
        m_lastRequestFrame = r.frame;
        break;
    case eng::TraceKind::Bridge:
        // This name and the log text below are matched letter for letter against what the game
        // emits. If either is changed there, its counter stops rising and the Back check reports a
        // fault.
        if (r.name == "extiDialog") {
            ++m_exitRequests;
        }
        break;
    case eng::TraceKind::Log:
        if (r.name == "You pressed back button") {
            ++m_backLines;
        }
        break;
    case eng::TraceKind::Store:
        // Checks each write as it happens, so a wrong value is caught even if a later write in the
        // same frame replaces it. The starting language and lock are not accepted here: they may
        // remain in the store, but the game must not write them unless they also pass the ordinary
        // rule.
        if (r.op == "set") {
            const int v = static_cast<int>(r.value);
            const bool ok = (r.name == "temp" && v == 1) ||
                            (r.name == "level_open" && (v == 1 || v == 7 || v == m_startLevelOpen)) ||
                            (r.name == "set_language" && catalogue::language(v)) ||
                            (r.name == "chack_lock_level" && v == 2);
            if (!ok) {
                fail("the game stored \"%s\" = %d, a value it never writes", r.name.c_str(), v);
            }
        }
        break;
    default:
        break;
    }
}

void Monkey::checkStore() {
    eng::SettingsStore& s = eng::SettingsStore::instance();
    std::size_t known = 0;
    for (const char* k : {"temp", "level_open", "set_language", "chack_lock_level"}) {
        known += s.hasKey(k) ? 1 : 0;
    }
    // Finds keys the game does not own: a store of 5 keys with 4 known ones fails. A missing known
    // key lowers both numbers and passes.
    if (s.size() != known) {
        fail("the store holds %zu keys, %zu of them the game's", s.size(), known);
    }
    const int temp = s.getInteger("temp");
    const int level = s.getInteger("level_open");
    const int lang = s.getInteger("set_language");
    const int lock = s.getInteger("chack_lock_level");
    if (temp != 1) {
        fail("stored \"temp\" is %d", temp);
    }
    // Read without asking whether the key exists. The starting value was read the same way, so a
    // store that still lacks the key passes.
    if (level != 1 && level != 7 && level != m_startLevelOpen) {
        fail("stored \"level_open\" is %d", level);
    }
    if (s.hasKey("set_language") && !catalogue::language(lang) &&
        !(m_hadLanguage && lang == m_startLanguage)) {
        fail("stored \"set_language\" is %d", lang);
    }
    if (s.hasKey("chack_lock_level") && lock != 2 && !(m_hadLock && lock == m_startLock)) {
        fail("stored \"chack_lock_level\" is %d", lock);
    }
}

// Music must be at 0.3 and effects at 1 with sound on, and both at 0 with sound off. The small
// tolerance absorbs float rounding.
void Monkey::checkVolumes() {
    const eng::AudioEngine& a = eng::AudioEngine::instance();
    const float music = is_music_on ? 0.3f : 0.0f;
    const float effects = is_music_on ? 1.0f : 0.0f;
    if (std::fabs(a.backgroundMusicVolume() - music) > 1e-4f ||
        std::fabs(a.effectsVolume() - effects) > 1e-4f) {
        fail("sound is %s but the volumes are music %.2f, effects %.2f", is_music_on ? "on" : "off",
             static_cast<double>(a.backgroundMusicVolume()), static_cast<double>(a.effectsVolume()));
    }
}

void Monkey::frameUpdate(double) {
    ++m_report.frames;
    if (m_rt.director().eventDispatcher().isEnabled()) {
        m_inputOffFrames = 0;
    } else if (++m_inputOffFrames == kMaxInputOffFrames + 1) {
        fail("input has been switched off for more than 5 s");
    }
    checkStore();
    eng::Node* layer = screenLayer();
    // Also restarts the time on screen that decides when the search for a way out begins.
    if (layer != m_screen) {
        m_screen = layer;
        m_screenSince = m_rt.director().frameIndex();
        ++m_report.screenVisits[screenName(layer)];
    }
}

// --- events

void Monkey::tapTarget() {
    collectTargets(m_targets);
    if (m_targets.empty()) {
        tapRandom();
        return;
    }
    // Buttons weigh three times a plain picture.
    int weight = 0;
    for (const Target& t : m_targets) {
        weight += t.button ? 3 : 1;
    }
    // With a button, a picture and a button the weight is 7. A pick of 4 goes to 1, then 0, then
    // -3, which chooses the third. The pick is always below the weight, so the loop ends at its
    // break.
    int pick = between(0, weight - 1);
    const Target* chosen = &m_targets.back();
    for (const Target& t : m_targets) {
        pick -= t.button ? 3 : 1;
        if (pick < 0) {
            chosen = &t;
            break;
        }
    }
    const eng::Vec2 p = pointIn(chosen->box);
    // The picture name has to be read before the tap, which may remove the node.
    note("tap %s %s at %.0f %.0f", chosen->button ? "button" : "picture", chosen->node->pictureName().c_str(),
         static_cast<double>(p.x), static_cast<double>(p.y));
    m_rt.tap(p);
}

void Monkey::tapRandom() {
    const eng::Vec2 p = randomPoint();
    note("tap at %.0f %.0f", static_cast<double>(p.x), static_cast<double>(p.y));
    m_rt.tap(p);
}

void Monkey::dragTargets() {
    collectTargets(m_targets);
    eng::Vec2 from = randomPoint();
    eng::Vec2 to = randomPoint();
    if (m_targets.size() >= 2) {
        // Both ends are drawn independently, so a drag can start and finish on the same target.
        const Target& a =
            m_targets[static_cast<std::size_t>(between(0, static_cast<int>(m_targets.size()) - 1))];
        const Target& b =
            m_targets[static_cast<std::size_t>(between(0, static_cast<int>(m_targets.size()) - 1))];
        from = pointIn(a.box);
        to = pointIn(b.box);
    }
    const int steps = between(3, 40);
    note("drag %.0f %.0f -> %.0f %.0f in %d", static_cast<double>(from.x), static_cast<double>(from.y),
         static_cast<double>(to.x), static_cast<double>(to.y), steps);
    m_rt.drag(from, to, steps);
}

// Back and forth over a small area, the way a child rubs dirt off the floor.
void Monkey::rub() {
    collectTargets(m_targets);
    eng::Vec2 at = randomPoint();
    if (!m_targets.empty()) {
        at = pointIn(
            m_targets[static_cast<std::size_t>(between(0, static_cast<int>(m_targets.size()) - 1))].box);
    }
    const int moves = between(10, 90);
    const float reach = uniform(10, 120);
    note("rub at %.0f %.0f, %d moves", static_cast<double>(at.x), static_cast<double>(at.y), moves);
    m_rt.touchDown(at);
    for (int i = 0; i < moves; ++i) {
        // Each move is measured from the starting point, not from the last move, so the finger
        // stays within reach of it on both axes.
        m_rt.touchMove({at.x + uniform(-reach, reach), at.y + uniform(-reach, reach)});
    }
    m_rt.touchUp(at);
}

void Monkey::multiTouch() {
    const int fingers = between(2, 4);
    std::array<eng::Vec2, 4> at{};
    for (int f = 0; f < fingers; ++f) {
        at[static_cast<std::size_t>(f)] = randomPoint();
    }
    const int moves = between(0, 20);
    note("%d fingers, %d moves", fingers, moves);
    for (int f = 0; f < fingers; ++f) {
        m_rt.touchDown(at[static_cast<std::size_t>(f)], f + 1);
    }
    for (int i = 0; i < moves; ++i) {
        const int f = between(0, fingers - 1);
        eng::Vec2& p = at[static_cast<std::size_t>(f)];
        // Here the offsets add up, so a finger can wander and even leave the window. The stored
        // position is updated because the lift must happen where the finger last was.
        p = {p.x + uniform(-40, 40), p.y + uniform(-40, 40)};
        m_rt.touchMove(p, f + 1);
    }
    // Fingers lift in any order; now and then the system cancels one.
    std::array<int, 4> order{1, 2, 3, 4};
    // Only the first entries are shuffled: with 3 fingers these are ids 1 to 3, and the unused 4
    // stays out of the loop below. Id n belongs to position n - 1.
    std::shuffle(order.begin(), order.begin() + fingers, m_rng);
    for (int i = 0; i < fingers; ++i) {
        const int id = order[static_cast<std::size_t>(i)];
        if (between(0, 9) == 0) {
            m_rt.touchCancel(at[static_cast<std::size_t>(id - 1)], id);
        } else {
            m_rt.touchUp(at[static_cast<std::size_t>(id - 1)], id);
        }
    }
}

void Monkey::back() {
    eng::Director& d = m_rt.director();
    eng::Node* layer = screenLayer();
    auto* asLayer = dynamic_cast<eng::Layer*>(layer);
    // The Back key must act when nothing excuses it: input on, key handling on, no transition,
    // and no scene change waiting for the next frame.
    const bool mustAct = layer && asLayer && d.isAnimating() && d.eventDispatcher().isEnabled() &&
                         (asLayer->isKeypadEnabled() || asLayer->isKeyboardEnabled()) &&
                         !d.isInTransition() && m_lastRequestFrame != d.frameIndex();
    // The counters only grow, so a higher value after the key proves that it caused a record. The
    // records must have arrived by the time key() returns.
    const long long lines = m_backLines;
    const long long requests = m_sceneRequests;
    const long long exits = m_exitRequests;
    note("key back%s", mustAct ? " (must act)" : "");
    m_rt.key(eng::KeyCode::Back);
    if (!mustAct) {
        return;
    }
    ++m_report.backChecked;
    // The log line alone is not enough: the key must also have asked for the exit dialog on the
    // loading and main screens, or for a scene change elsewhere.
    const bool acted =
        m_backLines > lines && (backAsksForExit(layer) ? m_exitRequests > exits : m_sceneRequests > requests);
    if (!acted) {
        fail("Back did nothing on %s with input and key handling on", screenName(layer));
    }
}

void Monkey::backgroundAndBack() {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    const int away = between(0, 3);
    note("background (%d input calls while away), foreground", away);
    // Paused music counts as present too. With the music stopped, neither check below applies.
    const bool hadMusic = audio.backgroundMusicState() != eng::AudioEngine::MusicState::Stopped;
    m_rt.enterBackground();
    if (hadMusic && audio.backgroundMusicState() != eng::AudioEngine::MusicState::Paused) {
        fail("the music plays on in the background");
    }
    for (int i = 0; i < away; ++i) {
        if (between(0, 1) == 0) {
            m_rt.tap(randomPoint());
        } else {
            m_rt.key(eng::KeyCode::Back);
        }
    }
    m_rt.enterForeground();
    if (hadMusic) {
        const bool playing = audio.isBackgroundMusicPlaying();
        // The sound switch is read now, not before the pause, so the music is held to the setting
        // in force on return.
        if (playing != is_music_on) {
            fail("back in the foreground with sound %s, the music is %s", is_music_on ? "on" : "off",
                 playing ? "playing" : "not playing");
        }
    }
}

void Monkey::idle() {
    // Mostly short pauses, sometimes long enough for timelines and input gates to run out.
    const int frames = between(0, 3) == 0 ? between(kFramesPerSecond, 7 * kFramesPerSecond) : between(1, 30);
    note("wait %d frames", frames);
    m_rt.runFrames(frames);
}

// Looks for the way out of a screen the stream has not left for a while: Back, then every
// button and picture in turn. A screen none of them leaves has no way out.
bool Monkey::escape() {
    ++m_report.escapes;
    eng::Node* start = screenLayer();
    const long long requests = m_sceneRequests;
    // A scene request counts as leaving even before the layer has changed, since the new scene may
    // still be on its way.
    const auto left = [&] { return m_sceneRequests > requests || screenLayer() != start; };
    note("looking for the way out");
    // Gives a change already under way time to finish before anything is pressed.
    m_rt.runSeconds(3.0);
    if (left()) {
        return true;
    }
    // On the loading and main screens Back only brings up the exit dialog, so it is no way out
    // there.
    if (!backAsksForExit(start)) {
        m_rt.key(eng::KeyCode::Back);
        m_rt.runSeconds(1.0);
        if (left()) {
            return true;
        }
    }
    std::set<std::pair<std::string, int>> tried;
    for (int taps = 0; taps < 300 && !failed(); ++taps) {
        // The last tap may have added, moved or removed nodes, so the old list cannot be used
        // again.
        collectTargets(m_targets);
        // Buttons first, then pictures; each picture file and position once.
        std::stable_sort(m_targets.begin(), m_targets.end(),
                         [](const Target& a, const Target& b) { return a.button && !b.button; });
        const Target* next = nullptr;
        for (const Target& t : m_targets) {
            // Folds the box corner into one number: x 100 and y 50 give 100 + 4096 * 50 = 204900.
            // A picture that moves gets a new key and is tried again, so the limit of 300 taps is
            // what ends the search on a screen that keeps moving.
            const auto key =
                std::make_pair(t.node->pictureName(), static_cast<int>(t.box.minX() + 4096 * t.box.minY()));
            if (tried.insert(key).second) {
                next = &t;
                break;
            }
        }
        if (!next) {
            break;
        }
        const eng::Vec2 p = eng::HeadlessRuntime::centreOf(next->node);
        note("way out? tap %s at %.0f %.0f", next->node->pictureName().c_str(), static_cast<double>(p.x),
             static_cast<double>(p.y));
        // These taps count as events of the run, so a search can carry the total past the
        // requested number.
        ++m_report.events;
        m_rt.tap(p);
        m_rt.runSeconds(2.5);
        if (left()) {
            return true;
        }
    }
    return left();
}

void Monkey::oneEvent() {
    eng::Node* layer = screenLayer();
    ++m_report.screenEvents[screenName(layer)];
    notePopups();
    const double onScreen =
        static_cast<double>(m_rt.director().frameIndex() - m_screenSince) / kFramesPerSecond;
    if (layer && onScreen > m_options.stuckSeconds) {
        if (!escape()) {
            // If a check failed during the search, that earlier fault is kept and this one is
            // ignored.
            fail("no way out of %s: Back and every button and picture leave it in place", screenName(layer));
        }
        // Without this restart, a screen still showing after a successful search would trigger
        // another search on the next event.
        m_screenSince = m_rt.director().frameIndex();
        return;
    }
    // The limits are cumulative, so each share is the gap to the one before: 34 in 100 for target
    // taps, 12 for random taps, 10 for drags, 6 each for rubs and several fingers, 8 for Back, 3
    // for the background and the remaining 21 for waiting.
    const int roll = between(0, 99);
    if (roll < 34) {
        tapTarget();
    } else if (roll < 46) {
        tapRandom();
    } else if (roll < 56) {
        dragTargets();
    } else if (roll < 62) {
        rub();
    } else if (roll < 68) {
        multiTouch();
    } else if (roll < 76) {
        back();
    } else if (roll < 79) {
        backgroundAndBack();
    } else {
        idle();
    }
    checkVolumes();
}

MonkeyReport Monkey::run() {
    g_ring = EventRing{};
    g_ring.seed = m_options.seed;
    installCrashReport();

    eng::SettingsStore& s = eng::SettingsStore::instance();
    // Read before the first frame runs, while the store still holds what the monkey found.
    m_startLevelOpen = s.getInteger("level_open");
    m_hadLanguage = s.hasKey("set_language");
    m_startLanguage = s.getInteger("set_language");
    m_hadLock = s.hasKey("chack_lock_level");
    m_startLock = s.getInteger("chack_lock_level");

    // The monkey watches the trace as the game writes it, then hands each record on.
    eng::Trace& trace = m_rt.trace();
    trace.keep = false;
    trace.clear();
    auto downstream = trace.onRecord;
    // The callback holds a pointer to this object, and the director holds another. Both must be
    // taken back before run() returns, because the monkey lives on its caller's stack.
    trace.onRecord = [this, downstream](const eng::TraceRecord& r) {
        onRecord(r);
        if (downstream) {
            downstream(r);
        }
    };
    eng::Director& d = m_rt.director();
    d.addFrameUpdatable(this);
    // The first scene starts on the next frame.
    m_rt.runFrames(1);

    // The limit is tested between events, so an event under way always finishes, and a fault ends
    // the loop after the event that raised it.
    while (m_report.events < m_options.events && !failed()) {
        ++m_report.events;
        oneEvent();
    }
    d.removeFrameUpdatable(this);
    trace.onRecord = downstream;
    return m_report;
}

} // namespace

MonkeyReport runMonkey(eng::HeadlessRuntime& runtime, const MonkeyOptions& options) {
    Monkey monkey(runtime, options);
    return monkey.run();
}

bool printMonkeyReport(std::FILE* out, const MonkeyOptions& options, const MonkeyReport& r) {
    std::fprintf(out,
                 "monkey: seed %u, %lld events, %lld frames (%.0f simulated s), %lld Back keys checked, %lld "
                 "escapes\n",
                 options.seed, r.events, r.frames, static_cast<double>(r.frames) / kFramesPerSecond,
                 r.backChecked, r.escapes);
    for (const auto& [name, n] : r.screenEvents) {
        // Uses find because the map is const and a screen can have events without a recorded
        // visit, which prints as 0.
        const auto v = r.screenVisits.find(name);
        std::fprintf(out, "monkey: screen %-20s %8lld events %6lld visits\n", name.c_str(), n,
                     v == r.screenVisits.end() ? 0LL : v->second);
    }
    for (const auto& [name, n] : r.popupEvents) {
        std::fprintf(out, "monkey: popup  %-26s %8lld events\n", name.c_str(), n);
    }
    if (!r.fault.empty()) {
        std::fprintf(out, "monkey: FAULT: %s\n", r.fault.c_str());
        // The ring goes directly to descriptor 2. Flushing first keeps the fault line ahead of it
        // when both end up in the same place.
        std::fflush(out);
        dumpRing();
    }
    // ferror also catches a print that failed earlier, which a successful last flush would not
    // show.
    return std::fflush(out) == 0 && !std::ferror(out);
}

} // namespace app
