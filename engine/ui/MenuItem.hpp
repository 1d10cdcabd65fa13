// Buttons: a menu item with a callback, and one shown with a normal and a selected picture.
#pragma once

#include "render/Texture.hpp"
#include "scene/Node.hpp"

#include <functional>
#include <string>

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;

    static MenuItem* create(Callback cb);
    void setCallback(Callback cb) { m_callback = std::move(cb); }

    virtual void setEnabled(bool on);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    /// Calls the callback with this item as sender (if enabled).
    virtual void activate();
    /// The finger is on the item / has left it.
    virtual void selected();
    virtual void unselected();
    [[nodiscard]] bool isSelected() const { return m_selected; }
    /// The box in the menu's space (= boundingBox()).
    [[nodiscard]] Rect rect() const { return boundingBox(); }

    [[nodiscard]] const char* kind() const override { return "menu item"; }

protected:
    MenuItem();
    ~MenuItem() override;

private:
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

/// Content size = the normal picture's size, anchor centre. Shows the selected picture while
/// selected (if it has one).
class MenuItemImage : public MenuItem {
public:
    /// Null if a picture is missing (an empty `selected` name means none).
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback cb);
    bool setNormalPicture(const std::string& file);
    bool setSelectedPicture(const std::string& file);
    /// The normal picture.
    [[nodiscard]] std::string pictureName() const override;
    [[nodiscard]] std::string selectedPictureName() const;
    /// The picture drawn now.
    [[nodiscard]] Texture* shownTexture() const;

    void draw(Renderer& r, const AffineTransform& toFrame, float opacity) override;

protected:
    MenuItemImage();
    ~MenuItemImage() override;

private:
    RefPtr<Texture> m_normal;
    RefPtr<Texture> m_selectedTex;
};

} // namespace eng
