// Shared fixture of the game tests: a fresh headless game per test, launched the way the app starts.
#pragma once

#include "Globals.hpp"
#include "support/TempFolder.hpp"

#include "audio/AudioEngine.hpp"
#include "bridge/Jni.hpp"
#include "core/Device.hpp"
#include "core/Log.hpp"
#include "core/Random.hpp"
#include "core/Trace.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "scene/Application.hpp"
#include "scene/Director.hpp"
#include "scene/Node.hpp"
#include "scene/Scene.hpp"
#include "storage/SettingsStore.hpp"

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game_test {

struct StartOptions {
    eng::Size frame{1024, 768};
    std::uint32_t seed = 20240607;
    /// Device language ("en" keeps the tests independent of the machine's locale).
    std::string language = "en";
    /// False: the runtime is fresh but no application runs (probe screens, own launches).
    bool launch = true;
};

/// Per test: a fresh HeadlessRuntime with its trace attached, a fresh data folder, the shared
/// globals at their start values, a fixed random seed, the audio's recording backend emptied,
/// a log capture, and the game launched through the native entry (as a Java app would).
///
///     class MyTest : public game_test::GameFixture {};
///     TEST_F(MyTest, Something) {
///         ASSERT_TRUE(advanceTo("Main_Screen"));
///         runtime().tap(centreOf("Setting_Play-Button.png"));
///     }
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    /// Starts a new run on the same data folder (stops the running one first).
    void start(const StartOptions& options = {}) {
        stop();
        m_options = options;
        resetSharedGlobals();
        eng::SettingsStore::setDataDir(m_dataDir.path());
        eng::SettingsStore::instance().reset();
        eng::AudioEngine::instance().reset();
        eng::Device::setLanguageOverride(options.language);
        eng::Random::seed(options.seed);
        m_runtime = std::make_unique<eng::HeadlessRuntime>(options.frame);
        m_log = std::make_unique<eng::log::Capture>();
        if (options.launch) {
            launch();
        }
    }

    /// The native entry creates the delegate; the runtime launches it.
    bool launch() {
        JNI_OnLoad(eng::jni::javaVM(), nullptr);
        eng::Application* app = eng::Application::instance();
        return app != nullptr && m_runtime->launch(*app);
    }

    /// Ends the run: runtime torn down, delegate deleted. The data folder stays.
    void stop() {
        m_log.reset();
        m_runtime.reset();
        JNI_OnUnload(eng::jni::javaVM(), nullptr);
    }

    [[nodiscard]] eng::HeadlessRuntime& runtime() { return *m_runtime; }
    [[nodiscard]] eng::Director& director() { return eng::Director::instance(); }
    [[nodiscard]] eng::Trace& trace() { return m_runtime->trace(); }
    [[nodiscard]] eng::log::Capture& log() { return *m_log; }
    [[nodiscard]] eng::SettingsStore& store() { return eng::SettingsStore::instance(); }
    [[nodiscard]] eng::AudioEngine& audio() { return eng::AudioEngine::instance(); }
    [[nodiscard]] const std::string& dataDir() const { return m_dataDir.path(); }
    [[nodiscard]] eng::Size winSize() { return director().winSize(); }

    // --- the running scene (a transition's incoming scene)
    [[nodiscard]] eng::Node* findByPicture(const std::string& file) const {
        return m_runtime->findByPicture(file);
    }
    [[nodiscard]] std::vector<eng::Node*> findAllByPicture(const std::string& file) const {
        return m_runtime->findAll([&](eng::Node* n) { return n->pictureName() == file; });
    }
    [[nodiscard]] eng::Node* findByClass(const std::string& name) const {
        return m_runtime->findByClass(name);
    }
    /// World point at the centre of the first node showing `file` (fails the test if none).
    [[nodiscard]] eng::Vec2 centreOf(const std::string& file) const {
        eng::Node* n = findByPicture(file);
        EXPECT_NE(n, nullptr) << "no node shows " << file;
        return n ? eng::HeadlessRuntime::centreOf(n) : eng::Vec2{};
    }
    /// The screen layer of the running scene, if it is a `C`.
    template <class C> [[nodiscard]] C* screen() { return m_runtime->screen<C>(); }
    [[nodiscard]] std::string screenClass() { return m_runtime->screenClass(); }
    /// Runs frames until `layerClass` is the running screen and no transition runs.
    bool advanceTo(const std::string& layerClass, double maxSeconds = 30.0) {
        return m_runtime->advanceTo(layerClass, maxSeconds);
    }

    // --- the trace
    [[nodiscard]] std::vector<eng::TraceRecord> records(eng::TraceKind kind) const {
        return m_runtime->trace().ofKind(kind);
    }
    [[nodiscard]] int logCount(const std::string& line) const { return m_log->count(line); }

private:
    test_support::TempFolder m_dataDir{"trelvask-test"};
    StartOptions m_options;
    std::unique_ptr<eng::HeadlessRuntime> m_runtime;
    std::unique_ptr<eng::log::Capture> m_log;
};

} // namespace game_test
