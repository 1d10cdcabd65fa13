// The base of every screen and popup: window-sized, with input hooks.
#pragma once

#include "events/EventListener.hpp"
#include "scene/Node.hpp"

namespace eng {

/// init(): content size = window size, anchor (0.5, 0.5), placed by its bottom-left corner
/// (ignores the anchor for position) but scaled and rotated about its anchor.
///
/// The hooks below are called by the listeners the game registers for the layer (touch) and
/// by the layer's own keyboard listener (keys, while keypad or keyboard handling is on).
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onKeyPressed(KeyCode key, Event* event);
    virtual void onKeyReleased(KeyCode key, Event* event);

    /// Switches every touch listener registered for this layer on or off (also those
    /// registered later while off).
    void setTouchEnabled(bool on);
    [[nodiscard]] bool isTouchEnabled() const { return m_touchEnabled; }
    /// The dispatcher's question: while touch is off, no touch listener of this layer hears.
    [[nodiscard]] bool takesTouches() const override { return m_touchEnabled; }
    /// Keypad: released Back keys reach onKeyReleased. Keyboard: every key reaches
    /// onKeyPressed / onKeyReleased. With both on a key still arrives once.
    void setKeypadEnabled(bool on);
    [[nodiscard]] bool isKeypadEnabled() const { return m_keypad; }
    void setKeyboardEnabled(bool on);
    [[nodiscard]] bool isKeyboardEnabled() const { return m_keyboard; }

    [[nodiscard]] const char* kind() const override { return "layer"; }
    void onEnter() override;

protected:
    Layer();
    ~Layer() override;

private:
    void updateKeyListener();

    RefPtr<KeyboardListener> m_keyListener;
    bool m_touchEnabled = true;
    bool m_keypad = false;
    bool m_keyboard = false;
};

} // namespace eng
