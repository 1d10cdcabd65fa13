// Hostile loader input: a picture header claiming gigabytes, script numbers beyond float range or
// too close to 0, endless scripts and lines.
#include "Script.hpp"

#include "core/Ref.hpp"
#include "render/Texture.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table.
std::uint32_t crc(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) {
            // `0u - (c & 1u)` is all ones when the low bit is set and 0 otherwise, so the
            // polynomial is mixed in only for a 1 bit.
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return ~c;
}

// PNG stores its integers high byte first: 8192, which is 0x2000, becomes 00 00 20 00.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The length counts the data alone, but the checksum covers the type as well.
std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc(type + data));
}

/// A PNG whose header says `w` x `h` RGBA but which holds only a few bytes of pixels.
std::string pngClaiming(std::uint32_t w, std::uint32_t h) {
    // The explicit length keeps the zero bytes, at which a plain C string would end.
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

// Holds the TEST_P cases only; the plain TEST of the same name below does not use this class.
class PictureHeader : public ::testing::TestWithParam<Claim> {};

TEST_P(PictureHeader, HugeClaimIsRefusedWithoutAllocatingIt) {
    const auto path =
        std::filesystem::temp_directory_path() / ("trelvask-huge-" + std::to_string(::getpid()) + ".png");
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // it is loaded.
    std::ofstream(path, std::ios::binary) << pngClaiming(GetParam().w, GetParam().h);
    EXPECT_EQ(eng::Texture::createFromFile(path.string(), "huge.png"), nullptr);
    eng::AutoreleasePool::drain();
    std::filesystem::remove(path);
}

// 30000 x 30000 at 4 bytes a pixel would take 3.6 GB. The 8193 cases are tiny in area but one past
// the allowed side, once for the width and once for the height.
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
    // A stored block gives its length in 16 bits, hence the step of 65535. Here `raw` has 32769
    // bytes, so one block, marked as last, holds it all.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z += static_cast<char>(last ? 1 : 0);
        // The length goes low byte first, then its complement: 32769 is 0x8001, written 01 80 FE
        // 7F.
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z += raw.substr(at, n);
    }
    // Adler-32 of the uncompressed bytes, which ends a zlib stream. With only zeros `a` stays 1
    // and `b` grows by 1 a byte, to 32769.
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
    // Read before the pool is drained, as `tex` must not be relied on afterwards.
    EXPECT_EQ(tex->width(), 8192);
    eng::AutoreleasePool::drain();
    std::filesystem::remove(path);
}

TEST(ScriptNumbers, CoordinatesBeyondFloatRangeAreRefusedWithTheirLine) {
    // Each value fits a double and overflows only as a float, whose largest value is about
    // 3.4028e38. The bad number sits in a different argument from case to case.
    const char* cases[] = {"tap 1e39 10\n", "tap 10 -1e39\n",
                           "down 888888888888888888888888888888888888888888100 1 1\n", "drag 0 0 4e38 0 3\n"};
    for (const char* text : cases) {
        std::vector<app::Command> out;
        std::string error;
        EXPECT_FALSE(app::parseScript(text, "s.txt", out, &error)) << text;
        // rfind with position 0 matches at the start only, so this is a prefix test.
        EXPECT_EQ(error.rfind("s.txt:1: ", 0), 0u) << error;
    }
    std::vector<app::Command> out;
    std::string error;
    // Just inside the float range on both sides, so the limit does not refuse too early.
    ASSERT_TRUE(app::parseScript("tap 3.4e38 -3.4e38\n", "s.txt", out, &error)) << error;
    EXPECT_FLOAT_EQ(out[0].at.x, 3.4e38f);
}

// A denormal is a number, but not one a script means: the message says what is wrong with it.
TEST(ScriptNumbers, DenormalsAndWhitespaceAreRefusedSayingWhy) {
    // The first two lie below the smallest normal double, about 2.2e-308, and 1e309 above the
    // largest. In the last, the form feed separates 1 from 2, which gives tap three arguments.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"tap 1e-320 10\n", "'1e-320' is too close to 0"},
        {"wait 2e-310\n", "'2e-310' is too close to 0"},
        {"tap 10 1e309\n", "'1e309' is out of range"},
        {"tap 1\f2 3\n", "too many arguments to tap"},
    };
    for (const auto& c : cases) {
        std::vector<app::Command> out;
        std::string error;
        EXPECT_FALSE(app::parseScript(c.text, "s.txt", out, &error)) << c.text;
        EXPECT_EQ(error.rfind("s.txt:1: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::vector<app::Command> out;
    std::string error;
    // Vertical tab and form feed part words as a space does, so this reads as tap 1 2.
    ASSERT_TRUE(app::parseScript("tap\v1\f2\n", "s.txt", out, &error)) << error;
    EXPECT_FLOAT_EQ(out[0].at.y, 2.0f);
}

// A pipe that never ends is refused at the size limit, after a bounded read.
TEST(ScriptSize, AnEndlessPipeIsRefusedWithItsLine) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Without this the write after the read end closes would kill the whole test process instead
    // of returning an error. It must come before the writer starts.
    std::signal(SIGPIPE, SIG_IGN);
    // Needs its own thread: a pipe holds a limited amount, so writing and reading in one thread
    // would block.
    std::thread writer([fd = fds[1]] {
        const std::string line = "frames 0 # and so on\n";
        while (::write(fd, line.data(), line.size()) > 0) {
        }
        ::close(fd);
    });
    std::vector<app::Command> out;
    std::string error;
    const std::string path = "/dev/fd/" + std::to_string(fds[0]);
    EXPECT_FALSE(app::loadScript(path, out, &error));
    ::close(fds[0]); // the writer's next write fails
    // Joined only after the read end is closed; before that the writer could wait on a full pipe
    // for ever.
    writer.join();
    EXPECT_EQ(error.rfind(path + ":399458: script longer than 8388608 bytes", 0), 0u) << error;
}

TEST(ScriptSize, ALineOverTheLimitIsRefusedAndOneAtItIsFine) {
    std::vector<app::Command> out;
    std::string error;
    // "frames 1 #" is 10 characters, so the line has exactly kMaxLineBytes; the newline added
    // below does not count.
    const std::string atLimit = "frames 1 #" + std::string(app::kMaxLineBytes - 10, 'x');
    EXPECT_TRUE(app::parseScript(atLimit + "\n", "s.txt", out, &error)) << error;
    EXPECT_FALSE(app::parseScript("wait 1\n" + atLimit + "x\n", "s.txt", out, &error));
    EXPECT_EQ(error, "s.txt:2: line longer than 4096 bytes");
}

} // namespace
