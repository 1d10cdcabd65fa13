// The window and the whole desktop game; these need a display (CI runs them under Xvfb).
#include "run_support.hpp"

#include "bridge/Jvm.hpp"
#include "platform/sdl/SdlPlatform.hpp"
#include "platform/sdl/detail/SdlInput.hpp"
#include "platform/sdl/detail/SdlWindow.hpp"
#include "storage/SettingsStore.hpp"

#if TRELVASK_HAVE_GLES2
#include "render/gles2/Gles2Renderer.hpp"

#include <GLES2/gl2.h>
#endif

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using desktop_test::quoted;

bool haveDisplay() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

TEST(FramePacing, OneStepPerFrameAndNoCatchingUpAfterAStall) {
    const double step = 1.0 / 60.0;
    const struct {
        double due, now, next;
    } table[] = {
        {10.0, 9.99, 10.0 + step},  // early: wait for the next step
        {10.0, 10.05, 10.0 + step}, // a little late: keep the rhythm, catch up
        {10.0, 10.5, 10.5},         // a stall: start again from now
    };
    for (const auto& row : table) {
        EXPECT_DOUBLE_EQ(eng::SdlPlatform::nextFrameDue(row.due, row.now), row.next) << row.now;
    }
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) {
            GTEST_SKIP() << "no display (run under xvfb-run)";
        }
    }
};

TEST_F(Window, OpensResizableWithItsTitleAndSize) {
    std::string error;
    std::unique_ptr<eng::SdlWindow> w(eng::SdlWindow::create("Trelvask", 1024, 768, &error));
    ASSERT_TRUE(w) << error;
    EXPECT_EQ(w->title(), "Trelvask");
    EXPECT_EQ(w->size(), (eng::Size{1024, 768}));
    EXPECT_NE(SDL_GetWindowFlags(SDL_GetWindowFromID(w->id())) & SDL_WINDOW_RESIZABLE, 0u);
    std::vector<std::uint8_t> frame(64 * 48 * 4, 200);
    w->present(frame.data(), 64, 48);
    w->present(frame.data(), 32, 24); // a new size makes a new texture
}

#if TRELVASK_HAVE_GLES2
// The window's own OpenGL ES 2.0 context: the GPU renderer draws into its framebuffer.
TEST_F(Window, DrawsThroughOpenGlEs) {
    std::string error;
    std::unique_ptr<eng::SdlWindow> w(eng::SdlWindow::createGles("Trelvask", 320, 240, &error));
    ASSERT_TRUE(w) << error;
    EXPECT_TRUE(w->isGles());
    std::unique_ptr<eng::Gles2Renderer> gpu(eng::Gles2Renderer::create(&error));
    ASSERT_TRUE(gpu) << error;
    const eng::Size pixels = w->drawableSize();
    gpu->setSurfacePixels(static_cast<int>(pixels.width), static_cast<int>(pixels.height));
    gpu->beginFrame({320, 240});
    gpu->fillRect({0, 0, 160, 240}, {1, 0, 0, 1});      // left half red
    gpu->fillRect({160, 0, 160, 120}, {0, 0, 1, 0.5f}); // top right half-strength blue
    gpu->endFrame();
    EXPECT_EQ(gpu->lastFrame().drawCalls, 1);
    // Read back before the swap; GL's rows go up from the bottom.
    const auto at = [&](float fx, float fy) {
        std::uint8_t p[4] = {};
        const int x = static_cast<int>(fx * pixels.width);
        const int y = static_cast<int>((1.0f - fy) * pixels.height);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0.25f, 0.5f), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(0.75f, 0.25f), (std::vector<int>{0, 0, 128}));
    EXPECT_EQ(at(0.75f, 0.75f), (std::vector<int>{0, 0, 0}));
    w->swap();
    gpu.reset(); // before the context goes
}
#endif

// Which renderer the window uses is one log line: the GPU by default, software when asked,
// software with the reason when no GL ES context can be had (here: GL cannot be loaded).
TEST_F(Window, SaysWhichRendererItDrawsWith) {
    const struct {
        const char* env;
        const char* flags;
        const char* says;
    } cases[] = {
        {"", "", "Renderer: OpenGL ES 2.0 ("},
        {"", "--renderer gles", "Renderer: OpenGL ES 2.0 ("},
        {"", "--renderer software", "Renderer: software ("},
        {"SDL_OPENGL_LIBRARY=/nonexistent/libGL.so.1 ", "", "; no OpenGL ES: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env) + c.flags);
        desktop_test::Folder data;
        const auto r =
            desktop_test::run(std::string("SDL_AUDIODRIVER=dummy ") + c.env +
                              "timeout --preserve-status -s TERM 2 " + quoted(desktop_test::binary()) + " " +
                              c.flags + " --data-dir " + quoted(data.path()) + " --verbose");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        std::size_t lines = 0;
        for (std::size_t at = r.out.find("Renderer: "); at != std::string::npos;
             at = r.out.find("Renderer: ", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, 1u) << r.out;
    }
}

// The game in its window: it launches, draws, and a request to close (SIGTERM reaches SDL as a
// quit) ends it cleanly with the store written.
TEST_F(Window, GamePlaysAndClosesCleanlyWithTheStoreWritten) {
    desktop_test::Folder data;
    const auto r = desktop_test::run("SDL_AUDIODRIVER=dummy timeout --preserve-status -s TERM 3 " +
                                     quoted(desktop_test::binary()) + " --data-dir " + quoted(data.path()) +
                                     " --verbose");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("dovrin and"), std::string::npos) << r.out; // it launched
    std::ifstream settings(data.file("settings.txt"));
    ASSERT_TRUE(settings.good()) << "no settings written in " << data.path();
    std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("temp"), std::string::npos) << text;
}

// --- the exit question --------------------------------------------------------------------------

/// A stand-in for the box's process: a shell script that notes its pid, waits, and answers.
class ConfirmBox : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        if (IsSkipped()) {
            return;
        }
        std::string error;
        m_window.reset(eng::SdlWindow::create("Trelvask", 320, 240, &error));
        ASSERT_TRUE(m_window) << error;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        eng::SdlWindow::setConfirmBoxProgram("");
        m_window.reset();
    }
    /// The box waits `seconds`, then exits with `answer` (0 yes, 1 no).
    void box(double seconds, int answer) {
        const std::string script =
            m_dir.write("box.sh", "#!/bin/sh\necho $$ > '" + m_dir.file("pid") + "'\nsleep " +
                                      std::to_string(seconds) + "\nexit " + std::to_string(answer) + "\n");
        ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        eng::SdlWindow::setConfirmBoxProgram(script);
    }
    /// The box's pid once it runs (0 if it never started).
    pid_t boxPid() const {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(m_dir.file("pid"));
            pid_t pid = 0;
            if (in >> pid && pid > 0) {
                return pid;
            }
            SDL_Delay(10);
        }
        return 0;
    }
    static void pushEscape() {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            e.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&e);
        }
    }
    static int queued(Uint32 first, Uint32 last) {
        SDL_PumpEvents();
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, first, last);
    }
    desktop_test::Folder m_dir;
    std::unique_ptr<eng::SdlWindow> m_window;
};

TEST_F(ConfirmBox, TheBoxAnswersYesOrNo) {
    box(0, 0);
    EXPECT_TRUE(m_window->confirm("Trelvask", "Leave?"));
    box(0, 1);
    EXPECT_FALSE(m_window->confirm("Trelvask", "Leave?"));
}

// Back pressed three times while the box is open: the box answers no, and no Back is left for the
// game (each would ask again).
TEST_F(ConfirmBox, BackPressedWhileTheBoxIsOpenIsDropped) {
    box(0.6, 1);
    std::thread player([this] {
        if (boxPid() != 0) {
            for (int i = 0; i < 3; ++i) {
                pushEscape();
            }
        }
    });
    EXPECT_FALSE(m_window->confirm("Trelvask", "Leave?"));
    player.join();
    EXPECT_EQ(queued(SDL_KEYDOWN, SDL_KEYUP), 0) << "a Back pressed with the box open reached the game";
    EXPECT_EQ(queued(SDL_QUIT, SDL_QUIT), 0);
}

enum class QuitBy { SdlQuit, Sigterm, CloseButton };

class ConfirmBoxQuit : public ConfirmBox, public ::testing::WithParamInterface<QuitBy> {};

// A quit while the box is open: the box goes at once (it would wait 30 s), the answer is no, and the
// quit is still there for the frame loop, which then ends the game with the store written.
TEST_P(ConfirmBoxQuit, EndsTheBoxAtOnceAndStaysQueued) {
    box(30, 0);
    const std::uint32_t windowId = m_window->id();
    pid_t pid = 0;
    std::thread system([&] {
        pid = boxPid();
        if (pid == 0) {
            return;
        }
        pushEscape();
        switch (GetParam()) {
        case QuitBy::SdlQuit: {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            break;
        }
        case QuitBy::Sigterm:
            ::kill(::getpid(), SIGTERM); // SDL turns it into SDL_QUIT
            break;
        case QuitBy::CloseButton: {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = windowId;
            SDL_PushEvent(&e);
            break;
        }
        }
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_window->confirm("Trelvask", "Leave?"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    system.join();
    ASSERT_NE(pid, 0) << "the box never started";
    EXPECT_LT(seconds, 10.0) << "the quit waited for the box";
    EXPECT_NE(::kill(pid, 0), 0) << "the box is still there";
    EXPECT_EQ(queued(SDL_KEYDOWN, SDL_KEYUP), 0);
    // The frame loop sees the quit next.
    eng::SdlInput input;
    struct : eng::InputSink {
        void deliver(const eng::InputEvent&) override {}
    } sink;
    bool quitSeen = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        quitSeen = quitSeen || input.handle(e, m_window->size(), sink) == eng::WindowSignal::Quit;
    }
    EXPECT_TRUE(quitSeen);
}

/// Processes whose command line holds `part`.
int processesWith(const std::string& part) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        // A process that ends while we read it fails the read (ESRCH), which libstdc++ throws.
        try {
            std::ifstream in(e.path() / "cmdline", std::ios::binary);
            const std::string cmd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            n += cmd.find(part) != std::string::npos ? 1 : 0;
        } catch (const std::ios_base::failure&) {
        }
    }
    return n;
}

// The game's own box (SDL's, which forks a process of its own to draw it): a quit takes every
// process of the box with it.
TEST_F(ConfirmBox, TheGamesOwnBoxGoesWithAQuitProcessesAndAll) {
    eng::SdlWindow::setConfirmBoxProgram(desktop_test::binary());
    const std::string title = "Trelvask box test " + std::to_string(::getpid());
    std::thread system([] {
        SDL_Delay(1500);
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    });
    const auto t0 = std::chrono::steady_clock::now();
    const bool yes = m_window->confirm(title.c_str(), "Leave?");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    system.join();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (seconds < 1.0) {
        GTEST_SKIP() << "no message box can be shown on this display (its fonts are missing: xfonts-base)";
    }
    EXPECT_FALSE(yes);
    EXPECT_LT(seconds, 10.0);
    SDL_Delay(100);
    EXPECT_EQ(processesWith(title), 0) << "a process of the box outlived the quit";
}

/// Keys and pointer moves sent to the X server as if from the keyboard (XTest, opened at run time).
class FakeInput {
public:
    explicit FakeInput(const std::string& display) {
        m_x11 = ::dlopen("libX11.so.6", RTLD_NOW);
        m_xtst = ::dlopen("libXtst.so.6", RTLD_NOW);
        if (!m_x11 || !m_xtst) {
            return;
        }
        open = reinterpret_cast<void* (*)(const char*)>(::dlsym(m_x11, "XOpenDisplay"));
        close = reinterpret_cast<int (*)(void*)>(::dlsym(m_x11, "XCloseDisplay"));
        sync = reinterpret_cast<int (*)(void*, int)>(::dlsym(m_x11, "XSync"));
        keycode =
            reinterpret_cast<unsigned char (*)(void*, unsigned long)>(::dlsym(m_x11, "XKeysymToKeycode"));
        key = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
            ::dlsym(m_xtst, "XTestFakeKeyEvent"));
        motion = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(
            ::dlsym(m_xtst, "XTestFakeMotionEvent"));
        if (open && close && sync && keycode && key && motion) {
            m_display = open(display.c_str());
        }
    }
    ~FakeInput() {
        if (m_display) {
            close(m_display);
        }
    }
    [[nodiscard]] bool ok() const { return m_display != nullptr; }
    void pointerAt(int x, int y) {
        motion(m_display, -1, x, y, 0);
        sync(m_display, 0);
    }
    void escape() {
        const unsigned code = keycode(m_display, 0xff1b); // XK_Escape
        key(m_display, code, 1, 0);
        key(m_display, code, 0, 0);
        sync(m_display, 0);
    }

private:
    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    void* m_display = nullptr;
    void* (*open)(const char*) = nullptr;
    int (*close)(void*) = nullptr;
    int (*sync)(void*, int) = nullptr;
    unsigned char (*keycode)(void*, unsigned long) = nullptr;
    int (*key)(void*, unsigned, int, unsigned long) = nullptr;
    int (*motion)(void*, int, int, int, unsigned long) = nullptr;
};

// The whole game with the desktop Java side: Back on the loading screen opens the exit question;
// more Back keys meanwhile ask nothing more; SIGTERM ends the game at once, the store written and
// the box gone.
TEST(ExitQuestion, WithTheQuestionOpenBackAsksNothingMoreAndSigtermQuits) {
    if (!eng::JvmLauncher::available()) {
        GTEST_SKIP() << "no Java runtime on this machine";
    }
    const desktop_test::OwnDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    FakeInput x(display.name());
    if (!x.ok()) {
        GTEST_SKIP() << "no XTest on this display";
    }
    desktop_test::Folder data;
    const std::string out = data.file("out.txt");
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("DISPLAY", display.name().c_str(), 1);
        std::freopen(out.c_str(), "w", stdout);
        ::dup2(::fileno(stdout), 2);
        const std::string bin = desktop_test::binary();
        ::execl(bin.c_str(), bin.c_str(), "--data-dir", data.path().c_str(), "--java-classpath",
                TRELVASK_JAVA_DESKTOP_CLASSES, "--verbose", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto said = [&](const std::string& what) {
        const std::string text = test_support::slurp(out);
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    const auto waitFor = [](auto done, int ms) {
        for (int t = 0; t < ms; t += 20) {
            if (done()) {
                return true;
            }
            SDL_Delay(20);
        }
        return false;
    };
    int status = -1;
    // Every wait below is on what the game did, with deadlines far past what any machine
    // needs: the windows that were here (2 s, 500 ms) failed with every core busy.
    const auto stop = [&] {
        if (!waitFor([&] { return ::waitpid(game, &status, WNOHANG) == game; }, 60000)) {
            ::kill(game, SIGKILL);
            ::waitpid(game, &status, 0);
            return false;
        }
        return true;
    };
    // Frames run once the loading screen asks for the banner factor (at 0.5 s).
    ASSERT_TRUE(waitFor([&] { return said("[java] getScaleLevel") > 0; }, 60000)) << test_support::slurp(out);
    // The window is centred on the screen; the box, when it comes, at the screen's centre too.
    x.pointerAt(300, 300);
    bool asked = false;
    // A key before the window maps is lost: Escape again until the game asks (one more while it
    // asks is one the test below would see asked about).
    for (int attempt = 0; attempt < 30 && !asked; ++attempt) {
        x.escape();
        asked = waitFor([&] { return said("extiDialog: asking the player to confirm") > 0; }, 2000);
    }
    if (!asked) {
        ::kill(game, SIGKILL);
        ::waitpid(game, &status, 0);
        FAIL() << "Back did not ask the exit question: " << test_support::slurp(out);
    }
    // The box is up (its process runs), or it could not be shown and the game says the player stays.
    const bool shown = waitFor(
        [&] {
            return processesWith(eng::SdlWindow::kConfirmBoxFlag) > 0 ||
                   said("extiDialog: the player stays") > 0;
        },
        60000);
    if (said("extiDialog: the player stays") > 0) {
        ::kill(game, SIGTERM);
        stop();
        GTEST_SKIP() << "no message box can be shown on this display (its fonts are missing: xfonts-base)";
    }
    ASSERT_TRUE(shown) << "the exit question's box never started: " << test_support::slurp(out);
    for (int i = 0; i < 3; ++i) {
        x.escape();
        SDL_Delay(100);
    }
    SDL_Delay(300);
    ::kill(game, SIGTERM);
    ASSERT_TRUE(stop()) << "SIGTERM did not end the game with its exit question open";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << test_support::slurp(out);
    EXPECT_EQ(said("[java] extiDialog: asking the player to confirm"), 1) << test_support::slurp(out);
    EXPECT_TRUE(waitFor([] { return processesWith(eng::SdlWindow::kConfirmBoxFlag) == 0; }, 30000))
        << "the box outlived the game";
    eng::SettingsStore::Map stored;
    std::string error;
    ASSERT_TRUE(eng::SettingsStore::parse(test_support::slurp(data.file("settings.txt")), stored, &error))
        << error;
    EXPECT_EQ(stored["temp"], 1);
}

std::string quitName(const ::testing::TestParamInfo<QuitBy>& info) {
    switch (info.param) {
    case QuitBy::SdlQuit:
        return "SdlQuit";
    case QuitBy::Sigterm:
        return "Sigterm";
    case QuitBy::CloseButton:
        return "CloseButton";
    }
    return "unknown";
}

INSTANTIATE_TEST_SUITE_P(Quit, ConfirmBoxQuit,
                         ::testing::Values(QuitBy::SdlQuit, QuitBy::Sigterm, QuitBy::CloseButton), quitName);

TEST(NoDisplay, TheGameSaysSoInOneLineWithTheHeadlessCommand) {
    const auto r =
        desktop_test::run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " +
                          quoted(desktop_test::binary()));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("--headless --script"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

} // namespace
