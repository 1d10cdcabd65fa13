// The desktop Java side on a headless run: console lines, the banner factor and its setting,
// the exit dialog where no window can ask.
#include "run_support.hpp"

#include "bridge/Jvm.hpp"
#include "render/Texture.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using desktop_test::quoted;

// Each test writes a short script, plays it with the built game in a separate headless process,
// and checks the exit status and the printed lines. Where the picture matters, the script also
// saves a screenshot, and the depth of the banner is measured from its bottom row upwards. Script,
// game data and screenshot share one folder per test, so runs do not see each other's settings.
// Without a Java runtime the tests are skipped, not failed.
class JavaSide : public ::testing::Test {
protected:
    void SetUp() override {
        if (!eng::JvmLauncher::available()) {
            GTEST_SKIP() << "no Java runtime on this machine";
        }
    }
    desktop_test::Run play(const std::string& script, const std::string& env = "") {
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before the game opens it.
        std::ofstream(m_dir.file("script.txt")) << script;
        // The environment text goes in unquoted, so the shell takes NAME=value as an assignment
        // for this one command; a value with spaces would need its own quotes.
        return desktop_test::run(env + " " + quoted(desktop_test::binary()) + " --headless --data-dir " +
                                 quoted(m_dir.path()) + " --java-classpath " +
                                 quoted(TRELVASK_JAVA_DESKTOP_CLASSES) + " --script " +
                                 quoted(m_dir.file("script.txt")) + " --trace /dev/null");
    }
    // Rows at the bottom of the picture in the banner's dark edge colour.
    int bannerRows(const std::string& png) {
        eng::RefPtr<eng::Texture> t(eng::Texture::createFromFile(png, "shot"));
        if (!t) {
            // Outside the range of both banner checks, so an unreadable screenshot fails them.
            return -1;
        }
        int rows = 0;
        for (int y = t->height() - 1; y >= 0; --y) {
            const std::uint8_t* p = &t->pixels()[(static_cast<std::size_t>(y) * t->width() + 2) * 4];
            if (std::abs(p[0] - 33) > 3 || std::abs(p[2] - 43) > 3) {
                break;
            }
            ++rows;
        }
        return rows;
    }
    desktop_test::Folder m_dir;
};

TEST_F(JavaSide, AnswersTheBannerFactorAndTheScreensMakeRoomForTheBanner) {
    const std::string shot = m_dir.file("main.png");
    const auto r = play("wait 12\nscreenshot " + shot + "\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("[java] getScaleLevel: banner factor 0.9"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[java] moreGames: more games page"), std::string::npos) << r.out;
    EXPECT_NEAR(bannerRows(shot), 77, 3); // a tenth of 768
}

TEST_F(JavaSide, TheBannerFactorIsASetting) {
    const std::string shot = m_dir.file("main.png");
    const auto r = play("wait 12\nscreenshot " + shot + "\n", "JAVA_TOOL_OPTIONS=-Dtrelvask.banner=0.75");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("[java] getScaleLevel: banner factor 0.75"), std::string::npos) << r.out;
    // A factor of 0.75 leaves a quarter of the height: 0.25 x 768 = 192.
    EXPECT_NEAR(bannerRows(shot), 192, 3);
}

TEST_F(JavaSide, ExitDialogWithoutAWindowCountsAsConfirmed) {
    const auto r = play("wait 13\nkey back\nwait 0.5\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("[java] extiDialog: asking the player to confirm"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[java] extiDialog: no dialog here, exit confirmed"), std::string::npos) << r.out;
}

} // namespace
