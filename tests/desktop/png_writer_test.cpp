// PNG output: what is written reads back pixel for pixel; an unwritable path says why and never
// loses what was there.
#include "render/PngWriter.hpp"
#include "render/Texture.hpp"
#include "support/Child.hpp"
#include "support/RunBinary.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Exercises eng::writePng by reading its pictures back through eng::Texture, by giving it paths
// and sizes it must refuse, and by making it fail over an existing picture. Writes that could
// block, or that need process-wide limits changed, run in a child process, which returns its
// verdict as an exit status, 0 being the expected outcome. The fixture's folder belongs to one
// test, so an unexpected entry in it afterwards reveals a temporary file that was not cleaned up.
TEST(PngWriter, WritesWhatReadsBackExactly) {
    const int w = 7;
    const int h = 3;
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) {
        // The channels step differently, so swapped channels or shifted rows would show. The last
        // pixel, i = 20, is 220, 235, 60: nothing wraps past a byte.
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 11), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>(i * 3), 255});
    }
    // The process id keeps test processes running at the same time from sharing one file.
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
    // Cleared so that the message of the first refusal cannot satisfy the check on the second,
    // where the width of 0 is at fault and not the folder.
    error.clear();
    EXPECT_FALSE(eng::writePng("/tmp/empty.png", 0, 5, px, &error));
    EXPECT_FALSE(error.empty());
}

// --- a screenshot aimed where it cannot be written -------------------------------------------------

class PngTarget : public ::testing::Test {
protected:
    [[nodiscard]] std::string at(const std::string& name) const { return m_dir.file(name); }
    /// Files the writer left in the folder besides `keep`.
    [[nodiscard]] int leftovers(const std::string& keep) const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(m_dir.path())) {
            n += e.path().filename() != keep ? 1 : 0;
        }
        return n;
    }
    test_support::TempFolder m_dir{"trelvask-png"};
    const std::uint8_t m_px[4] = {10, 20, 30, 255};
};

// Whatever stands at the target that is no picture is left as it is, and nothing blocks (each case
// runs in a child with a deadline: a FIFO without a reader would block a plain open).
TEST_F(PngTarget, ANonRegularTargetIsRefusedAndLeftAsItIs) {
    namespace fs = std::filesystem;
    // One kind of obstacle: make puts it at the path and returns false where this machine does not
    // allow it, still tells whether it is there unchanged. Lambdas without captures convert to
    // these plain function pointers.
    struct Case {
        const char* name;
        bool (*make)(const std::string& path);
        bool (*still)(const std::string& path);
    };
    const Case cases[] = {
        {"link_to_dev_full", [](const std::string& p) { return ::symlink("/dev/full", p.c_str()) == 0; },
         [](const std::string& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/full"; }},
        {"device_node",
         [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; },
         [](const std::string& p) { return fs::is_character_file(p); }},
        {"fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
         [](const std::string& p) { return fs::is_fifo(p); }},
        {"folder", [](const std::string& p) { return fs::create_directory(p); },
         [](const std::string& p) { return fs::is_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = at(std::string(c.name) + ".png");
        if (!c.make(path)) {
            continue; // a device node needs root
        }
        const int status = test_support::inChild(
            [&] {
                // The message exists only in the child, so it is checked there and just the exit
                // status crosses back.
                std::string error;
                const bool ok = eng::writePng(path, 1, 1, m_px, &error);
                return !ok && error.find("not a regular file") != std::string::npos ? 0 : 1;
            },
            10);
        EXPECT_EQ(status, 0) << "1: not refused, -1: it blocked";
        EXPECT_TRUE(c.still(path)) << "the target was deleted or replaced";
    }
    // The obstacles themselves should be all that remains. With four cases that is 4 entries for
    // root and 3 for other users, whose device node was skipped.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.path()), fs::directory_iterator()),
              std::distance(std::begin(cases), std::end(cases)) - (::geteuid() == 0 ? 0 : 1))
        << "a temp file was left";
}

// A write that fails half-way (a full disk) reports why and leaves the old picture intact.
TEST_F(PngTarget, AFailedWriteKeepsTheOldPicture) {
    const std::string path = at("shot.png");
    std::string error;
    ASSERT_TRUE(eng::writePng(path, 1, 1, m_px, &error)) << error;
    // Kept as file bytes, not pixels, so even a rewrite of the same picture in another encoding
    // would be noticed.
    const std::string before = test_support::slurp(path);
    std::vector<std::uint8_t> big(64 * 64 * 4, 0x5a);
    const int status = test_support::inChild([&] {
        // By default, passing the file size limit kills the process with this signal; ignored, the
        // write returns an error that the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Stands in for a full disk. A PNG's signature and header chunk alone take 8 + 25 = 33
        // bytes, so a limit of 16 cuts the write short however well the picture compresses. The
        // limit holds for the whole process, hence the child.
        rlimit lim{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        std::string e;
        const bool ok = eng::writePng(path, 64, 64, big.data(), &e);
        return !ok && e.find(path) != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test_support::slurp(path), before);
    EXPECT_EQ(leftovers("shot.png"), 0);
}

// The two pictures differ in size, so a width of 2 on reading back can only come from the second
// write.
TEST_F(PngTarget, ASuccessfulWriteReplacesTheOldPictureAndLeavesNoTemp) {
    const std::string path = at("shot.png");
    std::string error;
    ASSERT_TRUE(eng::writePng(path, 1, 1, m_px, &error)) << error;
    std::vector<std::uint8_t> two(2 * 2 * 4, 200);
    ASSERT_TRUE(eng::writePng(path, 2, 2, two.data(), &error)) << error;
    eng::RefPtr<eng::Texture> back(eng::Texture::createFromFile(path, "replaced"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 2);
    EXPECT_EQ(leftovers("shot.png"), 0);
}

} // namespace
