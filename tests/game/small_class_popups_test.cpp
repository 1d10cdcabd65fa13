// The popups on the four small-class frames, launched as the app starts, with and without a banner:
// the language buttons keep clear of each other and of the close button, which closes the popup
// when its drawn centre is tapped, and the rate popup's cancel button is drawn as large as Rate.
#include "support/Frames.hpp"
#include "support/GameFixture.hpp"

#include "Catalogue.hpp"
#include "LanguageSelection.hpp"
#include "Level_Screen.hpp"
#include "Main_Screen.hpp"
#include "Rate_Us_Popup_screen.hpp"

#include "render/Texture.hpp"
#include "ui/MenuItem.hpp"

#include <algorithm>
#include <string>
#include <tuple>

namespace {

const int kLanguageCount = static_cast<int>(catalogue::languages().size());

using game_test::Frame;

/// The world box of what a picture really paints (its opaque pixels), as the player sees it.
eng::Rect drawnBox(const eng::Node* n) {
    const auto* item = dynamic_cast<const eng::MenuItemImage*>(n);
    const eng::Texture* tex = item ? item->shownTexture() : nullptr;
    float x0 = 0, y0 = 0, x1 = n->contentSize().width, y1 = n->contentSize().height;
    if (tex) {
        const auto& px = tex->pixels();
        int minX = tex->width(), minY = tex->height(), maxX = -1, maxY = -1;
        for (int y = 0; y < tex->height(); ++y) {
            for (int x = 0; x < tex->width(); ++x) {
                if (px[(static_cast<std::size_t>(y) * tex->width() + x) * 4 + 3] != 0) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        if (maxX >= 0) { // rows run from the top down; node space runs up
            x0 = static_cast<float>(minX);
            x1 = static_cast<float>(maxX + 1);
            y0 = static_cast<float>(tex->height() - maxY - 1);
            y1 = static_cast<float>(tex->height() - minY);
        }
    }
    const eng::Vec2 a = n->convertToWorldSpace({x0, y0});
    const eng::Vec2 b = n->convertToWorldSpace({x1, y1});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

class SmallClassPopups : public game_test::GameFixture,
                         public ::testing::WithParamInterface<std::tuple<Frame, float>> {
protected:
    void SetUp() override {}

    /// Launched on the frame with the Java side's banner answer, on the main screen after its gate.
    Main_Screen* mainScreen() {
        const auto [frame, banner] = GetParam();
        game_test::StartOptions o;
        o.frame = frame.size;
        o.launch = false;
        start(o);
        scale_view = banner;
        EXPECT_TRUE(launch());
        EXPECT_TRUE(advanceTo("Main_Screen"));
        runtime().runSeconds(2.5);
        return screen<Main_Screen>();
    }
};

TEST_P(SmallClassPopups, LanguageButtonsKeepClearOfEachOtherAndOfTheCloseButtonWhichCloses) {
    Main_Screen* m = mainScreen();
    ASSERT_NE(m, nullptr);
    runtime().tap(eng::HeadlessRuntime::centreOf(m->lang_button));
    auto* p = dynamic_cast<LanguageSelection*>(findByClass("LanguageSelection"));
    ASSERT_NE(p, nullptr) << "the language button missed";
    runtime().runSeconds(2.1); // buttons and close button shown
    ASSERT_TRUE(p->close_menu->isVisible());
    // A whole pulse: the buttons are largest once in it.
    for (int f = 0; f < 120; f += 6) {
        for (int i = 0; i < kLanguageCount; ++i) {
            ASSERT_NE(p->lang_item[i], nullptr);
            const eng::Rect a = drawnBox(p->lang_item[i]);
            EXPECT_FALSE(overlap(a, drawnBox(p->close_item))) << "button " << i << " covers the close button";
            for (int j = i + 1; j < kLanguageCount; ++j) {
                EXPECT_FALSE(overlap(a, drawnBox(p->lang_item[j]))) << "buttons " << i << " and " << j;
            }
        }
        if (HasFailure()) {
            return;
        }
        runtime().runFrames(6);
    }
    const std::size_t stores = records(eng::TraceKind::Store).size();
    const std::size_t scenes = records(eng::TraceKind::Scene).size();
    runtime().tap(eng::HeadlessRuntime::centreOf(p->close_item));
    runtime().runFrames(2);
    EXPECT_EQ(p->position(), LanguageSelection::kAway) << "the close button's centre did not close it";
    EXPECT_EQ(records(eng::TraceKind::Store).size(), stores) << "a language was picked";
    EXPECT_EQ(records(eng::TraceKind::Scene).size(), scenes);
}

TEST_P(SmallClassPopups, TheRatePopupsCancelButtonIsDrawnAsLargeAsRateAndCloses) {
    Main_Screen* m = mainScreen();
    ASSERT_NE(m, nullptr);
    runtime().tap(eng::HeadlessRuntime::centreOf(m->play_button));
    ASSERT_TRUE(advanceTo("Level_Screen"));
    runtime().tap(eng::HeadlessRuntime::centreOf(screen<Level_Screen>()->image_level[2]));
    auto* p = dynamic_cast<Rate_Us_Popup_screen*>(findByClass("Rate_Us_Popup_screen"));
    ASSERT_NE(p, nullptr) << "the locked level missed";
    runtime().runFrames(1);
    const eng::Rect rate = drawnBox(p->rate_item);
    const eng::Rect cancel = drawnBox(p->cancel_item);
    // Both pictures are the same size; the rate button pulses between 0.7 and 0.9 of the factors.
    EXPECT_GE(cancel.size.height, rate.size.height * 0.7f / 0.9f - 0.5f);
    EXPECT_GE(cancel.size.width, rate.size.width * 0.7f / 0.9f - 0.5f);
    EXPECT_FALSE(overlap(rate, cancel));
    runtime().tap(eng::HeadlessRuntime::centreOf(p->cancel_item));
    runtime().runFrames(1);
    EXPECT_EQ(p->cancel_item->position(), eng::Vec2(2000, 2000)) << "cancel missed";
    EXPECT_NE(get_rateus_item, 2);
}

INSTANTIATE_TEST_SUITE_P(Frames, SmallClassPopups,
                         ::testing::Combine(::testing::ValuesIn(game_test::kSmallClassFrames),
                                            ::testing::Values(1.0f, 0.9f)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) == 1.0f ? "_no_banner" : "_banner");
                         });

} // namespace
