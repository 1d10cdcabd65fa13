// Test harness for actions: a node, the action manager stepped directly, frames of 1/60 s.
#pragma once

#include "actions/ActionManager.hpp"
#include "actions/Actions.hpp"
#include "core/Ref.hpp"
#include "scene/Director.hpp"
#include "scene/Node.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace eng::test {

inline constexpr double kFrame = 1.0 / 60.0;

/// Frame 0 is the update in which an action starts (its zero step); frame n the n-th after.
class ActionHarness : public ::testing::Test {
protected:
    void SetUp() override {
        mgr.clear();
        node = Node::create();
        node->retain();
    }
    void TearDown() override {
        mgr.clear();
        node->release();
        AutoreleasePool::drain();
    }

    Action* run(Action* a, Node* on = nullptr) {
        EXPECT_NE(a, nullptr);
        mgr.addAction(a, on ? on : node, false);
        return a;
    }
    void frame() { mgr.update(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    /// Runs frames (the first is frame 0) until `pred` holds; the frame number, or -1.
    int frameWhen(const std::function<bool()>& pred, int limit = 10000) {
        for (int f = 0; f <= limit; ++f) {
            frame();
            if (pred()) {
                return f;
            }
        }
        return -1;
    }

    // The director's manager, so nodes leaving the tree or freed stop their actions here too.
    ActionManager& mgr = Director::instance().actionManager();
    Node* node = nullptr;
};

} // namespace eng::test
