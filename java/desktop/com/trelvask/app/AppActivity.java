// Desktop stand-in for the app's activity: prints each request; the exit dialog only raises a flag.
package com.trelvask.app;

public final class AppActivity {
    /** Set by extiDialog; the desktop game polls it and ends its own loop (ending the process
     *  from Java would skip the game's shutdown). */
    public static volatile boolean exitRequested = false;

    private AppActivity() {}

    private static void say(String method, String what) {
        System.out.println("[java] " + method + ": " + what);
        System.out.flush();
    }

    public static boolean isExitRequested() { return exitRequested; }

    public static void extiDialog() {
        say("extiDialog", "exit confirmed");
        exitRequested = true;
    }

    /** The banner factor: system property trelvask.banner, 0.9 when unset or unreadable. */
    public static float getScaleLevel() {
        float value = 0.9f;
        String setting = System.getProperty("trelvask.banner");
        if (setting != null) {
            try {
                value = Float.parseFloat(setting.trim());
            } catch (NumberFormatException e) {
                value = 0.9f;
            }
        }
        say("getScaleLevel", "banner factor " + value);
        return value;
    }

    public static void moreGames() { say("moreGames", "more games page"); }

    public static void rateUs() { say("rateUs", "rate the app"); }

    public static void shareApp() { say("shareApp", "share the app"); }

    public static void showFullAd() { say("showFullAd", "full-screen ad"); }

    public static void displayVideoAds() { say("displayVideoAds", "video ad"); }

    public static void AppLovin_FullAd() { say("AppLovin_FullAd", "AppLovin full-screen ad"); }

    /** Bound by the game's native library; does nothing. */
    public static native void callCppMethod();
}
