// Test stand-in for a failing Java side: every request is counted, then throws.
package com.trelvask.throwing;

import java.util.HashMap;
import java.util.Map;

public final class AppActivity {
    private static final Map<String, Integer> counts = new HashMap<>();

    private AppActivity() {}

    private static synchronized RuntimeException fail(String name) {
        counts.merge(name, 1, Integer::sum);
        return new RuntimeException(name + " failed");
    }

    public static synchronized int calls(String name) {
        return counts.getOrDefault(name, 0);
    }

    public static synchronized void reset() {
        counts.clear();
    }

    public static void extiDialog() { throw fail("extiDialog"); }

    public static float getScaleLevel() { throw fail("getScaleLevel"); }

    public static void moreGames() { throw fail("moreGames"); }

    public static void rateUs() { throw fail("rateUs"); }

    public static void shareApp() { throw fail("shareApp"); }

    public static void showFullAd() { throw fail("showFullAd"); }

    public static void displayVideoAds() { throw fail("displayVideoAds"); }

    public static void AppLovin_FullAd() { throw fail("AppLovin_FullAd"); }
}
