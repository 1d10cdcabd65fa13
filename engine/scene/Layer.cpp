// Window-sized layer with touch switches and the keypad / keyboard forwarding.
#include "scene/Layer.hpp"

#include "scene/Director.hpp"

#include <new>

namespace eng {

Layer* Layer::create() {
    auto* l = new (std::nothrow) Layer();
    if (!l) {
        return nullptr;
    }
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

Layer::Layer() = default;
Layer::~Layer() = default;

bool Layer::init() {
    return initFillingWindow();
}

bool Layer::onTouchBegan(Touch* /*touch*/, Event* /*event*/) {
    return false;
}
void Layer::onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onKeyPressed(KeyCode /*key*/, Event* /*event*/) {}
void Layer::onKeyReleased(KeyCode /*key*/, Event* /*event*/) {}

void Layer::setTouchEnabled(bool on) {
    m_touchEnabled = on;
    Director::instance().eventDispatcher().setListenersEnabledForNode(this, EventListener::Type::Touch, on);
}

void Layer::setKeypadEnabled(bool on) {
    m_keypad = on;
    updateKeyListener();
}

void Layer::setKeyboardEnabled(bool on) {
    m_keyboard = on;
    updateKeyListener();
}

void Layer::updateKeyListener() {
    EventDispatcher& events = Director::instance().eventDispatcher();
    const bool want = m_keypad || m_keyboard;
    if (!want) {
        if (m_keyListener) {
            events.removeListener(m_keyListener.get());
        }
        return;
    }
    if (!m_keyListener) {
        m_keyListener = KeyboardListener::create();
        if (!m_keyListener) {
            return;
        }
        // One listener for both switches, so a key with both on arrives once.
        m_keyListener->onKeyPressed = [this](KeyCode k, Event* e) {
            if (m_keyboard) {
                onKeyPressed(k, e);
            }
        };
        m_keyListener->onKeyReleased = [this](KeyCode k, Event* e) {
            if (m_keyboard || (m_keypad && k == KeyCode::Back)) {
                onKeyReleased(k, e);
            }
        };
    }
    if (!m_keyListener->isRegistered()) {
        events.addListenerWithSceneGraphPriority(m_keyListener.get(), this);
    }
}

void Layer::onEnter() {
    Node::onEnter();
    // A cleanup removed the listener; coming back into a scene brings it back.
    if (m_keypad || m_keyboard) {
        updateKeyListener();
    }
}

} // namespace eng
