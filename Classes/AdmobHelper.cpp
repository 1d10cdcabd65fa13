// The bridge requests: one lookup-and-call path shared by all eight operations.
#include "AdmobHelper.hpp"

#include "Globals.hpp"

#include "bridge/AppSide.hpp"
#include "core/Log.hpp"

namespace {

using eng::bridge::Returns;

/// The smallest height factor a banner can really leave the screens.
constexpr float kLeastBannerFactor = 0.5f;

// The one lookup-and-call path: the app side (the Java side through JNI here) looks the
// method up, calls it and clears what it threw. True only when the call was made and
// returned normally; `answer` is then the float result.
bool callStatic(const char* method, const char* signature, Returns returns, float* answer = nullptr) {
    return eng::bridge::appSide().callStatic(AppActivityClassName, method, signature, returns, answer);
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
