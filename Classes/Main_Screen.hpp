// Main_Screen: the title screen with Play, the video-ad button, the language button and the settings strip.
#pragma once

#include "ScreenScaffold.hpp"

namespace eng {
class Sprite;
class Menu;
class MenuItemImage;
} // namespace eng

class Main_Screen : public ScreenLayer {
public:
    static Main_Screen* create() { return scaffold::create<Main_Screen>(); }
    static eng::Scene* createScene() { return scaffold::createScene<Main_Screen>(); }
    Main_Screen() : ScreenLayer(rows::kMainScreen) {}

    bool init() override;

    /// Creates the title from the stored "set_language" (does not place or add it).
    void IS_LANG_CHANGED(float dt);
    /// The language button: tap sound and a new language popup at z-order 5000.
    void MultiLang_clicked(eng::Ref* sender);
    /// 0.5 s after creation: jingle, input off until 2.0 s, title spin, strip unfolds.
    void view_complete_SettingOPEN(float dt);
    /// Switches the app-wide input on again.
    void set_touch_enable(float dt);
    /// 1 s after creation: more games, then keypad and keyboard on.
    void set_keypad_enable(float dt);

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchesMoved(eng::Touch* touch, eng::Event* event);
    void onTouchesEnded(eng::Touch* touch, eng::Event* event);
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    eng::Sprite* main_bg = nullptr;
    eng::Sprite* title = nullptr;
    eng::Sprite* character = nullptr;
    eng::Sprite* play_button = nullptr;
    eng::Sprite* video_button = nullptr;
    eng::MenuItemImage* lang_button = nullptr;
    eng::Menu* lang_menu = nullptr;

private:
    void spinTitle();
    /// Each frame: a language another game saved, read into this store since (a second browser
    /// tab), rebuilds the screen with its title, as a pick in the popup does.
    void followStoredLanguage(float dt);

    int m_shownLanguage = 0;   ///< the stored "set_language" the title was made from (0: none)
    unsigned m_storeReads = 0; ///< the store's reads() then: only a new read brings another's save
};
