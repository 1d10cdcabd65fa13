// What an action changes: the few properties of a node that actions read and write.
#pragma once

#include "core/Math.hpp"
#include "core/Ref.hpp"

#include <string>

namespace eng {

/// The node an action runs on, as the actions see it. Node implements it (Sprite adds the
/// picture), so the action module needs nothing of the scene graph and sits below it.
class ActionTarget {
public:
    [[nodiscard]] virtual Vec2 position() const = 0;
    virtual void setPosition(Vec2 p) = 0;
    [[nodiscard]] virtual float scaleX() const = 0;
    [[nodiscard]] virtual float scaleY() const = 0;
    virtual void setScale(float sx, float sy) = 0;
    [[nodiscard]] virtual float rotation() const = 0;
    virtual void setRotation(float degrees) = 0;
    virtual void setVisible(bool visible) = 0;
    /// Frame animation: shows the picture `file`. False, changing nothing, when this target
    /// shows no pictures (only sprites do) or the picture cannot be loaded.
    virtual bool showPicture(const std::string& file) {
        (void)file;
        return false;
    }
    /// The object kept alive while one of its actions steps (the node itself).
    [[nodiscard]] virtual Ref& asRef() = 0;

protected:
    ActionTarget() = default;
    ~ActionTarget() = default;
    ActionTarget(const ActionTarget&) = default;
    ActionTarget& operator=(const ActionTarget&) = default;
};

} // namespace eng
