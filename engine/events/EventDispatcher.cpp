// Touch and key delivery in scene-graph order; see the rules in EventDispatcher.hpp.
#include "events/EventDispatcher.hpp"

#include "core/Trace.hpp"

#include <algorithm>

namespace eng {

namespace {
// Keeps a node alive while its handler runs (the handler may remove it).
class NodeGuard {
public:
    // A null node is allowed and makes the guard do nothing.
    explicit NodeGuard(EventTarget* n) : m_n(n ? &n->asRef() : nullptr) {
        if (m_n) {
            m_n->retain();
        }
    }
    ~NodeGuard() {
        if (m_n) {
            m_n->release();
        }
    }
    NodeGuard(const NodeGuard&) = delete;
    NodeGuard& operator=(const NodeGuard&) = delete;

private:
    Ref* m_n;
};
} // namespace

EventDispatcher::EventDispatcher() {
    m_listeners.reserve(64);
    m_snapshot.reserve(64);
    m_touches.reserve(8);
    m_claimants.reserve(8);
}

EventDispatcher::~EventDispatcher() {
    clear();
}

void EventDispatcher::addListenerWithSceneGraphPriority(EventListener* listener, EventTarget* node) {
    // A listener that is already registered is ignored, so it serves one node at a time and must
    // be removed before it can join another.
    if (!listener || !node || listener->m_registered) {
        return;
    }
    listener->m_registered = true;
    listener->m_node = node;
    m_listeners.emplace_back(listener);
}

void EventDispatcher::removeListener(EventListener* listener) {
    if (!listener || !listener->m_registered) {
        return;
    }
    // Holds a reference to the end of the method, as the erasures below may drop the last one held
    // elsewhere while the pointer is still being compared.
    RefPtr<EventListener> keep(listener);
    // A dispatch under way may hold this listener in its own copy of the list; the cleared flag
    // makes it skip the listener.
    listener->m_registered = false;
    listener->m_node = nullptr;
    for (Claim& c : m_touches) {
        auto& ls = c.listeners;
        ls.erase(std::remove_if(ls.begin(), ls.end(), [&](const auto& l) { return l.get() == listener; }),
                 ls.end());
    }
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [&](const auto& l) { return l.get() == listener; }),
                      m_listeners.end());
}

void EventDispatcher::removeListenersForNode(const EventTarget* node) {
    if (!node) {
        return;
    }
    // Going backwards, a removal shifts only entries already visited. The size check covers a list
    // that shrank by more than one entry during a removal.
    for (std::size_t i = m_listeners.size(); i-- > 0;) {
        if (i < m_listeners.size() && m_listeners[i]->m_node == node) {
            removeListener(m_listeners[i].get());
        }
    }
}

void EventDispatcher::setListenersEnabledForNode(const EventTarget* node, EventListener::Type type,
                                                 bool enabled) {
    // Claims are left in place: a disabled claimant misses moves and ends, and hears its touch
    // again if enabled before the end.
    for (auto& l : m_listeners) {
        if (l->m_node == node && l->m_type == type) {
            l->m_enabled = enabled;
        }
    }
}

int EventDispatcher::listenerCount(const EventTarget* node) const {
    int n = 0;
    for (const auto& l : m_listeners) {
        n += l->m_node == node ? 1 : 0;
    }
    return n;
}

void EventDispatcher::setEnabled(bool on) {
    // Setting the same state again leaves no duplicate input record in the trace.
    if (on == m_enabled) {
        return;
    }
    m_enabled = on;
    trace::input(on);
}

// Asked once while collecting and again right before each call, because an earlier handler may
// have removed or disabled the listener or stopped its node.
bool EventDispatcher::deliverable(const EventListener* l) const {
    if (!l->m_registered || !l->m_enabled || !l->m_node || !l->m_node->isRunning()) {
        return false;
    }
    return l->m_type != EventListener::Type::Touch || l->m_node->takesTouches();
}

void EventDispatcher::collect(EventTarget* scene, EventListener::Type type) {
    m_snapshot.clear();
    if (!scene || m_listeners.empty()) {
        return;
    }
    // The scene walks itself front-most first; each node's listeners keep their registration order.
    struct Collector final : EventTarget::Visitor {
        EventDispatcher& self;
        EventListener::Type type;
        Collector(EventDispatcher& d, EventListener::Type t) : self(d), type(t) {}
        void visit(EventTarget& n) override {
            for (const auto& l : self.m_listeners) {
                if (l->m_node == &n && l->m_type == type && self.deliverable(l.get())) {
                    self.m_snapshot.push_back(l);
                }
            }
        }
    } collector(*this, type);
    scene->visitFrontToBack(type == EventListener::Type::Touch, collector);
}

// A Began is offered to the scene's listeners in order, and those that accept are stored as a
// claim under the touch id. Later phases go to these claimants without walking the scene again, so
// they follow the finger wherever it goes.
void EventDispatcher::dispatchTouch(EventTarget* scene, TouchPhase phase, int id, Vec2 world, Vec2 pixel) {
    if (!m_enabled) {
        return; // dropped, ends included
    }
    auto claimOf = [&](int touchId) {
        return std::find_if(m_touches.begin(), m_touches.end(),
                            [&](const Claim& c) { return c.touch->id() == touchId; });
    };
    if (phase == TouchPhase::Began) {
        auto old = claimOf(id);
        if (old != m_touches.end()) {
            m_touches.erase(old); // its end was lost: a new touch starts
        }
        RefPtr<Touch> touch(Touch::create(id, world, pixel));
        collect(scene, EventListener::Type::Touch);
        std::vector<RefPtr<TouchListener>> claimed;
        std::vector<RefPtr<EventListener>> snapshot;
        // The list moves to a local because a handler may start another dispatch, whose collect
        // would clear the member in the middle of this loop.
        snapshot.swap(m_snapshot);
        for (const auto& l : snapshot) {
            auto* tl = static_cast<TouchListener*>(l.get());
            if (!deliverable(tl) || !tl->onTouchBegan) {
                continue;
            }
            Event ev(TouchPhase::Began);
            ev.setCurrentTarget(tl->node());
            bool took = false;
            {
                NodeGuard guard(tl->node());
                took = tl->onTouchBegan(touch.get(), &ev);
            }
            // A listener that removed itself in its handler gets no claim and swallows nothing,
            // even if it returned true.
            if (took && tl->isRegistered()) {
                claimed.emplace_back(tl);
                // Earlier claims stand: if A accepts without swallowing and B accepts and
                // swallows, both follow the touch and C is never offered it.
                if (tl->isSwallowTouches()) {
                    break;
                }
            }
            if (ev.isStopped() || !m_enabled) {
                break;
            }
        }
        snapshot.clear();
        m_snapshot.swap(snapshot); // keeps the reserved buffer
        // Without a claim, later phases of this id find nothing and return early.
        if (!claimed.empty()) {
            m_touches.push_back(Claim{touch, std::move(claimed)});
        }
        return;
    }
    auto it = claimOf(id);
    if (it == m_touches.end()) {
        return;
    }
    // Keeps the touch alive after its claim is erased below.
    RefPtr<Touch> touch = it->touch;
    touch->moveTo(world, pixel);
    // A copy, as a callback may end the claim; the member's buffer is borrowed (a nested
    // dispatch finds it empty and makes its own).
    std::vector<RefPtr<TouchListener>> listeners;
    listeners.swap(m_claimants);
    listeners.assign(it->listeners.begin(), it->listeners.end());
    // An end or cancel drops the claim before the callbacks run, since they may change the list
    // and invalidate the iterator, or begin a new touch with the same id.
    if (phase != TouchPhase::Moved) {
        m_touches.erase(it);
    }
    deliverToClaimants(phase, touch.get(), listeners);
    listeners.clear();
    // The member is left without a buffer by the swap above unless a nested dispatch gave it one;
    // the larger of the two is kept.
    if (m_claimants.capacity() < listeners.capacity()) {
        m_claimants.swap(listeners); // keeps the reserved buffer
    }
}

void EventDispatcher::deliverToClaimants(TouchPhase phase, Touch* touch,
                                         const std::vector<RefPtr<TouchListener>>& listeners) {
    for (const auto& tl : listeners) {
        // Unlike deliverable, this does not ask whether the node is running or takes touches, so a
        // claimant can still receive the end of a gesture it began.
        if (!tl->isRegistered() || !tl->isEnabled()) {
            continue;
        }
        const auto& fn = phase == TouchPhase::Moved   ? tl->onTouchMoved
                         : phase == TouchPhase::Ended ? tl->onTouchEnded
                                                      : tl->onTouchCancelled;
        if (!fn) {
            continue;
        }
        Event ev(phase);
        ev.setCurrentTarget(tl->node());
        {
            NodeGuard guard(tl->node());
            fn(touch, &ev);
        }
        // Claimants after this one miss this phase; for an end there is no later call, as the
        // claim is already gone.
        if (ev.isStopped() || !m_enabled) {
            break;
        }
    }
}

// Keys have no claims: press and release each walk the scene afresh and may reach different
// listeners. Delivery continues until a handler stops the event or input is disabled.
void EventDispatcher::dispatchKey(EventTarget* scene, KeyCode key, bool pressed) {
    if (!m_enabled) {
        return;
    }
    collect(scene, EventListener::Type::Keyboard);
    std::vector<RefPtr<EventListener>> snapshot;
    snapshot.swap(m_snapshot);
    for (const auto& l : snapshot) {
        auto* kl = static_cast<KeyboardListener*>(l.get());
        if (!deliverable(kl)) {
            continue;
        }
        const auto& fn = pressed ? kl->onKeyPressed : kl->onKeyReleased;
        if (!fn) {
            continue;
        }
        Event ev(key, pressed);
        ev.setCurrentTarget(kl->node());
        {
            NodeGuard guard(kl->node());
            fn(key, &ev);
        }
        if (ev.isStopped() || !m_enabled) {
            break;
        }
    }
    // Emptied before the swap so that the kept buffer holds no listener references between
    // dispatches.
    snapshot.clear();
    m_snapshot.swap(snapshot);
}

void EventDispatcher::clear() {
    m_touches.clear();
    m_snapshot.clear();
    for (auto& l : m_listeners) {
        // Resetting the flag lets a listener that is still held elsewhere be registered again.
        l->m_registered = false;
        l->m_node = nullptr;
    }
    m_listeners.clear();
    // Set directly rather than through setEnabled, so no input record is traced.
    m_enabled = true;
}

} // namespace eng
