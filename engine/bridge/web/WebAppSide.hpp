// The app side as the page's script: the bridge's requests call methods of a JavaScript object.
#pragma once

#include "bridge/AppSide.hpp"

namespace eng::bridge {

/// Calls `Module.appSide[method]()` (the page sets Module.appSide before the game loads). A method
/// that is missing or throws is dropped with one log line, as a missing or throwing Java method
/// is; a page with no app side at all drops every request quietly, as a process with no Java VM
/// does. The class name is not used in a page. A float answer is the method's number (NaN when it
/// returns none).
class WebAppSide final : public AppSide {
public:
    bool callStatic(const char* className, const char* method, const char* signature, Returns returns,
                    float* answer) override;
};

} // namespace eng::bridge
