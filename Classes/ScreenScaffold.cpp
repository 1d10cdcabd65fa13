// The shared screen mechanisms: view-scale protocol, keypad switch-on, input gates released on exit.
#include "ScreenScaffold.hpp"

#include "events/Event.hpp"
#include "scene/GLView.hpp"

#include <algorithm>

namespace {
// Every screen alive, so that one leaving can see whether another holds an input gate.
std::vector<ScreenLayer*>& liveScreens() {
    static std::vector<ScreenLayer*> screens;
    return screens;
}
} // namespace

ScreenLayer::ScreenLayer(const ScreenRow& row) : m_row(&row) {
    liveScreens().push_back(this);
}

ScreenLayer::~ScreenLayer() {
    std::erase(liveScreens(), this);
}

bool ScreenLayer::anotherScreenHoldsAGate() const {
    for (const ScreenLayer* s : liveScreens()) {
        if (s != this && s->isRunning() && s->pendingInputGates() > 0) {
            return true;
        }
    }
    return false;
}

void ScreenLayer::delay_5_second(float) {
    schedule(&ScreenLayer::getscale_method, 0);
}

void ScreenLayer::getscale_method(float) {
    if (scale_view == 1.0f) {
        AdmobHelper::getScale_View();
        eng::log::write("continues call= %f", scale_view);
        return;
    }
    unschedule(&ScreenLayer::getscale_method);
    eng::log::write("not zero call= %f", scale_view);
    schedule(&ScreenLayer::view_scale, 0);
}

void ScreenLayer::view_scale(float) {
    if (scaleY() != 1.0f) {
        return;
    }
    // (1, scale_view), not (W/1024, H/768 x scale_view): the layout already holds the window factors.
    runAction(eng::ScaleTo::create(m_row->viewScaleDuration, 1.0f, scale_view));
    unschedule(&ScreenLayer::view_scale);
    eng::log::write("dovrin_VIEW_SCALE= %f", scale_view);
}

void ScreenLayer::set_keypad_enable(float) {
    setKeypadEnabled(true);
    setKeyboardEnabled(true);
}

void ScreenLayer::instantViewScale() {
    runAction(eng::ScaleTo::create(0.0f, 1.0f, scale_view));
}

void ScreenLayer::onTouchesMoved(eng::Touch*, eng::Event*) {}

void ScreenLayer::onTouchesEnded(eng::Touch* touch, eng::Event*) {
    const eng::Vec2 p = touch->location();
    eng::log::write("x= %f  y = %f", p.x, p.y);
}

int ScreenLayer::pendingInputGates() const {
    int n = 0;
    for (const Gate& g : m_gates) {
        n += isKeyScheduled(g.key) ? 1 : 0;
    }
    return n;
}

void ScreenLayer::rememberGate(eng::CallbackKey key, std::function<void()> run) {
    for (Gate& g : m_gates) {
        if (g.key == key) {
            return;
        }
    }
    m_gates.push_back({key, std::move(run)});
}

void ScreenLayer::onExit() {
    // A helper that switches input on must not die with the screen, or the game freezes for good.
    const bool keep_off = anotherScreenHoldsAGate();
    for (std::size_t i = 0; i < m_gates.size(); ++i) { // by index: a helper may add gates
        if (isKeyScheduled(m_gates[i].key)) {
            unscheduleKey(m_gates[i].key);
            if (!keep_off) {
                std::function<void()> run = m_gates[i].run;
                run();
            }
        }
    }
    eng::Layer::onExit();
}

void ScreenLayer::pinToEdge(eng::Node* n, Edge edge) {
    if (!n) {
        return;
    }
    m_pins.push_back({n, n->position(), edge});
    placePins();
}

void ScreenLayer::placePins() {
    const eng::GLView* view = eng::Director::instance().openGLView();
    if (!view || view->resolutionPolicy() != eng::ResolutionPolicy::Keep) {
        return;
    }
    // The design area sits centred; the frame beyond it is world too, reached by moving the pins.
    const eng::Rect edges = view->edgeRect();
    const eng::Size design = view->designResolutionSize();
    const float layerY = scaleY() != 0.0f ? scaleY() : 1.0f;
    for (const Pin& p : m_pins) {
        eng::Vec2 at = p.laidOut;
        at.x += p.edge == Edge::Right ? edges.maxX() - design.width : edges.minX();
        if (p.edge == Edge::TopLeft) {
            at.y += (edges.maxY() - design.height) / layerY;
        }
        p.node->setPosition(at);
    }
}

void ScreenLayer::followView() {
    for (ScreenLayer* s : liveScreens()) {
        s->placePins();
    }
}

eng::Vec2 ScreenLayer::touchInLayer(eng::Touch* touch) const {
    return convertToNodeSpace(touch->location());
}
