// What listeners hang on: a node of the scene graph, as the event dispatcher sees it.
#pragma once

#include "core/Ref.hpp"

namespace eng {

/// Node implements this; the dispatcher asks nothing else of the scene graph, so the events
/// module sits below it. The director hands the running scene to the dispatcher as one.
class EventTarget {
public:
    /// Called for each target of a walk.
    class Visitor {
    public:
        virtual void visit(EventTarget& target) = 0;

    protected:
        ~Visitor() = default;
    };

    /// In the running scene: only then do its listeners hear anything.
    [[nodiscard]] virtual bool isRunning() const = 0;
    /// False while a layer's touch is off: its touch listeners are skipped, also ones added later.
    [[nodiscard]] virtual bool takesTouches() const { return true; }
    /// This target and its subtree, front-most first (the reverse of drawing order). With
    /// `visibleOnly` an invisible target is skipped together with its subtree.
    virtual void visitFrontToBack(bool visibleOnly, Visitor& visitor) = 0;
    /// The object kept alive while one of its handlers runs (the node itself).
    [[nodiscard]] virtual Ref& asRef() = 0;

protected:
    EventTarget() = default;
    ~EventTarget() = default;
    EventTarget(const EventTarget&) = default;
    EventTarget& operator=(const EventTarget&) = default;
};

} // namespace eng
