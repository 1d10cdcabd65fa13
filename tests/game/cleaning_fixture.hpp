// A cleaning level opened on its own in a headless run, with the moves a player makes: bin a piece,
// pick up the tool, rub a spot, clear the room.
#pragma once

#include "support/GameFixture.hpp"

#include "Globals.hpp"
#include "HotelRoomCleaning.hpp"
#include "RoomCleaning.hpp"

#include "core/Assets.hpp"
#include "render/Texture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cleaning_test {

namespace fs = std::filesystem;

inline const std::string kPack = std::string(TRELVASK_SOURCE_DIR) + "/assets";

template <class C> class Level : public game_test::GameFixture {
protected:
    void SetUp() override {
        game_test::StartOptions o;
        o.launch = false;
        start(o);
        eng::Assets::setRoot(kPack);
    }
    void TearDown() override {
        game_test::GameFixture::TearDown();
        eng::Assets::setRoot(kPack);
        eng::TextureCache::instance().clear();
        std::error_code ec;
        if (!m_pack.empty()) {
            fs::remove_all(m_pack, ec);
        }
    }

    /// Runs the level as the only scene (in place of the running one when the app was launched);
    /// with a banner factor, waits until the layer is squeezed.
    C* open(float banner = 1.0f) {
        scale_view = banner;
        if (director().runningScene()) {
            director().replaceScene(C::createScene());
            for (int i = 0; i < 10 && !screen<C>(); ++i) {
                runtime().runFrames(1);
            }
        } else {
            director().runWithScene(C::createScene());
            runtime().runFrames(1);
        }
        m_c = screen<C>();
        if (m_c && banner != 1.0f) {
            for (int i = 0; i < 10 && m_c->scaleY() == 1.0f; ++i) {
                runtime().runFrames(1);
            }
        }
        return m_c;
    }

    /// Serves the real pack without `missing` (links to every other file).
    void pack_without(const std::vector<std::string>& missing) {
        m_pack = fs::temp_directory_path() / ("trelvask_cleaning_pack_" + std::to_string(::getpid()));
        fs::remove_all(m_pack);
        fs::create_directories(m_pack);
        for (const auto& e : fs::directory_iterator(kPack)) {
            bool skip = false;
            for (const std::string& m : missing) {
                skip = skip || e.path().filename() == m;
            }
            if (!skip) {
                fs::create_symlink(e.path(), m_pack / e.path().filename());
            }
        }
        eng::Assets::setRoot(m_pack.string());
        eng::TextureCache::instance().clear();
    }

    [[nodiscard]] C& c() { return *m_c; }
    [[nodiscard]] static eng::Vec2 world(const eng::Node* n) { return eng::HeadlessRuntime::centreOf(n); }
    [[nodiscard]] static eng::Vec2 lerp(eng::Vec2 a, eng::Vec2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    /// A point of piece i's box that no piece before it covers (the first hit is picked up).
    [[nodiscard]] eng::Vec2 grip(int i) {
        const eng::Rect box = eng::HeadlessRuntime::worldBox(c().image_garbauge[i]);
        for (float fy : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
            for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
                const eng::Vec2 p{box.minX() + box.size.width * fx, box.minY() + box.size.height * fy};
                bool covered = false;
                for (int k = 1; k < i; ++k) {
                    eng::Sprite* o = c().image_garbauge[k];
                    covered =
                        covered || (o && o->tag() == 1 && eng::HeadlessRuntime::worldBox(o).containsPoint(p));
                }
                if (!covered) {
                    return p;
                }
            }
        }
        ADD_FAILURE() << "piece " << i << " is covered by earlier pieces";
        return world(c().image_garbauge[i]);
    }

    /// Finger down on piece i, then towards the dustbin's opening until the piece is binned (or
    /// the opening is reached). Returns the frame of the drop, -1 if none. The finger stays down.
    std::int64_t carry_to_bin(int i, int id = 0) {
        const eng::Vec2 from = grip(i);
        const eng::Vec2 to = world(c().dustbin_mouth);
        runtime().touchDown(from, id);
        EXPECT_EQ(c().selected_trash, i) << "piece " << i << " not picked up";
        for (int s = 1; s <= 8; ++s) {
            runtime().touchMove(lerp(from, to, s / 8.0f), id);
            if (c().image_garbauge[i]->tag() == 100) {
                return director().frameIndex();
            }
        }
        return -1;
    }

    /// Bins piece i, waits out the pause and lifts the finger. Returns the drop frame.
    std::int64_t bin(int i) {
        const std::int64_t f = carry_to_bin(i);
        EXPECT_GE(f, 0) << "piece " << i << " not binned";
        runtime().runSeconds(1.0);
        runtime().touchUp(world(c().dustbin_mouth));
        return f;
    }

    void bin_all() {
        for (int i = 1; i <= C::N; ++i) {
            bin(i);
        }
    }

    /// Where the finger goes so that the probe (100 x H/768 below it) sits on `spot`.
    [[nodiscard]] eng::Vec2 over(const eng::Node* spot) {
        const eng::Vec2 p = world(spot);
        return {p.x, p.y + 100.0f * winSize().height / 768.0f * c().scaleY()};
    }

    /// Finger down on the awake tool.
    void pick_tool(int id = 0) {
        runtime().touchDown(world(c().clean_tool), id);
        EXPECT_TRUE(c().tool_held);
    }

    /// `moves` touch-moves with the probe over `spot` (a pixel of jitter so each is a move).
    void rub(const eng::Node* spot, int moves, int id = 0) {
        const eng::Vec2 at = over(spot);
        for (int m = 0; m < moves; ++m) {
            runtime().touchMove({at.x + ((m % 2) ? 1.0f : -1.0f), at.y}, id);
        }
    }

    /// Bins everything, waits for the dustbin to leave, picks up the tool and rubs every spot clean.
    /// Returns the frame of the last move (the completion). The finger stays down.
    std::int64_t clear_room() {
        bin_all();
        runtime().runSeconds(2.6);
        pick_tool();
        for (int k = 0; k < C::D; ++k) {
            rub(c().dust_spot[k], 50);
        }
        return director().frameIndex();
    }

    /// Records of `kind` made at or after `frame`.
    [[nodiscard]] std::vector<eng::TraceRecord> since(eng::TraceKind kind, std::int64_t frame) const {
        std::vector<eng::TraceRecord> out;
        for (const eng::TraceRecord& r : records(kind)) {
            if (r.frame >= frame) {
                out.push_back(r);
            }
        }
        return out;
    }

private:
    C* m_c = nullptr;
    fs::path m_pack;
};

} // namespace cleaning_test
