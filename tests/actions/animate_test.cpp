// Frame animation: the picture shown at each frame, looping, missing pictures and non-sprites.
#include "ActionHarness.hpp"
#include "core/Log.hpp"
#include "render/Texture.hpp"
#include "scene/Sprite.hpp"

#include <string>
#include <vector>

namespace eng::test {
namespace {

// Checks which picture a sprite shows after every update. The fixture keeps one retained sprite,
// and its recording helper steps the manager and stores the picture name, so on a fresh action an
// index in the result equals the frame number. The tests derive expected pictures from the delay:
// 0.2 s is 12 frames, so picture i appears at frame 12 * i.
const std::vector<std::string> kFlap{"Bird-1.png", "Bird-2.png", "Bird-3.png", "Bird-4.png", "Bird-5.png"};

class Animates : public ActionHarness {
protected:
    void SetUp() override {
        ActionHarness::SetUp();
        sprite = Sprite::create("Bird-1.png");
        if (sprite == nullptr) {
            // Skipping in SetUp bypasses the test body but TearDown still runs, which is why the
            // sprite is checked for null there.
            GTEST_SKIP() << "asset pack without Bird-1.png";
        }
        sprite->retain();
    }
    void TearDown() override {
        // The actions must go while the sprite is still held; the base class clears only after
        // this release.
        mgr.clear();
        if (sprite != nullptr) {
            sprite->release();
        }
        ActionHarness::TearDown();
    }
    /// The picture shown in each frame 0 .. n-1.
    std::vector<std::string> pictures(int n) {
        std::vector<std::string> out;
        for (int f = 0; f < n; ++f) {
            frame();
            out.push_back(sprite->pictureName());
        }
        return out;
    }
    Sprite* sprite = nullptr;
};

TEST_F(Animates, FrameIShowsFromTimeITimesDelay) {
    sprite->setTexture("Bird-3.png"); // the first frame replaces whatever was shown
    run(Animate::create(Animation::create(kFlap, 0.2f)), sprite);
    // Frames 0 to 60 cover the whole second of five pictures. A single run ends still showing the
    // last picture and does not wrap to the first.
    auto shown = pictures(61);
    struct At {
        int frame;
        const char* picture;
    };
    for (At a : {At{0, "Bird-1.png"}, At{11, "Bird-1.png"}, At{12, "Bird-2.png"}, At{23, "Bird-2.png"},
                 At{24, "Bird-3.png"}, At{36, "Bird-4.png"}, At{47, "Bird-4.png"}, At{48, "Bird-5.png"},
                 At{60, "Bird-5.png"}}) {
        EXPECT_EQ(shown[static_cast<std::size_t>(a.frame)], a.picture) << "frame " << a.frame;
    }
    EXPECT_EQ(mgr.numberOfRunningActions(sprite), 0) << "one cycle lasts count * delay";
}

TEST_F(Animates, UnderRepeatForeverItCyclesWithoutDrift) {
    run(RepeatForever::create(Animate::create(Animation::create(kFlap, 0.2f))), sprite);
    auto shown = pictures(60 * 50 + 1);
    for (int f = 0; f <= 60 * 50; ++f) {
        // Frame 75 is 15 frames into its cycle, and 15 / 12 gives index 1, Bird-2. Frame 60 is
        // already Bird-1 again, unlike in a single run.
        std::size_t expected = static_cast<std::size_t>((f % 60) / 12);
        ASSERT_EQ(shown[static_cast<std::size_t>(f)], kFlap[expected]) << "frame " << f;
    }
}

TEST_F(Animates, TexturesComeFromTheCacheNotFromDiskEachCycle) {
    run(RepeatForever::create(Animate::create(Animation::create(kFlap, 0.1f))), sprite);
    // At 6 frames a picture a cycle is 30 frames, so this stops on frame 30, back at the first
    // picture. Another ten cycles end on the same picture, which makes the two texture pointers
    // comparable.
    frames(31); // every frame shown once
    int reads = TextureCache::instance().diskReads();
    Texture* first = sprite->texture();
    frames(300); // ends on frame 330, the first frame of a cycle again
    EXPECT_EQ(TextureCache::instance().diskReads(), reads);
    EXPECT_EQ(sprite->texture(), first);
}

TEST_F(Animates, AMissingPictureKeepsThePreviousOne) {
    log::Capture cap;
    run(Animate::create(Animation::create({"Bird-1.png", "no_such_frame.png", "Bird-3.png"}, 0.1f)), sprite);
    auto shown = pictures(19);
    EXPECT_EQ(shown[0], "Bird-1.png");
    // The missing picture's turn is frames 6 to 11; Bird-1 stays up until Bird-3 takes over at 12.
    EXPECT_EQ(shown[6], "Bird-1.png");
    EXPECT_EQ(shown[11], "Bird-1.png");
    EXPECT_EQ(shown[12], "Bird-3.png");
    EXPECT_EQ(shown[18], "Bird-3.png");
    EXPECT_EQ(cap.countContaining("no_such_frame.png"), 1) << "one line, not one per frame";
}

TEST_F(Animates, ANodeThatIsNotASpriteIsLeftAlone) {
    run(Animate::create(Animation::create(kFlap, 0.1f)), node);
    frames(31);
    // The action still runs its full 30 frames and ends normally, though the node has no picture
    // to change.
    EXPECT_EQ(mgr.numberOfRunningActions(node), 0);
    EXPECT_EQ(node->pictureName(), "");
}

TEST_F(Animates, DurationIsCountTimesDelay) {
    auto* anim = Animation::create(kFlap, 0.2f);
    ASSERT_NE(anim, nullptr);
    auto* a = Animate::create(anim);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->duration(), 1.0, 1e-6);
    EXPECT_EQ(a->animation(), anim);
}

} // namespace
} // namespace eng::test
