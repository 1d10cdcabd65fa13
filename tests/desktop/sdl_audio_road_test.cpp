// A play through all four levels with real sound: the game runs headless on SDL_mixer over SDL's disk
// driver, frame by frame in step with the mixer, and the recording holds no sample at full scale.
#include "platform/sdl/SdlAudioBackend.hpp"

#include "game/support/GameFixture.hpp"

#include "BathRoomDecoration.hpp"
#include "HotelRoomCleaning.hpp"
#include "Level_Screen.hpp"
#include "Main_Screen.hpp"
#include "RoomCleaning.hpp"
#include "RoomDecoration.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kFramesPerGameFrame = kRate / 60;

class AudioRoad : public game_test::GameFixture {
protected:
    void SetUp() override {
        m_file = m_folder / "mix.raw";
        // Each test runs in a process of its own: the driver chosen here is for this one alone.
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", m_file.c_str(), 1);
        // A 1024-frame buffer every 3 ms: the mixer runs about eight times faster than real time.
        ::setenv("SDL_DISKAUDIODELAY", "3", 1);
        game_test::StartOptions o;
        o.launch = false;
        start(o);
        m_audio.reset(eng::SdlAudioBackend::create());
        if (!m_audio) {
            GTEST_SKIP() << "SDL's disk audio driver is not available";
        }
        int rate = 0;
        int channels = 0;
        Mix_QuerySpec(&rate, &m_format, &channels);
        m_channels = channels;
        eng::AudioEngine::instance().setBackend(m_audio.get());
        ASSERT_TRUE(launch());
        m_firstFrame = director().frameIndex();
        m_firstMixed = m_audio->mixStats().frames;
    }
    void TearDown() override {
        eng::AudioEngine::instance().setBackend(nullptr);
        m_audio.reset();
        GameFixture::TearDown();
    }

    /// Waits until the mixer has reached the game's clock, so sounds start where they would in play.
    void pace() {
        const std::uint64_t want =
            m_firstMixed +
            static_cast<std::uint64_t>(director().frameIndex() - m_firstFrame) * kFramesPerGameFrame;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_audio->mixStats().frames < want) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the mixer stopped";
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime().runFrames(1);
            pace();
        }
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }
    void down(eng::Vec2 p) {
        runtime().touchDown(p);
        pace();
    }
    void move(eng::Vec2 p) {
        runtime().touchMove(p);
        pace();
    }
    void up(eng::Vec2 p) {
        runtime().touchUp(p);
        pace();
    }
    void tap(eng::Vec2 p) {
        down(p);
        up(p);
    }
    void tap(const eng::Node* n) {
        ASSERT_NE(n, nullptr);
        tap(eng::HeadlessRuntime::centreOf(n));
    }
    bool reach(const std::string& screen) {
        for (int i = 0; i < 60 * 30; ++i) {
            if (screenClass() == screen && !director().isInTransition()) {
                return true;
            }
            frames(1);
        }
        return false;
    }
    static eng::Vec2 at(const eng::Node* n) { return eng::HeadlessRuntime::centreOf(n); }

    /// Every piece into the dustbin, then the tool over every spot until the room is clean.
    template <class C> void clean(C& c) {
        seconds(1.0);
        for (int i = 1; i <= C::N; ++i) {
            const eng::Vec2 from = at(c.image_garbauge[i]);
            const eng::Vec2 to = at(c.dustbin_mouth);
            down(from);
            for (int s = 1; s <= 10 && c.image_garbauge[i]->tag() != 100; ++s) {
                move(from + (to - from) * (s / 10.0f));
            }
            seconds(1.1);
            up(to);
        }
        EXPECT_EQ(c.trash_collected, C::N);
        seconds(3.0); // the tool wakes, the dustbin slides away
        down(at(c.clean_tool));
        EXPECT_TRUE(c.tool_held);
        for (eng::Sprite* spot : c.dust_spot) {
            // The probe hangs 100 units under the finger.
            const eng::Vec2 p = at(spot) + eng::Vec2{0, 100.0f * winSize().height / 768.0f};
            for (int m = 0; m < 120 && spot->opacity() > 0; ++m) {
                move({p.x + ((m % 2) ? 1.0f : -1.0f), p.y});
            }
            EXPECT_EQ(spot->opacity(), 0);
        }
        up(at(c.clean_tool));
        seconds(4.0); // the celebration: praise, stars, the strip unfolds
    }

    /// Each button once, then quick taps on the first (it leaves input on), praise over praise.
    template <class C> void decorate(C& c) {
        seconds(1.5);
        for (int k = 0; k < C::N; ++k) {
            tap(c.item_btn[k]);
            seconds(0.75);
        }
        for (int t = 0; t < 8; ++t) {
            tap(c.item_btn[0]);
            frames(4);
        }
        seconds(2.0);
    }

    struct Recording {
        std::size_t samples = 0;
        std::size_t fullScale = 0;
        double peak = 0;
        double sumSquares = 0;
    };
    /// The whole recording, read in the device's format (float mixing, or 16-bit when refused).
    Recording read() const {
        std::ifstream in(m_file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Recording r;
        const auto take = [&](double v, bool full) {
            r.samples += 1;
            r.fullScale += full ? 1 : 0;
            r.peak = std::max(r.peak, std::fabs(v));
            r.sumSquares += v * v;
        };
        if (m_format == AUDIO_F32SYS) {
            std::vector<float> s(bytes.size() / sizeof(float));
            std::memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
            for (float v : s) {
                // What a 16-bit device would store as its largest value, or beyond.
                take(v, std::fabs(v) >= 32767.0f / 32768.0f);
            }
        } else {
            std::vector<std::int16_t> s(bytes.size() / sizeof(std::int16_t));
            std::memcpy(s.data(), bytes.data(), s.size() * sizeof(std::int16_t));
            for (std::int16_t v : s) {
                take(v / 32768.0, v >= 32767 || v <= -32767);
            }
        }
        return r;
    }

    test_support::TempFolder m_folder{"trelvask-audio-road"};
    std::string m_file;
    std::unique_ptr<eng::SdlAudioBackend> m_audio;
    Uint16 m_format = 0;
    int m_channels = 2;
    std::int64_t m_firstFrame = 0;
    std::uint64_t m_firstMixed = 0;
};

double dB(double v) {
    return 20.0 * std::log10(std::max(v, 1e-9));
}

TEST_F(AudioRoad, AllFourLevelsPlayWithoutASampleAtFullScale) {
    ASSERT_TRUE(reach("Main_Screen"));
    seconds(2.5);                               // the title's jingle over the music
    tap(findByPicture("Language_title_3.png")); // and once more by hand
    seconds(2.0);
    tap(findByPicture("Setting_Play-Button.png"));
    ASSERT_TRUE(reach("Level_Screen"));
    seconds(1.0);
    // Level 2 is locked: the rate popup, Rate, and it opens.
    tap(findByPicture("LevelScreen_Level_2.png"));
    seconds(0.5);
    tap(findByPicture("rateus_button.png"));
    seconds(1.5);

    const struct {
        const char* thumb;
        const char* screen;
    } levels[] = {{"LevelScreen_Level_1.png", "HotelRoomCleaning"},
                  {"LevelScreen_Level_2.png", "RoomCleaning"},
                  {"LevelScreen_Level_3.png", "RoomDecoration"},
                  {"LevelScreen_Level_4.png", "BathRoomDecoration"}};
    for (const auto& l : levels) {
        tap(findByPicture(l.thumb));
        ASSERT_TRUE(reach(l.screen)) << l.thumb;
        if (auto* c = screen<HotelRoomCleaning>()) {
            clean(*c);
        } else if (auto* r = screen<RoomCleaning>()) {
            clean(*r);
        } else if (auto* d = screen<RoomDecoration>()) {
            decorate(*d);
        } else if (auto* b = screen<BathRoomDecoration>()) {
            decorate(*b);
        }
        runtime().key(eng::KeyCode::Back);
        pace();
        ASSERT_TRUE(reach("Level_Screen")) << "back from " << l.screen;
        seconds(1.0);
    }
    const eng::SdlAudioBackend::MixStats mix = m_audio->mixStats();

    // Closing the device writes the last of the file.
    eng::AudioEngine::instance().setBackend(nullptr);
    m_audio.reset();
    const Recording r = read();
    const double played = static_cast<double>(r.samples) / m_channels / kRate;
    std::printf("recorded %.1f s (%zu samples): peak %.2f dBFS, RMS %.2f dBFS, %zu at full scale; "
                "mix before the limiter peaked at %.2f dBFS, %llu frames limited\n",
                played, r.samples, dB(r.peak),
                dB(std::sqrt(r.sumSquares / std::max<std::size_t>(1, r.samples))), r.fullScale,
                dB(mix.peakIn), static_cast<unsigned long long>(mix.limitedFrames));
    EXPECT_GT(played, 60.0) << "the whole road should be in the recording";
    EXPECT_EQ(r.fullScale, 0u);
    EXPECT_LT(r.peak, 1.0);
    // Still loud enough to hear: the praise words and the glitter reach well above the music.
    EXPECT_GT(dB(r.peak), -10.0);
}

} // namespace
