// Plays a parsed script on the headless runtime, one command after another.
#pragma once

#include "Script.hpp"

#include <vector>

namespace eng {
class HeadlessRuntime;
}

namespace app {

/// Runs `script` on a launched runtime until it ends or reaches `quit`. Input commands each take
/// one frame (tap two: down, then up); wait and frames run their frames. Returns the number of
/// commands run.
int runScript(eng::HeadlessRuntime& runtime, const std::vector<Command>& script);

} // namespace app
