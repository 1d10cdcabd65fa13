// The one renderer choice of every backend: the GPU's, else the software renderer, in one log line.
#pragma once

#include "render/Renderer.hpp"

#include <functional>
#include <memory>
#include <string>

namespace eng {

/// What a backend draws with: its GPU renderer, or (gpu null) the software renderer.
struct RendererChoice {
    std::unique_ptr<Renderer> gpu;
    /// The GPU was asked for.
    bool asked = false;
    /// Why the GPU does not draw ("" when it does or was not asked for).
    std::string why;
    /// Something draws: false when not even the software renderer's surface could be made.
    bool ok = true;
};

/// Makes the backend's GPU renderer (its context first): null with the reason in `why`, having
/// undone what it made.
using MakeGpuRenderer = std::function<std::unique_ptr<Renderer>(std::string* why)>;
/// Makes what the software renderer shows on (a plain window); false when it cannot, and then
/// nothing is said.
using MakeSoftwareSurface = std::function<bool()>;
/// The backend's wording of the one line that says what draws ("": no line).
using RendererLine = std::function<std::string(const RendererChoice& choice)>;

/// Tries `makeGpu` when `wantGpu`; without a GPU renderer, `makeSoftware` (if any) makes the
/// software renderer's surface. Then one line, `line(choice)`, in the log. False `ok` when
/// neither could be made.
RendererChoice chooseRenderer(bool wantGpu, const MakeGpuRenderer& makeGpu,
                              const MakeSoftwareSurface& makeSoftware, const RendererLine& line);

} // namespace eng
