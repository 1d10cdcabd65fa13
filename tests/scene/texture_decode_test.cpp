// Pictures from files: the size at once, the pixels decoded at their first use, a late failure
// reading as transparent with one log line; decoded ahead on worker threads while a process draws,
// giving the same pixels; pixels freed and decoded again.
#include "scene/SceneTestSupport.hpp"

#include "render/detail/PictureDecoder.hpp"

#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace scenetest {
namespace {

using TextureDecodeTest = SceneTest;

TEST_F(TextureDecodeTest, SizeComesFirstAndPixelsAtTheirFirstUse) {
    Texture* t = TextureCache::instance().get("sel.png"); // (255, 0, 0, 128) straight
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->contentSize(), (Size{40, 20}));
    EXPECT_FALSE(t->isDecoded()); // a sprite that is never drawn costs no pixels
    const std::vector<std::uint8_t>& px = t->pixels();
    EXPECT_TRUE(t->isDecoded());
    ASSERT_EQ(px.size(), 40u * 20u * 4u);
    EXPECT_EQ(px[0], 128);        // premultiplied at decoding
    EXPECT_EQ(&t->pixels(), &px); // decoded once
    EXPECT_EQ(TextureCache::instance().diskReads(), 1);
}

TEST_F(TextureDecodeTest, DamagedDataAfterAGoodHeaderReadsTransparentWithOneLogLine) {
    // Keep the header and the first bytes of the image data, then garbage.
    std::ifstream in(dir() + "/a.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    for (std::size_t i = idat + 8; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(0x5A);
    }
    std::ofstream(dir() + "/torn.png", std::ios::binary) << bytes;

    log::Capture cap;
    Sprite* s = Sprite::create("torn.png");
    ASSERT_NE(s, nullptr); // the header was readable
    EXPECT_EQ(s->contentSize(), (Size{40, 20}));
    const auto& px = s->texture()->pixels();
    ASSERT_EQ(px.size(), 40u * 20u * 4u);
    EXPECT_EQ(std::count(px.begin(), px.end(), 0), static_cast<long>(px.size()));
    (void)s->texture()->pixels();
    EXPECT_EQ(cap.countContaining("cannot decode picture torn.png"), 1);
}

TEST_F(TextureDecodeTest, PicturesMadeInMemoryAreDecodedAlready) {
    Texture* t = Texture::create(2, 1, std::vector<std::uint8_t>(8, 7), "mem");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isDecoded());
    EXPECT_EQ(t->pixels()[5], 7);
}

// --- decoding ahead

/// Decoding ahead turned on by each test (after writing its pack's list); off again (workers joined)
/// at the end.
class DecodeAheadTest : public SceneTest {
protected:
    static void on() { TextureCache::instance().setDecodeAhead(true); }
    void TearDown() override {
        TextureCache::instance().setDecodeAhead(false);
        SceneTest::TearDown();
    }
    void writeList(const std::vector<std::string>& names) {
        std::ofstream list(dir() + "/MANIFEST.txt");
        for (const std::string& n : names) {
            list << n << "\n";
        }
    }
    /// Waits (up to 10 s) until `ready` holds; the workers run on their own.
    template <class F> static bool eventually(F ready) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ready()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    /// `check(c, ahead, texture)` for each case's picture (`c.file`), first decoded on the drawing
    /// thread, then again from a cleared cache decoded ahead.
    template <class Cases, class Check> static void onBothThreads(const Cases& cases, Check check) {
        for (const bool ahead : {false, true}) {
            TextureCache::instance().clear();
            if (ahead) {
                on();
            }
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.file) + (ahead ? " ahead" : " on the drawing thread"));
                Texture* t = TextureCache::instance().get(c.file);
                ASSERT_NE(t, nullptr);
                check(c, ahead, *t);
            }
        }
    }
};

/// A picture of every kind of pixel: alpha from 0 to 255 across, colours down.
bool writeGradient(const std::string& path, int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = static_cast<std::uint8_t>(x * 255 / (w - 1));
        }
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

TEST_F(DecodeAheadTest, APictureAskedForDecodesOnAWorkerBeforeItIsDrawn) {
    ASSERT_TRUE(writeGradient(dir() + "/g.png", 300, 200));
    on(); // no list: only what is asked for
    EXPECT_GE(PictureDecoder::instance().workers(), 1u);
    EXPECT_EQ(TextureCache::instance().readAhead(), 0u);
    Texture* t = TextureCache::instance().get("g.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->contentSize(), (Size{300, 200}));
    ASSERT_TRUE(eventually([&] { return t->isDecoded(); })); // nobody asked for the pixels
    const std::vector<std::uint8_t> ahead = t->pixels();

    TextureCache::instance().setDecodeAhead(false);
    TextureCache::instance().clear();
    Texture* lazy = TextureCache::instance().get("g.png");
    ASSERT_NE(lazy, nullptr);
    EXPECT_FALSE(lazy->isDecoded());
    EXPECT_EQ(lazy->pixels(), ahead);
}

// The pack's own pictures (palette, grey, straight alpha) give the same bytes decoded ahead and on
// the drawing thread, so screenshots do not change.
TEST_F(DecodeAheadTest, PackPicturesGiveTheSameBytesAheadAsOnTheDrawingThread) {
    Assets::setRoot(std::string(TRELVASK_SOURCE_DIR) + "/assets");
    on();
    const std::vector<std::string> names = {
        "black_bg.png",   "Loading_Background.png", "Cloud-1.png",         "boy1.png",
        "Level_lock.png", "BathRoom_wall_5.png",    "Language_title_3.png"};
    std::vector<std::vector<std::uint8_t>> ahead;
    for (const std::string& n : names) {
        Texture* t = TextureCache::instance().get(n);
        ASSERT_NE(t, nullptr) << n;
        ahead.push_back(t->pixels());
    }
    TextureCache::instance().setDecodeAhead(false);
    TextureCache::instance().clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        Texture* t = TextureCache::instance().get(names[i]);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pixels(), ahead[i]) << names[i];
    }
}

// Once on, the pack's list decodes in the background; a picture asked for later takes what was
// decoded, the list's bad or missing entries fail as before, and a new game (the cache cleared)
// still finds what nobody asked for yet.
TEST_F(DecodeAheadTest, ThePacksListDecodesInTheBackgroundAndIsTakenWhenAskedFor) {
    writeList({"a.png", "b.png", "bad.png", "c.png", "missing.png", "sound.mp3"});
    on();
    EXPECT_EQ(TextureCache::instance().readAhead(), 5u); // not the sound
    ASSERT_TRUE(eventually([] { return TextureCache::instance().readAheadDone() == 5; }));

    Texture* b = TextureCache::instance().get("b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isDecoded());
    EXPECT_EQ(b->pixels().size(), 10u * 10u * 4u);
    EXPECT_EQ(b->pixels()[0], 200);
    EXPECT_EQ(TextureCache::instance().readAhead(), 4u);

    log::Capture cap;
    EXPECT_EQ(TextureCache::instance().get("bad.png"), nullptr);
    EXPECT_EQ(TextureCache::instance().get("missing.png"), nullptr);
    EXPECT_EQ(cap.countContaining("cannot load picture"), 2);
    EXPECT_EQ(TextureCache::instance().readAhead(), 2u); // a and c
    EXPECT_EQ(TextureCache::instance().diskReads(), 3);

    TextureCache::instance().clear();
    EXPECT_EQ(TextureCache::instance().readAhead(), 2u);
    Texture* c = TextureCache::instance().get("c.png");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isDecoded());
    EXPECT_EQ(TextureCache::instance().readAhead(), 1u);

    // Another asset folder has its own list.
    std::filesystem::create_directories(dir() + "/other");
    ASSERT_TRUE(writePng(dir() + "/other/d.png", 4, 4));
    std::ofstream(dir() + "/other/MANIFEST.txt") << "d.png\n";
    Assets::setRoot(dir() + "/other");
    ASSERT_NE(TextureCache::instance().get("d.png"), nullptr);
    EXPECT_EQ(TextureCache::instance().readAhead(), 0u);
    TextureCache::instance().setDecodeAhead(false);
    EXPECT_EQ(TextureCache::instance().readAhead(), 0u);
}

TEST_F(DecodeAheadTest, APictureReadAheadThatChangedSizeSinceReadsTransparentWithOneLogLine) {
    writeList({"x.png"});
    ASSERT_TRUE(writePng(dir() + "/x.png", 40, 20));
    on();
    ASSERT_TRUE(eventually([] { return TextureCache::instance().readAheadDone() == 1; }));
    ASSERT_TRUE(writePng(dir() + "/x.png", 10, 10));
    log::Capture cap;
    Texture* x = TextureCache::instance().get("x.png");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->contentSize(), (Size{10, 10}));
    const auto& px = x->pixels();
    ASSERT_EQ(px.size(), 10u * 10u * 4u);
    EXPECT_EQ(std::count(px.begin(), px.end(), 0), static_cast<long>(px.size()));
    EXPECT_EQ(cap.countContaining("cannot decode picture x.png"), 1);
}

// Pictures asked for and dropped at once: the cache cleared, decoding turned off while workers still
// have pictures in hand. Whatever was not decoded yet decodes when drawn, with the same pixels.
TEST_F(DecodeAheadTest, ClearingOrStoppingMidwayLosesNothing) {
    on();
    std::vector<RefPtr<Texture>> kept;
    for (int i = 0; i < 12; ++i) {
        // Built in steps: GCC 12 at -O3 warns falsely (-Wrestrict) on "g" + to_string(i) + ".png".
        std::string name = "g";
        name += std::to_string(i);
        name += ".png";
        ASSERT_TRUE(writeGradient(dir() + "/" + name, 200 + i, 150));
        kept.emplace_back(TextureCache::instance().get(name));
        ASSERT_NE(kept.back().get(), nullptr);
    }
    TextureCache::instance().clear();
    TextureCache::instance().setDecodeAhead(false);
    EXPECT_EQ(PictureDecoder::instance().workers(), 0u);
    for (int i = 0; i < 12; ++i) {
        const std::vector<std::uint8_t> want =
            decodePicture(dir() + "/g" + std::to_string(i) + ".png", 200 + i, 150).pixels;
        EXPECT_EQ(kept[static_cast<std::size_t>(i)]->pixels(), want) << i;
    }
}

TEST_F(TextureDecodeTest, ReleasedPixelsAreDecodedAgainTheSame) {
    Texture* t = TextureCache::instance().get("sel.png");
    ASSERT_NE(t, nullptr);
    const std::vector<std::uint8_t> first = t->pixels();
    EXPECT_TRUE(t->releasePixels());
    EXPECT_FALSE(t->isDecoded());
    EXPECT_EQ(t->pixels(), first);
    EXPECT_EQ(TextureCache::instance().diskReads(), 1); // the cache did not read it again

    // A picture made in memory has no file to decode again: it keeps its pixels.
    Texture* mem = Texture::create(1, 1, std::vector<std::uint8_t>{1, 2, 3, 4}, "mem");
    EXPECT_FALSE(mem->releasePixels());
    EXPECT_TRUE(mem->isDecoded());
    EXPECT_EQ(mem->pixels()[3], 4);
}

// Pixels decoded elsewhere (the browser's decoder) are taken as the file's: premultiplied as
// libpng's are. One of another size than the header's, or none at all, leaves the file to libpng.
TEST_F(TextureDecodeTest, APictureSourceIsAskedFirstAndLibpngReadsWhatItLacks) {
    static std::string asked;
    static int answerWidth = 0;
    setPictureSource([](const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgba) {
        asked = path;
        if (answerWidth == 0) {
            return false;
        }
        w = answerWidth;
        h = 20;
        rgba.assign(static_cast<std::size_t>(w) * 20 * 4, 0);
        rgba[0] = 200; // straight (200, 0, 0, 128)
        rgba[3] = 128;
        return true;
    });
    struct Reset {
        ~Reset() { setPictureSource(nullptr); }
    } reset;
    const struct {
        int width;  // the source's answer (0: none)
        int firstR; // the first pixel's red, premultiplied
        int firstA;
    } cases[] = {
        {40, 100, 128}, // the source's: 200 * 128 / 255
        {0, 128, 128},  // libpng's read of sel.png, (255, 0, 0, 128)
        {39, 128, 128}, // another size than the header's: libpng's
    };
    for (const auto& c : cases) {
        TextureCache::instance().clear();
        answerWidth = c.width;
        Texture* t = TextureCache::instance().get("sel.png");
        ASSERT_NE(t, nullptr);
        const std::vector<std::uint8_t>& px = t->pixels();
        ASSERT_EQ(px.size(), 40u * 20u * 4u) << c.width;
        EXPECT_EQ(px[0], c.firstR) << c.width;
        EXPECT_EQ(px[3], c.firstA) << c.width;
        EXPECT_NE(asked.find("sel.png"), std::string::npos);
    }
}

TEST_F(TextureDecodeTest, WithoutDecodingAheadNothingDecodesBeforeItsFirstDraw) {
    EXPECT_FALSE(TextureCache::instance().decodeAhead());
    EXPECT_EQ(PictureDecoder::instance().workers(), 0u);
    Texture* t = TextureCache::instance().get("a.png");
    ASSERT_NE(t, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(t->isDecoded());
    EXPECT_EQ(TextureCache::instance().readAhead(), 0u);
}

// Whether every pixel is opaque (what lets a renderer overwrite instead of blend) comes from the
// decoded pixels, on the drawing thread or on a worker, and stays known once they are released.
TEST_F(DecodeAheadTest, OpacityIsKnownFromTheDecodedPixelsAndOutlivesThem) {
    ASSERT_TRUE(writeGradient(dir() + "/g.png", 64, 8)); // only its last column opaque
    ASSERT_TRUE(writePng(dir() + "/almost.png", 8, 8, 10, 20, 30, 254));
    const struct {
        const char* file;
        bool opaque;
    } cases[] = {{"a.png", true}, {"sel.png", false}, {"g.png", false}, {"almost.png", false}};
    onBothThreads(cases, [](const auto& c, bool ahead, Texture& t) {
        if (!ahead) {
            EXPECT_FALSE(t.opaque()); // not known before the pixels are
        }
        (void)t.pixels();
        EXPECT_EQ(t.opaque(), c.opaque);
        EXPECT_TRUE(t.releasePixels());
        EXPECT_EQ(t.opaque(), c.opaque);
    });
    std::vector<std::uint8_t> px(2 * 2 * 4, 255);
    EXPECT_TRUE(RefPtr<Texture>(Texture::create(2, 2, px, "mem"))->opaque());
    px[7] = 254;
    EXPECT_FALSE(RefPtr<Texture>(Texture::create(2, 2, px, "mem"))->opaque());
}

/// A w x h picture, texel (x, y) (stored rows from the top) of straight RGBA from `texel`.
template <class F> bool writePicture(const std::string& path, int w, int h, F texel) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::array<std::uint8_t, 4> c = texel(x, y);
            px.insert(px.end(), c.begin(), c.end());
        }
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

// Every texel that is not all zero, and every texel a texel around it, lies in one of the parts;
// the parts share no row. Content coordinates, y up.
::testing::AssertionResult coversEveryDrawnTexel(const Texture& t) {
    const std::vector<std::uint8_t>& px = t.pixels();
    const int w = t.width();
    const int h = t.height();
    const auto inParts = [&](int x, int y) { // stored row y
        const int cy = h - 1 - y;
        return std::any_of(t.visible().parts().begin(), t.visible().parts().end(), [&](const TexelBox& b) {
            return x >= b.x0 && x < b.x1 && cy >= b.y0 && cy < b.y1;
        });
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            if ((p[0] | p[1] | p[2] | p[3]) == 0) {
                continue;
            }
            for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
                for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                    if (!inParts(nx, ny)) {
                        return ::testing::AssertionFailure() << "texel " << nx << "," << ny << " left out";
                    }
                }
            }
        }
    }
    const auto parts = t.visible().parts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            if (parts[i].y0 < parts[j].y1 && parts[j].y0 < parts[i].y1) {
                return ::testing::AssertionFailure() << "parts " << i << " and " << j << " share rows";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// What of a picture a draw can change is found from its decoded pixels, on the drawing thread or
// on a worker, and outlives them; the picture's size (and so a sprite's box and hit area) stays.
TEST_F(DecodeAheadTest, TheVisiblePartsAreTheTexelsNotAllZeroAndOneTexelAround) {
    using Px = std::array<std::uint8_t, 4>;
    ASSERT_TRUE(writePicture(dir() + "/margin.png", 24, 16, [](int x, int y) {
        return x >= 5 && x < 19 && y >= 3 && y < 12 ? Px{200, 80, 40, static_cast<std::uint8_t>(60 + x * 9)}
                                                    : Px{};
    }));
    ASSERT_TRUE(writePicture(dir() + "/clear.png", 8, 8, [](int, int) { return Px{255, 255, 255, 0}; }));
    ASSERT_TRUE(writePicture(dir() + "/edge.png", 10, 10, [](int x, int y) {
        return x == 9 && y == 0 ? Px{10, 20, 30, 255} : Px{};
    }));
    ASSERT_TRUE(writePicture(dir() + "/stem.png", 64, 64, [](int x, int y) {
        return y < 8 || (x >= 30 && x < 34) ? Px{90, 90, 200, 255} : Px{};
    }));
    const struct {
        const char* file;
        std::vector<TexelBox> parts; // empty: only checked to cover every drawn texel
        int width, height;
    } cases[] = {
        {"margin.png", {{4, 3, 20, 14}}, 24, 16},
        {"a.png", {{0, 0, 40, 20}}, 40, 20}, // opaque
        {"clear.png", {}, 8, 8},
        {"edge.png", {{8, 8, 10, 10}}, 10, 10}, // top right corner: clamped to the picture
        {"stem.png", {}, 64, 64},
    };
    onBothThreads(cases, [](const auto& c, bool ahead, Texture& t) {
        if (!ahead) {
            ASSERT_EQ(t.visible().count, 1); // the whole picture until it is decoded
            EXPECT_EQ(t.visible().boxes[0], (TexelBox{0, 0, c.width, c.height}));
        }
        EXPECT_TRUE(coversEveryDrawnTexel(t));
        const std::vector<TexelBox> parts(t.visible().parts().begin(), t.visible().parts().end());
        if (std::string(c.file) == "clear.png") {
            EXPECT_TRUE(parts.empty());
        } else if (std::string(c.file) == "stem.png") {
            // The bar and the stem apart: far less than the box around both.
            long area = 0;
            for (const TexelBox& b : parts) {
                area += static_cast<long>(b.x1 - b.x0) * (b.y1 - b.y0);
            }
            EXPECT_GE(parts.size(), 2u);
            EXPECT_LT(area, 64 * 64 / 3);
        } else {
            EXPECT_EQ(parts, c.parts);
        }
        EXPECT_EQ(t.contentSize(), (Size{static_cast<float>(c.width), static_cast<float>(c.height)}));
        EXPECT_TRUE(t.releasePixels());
        EXPECT_EQ(std::vector<TexelBox>(t.visible().parts().begin(), t.visible().parts().end()), parts);
    });
    // Made in memory: known at once. A texel of colour without alpha still adds light.
    std::vector<std::uint8_t> px(4 * 4 * 4, 0);
    px[(1 * 4 + 2) * 4] = 40;
    auto glow = RefPtr<Texture>(Texture::create(4, 4, px, "glow"));
    ASSERT_EQ(glow->visible().count, 1);
    EXPECT_EQ(glow->visible().boxes[0], (TexelBox{1, 1, 4, 4}));
}

// A sprite of a picture with a transparent margin keeps the whole picture's box: its hit area
// and placement do not move once the picture is decoded.
TEST_F(DecodeAheadTest, ASpritesBoxIsTheWholePictureMarginIncluded) {
    ASSERT_TRUE(writePicture(dir() + "/margin.png", 24, 16, [](int x, int y) {
        return x >= 5 && x < 19 && y >= 3 && y < 12 ? std::array<std::uint8_t, 4>{200, 80, 40, 255}
                                                    : std::array<std::uint8_t, 4>{};
    }));
    Layer* layer = startScene();
    Sprite* s = Sprite::create("margin.png");
    ASSERT_NE(s, nullptr);
    layer->addChild(s);
    s->setPosition({100, 50});
    const Rect before = s->boundingBox();
    (void)s->texture()->pixels();
    ASSERT_EQ(s->texture()->visible().count, 1);
    EXPECT_EQ(s->contentSize(), (Size{24, 16}));
    EXPECT_EQ(s->boundingBox().origin, before.origin);
    EXPECT_EQ(s->boundingBox().size, before.size);
    EXPECT_EQ(before.origin, (Vec2{88, 42}));
    EXPECT_TRUE(s->boundingBox().containsPoint({89, 43})); // a transparent corner still hits
}

// One worker fewer than the cores this process may use (the game thread draws), from 1 to 4.
TEST(PictureDecoderTest, WorkersFollowTheCpuAffinity) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &all)) {
            cpus.push_back(c);
        }
    }
    const std::pair<std::size_t, unsigned> cases[] = {{1, 1}, {2, 1}, {3, 2}, {6, 4}};
    for (const auto& [cores, workers] : cases) {
        if (cores > cpus.size()) {
            continue;
        }
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t k = 0; k < cores; ++k) {
            CPU_SET(cpus[k], &some);
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        PictureDecoder::instance().start();
        EXPECT_EQ(PictureDecoder::instance().workers(), workers) << cores << " cores";
        PictureDecoder::instance().stop();
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(PictureDecoder::instance().workers(), 0u);
}

} // namespace
} // namespace scenetest
