// The browser backend's side of saved progress: each save told to the page (web/site/storage.js),
// and the page's merge of the browser's stored copy handed to the store.
#include "platform/web/WebPlatform.hpp"

#include "storage/SettingsStore.hpp"

#include <emscripten.h>

// Each save is merged into the browser's storage by the page (web/site/storage.js).
// clang-format off
EM_JS(void, web_store_saved, (), {
    if (Module.trelvaskStorage) Module.trelvaskStorage.saved();
});

EM_JS(void, web_store_started, (), {
    if (Module.trelvaskStorage) Module.trelvaskStorage.started(Module);
});
// clang-format on

extern "C" {

/// The page's merge of its own settings file with what the browser's storage holds (the files under
/// /run/store: "stored" now, "base" at the tab's last read or write), by the store's own merge.
EMSCRIPTEN_KEEPALIVE int trelvask_web_store_merge() {
    return eng::SettingsStore::instance().mergeCopy("/run/store/base", "/run/store/stored") ? 1 : 0;
}

} // extern "C"

namespace eng {

void WebPlatform::listenStorage() {
    SettingsStore::setOnSaved(&web_store_saved);
}

void WebPlatform::stopStorage() {
    SettingsStore::setOnSaved(nullptr);
}

void WebPlatform::storageStarted() {
    web_store_started();
}

} // namespace eng
