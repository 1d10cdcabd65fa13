// The documented screenshot script still reaches its five moments and saves each picture.
#include "run_support.hpp"

#include "render/Texture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using desktop_test::quoted;

// Plays one script through the built game in child processes and judges each run by the trace and
// the five pictures it leaves behind. One test looks at the content of a single run: the order of
// the screens, the size of the pictures and that neighbouring ones differ. The other compares two
// runs byte for byte, one of them with every frame drawn. Each run first changes into its own
// folder, so the relative trace name and the pictures land there and not in the tests' working
// directory.
TEST(ScreenshotScript, SavesFivePicturesOfTheScreensItVisits) {
    desktop_test::Folder dir;
    const std::string script = std::string(TRELVASK_SOURCE_DIR) + "/tests/desktop/screenshots.txt";
    const auto r = desktop_test::run("cd " + quoted(dir.path()) + " && " + quoted(desktop_test::binary()) +
                                     " --headless --data-dir " + quoted(dir.path()) + " --script " +
                                     quoted(script) + " --trace trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream trace(dir.file("trace.jsonl"));
    std::stringstream all;
    all << trace.rdbuf();
    std::size_t at = 0;
    for (const char* layer :
         {"Loading_Screen", "Main_Screen", "Level_Screen", "HotelRoomCleaning", "RoomDecoration"}) {
        // Each search starts at the previous match, so the layers must appear in this order; a
        // layer seen only before that point counts as missing.
        at = all.str().find(std::string("\"layer\":\"") + layer + "\"", at);
        ASSERT_NE(at, std::string::npos) << layer << " never shown, or out of order";
    }
    const char* shots[] = {"shot-1-loading.png", "shot-2-main-strip-open.png", "shot-3-level-padlock.png",
                           "shot-4-cleaning-drag.png", "shot-5-decoration-taps.png"};
    // Empty at first, so the first picture passes the comparison as long as it has pixels. Later
    // ones are compared with their direct predecessor only.
    std::vector<std::uint8_t> previous;
    for (const char* name : shots) {
        eng::RefPtr<eng::Texture> t(eng::Texture::createFromFile(dir.file(name), name));
        ASSERT_TRUE(t) << name << " missing or unreadable";
        EXPECT_EQ(t->width(), 1024) << name;
        EXPECT_EQ(t->height(), 768) << name;
        EXPECT_NE(t->pixels(), previous) << name << " shows the same as the one before";
        previous = t->pixels();
    }
}

// Drawing every frame, with the pictures decoded ahead on worker threads as in the window, plays the
// same game and saves the same pictures, byte for byte.
TEST(ScreenshotScript, DrawingEveryFrameChangesNeitherThePlayNorThePictures) {
    const std::string script = std::string(TRELVASK_SOURCE_DIR) + "/tests/desktop/screenshots.txt";
    desktop_test::Folder plain;
    desktop_test::Folder drawn;
    for (const auto* dir : {&plain, &drawn}) {
        // The settings in the folder itself, named alike in both traces.
        const auto r =
            desktop_test::run("cd " + quoted(dir->path()) + " && " + quoted(desktop_test::binary()) +
                              " --headless --data-dir . --script " + quoted(script) + " --trace trace.jsonl" +
                              (dir == &drawn ? " --draw" : ""));
        ASSERT_EQ(r.status, 0) << r.out;
    }
    const auto slurp = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    EXPECT_EQ(slurp(drawn.file("trace.jsonl")), slurp(plain.file("trace.jsonl")));
    for (const char* name : {"shot-1-loading.png", "shot-2-main-strip-open.png", "shot-3-level-padlock.png",
                             "shot-4-cleaning-drag.png", "shot-5-decoration-taps.png"}) {
        const std::string want = slurp(plain.file(name));
        // A file that cannot be opened reads as an empty string, so without this check a picture
        // missing from both runs would count as equal.
        ASSERT_FALSE(want.empty()) << name;
        // Compared inside EXPECT_TRUE so that a mismatch prints the name and not two pictures'
        // worth of binary data.
        EXPECT_TRUE(slurp(drawn.file(name)) == want) << name << " differs when every frame is drawn";
    }
}

} // namespace
