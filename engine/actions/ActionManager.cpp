// Runs every node's actions once a frame: adds and removals during the update are safe.
#include "actions/ActionManager.hpp"

#include "actions/Action.hpp"
#include "core/Log.hpp"

#include <utility>

namespace eng {

namespace {
constexpr std::size_t kReserve = 256;
} // namespace

void ActionManager::addAction(Action* action, ActionTarget* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        return;
    }
    if (action->target() != nullptr) {
        log::write("ActionManager: action already running, not added again");
        return;
    }
    if (m_entries.capacity() == 0) {
        m_entries.reserve(kReserve);
        m_added.reserve(kReserve / 4);
        m_doomed.reserve(kReserve / 4);
    }
    action->startWithTarget(target);
    Entry e;
    e.action = action;
    e.target = target;
    e.paused = paused;
    (m_updating ? m_added : m_entries).push_back(std::move(e));
}

void ActionManager::retire(Entry& e) {
    if (e.dead) {
        return;
    }
    e.dead = true;
    if (e.action->target() != nullptr) {
        e.action->stop();
    }
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr) {
        return;
    }
    for (auto* list : {&m_entries, &m_added}) {
        for (Entry& e : *list) {
            if (!e.dead && e.action.get() == action) {
                retire(e);
                collect();
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(ActionTarget* target) {
    bool any = false;
    for (auto* list : {&m_entries, &m_added}) {
        for (Entry& e : *list) {
            if (!e.dead && e.target == target) {
                retire(e);
                any = true;
            }
        }
    }
    if (any) {
        collect();
    }
}

int ActionManager::numberOfRunningActions(const ActionTarget* target) const {
    int n = 0;
    for (const auto* list : {&m_entries, &m_added}) {
        for (const Entry& e : *list) {
            n += (!e.dead && e.target == target) ? 1 : 0;
        }
    }
    return n;
}

void ActionManager::pauseTarget(ActionTarget* target) {
    setPaused(target, true);
}

void ActionManager::resumeTarget(ActionTarget* target) {
    setPaused(target, false);
}

void ActionManager::setPaused(ActionTarget* target, bool paused) {
    for (auto* list : {&m_entries, &m_added}) {
        for (Entry& e : *list) {
            if (e.target == target) {
                e.paused = paused;
            }
        }
    }
}

void ActionManager::stepEntry(Entry& e, double dt) {
    // Keeps the node alive while its action runs: a callback may remove it from the tree.
    RefPtr<Ref> keep(&e.target->asRef());
    if (e.fresh) {
        // The first step happens in the frame the action starts counting, with no time, from
        // the node as it is now (it may have been placed after runAction).
        e.fresh = false;
        dt = 0;
        e.action->startWithTarget(e.target);
    }
    e.action->step(dt);
    if (!e.dead && e.action->isDone()) {
        retire(e);
    }
}

void ActionManager::update(double dt) {
    if (m_updating) {
        return; // not re-entrant
    }
    m_updating = true;
    // Indices, not iterators: entries added meanwhile wait in m_added, so m_entries keeps
    // its storage during the loop.
    const std::size_t n = m_entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = m_entries[i];
        if (!e.dead && !e.paused) {
            stepEntry(e, dt);
        }
    }
    // Actions started during this update begin in this frame too, with their zero step.
    while (!m_added.empty()) {
        const std::size_t first = m_entries.size();
        for (Entry& e : m_added) {
            m_entries.push_back(std::move(e));
        }
        m_added.clear();
        for (std::size_t i = first; i < m_entries.size(); ++i) {
            Entry& e = m_entries[i];
            if (!e.dead && !e.paused && e.fresh) {
                stepEntry(e, 0);
            }
        }
    }
    m_updating = false;
    collect();
}

void ActionManager::collect() {
    if (m_updating) {
        return; // update collects when it ends
    }
    m_updating = true; // releasing an action may run code that removes or adds actions
    bool again = true;
    while (again) {
        again = false;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].dead) {
                m_doomed.push_back(std::move(m_entries[i]));
            } else {
                if (kept != i) {
                    m_entries[kept] = std::move(m_entries[i]);
                }
                ++kept;
            }
        }
        m_entries.resize(kept);
        if (!m_doomed.empty()) {
            for (Entry& e : m_doomed) {
                e.action = nullptr; // may re-enter: removals only mark, adds wait in m_added
            }
            m_doomed.clear();
            again = true;
        }
        if (!m_added.empty()) {
            for (Entry& e : m_added) {
                m_entries.push_back(std::move(e));
            }
            m_added.clear();
            again = true;
        }
    }
    m_updating = false;
}

std::size_t ActionManager::actionCount() const {
    std::size_t n = 0;
    for (const auto* list : {&m_entries, &m_added}) {
        for (const Entry& e : *list) {
            n += e.dead ? 0 : 1;
        }
    }
    return n;
}

void ActionManager::clear() {
    for (auto* list : {&m_entries, &m_added}) {
        for (Entry& e : *list) {
            retire(e);
        }
    }
    collect();
}

} // namespace eng
