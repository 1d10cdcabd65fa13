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
    if (typeof trelvaskBridge === "undefined") return 3; // a page without platform.js
    var r = trelvaskBridge.call(Module, UTF8ToString(method));
    HEAPF32[answer >> 2] = r.answer;
    if (r.error === null) return r.code;
    var size = lengthBytesUTF8(r.error) + 1;
    stringToUTF8(r.error, HEAPU32[error >> 2] = _malloc(size), size);
    return r.code;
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
