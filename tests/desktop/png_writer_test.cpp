// PNG output: what is written reads back pixel for pixel; an unwritable path says why.
#include "render/PngWriter.hpp"
#include "render/Texture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

TEST(PngWriter, WritesWhatReadsBackExactly) {
    const int w = 7;
    const int h = 3;
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) {
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 11), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>(i * 3), 255});
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("trelvask-png-test-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    std::string error;
    ASSERT_TRUE(eng::writePng(path, w, h, rgba.data(), &error)) << error;
    eng::RefPtr<eng::Texture> back(eng::Texture::createFromFile(path, "back"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), w);
    EXPECT_EQ(back->height(), h);
    EXPECT_EQ(back->pixels(), rgba); // opaque: premultiplying changes nothing
    std::filesystem::remove(path);
}

TEST(PngWriter, RefusesWhatCannotBeWritten) {
    const std::uint8_t px[4] = {1, 2, 3, 255};
    std::string error;
    EXPECT_FALSE(eng::writePng("/nonexistent-folder/x.png", 1, 1, px, &error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(eng::writePng("/tmp/empty.png", 0, 5, px, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
