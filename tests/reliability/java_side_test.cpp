// The Java side misbehaving while every screen is played: a missing class, missing methods,
// methods that throw, and banner factors of 0, below 0, NaN and infinity. The game goes on.
#include "play_support.hpp"

#include "AdmobHelper.hpp"
#include "Globals.hpp"

#include "bridge/Jni.hpp"
#include "bridge/Jvm.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

constexpr const char* kGood = "com/trelvask/app/AppActivity";
// Used by the MissingMethods case; the MissingClass case spells out a path of its own in the table
// at the end.
constexpr const char* kMissing = "com/trelvask/missing/AppActivity";
constexpr const char* kThrowing = "com/trelvask/throwing/AppActivity";

// Stays null when the VM did not start; each case then skips and shows g_startError.
JavaVM* g_vm = nullptr;
std::string g_startError;

class JvmEnvironment : public ::testing::Environment {
public:
    // Runs once before the first test. A failed start is only recorded, so a machine without Java
    // skips these cases instead of failing them.
    void SetUp() override {
        if (eng::JvmLauncher::start(TRELVASK_JAVA_TEST_CLASSES, &g_startError) == eng::JvmStart::Running) {
            g_vm = eng::jni::javaVM();
        }
    }
};
// Initialised before main, so the environment is registered before the tests run. GoogleTest owns
// the object and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// The ASSERTs return from this helper only, so the caller carries on after a failure. Only "(F)V"
// passes `arg`; any other signature is called with no arguments, so it must take none.
void callStand_in(const char* cls, const char* method, const char* sig, float arg = 0) {
    JNIEnv* e = eng::jni::env();
    jclass c = e->FindClass(cls);
    ASSERT_NE(c, nullptr) << cls;
    jmethodID m = e->GetStaticMethodID(c, method, sig);
    ASSERT_NE(m, nullptr) << method;
    if (std::string(sig) == "(F)V") {
        e->CallStaticVoidMethod(c, m, arg);
    } else {
        e->CallStaticVoidMethod(c, m);
    }
    EXPECT_FALSE(e->ExceptionCheck());
    e->DeleteLocalRef(c);
}

struct JavaCase {
    const char* name;
    const char* activity;
    // When false, `scale` is never sent and its 0 is a filler.
    bool setsScale;
    float scale;
    /// What `scale_view` must hold afterwards (the answer when usable, else 1.0).
    float expected;
};

void PrintTo(const JavaCase& c, std::ostream* os) {
    *os << c.name;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

class JavaSide : public game_test::GameFixture, public ::testing::WithParamInterface<JavaCase> {
protected:
    void SetUp() override {
        if (!g_vm) {
            GTEST_SKIP() << "no Java VM: " << g_startError;
        }
        eng::jni::setJavaVM(g_vm);
        m_saved = AppActivityClassName;
        callStand_in(kGood, "reset", "()V");
        if (GetParam().setsScale) {
            callStand_in(kGood, "setScale", "(F)V", GetParam().scale);
        }
        AppActivityClassName = GetParam().activity;
        start();
    }
    void TearDown() override {
        stop();
        // Null when SetUp skipped, since TearDown runs even then.
        if (m_saved) {
            AppActivityClassName = m_saved;
        }
    }
    const char* m_saved = nullptr;
};

TEST_P(JavaSide, EveryScreenPlaysOnAndKeepsAVisibleLayer) {
    runtime().runSeconds(10.5);
    ASSERT_EQ(rel::screenName(), "Main_Screen");
    for (const rel::ScreenInfo& s : rel::screens()) {
        // This first build only serves to collect the tap points; playScreen builds the screen
        // again for itself.
        director().replaceScene(s.make());
        runtime().runSeconds(2.5);
        const std::vector<eng::Vec2> points = rel::targets();
        ASSERT_TRUE(rel::playScreen(runtime(), s, points, 7)) << s.name;
        // Built afresh, the screen polls the bridge and scales itself: never squashed, flipped or hidden.
        director().replaceScene(s.make());
        runtime().runSeconds(2.0);
        ScreenLayer* layer = rel::screenLayer();
        ASSERT_NE(layer, nullptr) << s.name;
        // Both halves are needed: infinity passes `> 0` and only isfinite stops it, while 0 and
        // -0.8 are finite and only `> 0` stops them.
        EXPECT_TRUE(std::isfinite(layer->scaleY()) && layer->scaleY() > 0)
            << s.name << " scale " << layer->scaleY();
        EXPECT_TRUE(std::isfinite(layer->scaleX()) && layer->scaleX() > 0) << s.name;
        EXPECT_FALSE(eng::jni::env()->ExceptionCheck()) << "a Java exception was left pending on " << s.name;
    }
    EXPECT_FLOAT_EQ(scale_view, GetParam().expected);
}

// Being finite and positive is not enough to be usable: 1e-30, 0.01 and 1e30 must all fall back to
// 1.0, while 0.9 is kept.
INSTANTIATE_TEST_SUITE_P(
    Answers, JavaSide,
    ::testing::Values(
        JavaCase{"MissingClass", "com/trelvask/nowhere/AppActivity", false, 0, 1.0f},
        JavaCase{"MissingMethods", kMissing, false, 0, 1.0f},
        JavaCase{"MethodsThrow", kThrowing, false, 0, 1.0f}, JavaCase{"ScaleZero", kGood, true, 0.0f, 1.0f},
        JavaCase{"ScaleNegative", kGood, true, -0.8f, 1.0f}, JavaCase{"ScaleNaN", kGood, true, kNaN, 1.0f},
        JavaCase{"ScaleInfinite", kGood, true, kInf, 1.0f}, JavaCase{"ScaleTiny", kGood, true, 1e-30f, 1.0f},
        JavaCase{"ScaleHundredth", kGood, true, 0.01f, 1.0f}, JavaCase{"ScaleHuge", kGood, true, 1e30f, 1.0f},
        JavaCase{"ScaleLargestFloat", kGood, true, std::numeric_limits<float>::max(), 1.0f},
        JavaCase{"ScaleUsable", kGood, true, 0.9f, 0.9f}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
