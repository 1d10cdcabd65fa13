// The screenshot hook: empty until a renderer is built in.
#include "Screenshot.h"

namespace app {

namespace {
ScreenshotFn g_hook = nullptr;
}

void setScreenshotHook(ScreenshotFn fn) {
    g_hook = fn;
}

ScreenshotFn screenshotHook() {
    return g_hook;
}

} // namespace app
