// GPU, else software: tried once at start, said once.
#include "platform/RendererChoice.hpp"

#include "core/Log.hpp"

namespace eng {

// Tries the GPU factory first and turns to the software surface only when no GPU renderer came of
// it. The log line comes last, so a failed choice returns without one.
RendererChoice chooseRenderer(bool wantGpu, const MakeGpuRenderer& makeGpu,
                              const MakeSoftwareSurface& makeSoftware, const RendererLine& line) {
    RendererChoice choice;
    choice.asked = wantGpu;
    if (wantGpu && makeGpu) {
        choice.gpu = makeGpu(&choice.why);
        if (choice.gpu) {
            // A factory may leave text in `why` even when it succeeds.
            choice.why.clear();
        } else if (choice.why.empty()) {
            choice.why = "no GPU renderer";
        }
    }
    if (!choice.gpu && makeSoftware && !makeSoftware()) {
        choice.ok = false;
        return choice;
    }
    if (line) {
        if (const std::string text = line(choice); !text.empty()) {
            log::write("%s", text.c_str());
        }
    }
    return choice;
}

} // namespace eng
