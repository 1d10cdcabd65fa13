// A group of menu items that handles the touches on them.
#pragma once

#include "events/EventListener.hpp"
#include "scene/Node.hpp"
#include "ui/MenuItem.hpp"

#include <initializer_list>
#include <vector>

namespace eng {

/// Geometry: content size zero, anchor (0, 0): the menu's position is its origin and it
/// scales about it, so an item at (0, 0) sits on the menu's position.
/// Input: a swallowing touch listener at the menu's scene-graph place claims a touch that
/// begins on an enabled, visible item (hit-testing item boxes in the menu's space), keeps
/// the item under the finger selected, and activates it when the touch ends on it. A
/// disabled menu claims nothing, so the touch reaches what lies below.
class Menu : public Node {
public:
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;

    void setEnabled(bool on) { m_enabled = on; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    /// The item under a world point (enabled and visible only), or null.
    [[nodiscard]] MenuItem* itemAt(Vec2 world) const;

    [[nodiscard]] const char* kind() const override { return "menu"; }
    void onEnter() override;
    void onExit() override;

protected:
    Menu();
    ~Menu() override;

private:
    bool touchBegan(Touch* t);
    void touchMoved(Touch* t);
    void touchEnded(Touch* t);
    void touchCancelled();
    void select(MenuItem* item);

    RefPtr<TouchListener> m_listener;
    RefPtr<MenuItem> m_selected;
    int m_touchId = -1;
    bool m_tracking = false;
    bool m_enabled = true;
};

} // namespace eng
