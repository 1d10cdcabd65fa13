// Both cleaning levels on every screen class, launched as the app starts, with and without a banner:
// every piece of trash lies whole in the visible frame, the hint hand slides over the floor between
// the pieces and the dustbin as it does at 1024 x 768, and the room is cleared to the end by drags
// that start on painted pixels of what is drawn.
#include "cleaning_fixture.hpp"
#include "support/Frames.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using game_test::Frame;
const Frame& kReference = game_test::kReferenceFrame;

/// The 1024 x 768 class and the four small-class frames.
std::vector<Frame> everyClass() {
    std::vector<Frame> frames{kReference};
    frames.insert(frames.end(), std::begin(game_test::kSmallClassFrames),
                  std::end(game_test::kSmallClassFrames));
    return frames;
}

/// Where the hint hand went, in window fractions.
struct Path {
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
};

/// True where `s` paints the world point `p` (its picture's pixel there is mostly opaque).
bool paints(const eng::Sprite* s, eng::Vec2 p) {
    const eng::Texture* tex = s->texture();
    if (!tex) {
        return false;
    }
    const eng::Vec2 local = s->convertToNodeSpace(p);
    const eng::Size size = s->contentSize();
    if (local.x < 0 || local.y < 0 || local.x >= size.width || local.y >= size.height) {
        return false;
    }
    const auto w = static_cast<std::size_t>(tex->width());
    const auto h = static_cast<std::size_t>(tex->height());
    const auto col = static_cast<std::size_t>(local.x / size.width * static_cast<float>(w));
    const auto row = h - 1 - static_cast<std::size_t>(local.y / size.height * static_cast<float>(h));
    return tex->pixels()[(row * w + col) * 4 + 3] >= 128; // rows run from the top down
}

template <class C>
class CleaningClasses : public cleaning_test::Level<C>,
                        public ::testing::WithParamInterface<std::tuple<Frame, float>> {
protected:
    /// Launches on `frame` (the delegate picks the class), then opens the level in place of the
    /// loading screen.
    C* openOn(const Frame& frame, float banner) {
        this->start(game_test::StartOptions{.frame = frame.size});
        return this->open(banner);
    }

    /// Where the frame shows the game: the whole window less the banner's strip at the bottom.
    [[nodiscard]] eng::Rect visible(float banner) {
        const eng::Size w = this->winSize();
        return {0, w.height * (1.0f - banner), w.width, w.height * banner};
    }

    /// A point that `s` paints and no piece still on the floor before `before` covers (the first
    /// piece under the finger is the one picked up), inside the visible frame.
    [[nodiscard]] std::optional<eng::Vec2> paintedGrip(const eng::Sprite* s, int before,
                                                       const eng::Rect& seen) {
        const eng::Rect box = eng::HeadlessRuntime::worldBox(s);
        for (float fy : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f, 0.2f, 0.8f}) {
            for (float fx : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f, 0.2f, 0.8f}) {
                const eng::Vec2 p{box.minX() + box.size.width * fx, box.minY() + box.size.height * fy};
                bool covered = !seen.containsPoint(p) || !paints(s, p);
                for (int k = 1; k < before && !covered; ++k) {
                    const eng::Sprite* o = this->c().image_garbauge[k];
                    covered = o && o->tag() == 1 && eng::HeadlessRuntime::worldBox(o).containsPoint(p);
                }
                if (!covered) {
                    return p;
                }
            }
        }
        return std::nullopt;
    }

    /// The hand's path over 2.5 s (its loop of two slides and more), in window fractions.
    Path handPath() {
        const eng::Size w = this->winSize();
        Path path;
        for (int f = 0; f < 150; ++f) {
            this->runtime().runFrames(1);
            const eng::Vec2 p = eng::HeadlessRuntime::centreOf(this->c().hint_hand);
            path = {std::min(path.x0, p.x / w.width), std::min(path.y0, p.y / w.height),
                    std::max(path.x1, p.x / w.width), std::max(path.y1, p.y / w.height)};
        }
        return path;
    }

    /// Every piece whole inside the visible frame; the hand's path lies over the floor: right of
    /// the dustbin's middle, left of the rightmost piece, in the room's lower half.
    void expectPiecesSeenAndHandOverTheFloor(float banner, const Path& hand) {
        const eng::Rect seen = visible(banner);
        const eng::Size w = this->winSize();
        float right = 0;
        for (int i = 1; i <= C::N; ++i) {
            const eng::Sprite* piece = this->c().image_garbauge[i];
            eng::Rect b = eng::HeadlessRuntime::worldBox(piece);
            // A pulsing piece at the top of its pulse (the uniform scale).
            const float grow = C::table.trashPulse ? scaffold::uniform() / piece->scaleX() : 1.0f;
            const eng::Vec2 mid{b.minX() + b.size.width / 2, b.minY() + b.size.height / 2};
            b = {mid.x - b.size.width * grow / 2, mid.y - b.size.height * grow / 2, b.size.width * grow,
                 b.size.height * grow};
            EXPECT_GE(b.minX(), seen.minX()) << "piece " << i;
            EXPECT_LE(b.maxX(), seen.maxX()) << "piece " << i;
            EXPECT_GE(b.minY(), seen.minY()) << "piece " << i << " reaches below the frame";
            EXPECT_LE(b.maxY(), seen.maxY()) << "piece " << i;
            right = std::max(right, b.maxX());
        }
        const eng::Vec2 bin = eng::HeadlessRuntime::centreOf(this->c().dustbin_front);
        EXPECT_GT(hand.x0 * w.width, bin.x);
        EXPECT_LT(hand.x1 * w.width, right);
        EXPECT_GT(hand.y0 * w.height, seen.minY()) << "the hand is under the banner";
        EXPECT_LT(hand.y1 * w.height, seen.minY() + seen.size.height / 2)
            << "the hand floats above the floor";
    }

    /// Bins every piece by a drag from a painted pixel of it to the dustbin's opening, then rubs
    /// the room clean with the tool picked up where it is painted.
    void clearByDrawnDrags(float banner) {
        const eng::Rect seen = visible(banner);
        eng::HeadlessRuntime& rt = this->runtime();
        for (int i = 1; i <= C::N; ++i) {
            SCOPED_TRACE("piece " + std::to_string(i));
            const std::optional<eng::Vec2> from = paintedGrip(this->c().image_garbauge[i], i, seen);
            ASSERT_TRUE(from.has_value()) << "no painted pixel of the piece to start a drag on";
            const eng::Vec2 to = eng::HeadlessRuntime::centreOf(this->c().dustbin_mouth);
            rt.touchDown(*from);
            ASSERT_EQ(this->c().selected_trash, i) << "not picked up where it is drawn";
            for (int s = 1; s <= 8 && this->c().image_garbauge[i]->tag() != 100; ++s) {
                rt.touchMove(*from + (to - *from) * (static_cast<float>(s) / 8.0f));
            }
            ASSERT_EQ(this->c().image_garbauge[i]->tag(), 100) << "not binned over the dustbin";
            rt.runSeconds(1.0);
            rt.touchUp(to);
        }
        EXPECT_EQ(this->c().trash_collected, C::N);
        rt.runSeconds(2.6); // the tool wakes, the dustbin slides away
        const std::optional<eng::Vec2> tool = paintedGrip(this->c().clean_tool, 1, seen);
        ASSERT_TRUE(tool.has_value()) << "the tool paints nothing in the frame";
        rt.touchDown(*tool);
        ASSERT_TRUE(this->c().tool_held) << "the tool was not picked up where it is drawn";
        for (int k = 0; k < C::D; ++k) {
            this->rub(this->c().dust_spot[k], 50);
        }
        rt.touchUp(*tool);
        rt.runSeconds(1.5);
        EXPECT_TRUE((*C::table.panelGlobal)->is_open) << "the room was not finished";
        EXPECT_EQ(this->store().getInteger("level_open"), 7);
        for (int k = 0; k < C::D; ++k) {
            EXPECT_EQ(this->c().dust_spot[k]->opacity(), 0) << "spot " << k;
        }
    }

    void playOnEveryClass() {
        const auto [frame, banner] = this->GetParam();
        ASSERT_NE(openOn(kReference, banner), nullptr);
        const Path reference = handPath();
        ASSERT_NE(openOn(frame, banner), nullptr);
        this->store().setInteger("level_open", 6);
        const Path hand = handPath();
        // Under half a percent of the window: the same path, up to the rounding of the layout.
        EXPECT_NEAR(hand.x0, reference.x0, 0.005f);
        EXPECT_NEAR(hand.x1, reference.x1, 0.005f);
        EXPECT_NEAR(hand.y0, reference.y0, 0.005f);
        EXPECT_NEAR(hand.y1, reference.y1, 0.005f);
        expectPiecesSeenAndHandOverTheFloor(banner, hand);
        clearByDrawnDrags(banner);
    }
};

class HotelRoomOnEveryClass : public CleaningClasses<HotelRoomCleaning> {};
class BedroomOnEveryClass : public CleaningClasses<RoomCleaning> {};

TEST_P(HotelRoomOnEveryClass, IsClearedByDrawnDragsWithItsTrashAndHandOnTheFloor) {
    playOnEveryClass();
}
TEST_P(BedroomOnEveryClass, IsClearedByDrawnDragsWithItsTrashAndHandOnTheFloor) {
    playOnEveryClass();
}

std::string name(const ::testing::TestParamInfo<std::tuple<Frame, float>>& info) {
    return std::string("f") + std::get<0>(info.param).label +
           (std::get<1>(info.param) == 1.0f ? "" : "_banner");
}
INSTANTIATE_TEST_SUITE_P(Classes, HotelRoomOnEveryClass,
                         ::testing::Combine(::testing::ValuesIn(everyClass()), ::testing::Values(1.0f, 0.9f)),
                         name);
INSTANTIATE_TEST_SUITE_P(Classes, BedroomOnEveryClass,
                         ::testing::Combine(::testing::ValuesIn(everyClass()), ::testing::Values(1.0f, 0.9f)),
                         name);

} // namespace
