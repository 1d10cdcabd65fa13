// The game's one door to the app's Java side: static requests to the activity class.
#pragma once

/// Each operation calls one static Java method of `AppActivityClassName`, looked up afresh on
/// every call; a request the Java side cannot take is dropped without telling the caller.
class AdmobHelper {
public:
    AdmobHelper() = delete;

    /// "extiDialog" "()V": the exit confirmation (the Java side ends the app).
    static void exitDialog();
    /// "getScaleLevel" "()F": stores a usable answer in `scale_view`.
    static void getScale_View();
    /// "moreGames" "()V".
    static void moreGames();
    /// "rateUs" "()V".
    static void rateUs();
    /// "shareApp" "()V".
    static void shareApp();
    /// "showFullAd" "()V"; logs "Android full screen called" always.
    static void showAdFullScreen();
    /// "displayVideoAds" "()V"; logs "showVideo" always.
    static void showVideo();
    /// "AppLovin_FullAd" "()V"; logs "AppLovin_FullAd CALLED" always.
    static void AppLovin_FullAd();
};
