// Inputs the fuzzers found: a picture header claiming gigabytes and script coordinates beyond float range.
#include "Script.h"

#include "core/Ref.hpp"
#include "render/Texture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::uint32_t crc(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) {
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return ~c;
}

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc(type + data));
}

/// A PNG whose header says `w` x `h` RGBA but which holds only a few bytes of pixels.
std::string pngClaiming(std::uint32_t w, std::uint32_t h) {
    const std::string ihdr = be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
    // zlib stream of a few zero bytes.
    const std::string idat("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) +
           chunk("IEND", "");
}

struct Claim {
    std::uint32_t w;
    std::uint32_t h;
};

class PictureHeader : public ::testing::TestWithParam<Claim> {};

TEST_P(PictureHeader, HugeClaimIsRefusedWithoutAllocatingIt) {
    const auto path =
        std::filesystem::temp_directory_path() / ("trelvask-huge-" + std::to_string(::getpid()) + ".png");
    std::ofstream(path, std::ios::binary) << pngClaiming(GetParam().w, GetParam().h);
    EXPECT_EQ(eng::Texture::createFromFile(path.string(), "huge.png"), nullptr);
    eng::AutoreleasePool::drain();
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Limits, PictureHeader,
                         ::testing::Values(Claim{30000, 30000}, Claim{8193, 1}, Claim{1, 8193},
                                           Claim{1000000, 1000000}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST(PictureHeader, LargestAllowedSideStillLoads) {
    const auto path =
        std::filesystem::temp_directory_path() / ("trelvask-wide-" + std::to_string(::getpid()) + ".png");
    // 8192 x 1: one filter byte and 8192 zero pixels, deflated as stored blocks.
    std::string raw(1 + 8192 * 4, '\0');
    std::string z("\x78\x01", 2);
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z += raw.substr(at, n);
    }
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    z += be32((b << 16) | a);
    const std::string ihdr = be32(8192) + be32(1) + std::string("\x08\x06\x00\x00\x00", 5);
    std::ofstream(path, std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) + chunk("IEND", "");
    eng::Texture* tex = eng::Texture::createFromFile(path.string(), "wide.png");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 8192);
    eng::AutoreleasePool::drain();
    std::filesystem::remove(path);
}

TEST(ScriptNumbers, CoordinatesBeyondFloatRangeAreRefusedWithTheirLine) {
    const char* cases[] = {"tap 1e39 10\n", "tap 10 -1e39\n",
                           "down 888888888888888888888888888888888888888888100 1 1\n", "drag 0 0 4e38 0 3\n"};
    for (const char* text : cases) {
        std::vector<app::Command> out;
        std::string error;
        EXPECT_FALSE(app::parseScript(text, "s.txt", out, error)) << text;
        EXPECT_EQ(error.rfind("s.txt:1: ", 0), 0u) << error;
    }
    std::vector<app::Command> out;
    std::string error;
    ASSERT_TRUE(app::parseScript("tap 3.4e38 -3.4e38\n", "s.txt", out, error)) << error;
    EXPECT_FLOAT_EQ(out[0].at.x, 3.4e38f);
}

} // namespace
