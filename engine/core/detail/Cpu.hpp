// How many processors this process may run on.
#pragma once

namespace eng {

/// The processors in this process's CPU affinity (what `taskset` or a container's cpuset allows), at
/// least 1; the machine's count where the affinity cannot be read (or there is none: a browser).
[[nodiscard]] unsigned usableCores();

} // namespace eng
