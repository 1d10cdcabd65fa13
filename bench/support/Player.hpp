// Plays the game the way a child does (taps, drags, the Back key), optionally timing every frame and
// writing the same inputs as a runner script, so the whole-process measurements replay the road.
#pragma once

#include "support/GameRun.hpp"

#include "Globals.hpp"

#include "Baby_setting_panel.hpp"
#include "BathRoomDecoration.hpp"
#include "Catalogue.hpp"
#include "HotelRoomCleaning.hpp"
#include "Level_Screen.hpp"
#include "RoomCleaning.hpp"
#include "RoomDecoration.hpp"

#include "core/Clock.hpp"
#include "scene/Sprite.hpp"
#include "ui/MenuItem.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace bench {

class Player {
public:
    /// `clock` (optional) times every frame; `script` (optional) receives the inputs as runner lines.
    explicit Player(GameRun& g, FrameClock* clock = nullptr, std::string* script = nullptr)
        : m_g(g), m_clock(clock), m_script(script) {}
    ~Player() { flushFrames(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    [[nodiscard]] bool ok() const { return m_failure.empty(); }
    [[nodiscard]] const std::string& failure() const { return m_failure; }

    // --- input, one frame each (as the headless runtime delivers it)
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            timed([this] { m_g.rt().runFrames(1); });
        }
        m_pendingFrames += n;
    }
    /// Frames for `seconds` of the game's clock.
    void wait(double seconds) { frames(static_cast<int>(std::lround(seconds / eng::kFrameTime))); }
    void down(eng::Vec2 w) {
        input("down", w, [&] { m_g.rt().touchDown(w); });
    }
    void move(eng::Vec2 w) {
        input("move", w, [&] { m_g.rt().touchMove(w); });
    }
    void up(eng::Vec2 w) {
        input("up", w, [&] { m_g.rt().touchUp(w); });
    }
    void tap(eng::Vec2 w) {
        flushFrames();
        line("tap", w);
        timed([&] { m_g.rt().touchDown(w); });
        timed([&] { m_g.rt().touchUp(w); });
    }
    void tap(const eng::Node* n, const char* what) {
        if (!n) {
            fail(std::string("nothing to tap: ") + what);
            return;
        }
        tap(eng::HeadlessRuntime::centreOf(n));
    }
    void back() {
        flushFrames();
        if (m_script) {
            *m_script += "key back\n";
        }
        timed([&] { m_g.rt().key(eng::KeyCode::Back); });
    }

    /// Frames until `layerClass` shows with no transition running.
    bool until(const std::string& layerClass, double maxSeconds = 15.0) {
        const int limit = static_cast<int>(maxSeconds * eng::kFramesPerSecond);
        for (int i = 0; i <= limit; ++i) {
            if (!GameRun::director().isInTransition() && m_g.screenClass() == layerClass) {
                return true;
            }
            frames(1);
        }
        fail("never reached " + layerClass);
        return false;
    }

    /// A second on the screen, then until its input is on again (a screen opens with input paused).
    void settle() {
        wait(1.0);
        for (int i = 0; i < 600 && !GameRun::director().eventDispatcher().isEnabled(); ++i) {
            frames(1);
        }
        frames(1);
    }

    // --- the road's steps
    bool toMainScreen() { return until(catalogue::screen(Screen::MainScreen).name); }

    /// On the main screen: waits for input; the strip unfolds by itself at the start, else it is tapped.
    bool openMainStrip() {
        settle();
        Baby_setting_panel* panel = Mainscreen_setting;
        if (panel && !panel->is_open) {
            tap(panel->panel_item[1], "the main strip's button");
            wait(1.0);
        }
        if (!panel || !panel->is_open) {
            fail("the main strip did not open");
        }
        return ok();
    }

    bool toLevelScreen() {
        settle();
        tap(m_g.rt().findByPicture("Setting_Play-Button.png"), "Play");
        return until(catalogue::screen(Screen::LevelMap).name);
    }

    /// On the level screen: taps thumbnail `level` and waits for its play area.
    bool toLevel(int level) {
        settle();
        auto* ls = m_g.screen<Level_Screen>();
        const catalogue::Level* row = catalogue::level(level);
        tap(ls && row ? ls->image_level[static_cast<std::size_t>(level)] : nullptr, "a level thumbnail");
        return row && until(row->name);
    }

    /// Level 2's padlock: the rate popup's rate button.
    bool unlockLevel2() {
        settle();
        auto* ls = m_g.screen<Level_Screen>();
        tap(ls ? ls->image_level[2] : nullptr, "level 2");
        settle();
        tap(m_g.rt().findByPicture("rateus_button.png"), "the rate button");
        wait(1.0);
        if (get_rateus_item != 2) {
            fail("level 2 stayed locked");
        }
        return ok();
    }

    bool backToLevelScreen() {
        wait(1.0);
        back();
        return until(catalogue::screen(Screen::LevelMap).name);
    }

    /// Bins every piece, waits for the dustbin to leave, picks up the tool and rubs every spot clean.
    /// Returns where the finger is (still down) at the completion.
    template <class C> eng::Vec2 clearRoom(C& c) {
        for (int i = 1; i <= C::N; ++i) {
            binPiece(c, i);
        }
        wait(2.6); // the dustbin slides away, the tool wakes up
        if (!c.clean_tool) {
            fail("no cleaning tool");
            return {};
        }
        down(eng::HeadlessRuntime::centreOf(c.clean_tool));
        if (!c.tool_held) {
            fail("the tool was not picked up");
        }
        eng::Vec2 at;
        for (int k = 0; k < C::D; ++k) {
            const eng::Vec2 p = eng::HeadlessRuntime::centreOf(c.dust_spot[k]);
            at = {p.x, p.y + 100.0f * GameRun::director().winSize().height / 768.0f * c.scaleY()};
            for (int m = 0; m < 50; ++m) {
                move({at.x + ((m % 2) ? 1.0f : -1.0f), at.y});
            }
        }
        return at;
    }

    /// Taps every category `rounds` times, waiting out each input pause.
    template <class C> void decorate(C& c, int rounds) {
        for (int r = 0; r < rounds; ++r) {
            for (int k = 0; k < C::N; ++k) {
                tap(c.item_btn[k], "a category button");
                wait(decoration::kInputPause + 8 * eng::kFrameTime); // past the pause, and a margin
            }
        }
    }

    /// Launch to the main screen, the strip, then levels 1 to 4 played through, and home again.
    void playAllLevels() {
        if (!toMainScreen() || !openMainStrip() || !toLevelScreen()) {
            return;
        }
        playCleaning<HotelRoomCleaning>(1);
        if (ok() && unlockLevel2()) {
            playCleaning<RoomCleaning>(2);
        }
        playDecoration<RoomDecoration>(3);
        playDecoration<BathRoomDecoration>(4);
        if (ok()) {
            wait(1.0);
            back();
            until(catalogue::screen(Screen::MainScreen).name);
            wait(2.0);
        }
    }

private:
    template <class C> void playCleaning(int level) {
        if (!ok() || !toLevel(level)) {
            return;
        }
        wait(1.0);
        C* c = m_g.screen<C>();
        if (!c) {
            fail("no cleaning screen");
            return;
        }
        const eng::Vec2 at = clearRoom(*c);
        up(at);
        wait(5.0); // the celebration
        backToLevelScreen();
    }

    template <class C> void playDecoration(int level) {
        if (!ok() || !toLevel(level)) {
            return;
        }
        wait(1.5);
        C* c = m_g.screen<C>();
        if (!c) {
            fail("no decoration screen");
            return;
        }
        decorate(*c, C::V + 1); // every item once round its looks and wrapping
        wait(2.0);
        backToLevelScreen();
    }

    /// A point of piece i's box that no piece before it covers (the first hit is picked up).
    template <class C> eng::Vec2 grip(C& c, int i) {
        const eng::Rect box = eng::HeadlessRuntime::worldBox(c.image_garbauge[i]);
        for (float fy : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
            for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
                const eng::Vec2 p{box.minX() + box.size.width * fx, box.minY() + box.size.height * fy};
                bool covered = false;
                for (int k = 1; k < i; ++k) {
                    eng::Sprite* o = c.image_garbauge[k];
                    covered =
                        covered || (o && o->tag() == 1 && eng::HeadlessRuntime::worldBox(o).containsPoint(p));
                }
                if (!covered) {
                    return p;
                }
            }
        }
        return eng::HeadlessRuntime::centreOf(c.image_garbauge[i]);
    }

    /// Finger down on piece i, carried to the dustbin's opening, a second's pause, finger up.
    template <class C> void binPiece(C& c, int i) {
        if (!ok() || !c.image_garbauge[i] || !c.dustbin_mouth) {
            fail("a piece or the dustbin is missing");
            return;
        }
        const eng::Vec2 from = grip(c, i);
        const eng::Vec2 to = eng::HeadlessRuntime::centreOf(c.dustbin_mouth);
        down(from);
        bool binned = false;
        for (int s = 1; s <= 8 && !binned; ++s) {
            const float t = static_cast<float>(s) / 8.0f;
            move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            binned = c.image_garbauge[i]->tag() == 100;
        }
        if (!binned) {
            fail("piece " + std::to_string(i) + " was not binned");
        }
        wait(1.0);
        up(to);
    }

    template <class F> void timed(F&& f) {
        if (m_clock) {
            m_clock->frame(f);
        } else {
            f();
        }
    }
    template <class F> void input(const char* op, eng::Vec2 w, F&& f) {
        flushFrames();
        line(op, w);
        timed(f);
    }
    void line(const char* op, eng::Vec2 w) {
        if (!m_script) {
            return;
        }
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s %.4f %.4f\n", op, static_cast<double>(w.x),
                      static_cast<double>(w.y));
        *m_script += buf;
    }
    void flushFrames() {
        if (m_script && m_pendingFrames > 0) {
            *m_script += "frames " + std::to_string(m_pendingFrames) + "\n";
        }
        m_pendingFrames = 0;
    }
    void fail(const std::string& why) {
        if (m_failure.empty()) {
            m_failure = why;
        }
    }

    GameRun& m_g;
    FrameClock* m_clock;
    std::string* m_script;
    int m_pendingFrames = 0;
    std::string m_failure;
};

} // namespace bench
