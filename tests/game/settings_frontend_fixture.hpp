// A headless game run for the front-end tests: real asset pack (or a copy missing some pictures),
// a fresh data folder, globals, audio and store reset, and trace queries.
#pragma once

#include "Globals.hpp"

#include "audio/AudioEngine.hpp"
#include "core/Assets.hpp"
#include "core/Device.hpp"
#include "core/Log.hpp"
#include "core/Random.hpp"
#include "core/Trace.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "render/Texture.hpp"
#include "scene/Director.hpp"
#include "scene/Scene.hpp"
#include "storage/SettingsStore.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace frontend {

namespace fs = std::filesystem;

inline const std::string kPack = std::string(TRELVASK_SOURCE_DIR) + "/assets";

class Run : public ::testing::Test {
protected:
    void SetUp() override { begin({1024, 768}); }

    void TearDown() override {
        m_rt.reset();
        eng::Device::setLanguageOverride("");
        eng::Assets::setRoot(kPack);
        eng::SettingsStore::setDataDir("");
        eng::SettingsStore::instance().reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    /// A fresh run on a window of `frame` pixels (no GL view: the window is the frame).
    void begin(eng::Size frame) {
        m_rt.reset();
        if (m_dir.empty()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(info->test_suite_name()) + "_" + info->name();
            for (char& c : name) {
                if (c == '/') {
                    c = '_';
                }
            }
            m_dir = fs::temp_directory_path() / ("trelvask_fe_" + std::to_string(::getpid()) + "_" + name);
            fs::remove_all(m_dir);
            fs::create_directories(m_dir / "data");
        }
        eng::Assets::setRoot(kPack);
        eng::SettingsStore::setDataDir((m_dir / "data").string());
        eng::SettingsStore::instance().reset();
        resetSharedGlobals();
        eng::AudioEngine::instance().reset();
        eng::Device::setLanguageOverride("en");
        eng::Random::seed(7);
        m_rt = std::make_unique<eng::HeadlessRuntime>(frame);
        eng::TextureCache::instance().clear();
    }

    /// Like a new process on the same data folder: globals back to their start, store read again.
    void restart(eng::Size frame = {1024, 768}) { begin(frame); }

    /// Serves the pack without `missing` (symlinks to every other file).
    void pack_without(std::initializer_list<const char*> missing) {
        const fs::path dir = m_dir / "pack";
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(kPack)) {
            bool skip = false;
            for (const char* m : missing) {
                skip = skip || e.path().filename() == m;
            }
            if (!skip) {
                fs::create_symlink(e.path(), dir / e.path().filename());
            }
        }
        eng::Assets::setRoot(dir.string());
        eng::TextureCache::instance().clear();
    }

    /// Runs `scene` as the first scene and one frame.
    void show(eng::Scene* scene) {
        rt().director().runWithScene(scene);
        rt().runFrames(1);
    }

    /// The first node of type C in the running scene (a transition's incoming scene).
    template <class C> C* layer() const {
        return dynamic_cast<C*>(m_rt->find([](eng::Node* n) { return dynamic_cast<C*>(n) != nullptr; }));
    }

    eng::HeadlessRuntime& rt() { return *m_rt; }
    eng::Trace& trace() { return m_rt->trace(); }

    void tap(const eng::Node* n) {
        ASSERT_NE(n, nullptr);
        rt().tap(eng::HeadlessRuntime::centreOf(n));
    }

    [[nodiscard]] int effects(const char* file) const {
        return m_rt->trace().count(eng::TraceKind::Effect, file);
    }
    [[nodiscard]] int bridge(const char* method) const {
        return m_rt->trace().count(eng::TraceKind::Bridge, method);
    }
    [[nodiscard]] int logs(const char* line) const { return m_rt->trace().count(eng::TraceKind::Log, line); }

    /// Scene records: (layer class, transition, duration).
    [[nodiscard]] std::vector<eng::TraceRecord> scenes() const {
        return m_rt->trace().ofKind(eng::TraceKind::Scene);
    }
    [[nodiscard]] std::vector<eng::TraceRecord> store(const char* key) const {
        std::vector<eng::TraceRecord> out;
        for (const auto& r : m_rt->trace().ofKind(eng::TraceKind::Store)) {
            if (r.name == key || r.op == "flush") {
                out.push_back(r);
            }
        }
        return out;
    }
    /// The time of the first record of `kind` named `name` (or of any name if empty), -1 if none.
    [[nodiscard]] double first(eng::TraceKind kind, const std::string& name = {}) const {
        for (const auto& r : m_rt->trace().records()) {
            if (r.kind == kind && (name.empty() || r.name == name)) {
                return r.t;
            }
        }
        return -1;
    }
    /// Frames until `pred` holds (at most `limit`); true when it did.
    template <class P> bool run_until(P pred, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) {
                return true;
            }
            rt().runFrames(1);
        }
        return pred();
    }

private:
    std::unique_ptr<eng::HeadlessRuntime> m_rt;
    fs::path m_dir;
};

} // namespace frontend
