// Menu items: the callback holder and the two-picture button.
#include "ui/MenuItem.hpp"

#include "render/Renderer.hpp"

#include <new>

namespace eng {

// Holds a button's state and callback, and draws the picture that fits the state. The menu drives
// an item through selected(), unselected() and activate(); the picture button adds only textures,
// choosing one from the selected flag at each draw. Both factories hand the item to the
// autorelease pool only once it is fully set up, and delete it on failure.
MenuItem* MenuItem::create(Callback cb) {
    auto* m = new (std::nothrow) MenuItem();
    if (!m) {
        return nullptr;
    }
    if (!m->init()) {
        delete m;
        return nullptr;
    }
    m->setAnchorPoint({0.5f, 0.5f});
    m->m_callback = std::move(cb);
    m->autorelease();
    return m;
}

MenuItem::MenuItem() = default;
MenuItem::~MenuItem() = default;

void MenuItem::setEnabled(bool on) {
    m_enabled = on;
    // Disabling an item under the finger also ends its highlight, through the virtual call so that
    // a subclass can react.
    if (!on && m_selected) {
        unselected();
    }
}

void MenuItem::activate() {
    // An item without a callback does nothing here; calling an empty std::function would throw.
    if (!m_enabled || !m_callback) {
        return;
    }
    // The callback may replace itself or drop the item.
    RefPtr<MenuItem> keep(this);
    Callback cb = m_callback;
    cb(this);
}

void MenuItem::selected() {
    m_selected = true;
}
void MenuItem::unselected() {
    m_selected = false;
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Callback cb) {
    auto* m = new (std::nothrow) MenuItemImage();
    if (!m) {
        return nullptr;
    }
    // The order matters: init() first, then the required normal picture, then the selected one
    // only if it is named.
    if (!m->init() || !m->setNormalPicture(normal) ||
        (!selected.empty() && !m->setSelectedPicture(selected))) {
        delete m;
        return nullptr;
    }
    m->setAnchorPoint({0.5f, 0.5f});
    m->setCallback(std::move(cb));
    m->autorelease();
    return m;
}

MenuItemImage::MenuItemImage() = default;
MenuItemImage::~MenuItemImage() = default;

bool MenuItemImage::setNormalPicture(const std::string& file) {
    Texture* tex = TextureCache::instance().get(file);
    if (!tex) {
        return false;
    }
    m_normal = tex;
    // The size follows the normal picture, and with it the box the menu hit-tests. A failed lookup
    // returns earlier and keeps the old picture and size.
    setContentSize(tex->contentSize());
    return true;
}

bool MenuItemImage::setSelectedPicture(const std::string& file) {
    Texture* tex = TextureCache::instance().get(file);
    if (!tex) {
        return false;
    }
    // The content size stays as it was, so pressing never changes the touch area.
    m_selectedTex = tex;
    return true;
}

std::string MenuItemImage::pictureName() const {
    return m_normal ? m_normal->name() : std::string();
}

std::string MenuItemImage::selectedPictureName() const {
    return m_selectedTex ? m_selectedTex->name() : std::string();
}

Texture* MenuItemImage::shownTexture() const {
    return (isSelected() && m_selectedTex) ? m_selectedTex.get() : m_normal.get();
}

void MenuItemImage::draw(Renderer& r, const AffineTransform& toFrame, float opacity) {
    if (Texture* tex = shownTexture()) {
        r.drawTexture(*tex, toFrame, Color4{1, 1, 1, opacity}, BlendMode::Normal);
    }
}

} // namespace eng
