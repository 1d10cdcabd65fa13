// The bridge over another app side (a browser page's script, say): AdmobHelper's one path takes
// whatever app side is installed, with the activity class, method and signature of each request.
#include "AdmobHelper.hpp"
#include "Globals.hpp"

#include "bridge/AppSide.hpp"
#include "bridge/detail/JniAppSide.hpp"
#include "core/Log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An app side without Java: it notes down every request and then takes or refuses it as the test
// has set, answering with a fixed scale.
class ScriptedSide : public eng::bridge::AppSide {
public:
    struct Call {
        // Held as strings, so the record owns its text and the tests compare contents, not
        // pointers.
        std::string cls, method, signature;
        eng::bridge::Returns returns;
    };
    bool callStatic(const char* className, const char* method, const char* signature,
                    eng::bridge::Returns returns, float* answer) override {
        calls.push_back({className, method, signature, returns});
        // A refused call is still recorded, but leaves the caller's answer untouched.
        if (!takes) {
            return false;
        }
        if (answer) {
            *answer = scale;
        }
        return true;
    }
    std::vector<Call> calls;
    bool takes = true;
    float scale = 0.8f;
};

class AppSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        // scale_view is a global, so it is set before and after each test to keep one test's
        // answer out of the next.
        scale_view = 1.0f;
        eng::bridge::setAppSide(&m_side);
    }
    void TearDown() override {
        // Uninstalled here because m_side is a member and dies with the test, while the installed
        // pointer is global.
        eng::bridge::setAppSide(nullptr);
        scale_view = 1.0f;
    }
    ScriptedSide m_side;
    eng::log::Capture m_log;
};

TEST_F(AppSideTest, EveryRequestGoesToTheInstalledSideWithItsMethodAndSignature) {
    // The method names must match the Java side letter for letter, "extiDialog" included.
    const struct {
        void (*op)();
        const char* method;
        const char* signature;
    } kOps[] = {
        {&AdmobHelper::exitDialog, "extiDialog", "()V"},
        {&AdmobHelper::getScale_View, "getScaleLevel", "()F"},
        {&AdmobHelper::moreGames, "moreGames", "()V"},
        {&AdmobHelper::rateUs, "rateUs", "()V"},
        {&AdmobHelper::shareApp, "shareApp", "()V"},
        {&AdmobHelper::showAdFullScreen, "showFullAd", "()V"},
        {&AdmobHelper::showVideo, "displayVideoAds", "()V"},
        {&AdmobHelper::AppLovin_FullAd, "AppLovin_FullAd", "()V"},
    };
    for (const auto& o : kOps) {
        m_side.calls.clear();
        o.op();
        ASSERT_EQ(m_side.calls.size(), 1u) << o.method;
        EXPECT_EQ(m_side.calls[0].cls, AppActivityClassName);
        EXPECT_EQ(m_side.calls[0].method, o.method);
        EXPECT_EQ(m_side.calls[0].signature, o.signature);
        // The kind of result must agree with the signature: "()F" goes with Float and the other
        // rows' "()V" with Void.
        EXPECT_EQ(m_side.calls[0].returns, std::string(o.signature) == "()F" ? eng::bridge::Returns::Float
                                                                             : eng::bridge::Returns::Void);
    }
}

TEST_F(AppSideTest, AnAnswerIsStoredOnlyWhenTheSideTookTheCall) {
    m_side.takes = false;
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_EQ(m_log.countContaining("Get Scale Height"), 0);
    AdmobHelper::showVideo();
    EXPECT_EQ(m_log.count("showVideo"), 1) << "the always line, whatever the side did";
    m_side.takes = true;
    AdmobHelper::getScale_View();
    EXPECT_FLOAT_EQ(scale_view, 0.8f);
    // The count covers both requests, so 1 shows that the refused one logged nothing.
    EXPECT_EQ(m_log.countContaining("Get Scale Height"), 1);
}

TEST_F(AppSideTest, WithoutAnInstalledSideTheBridgeIsJni) {
    eng::bridge::setAppSide(nullptr);
    // Clearing the side does not leave the bridge without one: it falls back to JNI, which the
    // cast checks by type.
    EXPECT_NE(dynamic_cast<eng::bridge::JniAppSide*>(&eng::bridge::appSide()), nullptr);
    eng::bridge::setAppSide(&m_side);
    EXPECT_EQ(&eng::bridge::appSide(), &m_side);
}

} // namespace
