// Frame animation: shows picture files one after another on a sprite.
#include "actions/Actions.hpp"

#include <cmath>
#include <new>

namespace eng {

Animation* Animation::create(std::vector<std::string> pictureFiles, float delayPerFrame) {
    if (pictureFiles.empty() || !std::isfinite(delayPerFrame) || !(delayPerFrame > 0)) {
        return nullptr;
    }
    auto* a = new (std::nothrow) Animation(std::move(pictureFiles), delayPerFrame);
    if (a != nullptr) {
        a->autorelease();
    }
    return a;
}

Animate* Animate::create(Animation* animation) {
    if (animation == nullptr) {
        return nullptr;
    }
    auto* a = new (std::nothrow) Animate(animation);
    if (a != nullptr) {
        a->autorelease();
    }
    return a;
}

void Animate::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    m_shown = -1;
}

void Animate::update(float t) {
    const auto& frames = m_animation->frames();
    const int count = static_cast<int>(frames.size());
    // Frame i from time i * delay; the small margin absorbs float progress just below a
    // frame boundary, so a frame change lands on its frame.
    int index = static_cast<int>(std::floor(static_cast<double>(t) * count + 1e-4));
    index = index < 0 ? 0 : (index >= count ? count - 1 : index);
    if (index == m_shown) {
        return;
    }
    m_shown = index;
    // Only sprites show pictures; a missing picture keeps the old one.
    if (ActionTarget* t = target()) {
        (void)t->showPicture(frames[static_cast<std::size_t>(index)]);
    }
}

Animate* Animate::clone() const {
    return create(m_animation.get());
}

} // namespace eng
