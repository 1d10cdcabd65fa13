// The bridge on a real in-process JVM: the eight requests, missing and throwing Java sides,
// the scale answer's guard, callCppMethod, and running without any VM.
#include "AdmobHelper.hpp"
#include "Globals.hpp"
#include "Natives.hpp"

#include "bridge/Jni.hpp"
#include "bridge/Jvm.hpp"
#include "core/Log.hpp"
#include "core/Trace.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// The JVM handles SIGSEGV itself; a sanitizer build run outside ctest must leave it alone.
extern "C" const char* __asan_default_options() {
    // The sanitizer calls this function by its name at startup. The first two options leave the
    // signal to a handler installed by the program, and the last turns off the leak report at
    // exit.
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}

namespace {

constexpr const char* kGood = "com/trelvask/app/AppActivity";
// Has moreGames but neither getScaleLevel nor showFullAd.
constexpr const char* kMissing = "com/trelvask/missing/AppActivity";
// Counts each call and then throws a RuntimeException from it.
constexpr const char* kThrowing = "com/trelvask/throwing/AppActivity";
const std::string kClassPath = std::string(TRELVASK_BINARY_DIR) + "/java/test";

// Stays null when no VM could be started; the fixture then skips its tests instead of failing
// them.
JavaVM* g_vm = nullptr;
std::string g_startError;

// Starts the VM once, before the first test, since a process gets only one and every test has to
// share it.
class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (eng::JvmLauncher::start(kClassPath, &g_startError) == eng::JvmStart::Running) {
            g_vm = eng::jni::javaVM();
        }
    }
};
// Registered while globals are initialised, so it is in place before the tests run. GoogleTest
// owns the object and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// Calls into the stand-ins' own test hooks, outside the bridge (no trace records).
jclass findClass(JNIEnv* e, const char* cls) {
    jclass c = e->FindClass(cls);
    EXPECT_NE(c, nullptr) << cls;
    // A local reference, which the caller must delete.
    return c;
}

int javaCalls(const char* cls, const char* method) {
    JNIEnv* e = eng::jni::env();
    jclass c = findClass(e, cls);
    jmethodID m = e->GetStaticMethodID(c, "calls", "(Ljava/lang/String;)I");
    jstring name = e->NewStringUTF(method);
    int n = e->CallStaticIntMethod(c, m, name);
    EXPECT_FALSE(e->ExceptionCheck());
    // These calls do not come from a Java method whose return would free local references, so they
    // are released by hand.
    e->DeleteLocalRef(name);
    e->DeleteLocalRef(c);
    return n;
}

void javaReset(const char* cls) {
    JNIEnv* e = eng::jni::env();
    jclass c = findClass(e, cls);
    e->CallStaticVoidMethod(c, e->GetStaticMethodID(c, "reset", "()V"));
    EXPECT_FALSE(e->ExceptionCheck());
    e->DeleteLocalRef(c);
}

void javaSetScale(float v) {
    JNIEnv* e = eng::jni::env();
    jclass c = findClass(e, kGood);
    // The float travels through C varargs as a double, which is what JNI expects for an F
    // parameter.
    e->CallStaticVoidMethod(c, e->GetStaticMethodID(c, "setScale", "(F)V"), v);
    EXPECT_FALSE(e->ExceptionCheck());
    e->DeleteLocalRef(c);
}

struct Op {
    const char* name;
    // Also serves as the row's identity when a test needs all the other operations.
    void (*call)();
    const char* javaMethod;
    const char* alwaysLine; // step-6 line, or null
};

// The three rows with a last column must log that line on every request, even when Java was never
// reached.
const Op kOps[] = {
    {"exitDialog", &AdmobHelper::exitDialog, "extiDialog", nullptr},
    {"getScale_View", &AdmobHelper::getScale_View, "getScaleLevel", nullptr},
    {"moreGames", &AdmobHelper::moreGames, "moreGames", nullptr},
    {"rateUs", &AdmobHelper::rateUs, "rateUs", nullptr},
    {"shareApp", &AdmobHelper::shareApp, "shareApp", nullptr},
    {"showAdFullScreen", &AdmobHelper::showAdFullScreen, "showFullAd", "Android full screen called"},
    {"showVideo", &AdmobHelper::showVideo, "displayVideoAds", "showVideo"},
    {"AppLovin_FullAd", &AdmobHelper::AppLovin_FullAd, "AppLovin_FullAd", "AppLovin_FullAd CALLED"},
};

std::string opName(const ::testing::TestParamInfo<Op>& info) {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as these names do.
    return info.param.name;
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_vm) {
            // Skipping ends SetUp and the test body is not run, but TearDown still is.
            GTEST_SKIP() << "no Java VM: " << g_startError;
        }
        eng::jni::setJavaVM(g_vm);
        // Tests point this global at other classes; TearDown puts it back.
        m_savedClass = AppActivityClassName;
        for (const char* cls : {kGood, kMissing, kThrowing}) {
            javaReset(cls);
        }
        scale_view = 1.0f;
        // Attached after the resets, so the trace holds only what the test itself does.
        eng::Trace::attach(&m_trace);
        m_log.clear();
    }
    void TearDown() override {
        // m_trace dies with the test, so the global must let go of it first.
        eng::Trace::attach(nullptr);
        // Repeated here because a test may have taken the VM away and stopped before giving it
        // back.
        eng::jni::setJavaVM(g_vm);
        // Null when SetUp skipped before saving the name.
        if (m_savedClass) {
            AppActivityClassName = m_savedClass;
        }
        scale_view = 1.0f;
    }

    // Whether a Java exception is still waiting on this thread. Most JNI calls are not allowed
    // while one is, so the bridge must not leave any behind.
    [[nodiscard]] bool pending() const {
        JNIEnv* e = eng::jni::env();
        return e && e->ExceptionCheck();
    }
    [[nodiscard]] std::vector<eng::TraceRecord> bridgeRecords() const {
        return m_trace.ofKind(eng::TraceKind::Bridge);
    }
    [[nodiscard]] int scaleLines() const { return m_log.countContaining("Get Scale Height"); }

    const char* m_savedClass = nullptr;
    eng::Trace m_trace;
    eng::log::Capture m_log;
};

// --- every operation against a complete Java side

class EachOp : public BridgeTest, public ::testing::WithParamInterface<Op> {};

TEST_P(EachOp, MakesExactlyOneJavaCallPerRequest) {
    const Op& op = GetParam();
    op.call();
    EXPECT_EQ(javaCalls(kGood, op.javaMethod), 1);
    for (const Op& other : kOps) {
        // Operations are told apart by their function pointers.
        if (other.call != op.call) {
            EXPECT_EQ(javaCalls(kGood, other.javaMethod), 0) << other.javaMethod;
        }
    }
    auto records = bridgeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, op.javaMethod);
    // The flag of a bridge record tells whether the request reached Java and went through.
    EXPECT_TRUE(records[0].flag);
    EXPECT_FALSE(pending());

    op.call();
    op.call();
    EXPECT_EQ(javaCalls(kGood, op.javaMethod), 3) << "repeated requests are neither merged nor dropped";
    EXPECT_EQ(m_log.countContaining("jni:"), 0);
    if (op.alwaysLine) {
        EXPECT_EQ(m_log.count(op.alwaysLine), 3);
    }
}

TEST_P(EachOp, MissingClassDropsTheRequestButKeepsTheAlwaysLine) {
    const Op& op = GetParam();
    AppActivityClassName = "com/trelvask/nowhere/AppActivity";
    op.call();
    EXPECT_FALSE(pending());
    EXPECT_EQ(m_log.countContaining("jni:"), 1) << "one line per failed lookup";
    auto records = bridgeRecords();
    ASSERT_EQ(records.size(), 1u);
    // The request is still traced, but marked as not delivered.
    EXPECT_FALSE(records[0].flag);
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_EQ(scaleLines(), 0);
    if (op.alwaysLine) {
        EXPECT_EQ(m_log.count(op.alwaysLine), 1);
    }
}

TEST_P(EachOp, ThrowingJavaMethodIsClearedAndTheNextCallWorks) {
    const Op& op = GetParam();
    AppActivityClassName = kThrowing;
    // A value other than the default 1.0, so the test would notice a failed call that reset the
    // scale as well as one that overwrote it.
    scale_view = 0.8f;
    op.call();
    EXPECT_FALSE(pending());
    EXPECT_EQ(javaCalls(kThrowing, op.javaMethod), 1);
    EXPECT_EQ(m_log.countContaining("threw java.lang.RuntimeException"), 1);
    EXPECT_EQ(scale_view, 0.8f) << "the answer of a call that threw is not used";
    EXPECT_EQ(scaleLines(), 0);
    if (op.alwaysLine) {
        EXPECT_EQ(m_log.count(op.alwaysLine), 1);
    }

    // The second request shows that the exception was really cleared, and the third that a good
    // class works straight after a throwing one.
    op.call();
    EXPECT_EQ(javaCalls(kThrowing, op.javaMethod), 2);
    AppActivityClassName = kGood;
    op.call();
    EXPECT_EQ(javaCalls(kGood, op.javaMethod), 1);
    EXPECT_FALSE(pending());
}

TEST_P(EachOp, WithoutVmEveryRequestIsDroppedQuietly) {
    const Op& op = GetParam();
    eng::jni::setJavaVM(nullptr);
    EXPECT_EQ(eng::jni::env(), nullptr);
    op.call();
    op.call();
    // Given back before javaCalls(), which would otherwise use a null environment.
    eng::jni::setJavaVM(g_vm);
    EXPECT_EQ(javaCalls(kGood, op.javaMethod), 0);
    // Having no VM is a normal way to run, so unlike a failed lookup it logs nothing per request.
    EXPECT_EQ(m_log.countContaining("jni:"), 0);
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_EQ(scaleLines(), 0);
    auto records = bridgeRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].flag);
    if (op.alwaysLine) {
        EXPECT_EQ(m_log.count(op.alwaysLine), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Bridge, EachOp, ::testing::ValuesIn(kOps), opName);

// --- the scale answer

TEST_F(BridgeTest, ScaleAnswerIsStoredAndLogged) {
    javaSetScale(0.85f);
    AdmobHelper::getScale_View();
    EXPECT_FLOAT_EQ(scale_view, 0.85f);
    // Six decimals are printed, so the float nearest to 0.85 reads 0.850000.
    EXPECT_EQ(m_log.count("Get Scale Height 0.850000"), 1);
    EXPECT_EQ(scaleLines(), 1);
}

TEST_F(BridgeTest, ScaleAnswerOfOneIsStoredAndLoggedLikeAnyOther) {
    // Starts away from 1.0; otherwise an answer that was never stored would look the same.
    scale_view = 0.5f;
    javaSetScale(1.0f);
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_EQ(m_log.count("Get Scale Height 1.000000"), 1);
}

class UnusableScale : public BridgeTest, public ::testing::WithParamInterface<float> {};

TEST_P(UnusableScale, LeavesScaleViewUnchangedWithOneLine) {
    // Two starting values: with 1.0 alone, code that fell back to the default would pass for code
    // that left the scale alone.
    for (float before : {1.0f, 0.8f}) {
        m_log.clear();
        // Sets the call count back to 0, so each pass can expect exactly one call.
        javaReset(kGood);
        scale_view = before;
        javaSetScale(GetParam());
        AdmobHelper::getScale_View();
        EXPECT_EQ(javaCalls(kGood, "getScaleLevel"), 1);
        EXPECT_EQ(scale_view, before);
        EXPECT_EQ(scaleLines(), 0);
        EXPECT_EQ(m_log.countContaining("ignored"), 1);
    }
}

// The usable range is 0.5 to 1.0: 0.4999 and 1.0001 lie just outside it, and the next test shows
// that both ends are inside. NaN needs its own case because every ordered comparison with it is
// false.
INSTANTIATE_TEST_SUITE_P(Bridge, UnusableScale,
                         ::testing::Values(0.0f, -0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity(),
                                           // No banner leaves these: the screens would vanish or blow up.
                                           1e-30f, std::numeric_limits<float>::denorm_min(), 0.01f, 0.4999f,
                                           1.0001f, 1e30f, std::numeric_limits<float>::max()));

TEST_F(BridgeTest, ScaleAnswersAtTheEndsOfTheBannerRangeAreUsed) {
    for (float answer : {0.5f, 1.0f}) {
        // Neither of the two answers, so each one has to be stored to pass.
        scale_view = 0.7f;
        javaSetScale(answer);
        AdmobHelper::getScale_View();
        EXPECT_EQ(scale_view, answer);
    }
    EXPECT_EQ(scaleLines(), 2);
}

// --- an older Java side without some methods

TEST_F(BridgeTest, MissingScaleMethodKeepsScaleViewAndTheScreensAsking) {
    AppActivityClassName = kMissing;
    AdmobHelper::getScale_View();
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_EQ(scaleLines(), 0);
    // Two lines for two requests: the failed lookup is made and reported afresh each time.
    EXPECT_EQ(m_log.countContaining("jni: static method com/trelvask/missing/AppActivity.getScaleLevel()F"),
              2);
    EXPECT_FALSE(pending());
}

TEST_F(BridgeTest, MissingFullAdStillLogsAndOtherMethodsStillWork) {
    AppActivityClassName = kMissing;
    AdmobHelper::showAdFullScreen();
    AdmobHelper::moreGames();
    EXPECT_EQ(m_log.count("Android full screen called"), 1);
    EXPECT_EQ(javaCalls(kMissing, "moreGames"), 1);
    auto records = bridgeRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "showFullAd");
    EXPECT_FALSE(records[0].flag);
    EXPECT_EQ(records[1].name, "moreGames");
    EXPECT_TRUE(records[1].flag);
    EXPECT_FALSE(pending());
}

// --- the JNI facility itself

TEST_F(BridgeTest, FailedLookupLeavesAnEmptyRecordAndNothingPending) {
    // Filled with values that are not null, so the test can tell a cleared record from one left
    // alone. The fake pointers are only there to be overwritten.
    eng::jni::StaticMethodInfo info{eng::jni::env(), reinterpret_cast<jclass>(1),
                                    reinterpret_cast<jmethodID>(1)};
    EXPECT_FALSE(eng::jni::getStaticMethodInfo(info, kMissing, "getScaleLevel", "()F"));
    EXPECT_EQ(info.env, nullptr);
    EXPECT_EQ(info.classID, nullptr);
    EXPECT_EQ(info.methodID, nullptr);
    EXPECT_FALSE(pending());
}

TEST_F(BridgeTest, WrongSignatureIsALookupFailure) {
    eng::jni::StaticMethodInfo info{};
    // The signature is part of the lookup: the method exists, but returns a float, so "()V" does
    // not find it.
    EXPECT_FALSE(eng::jni::getStaticMethodInfo(info, kGood, "getScaleLevel", "()V"));
    EXPECT_FALSE(pending());
    EXPECT_EQ(m_log.countContaining("jni:"), 1);
    EXPECT_TRUE(eng::jni::getStaticMethodInfo(info, kGood, "getScaleLevel", "()F"));
    EXPECT_EQ(info.env, eng::jni::env());
    EXPECT_NE(info.methodID, nullptr);
    // A successful lookup hands its class over as a local reference, and releasing it is up to the
    // caller.
    info.env->DeleteLocalRef(info.classID);
}

// A Java message may hold a NUL or a lone surrogate (JNI hands both over in its "modified UTF-8",
// which is no UTF-8): the log line, and so the trace line, stays valid UTF-8.
TEST_F(BridgeTest, AnExceptionMessageWithANulOrALoneSurrogateLogsValidUtf8) {
    JNIEnv* e = eng::jni::env();
    // In order: a NUL, a high surrogate alone, a proper pair for U+1F600, and a low surrogate
    // alone.
    const jchar message[] = {'n', 'u', 'l', 0, ' ', 0xD800, ' ', 0xD83D, 0xDE00, ' ', 0xDC00, 'z'};
    // The length is passed along, so the NUL does not end the string.
    jstring text = e->NewString(message, static_cast<jsize>(std::size(message)));
    jclass cls = e->FindClass("java/lang/RuntimeException");
    jmethodID make = e->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V");
    auto* thrown = static_cast<jthrowable>(e->NewObject(cls, make, text));
    ASSERT_NE(thrown, nullptr);
    // From here the exception is pending, so the check has to be the next JNI call.
    ASSERT_EQ(e->Throw(thrown), 0);
    EXPECT_TRUE(eng::jni::checkAndClearException(e, "rateUs"));
    EXPECT_FALSE(pending());
    e->DeleteLocalRef(thrown);
    e->DeleteLocalRef(cls);
    e->DeleteLocalRef(text);

    const std::string r = "\xEF\xBF\xBD";
    // The NUL and each lone surrogate turn into one replacement character, U+FFFD, while the
    // proper pair becomes a single four-byte character.
    const std::string expected =
        "jni: rateUs threw java.lang.RuntimeException: nul" + r + " " + r + " \xF0\x9F\x98\x80 " + r + "z";
    EXPECT_EQ(m_log.count(expected), 1) << (m_log.lines().empty() ? "" : m_log.lines().back());
    const auto logs = m_trace.ofKind(eng::TraceKind::Log);
    ASSERT_FALSE(logs.empty());
    const std::string json = eng::toJson(logs.back());
    // substr(4) drops the leading "jni:", so only the rest of the message is looked for in the
    // JSON.
    EXPECT_NE(json.find(expected.substr(4)), std::string::npos) << json;
}

TEST_F(BridgeTest, CheckAndClearExceptionIsFalseWithNothingPending) {
    EXPECT_FALSE(eng::jni::checkAndClearException(eng::jni::env(), "nothing"));
    EXPECT_FALSE(eng::jni::checkAndClearException(nullptr, "nothing"));
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(BridgeTest, RequestsFromAnotherThreadAttachIt) {
    std::thread worker([] {
        AdmobHelper::moreGames();
        AdmobHelper::rateUs();
    });
    // Joined before the counters are read, so both requests are complete by then.
    worker.join();
    EXPECT_EQ(javaCalls(kGood, "moreGames"), 1);
    EXPECT_EQ(javaCalls(kGood, "rateUs"), 1);
    // The worker was detached when it ended: the VM still answers on this thread.
    AdmobHelper::moreGames();
    EXPECT_EQ(javaCalls(kGood, "moreGames"), 2);
}

// --- the native method Java may call

TEST_F(BridgeTest, CallCppMethodFromJavaDoesNothing) {
    JNIEnv* e = eng::jni::env();
    // Must come before invokeNative: calling a native method that has no implementation registered
    // makes Java throw.
    ASSERT_TRUE(trelvask_register_natives(e));
    jclass c = e->FindClass(kGood);
    e->CallStaticVoidMethod(c, e->GetStaticMethodID(c, "invokeNative", "()V"));
    EXPECT_FALSE(e->ExceptionCheck());
    // Clears an exception the line above has reported, so the JNI calls that follow stay allowed.
    e->ExceptionClear();
    e->DeleteLocalRef(c);
    EXPECT_EQ(javaCalls(kGood, "invokeNative"), 1);
    EXPECT_EQ(scale_view, 1.0f);
    // Java calling into C++ is not a request to the app side and leaves no bridge record.
    EXPECT_TRUE(bridgeRecords().empty());
}

TEST_F(BridgeTest, RegisteringOnAClassWithoutTheNativeFailsCleanly) {
    JNIEnv* e = eng::jni::env();
    // First a class that exists without the native method, then one that does not exist, then no
    // environment: each must return false with nothing pending.
    AppActivityClassName = kMissing;
    EXPECT_FALSE(trelvask_register_natives(e));
    EXPECT_FALSE(pending());
    AppActivityClassName = "com/trelvask/nowhere/AppActivity";
    EXPECT_FALSE(trelvask_register_natives(e));
    EXPECT_FALSE(pending());
    EXPECT_FALSE(trelvask_register_natives(nullptr));
}

// --- the launcher

TEST_F(BridgeTest, OneVmPerProcess) {
    std::string error;
    // Starting again with the same class path reports the VM that is already running instead of
    // failing.
    EXPECT_EQ(eng::JvmLauncher::start(kClassPath, &error), eng::JvmStart::Running) << error;
    EXPECT_EQ(eng::jni::javaVM(), g_vm);
    EXPECT_TRUE(eng::JvmLauncher::available());
    // A running VM keeps its class path, so another one is refused and the first VM stays in
    // place.
    EXPECT_EQ(eng::JvmLauncher::start("/elsewhere", &error), eng::JvmStart::OtherClassPath) << error;
    EXPECT_EQ(eng::jni::javaVM(), g_vm);
}

// --- where libjvm is looked for (no VM needed)

class ScopedEnv {
public:
    // Remembers the old value and whether there was one, then sets the new value; null removes the
    // variable.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
            m_had = true;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // m_had separates a variable that was unset from one that was empty, so each goes back to what
    // it was.
    ~ScopedEnv() { m_had ? ::setenv(m_name, m_old.c_str(), 1) : ::unsetenv(m_name); }
    // A copy would restore the variable a second time, so copying is ruled out.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// A fake JDK: <root>/<name>/bin/java and <root>/<name>/lib/server/libjvm.so.
std::string fakeJdk(const std::string& root, const std::string& name) {
    const std::string home = root + "/" + name;
    std::filesystem::create_directories(home + "/bin");
    std::filesystem::create_directories(home + "/lib/server");
    // Not loadable, and it need not be: the search returns a path without opening the library.
    std::ofstream(home + "/lib/server/libjvm.so") << "not a library";
    std::ofstream(home + "/bin/java") << "#!/bin/sh\n";
    std::filesystem::permissions(home + "/bin/java", std::filesystem::perms::owner_all);
    return home;
}

TEST(JvmSearch, JavaHomeThenJavaOnPathThenUsrLibJvm) {
    // The search follows the link on PATH to its real path, so the expected paths must be free of
    // links and doubled slashes too.
    const std::string root =
        std::filesystem::weakly_canonical(::testing::TempDir() + "/trelvask_jvm_search").string();
    std::filesystem::remove_all(root);
    const std::string homeA = fakeJdk(root, "a");
    const std::string homeB = fakeJdk(root, "b");
    // `java` on PATH is a link into B, found through its real path.
    std::filesystem::create_directories(root + "/path");
    std::filesystem::create_symlink(homeB + "/bin/java", root + "/path/java");

    {
        // Both places offer a JDK here, and A must win: JAVA_HOME comes before PATH.
        ScopedEnv home("JAVA_HOME", homeA.c_str());
        ScopedEnv path("PATH", (root + "/path").c_str());
        EXPECT_EQ(eng::JvmLauncher::findLibJvm(), homeA + "/lib/server/libjvm.so");
    }
    {
        // A JAVA_HOME without a JDK must not end the search, nor must a missing folder at the
        // front of PATH.
        ScopedEnv home("JAVA_HOME", (root + "/nowhere").c_str());
        ScopedEnv path("PATH", ("/nonexistent:" + root + "/path").c_str());
        EXPECT_EQ(eng::JvmLauncher::findLibJvm(), homeB + "/lib/server/libjvm.so");
    }
    {
        ScopedEnv home("JAVA_HOME", nullptr);
        ScopedEnv path("PATH", "/nonexistent");
        const std::string found = eng::JvmLauncher::findLibJvm();
        // What lies there depends on the machine, so the place is checked only if the folder
        // exists.
        if (std::filesystem::exists("/usr/lib/jvm")) {
            EXPECT_EQ(found.rfind("/usr/lib/jvm/", 0), 0u) << found;
        }
        // Holds on every machine: with both variables out of the way, neither fake JDK may turn
        // up.
        EXPECT_EQ(found.find(root), std::string::npos);
    }
    std::filesystem::remove_all(root);
}

} // namespace
