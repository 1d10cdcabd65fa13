// The OpenGL ES 2.0 renderer against the software one on the same draws, its batching, and
// the life of its GPU textures. Off-screen on Mesa's llvmpipe; skipped where EGL is missing.
#include "gpu_support.hpp"
#include "margin_pictures.hpp"

#include "render/SoftwareRenderer.hpp"
#include "render/Texture.hpp"

#include <gtest/gtest.h>

#if TRELVASK_HAVE_EGL
#include <GLES2/gl2.h>
#endif

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#if TRELVASK_HAVE_EGL

namespace {

using desktop_test::agree;
using eng::AffineTransform;
using eng::BlendMode;
using eng::Color4;

constexpr int kW = 256;
constexpr int kH = 192;

// 40 x 30, premultiplied: colour ramps across and down, alpha falling off towards one corner,
// a transparent column and a one-texel grid so that sampling errors show.
eng::RefPtr<eng::Texture> picture() {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const int a = x == 7 ? 0 : std::max(0, 255 - (x + y) * 3);
            const int r = (x * 6) % 256;
            const int g = (y * 8) % 256;
            const int b = (x + y) % 5 == 0 ? 255 : 60;
            px.push_back(static_cast<std::uint8_t>(r * a / 255));
            px.push_back(static_cast<std::uint8_t>(g * a / 255));
            px.push_back(static_cast<std::uint8_t>(b * a / 255));
            px.push_back(static_cast<std::uint8_t>(a));
        }
    }
    return eng::RefPtr<eng::Texture>(eng::Texture::create(40, 30, px, "picture"));
}

eng::RefPtr<eng::Texture> solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 16; ++i) {
        px.insert(px.end(), {r, g, b, 255});
    }
    return eng::RefPtr<eng::Texture>(eng::Texture::create(4, 4, px, "solid"));
}

// Content (y up) to frame: scale, rotate clockwise on screen, translate.
AffineTransform place(float sx, float sy, float degrees, float tx, float ty) {
    const float rad = degrees * 3.14159265f / 180.0f;
    const AffineTransform rotate{std::cos(rad), std::sin(rad), -std::sin(rad), std::cos(rad), 0, 0};
    const AffineTransform scale{sx, 0, 0, -sy, 0, 0};
    const AffineTransform move{1, 0, 0, 1, tx, ty};
    return move.after(rotate.after(scale));
}

using Scene = std::function<void(eng::Renderer&)>;

/// A picture's draw: where it goes, its tint and its blend.
struct Placing {
    const char* label;
    AffineTransform toFrame;
    Color4 tint;
    BlendMode blend;
};

class Gles2Renderer : public ::testing::Test {
protected:
    void SetUp() override { TRELVASK_START_GPU(m_gpu); }

    eng::Gles2Renderer& gpu() { return m_gpu.renderer(); }

    std::vector<std::uint8_t> drawGpu(const Scene& scene) {
        gpu().beginFrame({kW, kH});
        scene(gpu());
        gpu().endFrame();
        return m_gpu.read();
    }
    std::vector<std::uint8_t> drawSoftware(const Scene& scene) {
        eng::SoftwareRenderer r(1);
        r.beginFrame({kW, kH});
        scene(r);
        r.endFrame();
        return r.pixels();
    }
    desktop_test::Agreement compare(const Scene& scene) {
        return agree(drawSoftware(scene), drawGpu(scene), kW, kH);
    }
    desktop_test::Gpu m_gpu;
};

// Every transform the scene graph hands over, with tint, opacity and both blend modes: the
// two renderers draw the same pixels up to the rounding of bilinear weights and of the tint.
TEST_F(Gles2Renderer, DrawsWhatTheSoftwareRendererDraws) {
    auto tex = picture();
    auto back = solid(30, 90, 160);
    const Placing cases[] = {
        {"whole pixels", place(1, 1, 0, 20, 100), {}, BlendMode::Normal},
        {"half a pixel off", place(1, 1, 0, 20.5f, 100.25f), {}, BlendMode::Normal},
        {"magnified", place(4.3f, 3.1f, 0, 10, 150), {}, BlendMode::Normal},
        {"shrunk", place(0.45f, 0.6f, 0, 100, 60), {}, BlendMode::Normal},
        {"rotated", place(2.5f, 2.5f, 33, 120, 40), {}, BlendMode::Normal},
        {"mirrored", place(-3, 2, 0, 200, 120), {}, BlendMode::Normal},
        {"sheared", AffineTransform{2, 0.5f, 1.2f, -2.5f, 40, 160}, {}, BlendMode::Normal},
        {"tinted, half opacity", place(3, 3, 10, 60, 150), {1.0f, 0.5f, 0.2f, 0.5f}, BlendMode::Normal},
        {"additive", place(3, 3, -20, 60, 150), {1, 1, 1, 1}, BlendMode::Additive},
        {"additive, tinted", place(5, 4, 0, 10, 160), {0.3f, 0.9f, 0.6f, 0.7f}, BlendMode::Additive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto a = compare([&](eng::Renderer& r) {
            r.drawTexture(*back, place(64, 48, 0, 0, kH), Color4{}, BlendMode::Normal);
            r.drawTexture(*tex, c.toFrame, c.tint, c.blend);
        });
        EXPECT_GE(a.psnr, 40.0) << a;
        EXPECT_LE(a.worstBlock, 2.0) << a;
    }
}

// Only a picture's visible parts become quads, joined along their shared edges: over a background,
// turned, mirrored, sheared, tinted or added, the pixels are the software renderer's (which draws
// the same bytes with or without the margins) to the rounding of the weights, with no pixel on a
// seam drawn twice or left out; a fully transparent picture costs no quad, an opaque one a single
// unblended quad, a picture of several parts one texture run and one draw call.
TEST_F(Gles2Renderer, DrawsOnlyThePicturesVisiblePartsAndTheSamePixels) {
    auto back = solid(30, 90, 160);
    const Placing cases[] = {
        {"magnified", place(5, 4, 0, 10, 180), {}, BlendMode::Normal},
        {"shrunk", place(0.7f, 0.55f, 0, 100.3f, 60.6f), {}, BlendMode::Normal},
        {"turned", place(3.5f, 3.5f, 33, 120, 60), {}, BlendMode::Normal},
        {"mirrored", place(-4, 3, 0, 220, 150), {}, BlendMode::Normal},
        {"sheared", AffineTransform{3, 0.5f, 1.2f, -3.5f, 40, 170}, {}, BlendMode::Normal},
        {"tinted, 60 % opacity", place(4, 4, -12, 60, 170), {1.0f, 0.5f, 0.2f, 0.6f}, BlendMode::Normal},
        {"additive", place(4, 4, 100, 170, 40), {0.3f, 0.9f, 0.6f, 0.8f}, BlendMode::Additive},
    };
    for (const desktop_test::MarginPicture& p : desktop_test::marginPictures()) {
        ASSERT_TRUE(p.texture);
        const auto parts = static_cast<int>(p.texture->visible().parts().size());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ", " + c.label);
            const auto a = compare([&](eng::Renderer& r) {
                r.drawTexture(*back, place(64, 48, 0, 0, kH), Color4{}, BlendMode::Normal);
                r.drawTexture(*p.texture, c.toFrame, c.tint, c.blend);
            });
            EXPECT_GE(a.psnr, 40.0) << a;
            EXPECT_LE(a.worstBlock, 2.0) << a;
            EXPECT_LE(a.worstPixel, 4) << a;
            const eng::Gles2Renderer::FrameStats& f = gpu().lastFrame();
            EXPECT_EQ(f.quads, 1 + parts);
            EXPECT_EQ(f.textureRuns, parts > 0 ? 2 : 1);
        }
    }
    const auto pictures = desktop_test::marginPictures();
    const auto& opaque = pictures[1];
    const auto& stem = pictures[4];
    ASSERT_STREQ(opaque.name, "opaque");
    ASSERT_STREQ(stem.name, "bar over stem");
    ASSERT_EQ(opaque.texture->visible().parts().size(), 1u);
    EXPECT_GE(stem.texture->visible().parts().size(), 2u);
    (void)drawGpu([&](eng::Renderer& r) {
        r.drawTexture(*opaque.texture, place(3, 3, 0, 10, 60), Color4{}, BlendMode::Normal);
    });
    EXPECT_EQ(gpu().lastFrame().unblendedQuads, 1);
    (void)drawGpu([&](eng::Renderer& r) {
        r.drawTexture(*stem.texture, place(3, 3, 20, 60, 150), Color4{}, BlendMode::Normal);
    });
    EXPECT_EQ(gpu().lastFrame().drawCalls, 1);
    EXPECT_EQ(gpu().lastFrame().unblendedQuads, 0);
}

TEST_F(Gles2Renderer, FillsRectanglesByPixelCentresAsTheSoftwareRendererDoes) {
    const auto a = compare([](eng::Renderer& r) {
        r.fillRect({10, 10, 100, 50}, {0.9f, 0.2f, 0.1f, 1});
        r.fillRect({40.5f, 20.4f, 80.2f, 70.6f}, {0.1f, 0.6f, 0.9f, 0.5f}); // edges on and off centres
        r.fillRect({0, 0, kW, kH}, {0, 0, 0, 0.3f});                        // a fade's veil
        r.fillRect({200, 150, -30, -40}, {1, 1, 0, 1});                     // negative size
        r.fillRect({5, 5, 50, 50}, {1, 1, 1, 0});                           // invisible
    });
    EXPECT_EQ(a.pixelsOver8, 0) << a;
    EXPECT_LE(a.worstPixel, 1) << a;
}

// The clockwise wipe from twelve o'clock: narrow and wide slices, one across twelve, the whole
// turn and none; only pixels whose centres lie on the slice's edges may differ.
TEST_F(Gles2Renderer, MasksThePieSliceAsTheSoftwareRendererDoes) {
    auto tex = picture();
    const struct {
        float from, sweep;
    } slices[] = {{0, 90}, {30, 120}, {45, 200}, {300, 120}, {120, 359}, {0, 360}, {10, 0}};
    for (const auto& s : slices) {
        SCOPED_TRACE(std::to_string(s.from) + " + " + std::to_string(s.sweep));
        const auto a = compare([&](eng::Renderer& r) {
            r.fillRect({0, 0, kW, kH}, {0.2f, 0.2f, 0.8f, 1});
            r.beginSectorMask({128.3f, 96.6f}, s.from, s.sweep);
            r.fillRect({0, 0, kW, kH}, {0.9f, 0.8f, 0.1f, 1});
            r.drawTexture(*tex, place(5, 5, 0, 30, 170), Color4{}, BlendMode::Normal);
            r.endMask();
            r.fillRect({0, 0, 20, 20}, {1, 1, 1, 1}); // after the mask: everywhere again
        });
        EXPECT_LE(a.pixelsOver8, 4) << a;
        EXPECT_GE(a.psnr, 40.0) << a;
    }
}

// Only a draw that overwrites what it covers goes without blending, and only one that overwrites the
// whole frame skips the clear and the draws below it; the frame before never shows. The same pixels
// as the software renderer, which clears to the same colour.
TEST_F(Gles2Renderer, OnlyWhatOverwritesGoesUnblendedAndHidesTheClear) {
    gpu().setAtlasLimit(0); // a picture its own texture, as the backgrounds are
    auto opaque = solid(200, 100, 50);
    std::vector<std::uint8_t> holed;
    for (int i = 0; i < 16; ++i) {
        holed.insert(holed.end(), {200, 100, 50, static_cast<std::uint8_t>(i == 3 ? 0 : 255)});
    }
    auto withHole = eng::RefPtr<eng::Texture>(eng::Texture::create(4, 4, holed, "holed"));
    const AffineTransform whole = place(64, 48, 0, 0, kH);
    const struct {
        const char* label;
        Scene draw;
        bool cleared;
        bool unblended; // the case's own quad (a fill shares its batch with the blended fills around it)
    } cases[] = {
        {"opaque", [&](eng::Renderer& r) { r.drawTexture(*opaque, whole, Color4{}, BlendMode::Normal); },
         false, true},
        {"half opacity",
         [&](eng::Renderer& r) {
             r.drawTexture(*opaque, whole, {1, 1, 1, 0.5f}, BlendMode::Normal);
         },
         true, false},
        {"additive", [&](eng::Renderer& r) { r.drawTexture(*opaque, whole, Color4{}, BlendMode::Additive); },
         true, false},
        {"one transparent texel",
         [&](eng::Renderer& r) { r.drawTexture(*withHole, whole, Color4{}, BlendMode::Normal); }, true,
         false},
        {"a pixel short",
         [&](eng::Renderer& r) {
             r.drawTexture(*opaque, place(63.75f, 48, 0, 0, kH), Color4{}, BlendMode::Normal);
         },
         true, true},
        {"masked",
         [&](eng::Renderer& r) {
             r.beginSectorMask({128, 96}, 0, 180);
             r.drawTexture(*opaque, whole, Color4{}, BlendMode::Normal);
             r.endMask();
         },
         true, false},
        {"opaque fill",
         [&](eng::Renderer& r) {
             r.fillRect({0, 0, kW, kH}, {0.1f, 0.2f, 0.3f, 1});
         },
         false, false},
        {"tinted at full opacity",
         [&](eng::Renderer& r) {
             r.drawTexture(*opaque, whole, {0.5f, 1, 0.2f, 1}, BlendMode::Normal);
         },
         false, true},
        {"turned a quarter, overhanging",
         [&](eng::Renderer& r) {
             r.drawTexture(*opaque, place(64, 64, 90, 0, -32), Color4{}, BlendMode::Normal);
         },
         false, true},
    };
    const Scene before = [](eng::Renderer& r) { r.fillRect({0, 0, kW, kH}, {1, 0, 0, 1}); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Scene scene = [&](eng::Renderer& r) {
            r.fillRect({0, 0, kW / 2, kH},
                       {0, 1, 0, 0.5f}); // below, drawn only when the case leaves it showing
            c.draw(r);
            r.fillRect({10, 10, 40, 30}, {1, 1, 1, 0.5f}); // above, blended
        };
        gpu().setClearColor({0, 0, 1, 1});
        drawGpu(before);
        const std::vector<std::uint8_t> drawn = drawGpu(scene);
        const auto& stats = gpu().lastFrame();
        EXPECT_EQ(stats.cleared, c.cleared);
        EXPECT_EQ(stats.hiddenQuads, c.cleared ? 0 : 1);
        EXPECT_EQ(stats.unblendedQuads, c.unblended ? 1 : 0);

        eng::SoftwareRenderer r(1);
        r.setClearColor({0, 0, 1, 1});
        r.beginFrame({kW, kH});
        before(r);
        r.endFrame();
        r.beginFrame({kW, kH});
        scene(r);
        r.endFrame();
        const auto a = agree(r.pixels(), drawn, kW, kH);
        EXPECT_GE(a.psnr, 40.0) << a;
        EXPECT_LE(a.worstBlock, 2.0) << a;
    }
}

TEST_F(Gles2Renderer, EveryPixelStaysOpaque) {
    auto tex = picture();
    drawGpu([&](eng::Renderer& r) {
        r.drawTexture(*tex, place(4, 4, 0, 0, kH), {1, 1, 1, 0.5f}, BlendMode::Normal);
        r.drawTexture(*tex, place(4, 4, 0, 60, kH), {1, 1, 1, 1}, BlendMode::Additive);
    });
    const auto& px = m_gpu.read();
    for (std::size_t i = 3; i < px.size(); i += 4) {
        ASSERT_EQ(px[i], 255) << "pixel " << i / 4;
    }
}

// Consecutive quads of one texture and one blend mode go in one draw call; a change of either,
// or of the mask, starts the next (each picture its own texture here; the atlas below).
TEST_F(Gles2Renderer, BatchesConsecutiveQuadsOfOneTextureAndBlendMode) {
    gpu().setAtlasLimit(0);
    auto a = solid(255, 0, 0);
    auto b = solid(0, 255, 0);
    const auto at = [](float x) { return place(2, 2, 0, x, 50); };
    const struct {
        const char* label;
        Scene scene;
        int drawCalls, quads, textureRuns;
    } cases[] = {
        {"nothing", [](eng::Renderer&) {}, 0, 0, 0},
        {"one texture, many quads",
         [&](eng::Renderer& r) {
             for (int i = 0; i < 50; ++i) {
                 r.drawTexture(*a, at(static_cast<float>(i)), Color4{}, BlendMode::Normal);
             }
         },
         1, 50, 1},
        {"fills batch together",
         [&](eng::Renderer& r) {
             r.fillRect({0, 0, 10, 10}, {1, 0, 0, 1});
             r.fillRect({20, 0, 10, 10}, {0, 1, 0, 0.5f});
             r.fillRect({40, 0, 10, 10}, {0, 0, 1, 1});
         },
         1, 3, 1},
        {"texture changes",
         [&](eng::Renderer& r) {
             r.drawTexture(*a, at(0), Color4{}, BlendMode::Normal);
             r.drawTexture(*a, at(10), Color4{}, BlendMode::Normal);
             r.drawTexture(*b, at(20), Color4{}, BlendMode::Normal);
             r.drawTexture(*a, at(30), Color4{}, BlendMode::Normal);
             r.fillRect({0, 0, 10, 10}, {1, 1, 1, 1});
         },
         4, 5, 4},
        {"a blend change on one texture",
         [&](eng::Renderer& r) {
             r.drawTexture(*a, at(0), Color4{}, BlendMode::Normal);
             r.drawTexture(*a, at(10), Color4{}, BlendMode::Additive);
             r.drawTexture(*a, at(20), Color4{}, BlendMode::Additive);
         },
         2, 3, 1},
        {"a mask on one texture",
         [&](eng::Renderer& r) {
             r.drawTexture(*a, at(0), Color4{}, BlendMode::Normal);
             r.beginSectorMask({128, 96}, 90, 90);
             r.drawTexture(*a, at(10), Color4{}, BlendMode::Normal);
             r.endMask();
             r.drawTexture(*a, at(20), Color4{}, BlendMode::Normal);
         },
         3, 3, 1},
        {"invisible draws are no quads",
         [&](eng::Renderer& r) {
             r.drawTexture(*a, at(0), Color4{1, 1, 1, 0}, BlendMode::Normal);
             r.drawTexture(*a, AffineTransform{0, 0, 0, 0, 5, 5}, Color4{}, BlendMode::Normal);
             r.beginSectorMask({128, 96}, 0, 0);
             r.drawTexture(*a, at(10), Color4{}, BlendMode::Normal);
             r.endMask();
         },
         0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        drawGpu(c.scene);
        const auto& s = gpu().lastFrame();
        EXPECT_EQ(s.drawCalls, c.drawCalls);
        EXPECT_EQ(s.quads, c.quads);
        EXPECT_EQ(s.textureRuns, c.textureRuns);
    }
}

// More quads than 16-bit indices reach still draw, in several calls.
TEST_F(Gles2Renderer, ALongRunOfQuadsIsSplitWhereTheIndicesEnd) {
    auto a = solid(255, 255, 255);
    drawGpu([&](eng::Renderer& r) {
        for (int i = 0; i < 40000; ++i) {
            r.drawTexture(*a,
                          place(0.25f, 0.25f, 0, static_cast<float>(i % kW), static_cast<float>(1 + i / kW)),
                          Color4{}, BlendMode::Normal);
        }
    });
    EXPECT_EQ(gpu().lastFrame().quads, 40000);
    EXPECT_EQ(gpu().lastFrame().drawCalls, 3);
    const auto& px = m_gpu.read();
    // The last quad (i = 39999: x 63, row 157) is drawn.
    const std::size_t i = (static_cast<std::size_t>(156) * kW + 63) * 4;
    EXPECT_EQ(px[i], 255);
}

// A texture is uploaded at its first draw, once; a picture from a file then gives its decoded
// pixels back (the software renderer decodes it again when it draws it).
TEST_F(Gles2Renderer, UploadsAtTheFirstDrawOnceAndFreesTheDecodedPixels) {
    eng::RefPtr<eng::Texture> file(eng::Texture::createFromFile(
        std::string(TRELVASK_SOURCE_DIR) + "/assets/Level_lock.png", "Level_lock.png"));
    ASSERT_TRUE(file);
    auto memory = picture();
    const Scene scene = [&](eng::Renderer& r) {
        r.drawTexture(*file, place(1, 1, 0, 0, kH), Color4{}, BlendMode::Normal);
        r.drawTexture(*memory, place(1, 1, 0, 150, 60), Color4{}, BlendMode::Normal);
    };
    EXPECT_FALSE(file->isDecoded());
    drawGpu(scene);
    EXPECT_EQ(gpu().lastFrame().uploads, 2);
    EXPECT_EQ(gpu().texturesHeld(), 2u);
    EXPECT_FALSE(file->isDecoded()) << "decoded pixels kept after the upload";
    EXPECT_TRUE(memory->isDecoded()); // nothing to decode it again from: kept
    const auto first = drawGpu(scene);
    EXPECT_EQ(gpu().lastFrame().uploads, 0);
    // The software renderer still draws the picture, decoding it again.
    const auto a = agree(drawSoftware(scene), first, kW, kH);
    EXPECT_TRUE(desktop_test::withinTolerance(a));
    EXPECT_TRUE(file->isDecoded());
}

// Under an upload budget (a slow phone's start) a tall picture of its own texture goes up a strip of
// rows a frame and a picture after it waits for the next frame; no frame before the last says it is
// whole, and the whole one draws what the software renderer draws (a strip put at the wrong rows
// would show in the ramp).
TEST_F(Gles2Renderer, UnderAnUploadBudgetPicturesGoUpInStripsAcrossFrames) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 1024; ++y) {
        for (int x = 0; x < 512; ++x) {
            px.insert(px.end(), {static_cast<std::uint8_t>(x / 2), static_cast<std::uint8_t>(y / 4),
                                 static_cast<std::uint8_t>((x + y) % 3 == 0 ? 200 : 40), 255});
        }
    }
    eng::RefPtr<eng::Texture> tall(eng::Texture::create(512, 1024, px, "tall")); // two strips
    auto small = picture();
    gpu().setAtlasLimit(0);
    gpu().setUploadBudget(1e-9); // past it after every first strip
    const Scene scene = [&](eng::Renderer& r) {
        r.drawTexture(*tall, place(0.5f, 0.1875f, 0, 0, kH), Color4{}, BlendMode::Normal);
        r.drawTexture(*small, place(1, 1, 0, 150, 60), Color4{}, BlendMode::Normal);
    };
    std::vector<bool> whole;
    std::vector<std::uint8_t> last;
    for (int i = 0; i < 4; ++i) {
        last = drawGpu(scene);
        whole.push_back(gpu().frameWhole());
    }
    EXPECT_EQ(whole, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(gpu().lastFrame().uploads, 0);
    const auto a = agree(drawSoftware(scene), last, kW, kH);
    EXPECT_TRUE(desktop_test::withinTolerance(a)) << a;
}

// The GPU copy goes with its texture: deleted at the next frame, when the context is current.
TEST_F(Gles2Renderer, FreesATexturesGpuCopyWhenTheTextureGoes) {
    gpu().setAtlasLimit(0); // its own texture (places in the atlas: below)
    auto keep = solid(1, 2, 3);
    GLuint handle = 0;
    {
        auto gone = picture();
        drawGpu([&](eng::Renderer& r) {
            r.drawTexture(*keep, place(1, 1, 0, 0, 10), Color4{}, BlendMode::Normal);
            r.drawTexture(*gone, place(1, 1, 0, 0, 50), Color4{}, BlendMode::Normal);
        });
        handle = gone->gpuHandle(&gpu());
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(glIsTexture(handle), GL_TRUE);
        EXPECT_EQ(gpu().texturesHeld(), 2u);
    }
    eng::AutoreleasePool::drain(); // the end of the frame that made it
    EXPECT_EQ(gpu().texturesHeld(), 1u);
    drawGpu(
        [&](eng::Renderer& r) { r.drawTexture(*keep, place(1, 1, 0, 0, 10), Color4{}, BlendMode::Normal); });
    EXPECT_EQ(glIsTexture(handle), GL_FALSE);
    EXPECT_NE(keep->gpuHandle(&gpu()), 0u);
}

// A renderer that goes deletes every copy it made and leaves the textures none; the next
// renderer uploads them again.
TEST_F(Gles2Renderer, ARendererThatGoesLeavesNoCopiesBehind) {
    auto tex = picture();
    GLuint handle = 0;
    {
        std::string why;
        auto other = eng::Gles2Renderer::create(&why);
        ASSERT_TRUE(other) << why;
        ASSERT_TRUE(other->upload(*tex));
        handle = tex->gpuHandle(other.get());
        EXPECT_EQ(glIsTexture(handle), GL_TRUE);
    }
    EXPECT_EQ(glIsTexture(handle), GL_FALSE);
    EXPECT_EQ(tex->gpuHandle(nullptr), 0u);
    drawGpu(
        [&](eng::Renderer& r) { r.drawTexture(*tex, place(1, 1, 0, 0, 40), Color4{}, BlendMode::Normal); });
    EXPECT_EQ(gpu().lastFrame().uploads, 1);
}

// Copies of textures that went but were not deleted yet (no frame began since) go with the
// renderer too, its own textures and its atlas pages alike.
TEST_F(Gles2Renderer, ARendererThatGoesDeletesTheCopiesStillToDelete) {
    GLuint own = 0;
    GLuint page = 0;
    {
        std::string why;
        auto other = eng::Gles2Renderer::create(&why);
        ASSERT_TRUE(other) << why;
        {
            auto small = picture();
            std::vector<std::uint8_t> px(600 * 8 * 4, 255);
            eng::RefPtr<eng::Texture> large(eng::Texture::create(600, 8, px, "large"));
            ASSERT_TRUE(other->upload(*small));
            ASSERT_TRUE(other->upload(*large));
            page = small->gpuHandle(other.get());
            own = large->gpuHandle(other.get());
        }
        eng::AutoreleasePool::drain();
        EXPECT_EQ(other->texturesHeld(), 0u);
        EXPECT_EQ(glIsTexture(own), GL_TRUE); // until the next frame
    }
    EXPECT_EQ(glIsTexture(own), GL_FALSE);
    EXPECT_EQ(glIsTexture(page), GL_FALSE);
}

// Two renderers on one texture: the second takes it, the first lets its copy go.
TEST_F(Gles2Renderer, ASecondRendererTakesATextureOver) {
    auto tex = picture();
    std::string why;
    auto second = eng::Gles2Renderer::create(&why);
    ASSERT_TRUE(second) << why;
    ASSERT_TRUE(gpu().upload(*tex));
    ASSERT_TRUE(second->upload(*tex));
    EXPECT_EQ(gpu().texturesHeld(), 0u);
    EXPECT_EQ(second->texturesHeld(), 1u);
    EXPECT_EQ(tex->gpuHandle(&gpu()), 0u);
    EXPECT_NE(tex->gpuHandle(second.get()), 0u);
}

// Small pictures share an atlas page: a run of them, fills among them included, is one draw
// call; a picture over the limit has its own texture and breaks the run; blend and mask still
// split. Texture runs count pictures, as without the atlas.
TEST_F(Gles2Renderer, BatchesRunsOfSmallPicturesFromOneAtlasPage) {
    auto a = solid(255, 0, 0);
    auto b = solid(0, 255, 0);
    std::vector<std::uint8_t> px(600 * 8 * 4, 255);
    eng::RefPtr<eng::Texture> wide(eng::Texture::create(600, 8, px, "wide")); // over the limit
    const auto at = [](float x) { return place(2, 2, 0, x, 50); };
    const struct {
        const char* label;
        Scene scene;
        int drawCalls, textureRuns;
    } cases[] = {
        {"pictures and fills",
         [&](eng::Renderer& r) {
             r.drawTexture(*a, at(0), Color4{}, BlendMode::Normal);
             r.drawTexture(*b, at(20), Color4{}, BlendMode::Normal);
             r.fillRect({0, 0, 10, 10}, {1, 1, 1, 0.5f});
             r.drawTexture(*a, at(30), Color4{}, BlendMode::Normal);
         },
         1, 4},
        {"a large picture between",
         [&](eng::Renderer& r) {
             r.drawTexture(*a, at(0), Color4{}, BlendMode::Normal);
             r.drawTexture(*wide, at(0), Color4{}, BlendMode::Normal);
             r.drawTexture(*b, at(20), Color4{}, BlendMode::Normal);
         },
         3, 3},
        {"a blend change",
         [&](eng::Renderer& r) {
             r.drawTexture(*a, at(0), Color4{}, BlendMode::Normal);
             r.drawTexture(*b, at(10), Color4{}, BlendMode::Additive);
         },
         2, 2},
        {"a mask",
         [&](eng::Renderer& r) {
             r.drawTexture(*a, at(0), Color4{}, BlendMode::Normal);
             r.beginSectorMask({128, 96}, 90, 90);
             r.drawTexture(*b, at(10), Color4{}, BlendMode::Normal);
             r.endMask();
         },
         2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        drawGpu(c.scene);
        EXPECT_EQ(gpu().lastFrame().drawCalls, c.drawCalls);
        EXPECT_EQ(gpu().lastFrame().textureRuns, c.textureRuns);
    }
    EXPECT_EQ(gpu().atlasPages(), 1);
}

// A picture in the atlas samples as its own clamped texture does: its neighbours in the page
// (opaque, of opposite colours) never bleed in, magnified, shrunk, rotated or half a pixel off.
TEST_F(Gles2Renderer, AnAtlasPictureDrawsAsItsOwnTextureDoes) {
    const auto fill = [](int w, int h, std::uint8_t v) {
        return eng::RefPtr<eng::Texture>(eng::Texture::create(
            w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), v), "neighbour"));
    };
    const struct {
        const char* label;
        AffineTransform toFrame;
    } cases[] = {
        {"magnified", place(5.3f, 4.1f, 0, 10, 160)}, {"shrunk", place(0.3f, 0.45f, 0, 100, 60)},
        {"rotated", place(2.5f, 2.5f, 33, 120, 40)},  {"half a pixel off", place(1, 1, 0, 20.5f, 100.5f)},
        {"mirrored", place(-4, 3, 0, 220, 120)},
    };
    std::vector<std::vector<std::uint8_t>> own;
    {
        auto tex = picture();
        gpu().setAtlasLimit(0);
        for (const auto& c : cases) {
            own.push_back(drawGpu(
                [&](eng::Renderer& r) { r.drawTexture(*tex, c.toFrame, Color4{}, BlendMode::Normal); }));
        }
    }
    gpu().setAtlasLimit(eng::Gles2Renderer::kDefaultAtlasLimit);
    // White above and left of it, on its shelf; black after it.
    auto before = fill(30, 30, 255);
    auto tex = picture();
    auto after = fill(30, 30, 0);
    drawGpu([&](eng::Renderer& r) {
        for (eng::Texture* t : {before.get(), tex.get(), after.get()}) {
            r.drawTexture(*t, place(1, 1, 0, 0, 40), Color4{}, BlendMode::Normal);
        }
    });
    ASSERT_EQ(gpu().atlasPages(), 1);
    ASSERT_NE(tex->gpuHandle(&gpu()), 0u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        const auto atlas = drawGpu(
            [&](eng::Renderer& r) { r.drawTexture(*tex, cases[i].toFrame, Color4{}, BlendMode::Normal); });
        const auto a = agree(own[i], atlas, kW, kH);
        EXPECT_LE(a.worstPixel, 1) << a;
    }
}

// A picture that goes frees its place at the next frame, not before: a picture uploaded in the
// frame that still draws the one gone does not overwrite it, the next frame reuses the place,
// and a page with no pictures left is deleted.
TEST_F(Gles2Renderer, AnAtlasPlaceIsFreedAfterTheFrameThatDrewIt) {
    const auto red = [](eng::Renderer& r, eng::Texture& t) {
        r.drawTexture(t, place(10, 10, 0, 0, 40), Color4{}, BlendMode::Normal);
    };
    const auto pixel = [](const std::vector<std::uint8_t>& px, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
        return std::vector<int>{px[i], px[i + 1], px[i + 2]};
    };
    eng::RefPtr<eng::Texture> gone = solid(255, 0, 0);
    ASSERT_TRUE(gpu().upload(*gone));
    const GLuint page = gone->gpuHandle(&gpu());
    EXPECT_EQ(glIsTexture(page), GL_TRUE);
    eng::RefPtr<eng::Texture> green = solid(0, 255, 0);
    gpu().beginFrame({kW, kH});
    red(gpu(), *gone);
    gone = nullptr; // goes mid-frame, after its quad was recorded
    eng::AutoreleasePool::drain();
    gpu().drawTexture(*green, place(10, 10, 0, 100, 40), Color4{}, BlendMode::Normal);
    gpu().endFrame();
    const auto first = m_gpu.read();
    EXPECT_EQ(pixel(first, 20, 20), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(first, 120, 20), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(gpu().texturesHeld(), 1u);
    eng::RefPtr<eng::Texture> blue = solid(0, 0, 255); // may take the red one's place now
    const auto second = drawGpu([&](eng::Renderer& r) {
        red(r, *blue);
        r.drawTexture(*green, place(10, 10, 0, 100, 40), Color4{}, BlendMode::Normal);
    });
    EXPECT_EQ(pixel(second, 20, 20), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(pixel(second, 120, 20), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(gpu().atlasPages(), 1);
    blue = nullptr;
    green = nullptr;
    eng::AutoreleasePool::drain();
    drawGpu([](eng::Renderer&) {});
    EXPECT_EQ(gpu().texturesHeld(), 0u);
    EXPECT_EQ(gpu().atlasPages(), 0);
    EXPECT_EQ(glIsTexture(page), GL_FALSE);
}

} // namespace

#else

TEST(Gles2Renderer, NeedsABuildWithOpenGlEs) {
    GTEST_SKIP() << "this build has no OpenGL ES renderer";
}

#endif
