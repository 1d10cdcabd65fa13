// Pictures from files: the size at once, the pixels decoded at their first use, a late failure
// reading as transparent with one log line.
#include "scene/SceneTestSupport.hpp"

#include <fstream>
#include <iterator>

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

} // namespace
} // namespace scenetest
