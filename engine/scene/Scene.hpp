// The root of what the director shows: window-sized, placed by its corner.
#pragma once

#include "scene/Node.hpp"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    [[nodiscard]] const char* kind() const override { return "scene"; }

protected:
    Scene();
    ~Scene() override;
};

} // namespace eng
