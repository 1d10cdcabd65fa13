// The bridge's requests to the page's app-side object.
#include "bridge/web/WebAppSide.hpp"

#include "core/Log.hpp"
#include "core/Trace.hpp"

#include <emscripten.h>

#include <cstdlib>

// 0: called; 1: no such method; 2: it threw (its message in *error, malloc'd); 3: the page has
// no app side at all.
// clang-format off
EM_JS(int, web_app_side_call, (const char* method, float* answer, char** error), {
    var side = Module.appSide;
    if (!side) return 3;
    var name = UTF8ToString(method);
    var fn = side ? side[name] : undefined;
    if (typeof fn !== "function") return 1;
    var result;
    try {
        result = fn.call(side);
    } catch (e) {
        var text = String(e && e.message ? e.message : e);
        var size = lengthBytesUTF8(text) + 1;
        var p = _malloc(size);
        stringToUTF8(text, p, size);
        HEAPU32[error >> 2] = p;
        return 2;
    }
    HEAPF32[answer >> 2] = (typeof result === "number") ? result : NaN;
    return 0;
});
// clang-format on

namespace eng::bridge {

bool WebAppSide::callStatic(const char* className, const char* method, const char* signature, Returns returns,
                            float* answer) {
    (void)className;
    float result = 0.0f;
    char* error = nullptr;
    const int status = web_app_side_call(method, &result, &error);
    if (status == 3) {
        // As with no Java VM: every request dropped quietly.
        eng::trace::bridge(method, false);
        return false;
    }
    if (status == 1) {
        eng::log::write("page: app-side method %s%s not found", method, signature);
        eng::trace::bridge(method, false);
        return false;
    }
    eng::trace::bridge(method, true);
    if (status == 2) {
        eng::log::write("page: %s threw %s", method, error ? error : "an exception");
        std::free(error);
        return false;
    }
    if (answer && returns == Returns::Float) {
        *answer = result;
    }
    return true;
}

AppSide& defaultAppSide() {
    static WebAppSide page;
    return page;
}

} // namespace eng::bridge
