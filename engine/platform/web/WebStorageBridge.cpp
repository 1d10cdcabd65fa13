// The browser backend's side of saved progress: each save told to the page (web/site/storage.js),
// and the page's merge of the browser's stored copy into the game's own file.
#include "platform/web/WebPlatform.hpp"

#include "core/Log.hpp"
#include "storage/SettingsStore.hpp"
#include "storage/detail/SettingsFile.hpp"

#include <emscripten.h>

#include <cstdio>
#include <string>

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
/// /run/store: "stored" now, "base" at the tab's last read or write), as two games on one folder
/// merge: a key this tab changed since the base is its own, every other key is storage's, and
/// what storage lacks is added. The result becomes the tab's file; the game's memory follows it.
EMSCRIPTEN_KEEPALIVE int trelvask_web_store_merge() {
    return eng::WebPlatform::mergeStored("/run/store/base", "/run/store/stored") ? 1 : 0;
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

bool WebPlatform::mergeStored(const std::string& basePath, const std::string& storedPath) {
    SettingsStore& store = SettingsStore::instance();
    const std::string own = store.filePath();
    const settings_file::ReadResult base = settings_file::read(basePath);
    const settings_file::ReadResult stored = settings_file::read(storedPath);
    const settings_file::ReadResult mine = settings_file::read(own);
    SettingsStore::Map merged = stored.values;
    for (const auto& [key, value] : mine.values) {
        const auto b = base.values.find(key);
        if (b == base.values.end() || b->second != value || merged.find(key) == merged.end()) {
            merged[key] = value;
        }
    }
    if (merged == mine.values && mine.status == settings_file::ReadStatus::Ok) {
        return true;
    }
    const std::string text = SettingsStore::serialize(merged);
    std::FILE* f = std::fopen(own.c_str(), "wb");
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) {
        std::fclose(f);
    }
    if (!written) {
        log::write("settings: could not merge the browser's storage into %s", own.c_str());
        return false;
    }
    // Another tab's saves show here too (the level map reads the store every frame).
    store.reload();
    return true;
}

} // namespace eng
