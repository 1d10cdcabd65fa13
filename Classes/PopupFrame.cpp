// The popups' shared frame.
#include "PopupFrame.hpp"

#include "ScreenScaffold.hpp"

// False means the layer's own init failed. A missing picture still gives true, with `bg_item` and
// `bg_menu` left null, so code using either must check.
bool PopupFrame::initFrame(const eng::MenuItem::Callback& onTap, eng::Vec2 (*centreOf)(eng::Size)) {
    if (!eng::Layer::init()) {
        return false;
    }
    scaffold::setInput(true);
    win_size = scaffold::winSize();
    // A 768 x 1024 window gives 0.75 and about 1.33.
    scale_x = win_size.width / 1024.0f;
    scale_y = win_size.height / 768.0f;
    bg_item = eng::MenuItemImage::create("black_bg.png", "black_bg.png", onTap);
    if (bg_item) {
        bg_item->setScale(scale_x, scale_y);
        bg_item->setTag(kBackgroundTag);
        bg_menu = eng::Menu::createWithItem(bg_item);
        bg_menu->setPosition(centreOf(win_size));
        addChild(bg_menu);
    }
    return true;
}
