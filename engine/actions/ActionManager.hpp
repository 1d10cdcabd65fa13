// Runs the actions of every node; stepped once a frame after the scheduler.
#pragma once

#include "core/Ref.hpp"

#include <vector>

namespace eng {

class Action;
class ActionTarget;

/// Actions of a node start counting when the node is running (its scene started) and
/// are stepped with the frame time; an action finished in a frame is removed that frame.
/// Per-frame work is proportional to the number of running actions.
class ActionManager {
public:
    /// Retains the action and starts it on `target`. `paused` for nodes not running yet.
    void addAction(Action* action, ActionTarget* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(ActionTarget* target);
    [[nodiscard]] int numberOfRunningActions(const ActionTarget* target) const;
    void pauseTarget(ActionTarget* target);
    void resumeTarget(ActionTarget* target);
    /// Advances every unpaused action by dt seconds.
    void update(double dt);
    [[nodiscard]] std::size_t actionCount() const;
    void clear();

private:
    struct Entry {
        RefPtr<Action> action;
        ActionTarget* target = nullptr;
        bool paused = false;
        bool dead = false;
        bool fresh = true; // started this frame: first step is 0
    };
    void retire(Entry& e);
    void setPaused(ActionTarget* target, bool paused);
    void stepEntry(Entry& e, double dt);
    /// Drops dead entries (outside update) and lets waiting additions join.
    void collect();

    std::vector<Entry> m_entries;
    std::vector<Entry> m_added;
    std::vector<Entry> m_doomed; // dead entries being released, kept apart while their actions go
    bool m_updating = false;
};

} // namespace eng
