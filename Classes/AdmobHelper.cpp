// The bridge requests: one lookup-and-call path shared by all eight operations.
#include "AdmobHelper.h"

#include "Globals.h"

#include "bridge/Jni.hpp"
#include "core/Log.hpp"

namespace {

enum class Returns { Void, Float };

/// The smallest height factor a banner can really leave the screens.
constexpr float kLeastBannerFactor = 0.5f;

// Looks the method up, calls it, releases the class reference and clears what it threw.
// True only when the call was made and returned normally; `answer` is then the float result.
bool callStatic(const char* method, const char* signature, Returns returns, float* answer = nullptr) {
    eng::jni::StaticMethodInfo info{};
    if (!eng::jni::getStaticMethodInfo(info, AppActivityClassName, method, signature)) {
        return false;
    }
    float result = 0.0f;
    if (returns == Returns::Float) {
        result = info.env->CallStaticFloatMethod(info.classID, info.methodID);
    } else {
        info.env->CallStaticVoidMethod(info.classID, info.methodID);
    }
    // Cleared before any other JNI call, as JNI requires with an exception pending.
    bool threw = eng::jni::checkAndClearException(info.env, method);
    info.env->DeleteLocalRef(info.classID);
    if (threw) {
        return false;
    }
    if (answer) {
        *answer = result;
    }
    return true;
}

} // namespace

void AdmobHelper::exitDialog() {
    callStatic("extiDialog", "()V", Returns::Void);
}

void AdmobHelper::getScale_View() {
    float answer = 0.0f;
    if (!callStatic("getScaleLevel", "()F", Returns::Float, &answer)) {
        return;
    }
    // A banner leaves between half the screen and all of it. Anything else (zero, negative, not a
    // number, 1e-30, 1e30) would flatten, flip or blow up every screen: treat it as no answer.
    if (!(answer >= kLeastBannerFactor && answer <= 1.0f)) {
        eng::log::write("getScaleLevel answer %g ignored", static_cast<double>(answer));
        return;
    }
    scale_view = answer;
    eng::log::write("Get Scale Height %f", static_cast<double>(scale_view));
}

void AdmobHelper::moreGames() {
    callStatic("moreGames", "()V", Returns::Void);
}

void AdmobHelper::rateUs() {
    callStatic("rateUs", "()V", Returns::Void);
}

void AdmobHelper::shareApp() {
    callStatic("shareApp", "()V", Returns::Void);
}

void AdmobHelper::showAdFullScreen() {
    callStatic("showFullAd", "()V", Returns::Void);
    eng::log::write("Android full screen called");
}

void AdmobHelper::showVideo() {
    callStatic("displayVideoAds", "()V", Returns::Void);
    eng::log::write("showVideo");
}

void AdmobHelper::AppLovin_FullAd() {
    callStatic("AppLovin_FullAd", "()V", Returns::Void);
    eng::log::write("AppLovin_FullAd CALLED");
}
