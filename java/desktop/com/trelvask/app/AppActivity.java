// Desktop stand-in for the app's activity: prints each request; the exit dialog asks the player.
package com.trelvask.app;

public final class AppActivity {
    /** Set once the player confirmed leaving (or no dialog could be asked). */
    public static volatile boolean exitRequested = false;

    private static final String EXIT_QUESTION = "Do you really want to leave the game?";

    private AppActivity() {}

    private static void say(String method, String what) {
        System.out.println("[java] " + method + ": " + what);
        System.out.flush();
    }

    public static boolean isExitRequested() { return exitRequested; }

    /** The banner factor: system property trelvask.banner, 0.9 when unset or unreadable. */
    static float bannerSetting() {
        String setting = System.getProperty("trelvask.banner");
        if (setting == null) {
            return 0.9f;
        }
        try {
            float value = Float.parseFloat(setting.trim());
            return Float.isNaN(value) ? 0.9f : value;
        } catch (NumberFormatException e) {
            return 0.9f;
        }
    }

    /**
     * Asks the player through the desktop's dialog and, on yes, asks the game to end in order
     * (store flushed, window closed). Where the game has no dialog (headless runs) the exit
     * counts as confirmed and only the flag is set.
     */
    public static void extiDialog() {
        say("extiDialog", "asking the player to confirm");
        boolean yes;
        try {
            yes = confirmExit("Trelvask", EXIT_QUESTION);
        } catch (UnsatisfiedLinkError e) {
            say("extiDialog", "no dialog here, exit confirmed");
            exitRequested = true;
            return;
        }
        if (!yes) {
            say("extiDialog", "the player stays");
            return;
        }
        say("extiDialog", "exit confirmed");
        exitRequested = true;
        try {
            finishGame();
        } catch (UnsatisfiedLinkError e) {
            say("extiDialog", "the game cannot be ended from here");
        }
    }

    public static float getScaleLevel() {
        float value = bannerSetting();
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

    /** Bound by the desktop game: a yes/no dialog in its window; true on yes. */
    static native boolean confirmExit(String title, String question);

    /** Bound by the desktop game: ends its frame loop after the current frame. */
    static native void finishGame();
}
