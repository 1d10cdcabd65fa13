// Test stand-in for an older Java side: no getScaleLevel and no showFullAd.
package com.trelvask.missing;

import java.util.HashMap;
import java.util.Map;

public final class AppActivity {
    private static final Map<String, Integer> counts = new HashMap<>();

    private AppActivity() {}

    private static synchronized void record(String name) {
        counts.merge(name, 1, Integer::sum);
    }

    public static synchronized int calls(String name) {
        return counts.getOrDefault(name, 0);
    }

    public static synchronized void reset() {
        counts.clear();
    }

    public static void extiDialog() { record("extiDialog"); }

    public static void moreGames() { record("moreGames"); }

    public static void rateUs() { record("rateUs"); }

    public static void shareApp() { record("shareApp"); }

    public static void displayVideoAds() { record("displayVideoAds"); }

    public static void AppLovin_FullAd() { record("AppLovin_FullAd"); }
}
