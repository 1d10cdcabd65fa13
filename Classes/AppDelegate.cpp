// The application delegate: launch sequence and the background / foreground callbacks.
#include "AppDelegate.hpp"

#include "Catalogue.hpp"
#include "Globals.hpp"
#include "ScreenScaffold.hpp"

#include "audio/AudioEngine.hpp"
#include "core/Assets.hpp"
#include "core/Clock.hpp"
#include "core/Log.hpp"
#include "scene/Director.hpp"
#include "scene/GLView.hpp"
#include "storage/SettingsStore.hpp"

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    eng::GLView::setGLContextAttrs(attrs);
}

namespace {

// The frame classification compares exact float pairs, in this order.
bool isFrame(eng::Size s, float w, float h) {
    return s.width == w && s.height == h;
}

void setDesignResolution(eng::GLView& view, eng::Size frame) {
    if (isiphone5) {
        view.setDesignResolutionSize(568, 320, eng::ResolutionPolicy::ShowAll);
    } else if (isFrame(frame, 480, 320) || isFrame(frame, 960, 640)) {
        view.setDesignResolutionSize(480, 320, eng::ResolutionPolicy::ShowAll);
    } else {
        view.setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::ExactFit);
        eng::log::write("dovrin and");
    }
}

// A store that lost its contents reads "temp" as 0 and is seeded again; later progress survives.
void seedFirstRun() {
    eng::SettingsStore& store = eng::SettingsStore::instance();
    if (store.getInteger("temp") != 1) {
        store.setInteger("temp", 1);
        store.flush();
        store.setInteger("level_open", 1);
        store.flush();
    }
}

} // namespace

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director& director = eng::Director::instance();
    if (director.openGLView() == nullptr) {
        director.setOpenGLView(eng::GLView::create("Trelvask"));
    }
    const eng::Size frame = director.winSize(); // no design resolution yet: the frame in pixels
    // Keeping proportions (chosen by the player or the page) is one layout for every frame.
    const bool keep = eng::GLView::keepProportions();
    if (!keep && (isFrame(frame, 568, 320) || isFrame(frame, 1136, 640))) {
        isiphone5 = true;
    }

    director.setDisplayStats(false);
    director.setAnimationInterval(eng::kFrameTime);
    eng::Assets::setPictureVariant(keep ? "_wide" : "");
    if (eng::GLView* view = director.openGLView()) {
        if (keep) {
            view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::Keep);
            view->setChangedHandler(&ScreenLayer::followView);
            eng::log::write("dovrin and"); // the 1024 x 768 layout, as on every other frame
        } else {
            setDesignResolution(*view, frame);
        }
    }

    seedFirstRun();

    // Every launch starts with sound on, whatever an earlier run chose.
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    audio.playBackgroundMusic("Baby_care.mp3", true);
    audio.setBackgroundMusicVolume(0.3f);
    audio.setEffectsVolume(1.0f);

    director.runWithScene(catalogue::screen(Screen::Loading).createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::instance().stopAnimation();
    eng::AudioEngine::instance().pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::instance().startAnimation();
    if (is_music_on) {
        eng::AudioEngine::instance().resumeBackgroundMusic();
    }
}
