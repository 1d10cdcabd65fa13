// Test stand-in for the app's activity: counts every request and answers a settable scale.
package com.trelvask.app;

import java.util.HashMap;
import java.util.Map;

public final class AppActivity {
    private static final Map<String, Integer> counts = new HashMap<>();
    private static float scale = 1.0f;

    private AppActivity() {}

    private static synchronized void record(String name) {
        counts.merge(name, 1, Integer::sum);
    }

    /** How many times the named static method ran since the last reset. */
    public static synchronized int calls(String name) {
        return counts.getOrDefault(name, 0);
    }

    public static synchronized void reset() {
        counts.clear();
        scale = 1.0f;
    }

    public static synchronized void setScale(float value) {
        scale = value;
    }

    public static void extiDialog() { record("extiDialog"); }

    public static synchronized float getScaleLevel() {
        record("getScaleLevel");
        return scale;
    }

    public static void moreGames() { record("moreGames"); }

    public static void rateUs() { record("rateUs"); }

    public static void shareApp() { record("shareApp"); }

    public static void showFullAd() { record("showFullAd"); }

    public static void displayVideoAds() { record("displayVideoAds"); }

    public static void AppLovin_FullAd() { record("AppLovin_FullAd"); }

    /** Bound by the game's native library; does nothing there. */
    public static native void callCppMethod();

    /** Lets a test call the native method from the Java side. */
    public static void invokeNative() {
        record("invokeNative");
        callCppMethod();
    }
}
