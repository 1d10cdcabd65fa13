// The software renderer: transforms, tint, blending, rectangles, the pie-slice mask, bands.
#include "core/detail/Cpu.hpp"
#include "margin_pictures.hpp"
#include "render/SoftwareRenderer.hpp"
#include "render/Texture.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using eng::AffineTransform;
using eng::BlendMode;
using eng::Color4;
using eng::SoftwareRenderer;

// The channels are int so that a difference of two of them can go below zero in near; tests cast
// back to bytes where a texture needs them.
struct Rgb {
    int r, g, b;
};

// A 2 x 2 picture: top row red, green; bottom row blue, white (rows stored from the top).
eng::RefPtr<eng::Texture> quadrants() {
    const std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return eng::RefPtr<eng::Texture>(eng::Texture::create(2, 2, px, "quadrants"));
}

// The bytes go in just as given: colour is not multiplied by a here, so the caller passes
// premultiplied values. Half-transparent full red is 128, 0, 0, 128, not 255, 0, 0, 128.
eng::RefPtr<eng::Texture> solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                std::uint8_t a) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < w * h; ++i) {
        px.insert(px.end(), {r, g, b, a});
    }
    return eng::RefPtr<eng::Texture>(eng::Texture::create(w, h, px, "solid"));
}

::testing::AssertionResult near(SoftwareRenderer::Pixel p, Rgb want, int tolerance = 3) {
    // The tolerance is inclusive and applies per channel, so with the default of 3 a 252 passes
    // for 255 and a 251 fails. Alpha takes no part; a test that cares about it has to check it
    // separately.
    if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
        std::abs(p.b - want.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    // The casts to int make byte channels print as numbers instead of characters.
    return ::testing::AssertionFailure() << "pixel (" << int(p.r) << "," << int(p.g) << "," << int(p.b)
                                         << ") wanted (" << want.r << "," << want.g << "," << want.b << ")";
}

SoftwareRenderer::Pixel at(const SoftwareRenderer& r, eng::Vec2 p) {
    // Rounds down to the pixel that contains the point. A bare cast would round towards zero and
    // turn -0.5 into column 0 instead of -1.
    return r.pixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

// Content (y up) to frame: scale, rotate clockwise on screen, translate.
AffineTransform place(float sx, float sy, float degrees, float tx, float ty) {
    const float rad = degrees * 3.14159265f / 180.0f;
    // With y growing downwards, sending (1, 0) to (cos, sin) turns it clockwise as seen on screen;
    // at 90 degrees it points straight down.
    const AffineTransform rotate{std::cos(rad), std::sin(rad), -std::sin(rad), std::cos(rad), 0, 0};
    const AffineTransform scale{sx, 0, 0, -sy, 0, 0}; // content y up -> frame y down
    const AffineTransform move{1, 0, 0, 1, tx, ty};
    // Reads from the inside out: scale first, then rotate about the content origin, then move. So
    // (tx, ty) is where the content's bottom-left corner lands: place(16, 16, 0, 0, 16) sends (0,
    // 0) to (0, 16) and (1, 1) to (16, 0), which fills a 16 x 16 frame with a one-texel picture.
    return move.after(rotate.after(scale));
}

struct TransformCase {
    const char* label;
    AffineTransform toFrame;
};

class TextureTransform : public ::testing::TestWithParam<TransformCase> {};

// Each texel's centre lands where the transform puts it, in its own colour; the frame stays
// clear well outside the picture.
TEST_P(TextureTransform, TexelCentresLandWhereTheTransformSays) {
    SoftwareRenderer r(1);
    auto tex = quadrants();
    const AffineTransform m = GetParam().toFrame;
    r.beginFrame({300, 300});
    r.drawTexture(*tex, m, Color4{}, BlendMode::Normal);
    r.endFrame();
    // Content coordinates (y up) of each texel's centre, and its colour.
    const struct {
        eng::Vec2 content;
        Rgb colour;
    } texels[] = {{{0.5f, 1.5f}, {255, 0, 0}},
                  {{1.5f, 1.5f}, {0, 255, 0}},
                  {{0.5f, 0.5f}, {0, 0, 255}},
                  {{1.5f, 0.5f}, {255, 255, 255}}};
    for (const auto& t : texels) {
        // A quarter texel towards each texel's own corner still reads pure (bilinear blends
        // only across the half-texel seams).
        const eng::Vec2 inward{t.content.x + (t.content.x < 1 ? -0.2f : 0.2f),
                               t.content.y + (t.content.y < 1 ? -0.2f : 0.2f)};
        EXPECT_TRUE(near(at(r, m.apply(inward)), t.colour))
            << "texel at " << t.content.x << "," << t.content.y;
    }
    // These points lie one unit to the left, to the right and above the picture, which spans 0 to
    // 2 both ways. Black is the clear colour here, as no other was set.
    EXPECT_TRUE(near(at(r, m.apply({-1.0f, 1.0f})), {0, 0, 0}));
    EXPECT_TRUE(near(at(r, m.apply({3.0f, 1.0f})), {0, 0, 0}));
    EXPECT_TRUE(near(at(r, m.apply({1.0f, 3.0f})), {0, 0, 0}));
}

// A child rotated 45 degrees inside a parent stretched 2 : 1 is sheared, not just rotated.
const AffineTransform kSheared = place(2, 1, 0, 60, 150)
                                     .after(AffineTransform{0.7071f, -0.7071f, 0.7071f, 0.7071f, 0, 0})
                                     .after(AffineTransform{30, 0, 0, 30, 0, 0});

// The cases differ in which way the content axes run in the frame. "mirrored" starts at x = 150
// and runs left to 70, and "rotated180" covers x 50 to 130 and y 40 to 120 with its corners
// swapped. In "sheared" the scale by 30 applies first, then the turn, then the 2 : 1 stretch;
// turning before an uneven stretch is what makes the axes lose their right angle.
INSTANTIATE_TEST_SUITE_P(Transforms, TextureTransform,
                         ::testing::Values(TransformCase{"translated", place(40, 40, 0, 20, 120)},
                                           TransformCase{"stretched", place(70, 25, 0, 30, 150)},
                                           TransformCase{"rotated30", place(40, 40, 30, 90, 140)},
                                           TransformCase{"rotated180", place(40, 40, 180, 130, 40)},
                                           TransformCase{"mirrored", place(-40, 40, 0, 150, 150)},
                                           TransformCase{"sheared", kSheared}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SoftwareRenderer, DegenerateOrHugeTransformsDrawNothingAndDoNotCrash) {
    SoftwareRenderer r(1);
    auto tex = solid(4, 4, 255, 255, 255, 255);
    // In order: everything collapses to one point, the picture flattens to a line, a coefficient
    // is not a number, a normal-sized picture sits far off to the left, and four texels shrink to
    // 4e-9 pixels at (5, 5), well away from the pixel centre at (5.5, 5.5).
    const AffineTransform cases[] = {{0, 0, 0, 0, 10, 10},
                                     {1, 0, 0, 0, 10, 10},
                                     {NAN, 0, 0, 1, 0, 0},
                                     {1, 0, 0, 1, -1e9f, 0},
                                     {1e-9f, 0, 0, 1e-9f, 5, 5}};
    for (const auto& m : cases) {
        r.beginFrame({32, 32});
        r.drawTexture(*tex, m, Color4{}, BlendMode::Normal);
        r.endFrame();
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // ASSERT ends the test at the first wrong pixel, so a bad fill does not report up
                // to 1024 failures.
                ASSERT_TRUE(near(r.pixel(x, y), {0, 0, 0})) << x << "," << y;
            }
        }
    }
    // One pixel wide and thousands tall, mostly outside the frame: only the visible part draws.
    r.beginFrame({32, 32});
    // Four texels at 0.25 wide cover x 8 to 9, and four at 5000 tall cover y 0 to 20000. Inside
    // the frame that leaves column 8 from the top row to the bottom one.
    r.drawTexture(*tex, place(0.25f, 5000, 0, 8, 20000), Color4{}, BlendMode::Normal);
    r.endFrame();
    EXPECT_TRUE(near(r.pixel(8, 0), {255, 255, 255}));
    EXPECT_TRUE(near(r.pixel(8, 31), {255, 255, 255}));
    EXPECT_TRUE(near(r.pixel(9, 16), {0, 0, 0}));
}

// One picture drawn over an opaque background. The tint multiplies the picture, its alpha acting
// as opacity, before the mode combines the two.
struct BlendCase {
    const char* label;
    Rgb background;
    Rgb picture;
    std::uint8_t pictureAlpha; // of the premultiplied picture
    Color4 tint;
    BlendMode mode;
    Rgb expected;
};

class Blending : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blending, MixesWithWhatIsBelow) {
    const BlendCase& c = GetParam();
    SoftwareRenderer r(1);
    auto below =
        solid(1, 1, static_cast<std::uint8_t>(c.background.r), static_cast<std::uint8_t>(c.background.g),
              static_cast<std::uint8_t>(c.background.b), 255);
    auto above = solid(1, 1, static_cast<std::uint8_t>(c.picture.r), static_cast<std::uint8_t>(c.picture.g),
                       static_cast<std::uint8_t>(c.picture.b), c.pictureAlpha);
    r.beginFrame({16, 16});
    // The opaque background goes first and fills the frame, so the second draw has known colours
    // below it and the alpha check at the end starts from 255.
    r.drawTexture(*below, place(16, 16, 0, 0, 16), Color4{}, BlendMode::Normal);
    r.drawTexture(*above, place(16, 16, 0, 0, 16), c.tint, c.mode);
    r.endFrame();
    // A tolerance of 4 accepts either way of rounding a half, such as 127 or 128.
    EXPECT_TRUE(near(r.pixel(8, 8), c.expected, 4));
    EXPECT_EQ(r.pixel(8, 8).a, 255);
}

// Normal adds the premultiplied picture to the background scaled by one minus the picture's alpha.
// In "premultiplied_half" red is 128 + 255 * (1 - 128/255) = 255, while green and blue keep 127.
// Additive keeps the whole background and stops at 255: blue in "additive_adds" is 200 + 100, held
// at 255, and "additive_opacity" gives 100 + 200 * 0.5 = 200.
INSTANTIATE_TEST_SUITE_P(
    Modes, Blending,
    ::testing::Values(
        BlendCase{
            "opaque_covers", {0, 0, 255}, {255, 0, 0}, 255, {1, 1, 1, 1}, BlendMode::Normal, {255, 0, 0}},
        BlendCase{"half_opacity",
                  {0, 0, 0},
                  {255, 255, 255},
                  255,
                  {1, 1, 1, 0.5f},
                  BlendMode::Normal,
                  {128, 128, 128}},
        BlendCase{"zero_opacity",
                  {10, 20, 30},
                  {255, 255, 255},
                  255,
                  {1, 1, 1, 0},
                  BlendMode::Normal,
                  {10, 20, 30}},
        BlendCase{"premultiplied_half",
                  {255, 255, 255},
                  {128, 0, 0},
                  128,
                  {1, 1, 1, 1},
                  BlendMode::Normal,
                  {255, 127, 127}},
        BlendCase{"tint_colour",
                  {0, 0, 0},
                  {255, 255, 255},
                  255,
                  {1, 0.5f, 0, 1},
                  BlendMode::Normal,
                  {255, 128, 0}},
        BlendCase{"additive_adds",
                  {0, 0, 200},
                  {200, 0, 100},
                  255,
                  {1, 1, 1, 1},
                  BlendMode::Additive,
                  {200, 0, 255}},
        BlendCase{"additive_opacity",
                  {100, 100, 100},
                  {200, 200, 200},
                  255,
                  {1, 1, 1, 0.5f},
                  BlendMode::Additive,
                  {200, 200, 200}},
        BlendCase{"additive_transparent",
                  {50, 60, 70},
                  {0, 0, 0},
                  0,
                  {1, 1, 1, 1},
                  BlendMode::Additive,
                  {50, 60, 70}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SoftwareRenderer, FillRectCoversThePixelsWhoseCentresItHoldsAndBlends) {
    SoftwareRenderer r(1);
    r.setClearColor({1, 1, 1, 1});
    r.beginFrame({20, 20});
    // Rectangles are in frame coordinates with y down: this one covers columns 5 to 8 and rows 6
    // to 8, its far edges excluded.
    r.fillRect({5, 6, 4, 3}, {0, 0, 0, 1});
    // It spans x 12.6 to 12.9, between the centres at 12.5 and 13.5, so no column may change
    // although the rectangle has an area.
    r.fillRect({12.6f, 0, 0.3f, 20}, {0, 0, 0, 1}); // holds no pixel centre
    r.fillRect({0, 15, 20, 5}, {0, 0, 0, 0.5f});
    r.endFrame();
    // Stops at row 15, where the half-opaque fill begins; that part is checked below, black at 0.5
    // over white giving 128.
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 6 && y < 9;
            ASSERT_TRUE(near(r.pixel(x, y), inside ? Rgb{0, 0, 0} : Rgb{255, 255, 255})) << x << "," << y;
        }
    }
    EXPECT_TRUE(near(r.pixel(3, 17), {128, 128, 128}));
}

// Angles are in degrees clockwise from twelve o'clock, and the slice runs from "from" to "from +
// sweep".
struct SectorCase {
    const char* label;
    float from;
    float sweep;
    // Drawn or not at twelve-thirty, two, four, seven, ten and eleven-thirty o'clock.
    bool drawn[6];
};

class SectorMask : public ::testing::TestWithParam<SectorCase> {};

TEST_P(SectorMask, DrawsOnlyInsideTheClockwiseSlice) {
    const SectorCase& c = GetParam();
    SoftwareRenderer r(1);
    auto white = solid(1, 1, 255, 255, 255, 255);
    r.beginFrame({100, 100});
    r.beginSectorMask({50, 50}, c.from, c.sweep);
    // The picture and the rectangle both cover the whole frame in white under the same mask. A
    // black probe therefore shows that both kinds of draw were held back; a white one needs just
    // one of them to have got through.
    r.drawTexture(*white, place(100, 100, 0, 0, 100), Color4{}, BlendMode::Normal);
    r.fillRect({0, 0, 100, 100}, {1, 1, 1, 1});
    r.endMask();
    r.endFrame();
    // Where the sweep is above zero, the probes keep at least 15 degrees from the slice's edges,
    // so edge rounding cannot decide a result. In "nothing" the probe at 120 lies exactly on the
    // start angle and must still stay black.
    const float clock[6] = {15, 60, 120, 210, 300, 345}; // degrees clockwise from twelve
    for (int i = 0; i < 6; ++i) {
        const float rad = clock[i] * 3.14159265f / 180.0f;
        // Sine gives x and minus cosine gives y because zero degrees points up while frame y grows
        // down. At 60 degrees and radius 40 the point is about (84.6, 30).
        const eng::Vec2 p{50 + 40 * std::sin(rad), 50 - 40 * std::cos(rad)};
        EXPECT_TRUE(near(at(r, p), c.drawn[i] ? Rgb{255, 255, 255} : Rgb{0, 0, 0}))
            << "at " << clock[i] << " deg";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slices, SectorMask,
    ::testing::Values(SectorCase{"quarter_from_twelve", 0, 90, {true, true, false, false, false, false}},
                      SectorCase{"right_half", 0, 180, {true, true, true, false, false, false}},
                      SectorCase{"rest_after_a_quarter", 90, 270, {false, false, true, true, true, true}},
                      SectorCase{"last_sliver", 330, 30, {false, false, false, false, false, true}},
                      SectorCase{"full_turn", 0, 360, {true, true, true, true, true, true}},
                      SectorCase{"nothing", 120, 0, {false, false, false, false, false, false}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SoftwareRenderer, MaskEndsWithEndMaskAndWithTheFrame) {
    SoftwareRenderer r(1);
    r.beginFrame({10, 10});
    // A sweep of zero hides everything, and endMask is left out on purpose: endFrame has to work
    // with a mask still open, and the next frame must not inherit it.
    r.beginSectorMask({5, 5}, 0, 0);
    r.fillRect({0, 0, 10, 10}, {1, 0, 0, 1});
    r.endFrame();
    EXPECT_TRUE(near(r.pixel(2, 2), {0, 0, 0}));
    r.beginFrame({10, 10}); // a new frame starts unmasked
    r.fillRect({0, 0, 10, 10}, {1, 0, 0, 1});
    r.endFrame();
    EXPECT_TRUE(near(r.pixel(2, 2), {255, 0, 0}));
}

// The same draws give the same frame however many threads share the bands, frame after frame,
// and a stable frame size keeps its buffer.
TEST(SoftwareRenderer, BandsGiveTheSameFrameAsOneThread) {
    auto tex = quadrants();
    // No colour channel exceeds the alpha of 128, which keeps the bytes valid as premultiplied
    // colour.
    auto glow = solid(3, 3, 90, 40, 10, 128);
    SoftwareRenderer one(1);
    SoftwareRenderer many(5);
    const std::uint8_t* buffer = nullptr;
    for (int frame = 0; frame < 3; ++frame) {
        for (SoftwareRenderer* r : {&one, &many}) {
            // 257 rows do not divide evenly by five, so the work cannot split into five equal
            // shares.
            r->beginFrame({301, 257});
            // The angle moves from 20 to 22 degrees over the three frames, so a frame left over
            // from the previous round would not match.
            r->drawTexture(*tex, place(90, 70, 20.0f + frame, 60, 200), Color4{1, 1, 1, 0.8f},
                           BlendMode::Normal);
            r->beginSectorMask({150, 128}, 45, 200);
            r->drawTexture(*glow, place(60, 60, -10, 120, 180), Color4{}, BlendMode::Additive);
            r->fillRect({10, 10, 280, 30}, {0.2f, 0.4f, 0.6f, 0.7f});
            r->endMask();
            r->endFrame();
        }
        // This compares the whole buffers exactly, without the tolerance of near: even a
        // difference of one at the seam of two bands fails.
        ASSERT_EQ(one.pixels(), many.pixels()) << "frame " << frame;
        if (frame == 0) {
            // The address is taken after the first frame, once the buffer has its size; later
            // frames of the same size must not move it.
            buffer = many.pixels().data();
        }
        EXPECT_EQ(many.pixels().data(), buffer);
    }
}

// The default pool is as large as what the process may run on (taskset, a container's cpuset), at most 8.
TEST(SoftwareRenderer, DefaultThreadsFollowTheCpuAffinity) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &all)) {
            cpus.push_back(c);
        }
    }
    for (std::size_t want : {std::size_t{1}, std::size_t{2}, std::size_t{9}}) {
        if (want > cpus.size()) {
            continue;
        }
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t k = 0; k < want; ++k) {
            CPU_SET(cpus[k], &some);
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(eng::usableCores(), want);
        EXPECT_EQ(SoftwareRenderer().threads(), std::min<std::size_t>(want, 8));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(SoftwareRenderer().threads(), std::min<std::size_t>(cpus.size(), 8));
}

// A frame whose draws all sit in a few rows, over a height that no band size divides, comes out
// the same from one thread and from many.
TEST(SoftwareRenderer, UnevenFramesGiveTheSameFrameAsOneThread) {
    auto tex = quadrants();
    SoftwareRenderer one(1);
    SoftwareRenderer many(3);
    for (SoftwareRenderer* r : {&one, &many}) {
        r->beginFrame({97, 1013});
        for (int i = 0; i < 40; ++i) {
            r->drawTexture(*tex, place(40, 30, static_cast<float>(i * 9), 48, 700 + i % 7),
                           Color4{1, 1, 1, 0.5f}, i % 2 ? BlendMode::Additive : BlendMode::Normal);
        }
        r->endFrame();
    }
    ASSERT_EQ(one.pixels(), many.pixels());
}

// A picture or fill that overwrites whole bands lets them skip the clear and what lies below it;
// anything short of that (opacity, additive, a transparent texel, a mask, a pixel missing) leaves
// what is below showing, and never the frame before. Frame 1 is all red; frame 2 clears to blue,
// draws green over its left half, then the case (200, 100, 50 opaque unless it says otherwise).
TEST(SoftwareRenderer, OnlyWhatOverwritesHidesTheClearAndTheDrawsBelow) {
    constexpr int kW = 320;
    constexpr int kH = 240;
    auto picture = solid(4, 4, 200, 100, 50, 255);
    std::vector<std::uint8_t> holed(4 * 4 * 4, 255);
    for (int i = 0; i < 16; ++i) {
        holed[static_cast<std::size_t>(i) * 4 + 0] = 200;
        holed[static_cast<std::size_t>(i) * 4 + 1] = 100;
        holed[static_cast<std::size_t>(i) * 4 + 2] = 50;
    }
    std::fill_n(holed.begin() + 3 * 4, 4, std::uint8_t{0}); // the top right texel transparent
    auto withHole = eng::RefPtr<eng::Texture>(eng::Texture::create(4, 4, holed, "holed"));
    ASSERT_TRUE(picture->opaque());
    ASSERT_FALSE(withHole->opaque());
    const Rgb c{200, 100, 50};
    const Rgb green{0, 255, 0};
    const Rgb blue{0, 0, 255};
    const AffineTransform whole = place(80, 60, 0, 0, kH);
    const struct {
        const char* label;
        std::function<void(eng::Renderer&)> draw;
        Rgb left, lastColumn, corner, bottom; // (40, 100), (319, 100), (319, 0), (300, 230)
    } cases[] = {
        {"opaque", [&](eng::Renderer& r) { r.drawTexture(*picture, whole, Color4{}, BlendMode::Normal); }, c,
         c, c, c},
        {"half opacity",
         [&](eng::Renderer& r) {
             r.drawTexture(*picture, whole, {1, 1, 1, 0.5f}, BlendMode::Normal);
         },
         {100, 178, 25},
         {100, 50, 153},
         {100, 50, 153},
         {100, 50, 153}},
        {"additive",
         [&](eng::Renderer& r) { r.drawTexture(*picture, whole, Color4{}, BlendMode::Additive); },
         {200, 255, 50},
         {200, 100, 255},
         {200, 100, 255},
         {200, 100, 255}},
        {"one transparent texel",
         [&](eng::Renderer& r) { r.drawTexture(*withHole, whole, Color4{}, BlendMode::Normal); }, c, c, blue,
         c},
        {"a pixel short",
         [&](eng::Renderer& r) {
             r.drawTexture(*picture, place(79.75f, 60, 0, 0, kH), Color4{}, BlendMode::Normal);
         },
         c, blue, blue, c},
        {"masked to the right half",
         [&](eng::Renderer& r) {
             r.beginSectorMask({160, 120}, 0, 180);
             r.drawTexture(*picture, whole, Color4{}, BlendMode::Normal);
             r.endMask();
         },
         green, c, c, c},
        {"opaque fill",
         [&](eng::Renderer& r) {
             r.fillRect({0, 0, kW, kH}, {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1});
         },
         {10, 20, 30},
         {10, 20, 30},
         {10, 20, 30},
         {10, 20, 30}},
        {"tinted at full opacity",
         [&](eng::Renderer& r) {
             r.drawTexture(*picture, whole, {0.5f, 1, 1, 1}, BlendMode::Normal);
         },
         {100, 100, 50},
         {100, 100, 50},
         {100, 100, 50},
         {100, 100, 50}},
        {"the top half only",
         [&](eng::Renderer& r) {
             r.drawTexture(*picture, place(80, 30, 0, 0, 120), Color4{}, BlendMode::Normal);
         },
         c, c, c, blue},
        {"turned a quarter, overhanging",
         [&](eng::Renderer& r) {
             r.drawTexture(*picture, place(80, 80, 90, 0, -40), Color4{}, BlendMode::Normal);
         },
         c, c, c, c},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        SoftwareRenderer r(4);
        r.beginFrame({kW, kH});
        r.fillRect({0, 0, kW, kH}, {1, 0, 0, 1});
        r.endFrame();
        r.setClearColor({0, 0, 1, 1});
        r.beginFrame({kW, kH});
        r.fillRect({0, 0, kW / 2, kH}, {0, 1, 0, 1});
        k.draw(r);
        r.endFrame();
        EXPECT_TRUE(near(r.pixel(40, 100), k.left, 2));
        EXPECT_TRUE(near(r.pixel(319, 100), k.lastColumn, 2));
        EXPECT_TRUE(near(r.pixel(319, 0), k.corner, 2));
        EXPECT_TRUE(near(r.pixel(300, 230), k.bottom, 2));
        // Nothing of the frame before anywhere.
        for (std::size_t i = 0; i < r.pixels().size(); i += 4) {
            const std::uint8_t* p = &r.pixels()[i];
            ASSERT_FALSE(p[0] == 255 && p[1] == 0 && p[2] == 0) << "pixel " << i / 4;
        }
    }
}

// Only a picture's visible parts are walked, with the texel coordinates the whole picture has: the
// bytes drawn over a background, whatever the transform, tint, opacity or blend, are those the
// renderer drew when it walked every pixel of the picture's rectangle (the hashes were taken then).
TEST(SoftwareRenderer, APictureDrawsTheSameBytesAsWhenItsWholeRectangleWasWalked) {
    constexpr int kW = 96;
    constexpr int kH = 72;
    auto background = desktop_test::makePicture(
        12, 9,
        [](int x, int y) {
            return std::array<int, 4>{x * 20, y * 28, 140, 255};
        },
        "background");
    const AffineTransform fill = place(8, 8, 0, 0, kH);
    const AffineTransform transforms[] = {
        place(2, 2, 0, 20, 60),
        place(-2, 2, 0, 70, 60),
        place(2, -2, 0, 20, 10),
        place(1.5f, 1.5f, 30, 40, 50),
        place(0.6f, 0.45f, 0, 13.3f, 41.7f),
        place(2.2f, 1.3f, -110, 60, 20),
        AffineTransform{3, 0.5f, 1.2f, -3.5f, 10, 70},
    };
    const struct {
        Color4 tint;
        BlendMode blend;
    } looks[] = {{Color4{}, BlendMode::Normal},
                 {{0.9f, 0.5f, 0.3f, 0.6f}, BlendMode::Normal},
                 {{1, 1, 1, 0.8f}, BlendMode::Additive}};
    // FNV-1a over every frame of a picture, one frame per transform and look.
    const struct {
        const char* name;
        std::uint64_t hash;
    } expected[] = {{"margin", 16929312127109809117ull},
                    {"opaque", 8637253240242211764ull},
                    {"transparent", 11887478541583254019ull},
                    {"edge texel", 6115093414247388140ull},
                    {"bar over stem", 5914543967999341065ull}};
    SoftwareRenderer r(1);
    const auto pictures = desktop_test::marginPictures();
    ASSERT_EQ(pictures.size(), std::size(expected));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const desktop_test::MarginPicture& p = pictures[i];
        ASSERT_TRUE(p.texture);
        ASSERT_STREQ(p.name, expected[i].name);
        std::uint64_t hash = 1469598103934665603ull;
        for (const AffineTransform& t : transforms) {
            for (const auto& look : looks) {
                r.beginFrame({kW, kH});
                r.drawTexture(*background, fill, Color4{}, BlendMode::Normal);
                r.drawTexture(*p.texture, t, look.tint, look.blend);
                r.endFrame();
                for (const std::uint8_t byte : r.pixels()) {
                    hash = (hash ^ byte) * 1099511628211ull;
                }
            }
        }
        EXPECT_EQ(hash, expected[i].hash) << p.name;
    }
}

// A turn too small to see (a spin at rest leaves one of about 1e-16) draws the bytes of no turn
// where a row of pixel centres lies exactly on the edge two parts of a picture share: each of the
// two takes the row or leaves it to the other, never both.
TEST(SoftwareRenderer, ANearlyUprightPictureDrawsAsAnUprightOne) {
    constexpr int kW = 96;
    constexpr int kH = 72;
    const float sx = 75.0f / 32.0f;
    const float sy = 45.0f / 32.0f;
    SoftwareRenderer r(1);
    const auto draw = [&](const eng::Texture& t, float tilt, float ty) {
        r.beginFrame({kW, kH});
        r.drawTexture(t, AffineTransform{sx, tilt, tilt, -sy, 3, ty}, Color4{}, BlendMode::Normal);
        r.endFrame();
        return r.pixels();
    };
    for (const desktop_test::MarginPicture& p : desktop_test::marginPictures()) {
        // Pixel centre row 30.5 on each edge two parts share, in turn.
        for (const eng::TexelBox& below : p.texture->visible().parts()) {
            for (const eng::TexelBox& above : p.texture->visible().parts()) {
                if (below.y1 != above.y0) {
                    continue;
                }
                const int edge = below.y1;
                const float ty = 30.5f + sy * static_cast<float>(edge);
                SCOPED_TRACE(std::string(p.name) + " at the edge " + std::to_string(edge));
                for (const float tilt : {-3.4e-16f, 3.4e-16f}) {
                    EXPECT_EQ(draw(*p.texture, tilt, ty), draw(*p.texture, 0, ty));
                }
            }
        }
    }
}

} // namespace
