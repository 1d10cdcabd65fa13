// A decoration level opened on its own in a headless run over the real asset pack (or a copy missing
// some pictures), with the taps a player makes and trace queries since a frame.
#pragma once

#include "support/GameFixture.hpp"

#include "BathRoomDecoration.hpp"
#include "Globals.hpp"
#include "RoomDecoration.hpp"

#include "core/Assets.hpp"
#include "particles/ParticleConfig.hpp"
#include "render/Texture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace decoration_test {

namespace fs = std::filesystem;

inline const std::string kPack = std::string(TRELVASK_SOURCE_DIR) + "/assets";

inline const std::vector<std::string> kPraiseSounds{"I like it.mp3", "Cool!.mp3", "Fantastic!.mp3",
                                                    "Perfect.mp3", "nice.mp3"};

class Room : public game_test::GameFixture {
protected:
    void SetUp() override { begin({1024, 768}); }

    void TearDown() override {
        game_test::GameFixture::TearDown();
        eng::Assets::setRoot(kPack);
        eng::TextureCache::instance().clear();
        eng::ParticleConfig::clearCache();
        std::error_code ec;
        if (!m_pack.empty()) {
            fs::remove_all(m_pack, ec);
        }
    }

    /// A fresh run (no application) on a window of `frame`, serving the real pack.
    void begin(eng::Size frame) {
        game_test::StartOptions o;
        o.launch = false;
        o.frame = frame;
        start(o);
        eng::Assets::setRoot(kPack);
        eng::TextureCache::instance().clear();
    }

    /// Runs level C as the only scene, with `banner` as the Java side's height factor, and one frame.
    template <class C> C* open(float banner = 1.0f) {
        scale_view = banner;
        director().runWithScene(C::createScene());
        runtime().runFrames(1);
        return screen<C>();
    }

    /// Serves the real pack without `missing` (links to every other file).
    void pack_without(std::initializer_list<const char*> missing) {
        m_pack = fs::temp_directory_path() / ("trelvask_decoration_pack_" + std::to_string(::getpid()));
        fs::remove_all(m_pack);
        fs::create_directories(m_pack);
        for (const auto& e : fs::directory_iterator(kPack)) {
            bool skip = false;
            for (const char* m : missing) {
                skip = skip || e.path().filename() == m;
            }
            if (!skip) {
                fs::create_symlink(e.path(), m_pack / e.path().filename());
            }
        }
        eng::Assets::setRoot(m_pack.string());
        eng::TextureCache::instance().clear();
        eng::ParticleConfig::clearCache();
    }

    [[nodiscard]] static eng::Vec2 world(const eng::Node* n) { return eng::HeadlessRuntime::centreOf(n); }

    /// A tap at the centre of `n` (down, a frame, up, a frame).
    void tap(const eng::Node* n) {
        ASSERT_NE(n, nullptr);
        runtime().tap(world(n));
    }

    [[nodiscard]] std::int64_t frame() { return director().frameIndex(); }

    /// Records of `kind` made at or after `from` (all of them with the default).
    [[nodiscard]] std::vector<eng::TraceRecord> since(eng::TraceKind kind, std::int64_t from = 0) const {
        std::vector<eng::TraceRecord> out;
        for (const eng::TraceRecord& r : records(kind)) {
            if (r.frame >= from) {
                out.push_back(r);
            }
        }
        return out;
    }
    [[nodiscard]] int count(eng::TraceKind kind, const std::string& name, std::int64_t from = 0) const {
        int n = 0;
        for (const eng::TraceRecord& r : since(kind, from)) {
            n += r.name == name ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] int ads(std::int64_t from = 0) const {
        return count(eng::TraceKind::Bridge, "AppLovin_FullAd", from);
    }
    [[nodiscard]] int inputOffs(std::int64_t from = 0) const {
        int n = 0;
        for (const eng::TraceRecord& r : since(eng::TraceKind::Input, from)) {
            n += r.flag ? 0 : 1;
        }
        return n;
    }
    /// The praise sounds played at or after `from`, in order.
    [[nodiscard]] std::vector<std::string> praises(std::int64_t from = 0) const {
        std::vector<std::string> out;
        for (const eng::TraceRecord& r : since(eng::TraceKind::Effect, from)) {
            for (const std::string& p : kPraiseSounds) {
                if (r.name == p) {
                    out.push_back(r.name);
                }
            }
        }
        return out;
    }
    [[nodiscard]] bool inputOn() { return director().eventDispatcher().isEnabled(); }

private:
    fs::path m_pack;
};

} // namespace decoration_test

namespace decoration_test {

enum class Level { Three, Four };

/// What the tests read of either room, and its names in the game's own words (k order).
struct View {
    eng::Layer* layer = nullptr;
    int N = 0;
    int V = 0;
    int* variant_no = nullptr;
    eng::Sprite** item_sprite = nullptr;
    eng::Sprite** item_btn = nullptr;
    const char* prefix = "";
    std::vector<std::string> stems;

    [[nodiscard]] std::string variant(int k, int n) const {
        return std::string(prefix) + stems[static_cast<std::size_t>(k)] + "_" + std::to_string(n) + ".png";
    }
    [[nodiscard]] std::string button(int k) const {
        return std::string(prefix) + stems[static_cast<std::size_t>(k)] + "_btn.png";
    }
    /// The first category of each room leaves input on.
    [[nodiscard]] static bool gated(int k) { return k != 0; }
};

inline const char* name(Level l) {
    return l == Level::Three ? "level3" : "level4";
}
inline void PrintTo(Level l, std::ostream* os) {
    *os << name(l);
}

template <class C> View view_of(C* c, const char* prefix, std::vector<std::string> stems) {
    View v;
    if (!c) {
        return v;
    }
    v.layer = c;
    v.N = C::N;
    v.V = C::V;
    v.variant_no = c->variant_no;
    v.item_sprite = c->item_sprite;
    v.item_btn = c->item_btn;
    v.prefix = prefix;
    v.stems = std::move(stems);
    return v;
}

/// A Room fixture that opens either level.
class AnyRoom : public Room {
protected:
    View openLevel(Level l, float banner = 1.0f) {
        if (l == Level::Three) {
            return view_of(open<RoomDecoration>(banner), "RoomDecoration_",
                           {"bed", "cher", "floor", "juomer", "kabet", "karpet", "Locker", "dressing-table",
                            "wall", "windo"});
        }
        return view_of(open<BathRoomDecoration>(banner), "BathRoom_",
                       {"chair", "spa", "gendy", "floor", "mirror", "tub", "carpet", "wall", "light", "towel",
                        "window"});
    }
    /// Does level `l` ask for an ad when category k wraps (all but level 3's Locker)?
    static bool adOnWrap(Level l, int k) { return !(l == Level::Three && k == 6); }
};

} // namespace decoration_test
