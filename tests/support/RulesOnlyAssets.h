#pragma once

#include "Assets.h"

// As --verify runs, for as long as it lives: the pictures' sizes alone, no
// texture and no sound (processes it forks must not share the audio device
// with this one). Everything is loaded again after, as the shared test main
// loads it.
struct RulesOnlyAssets {
    RulesOnlyAssets() {
        Assets::unloadAll();
        Assets::loadForRules();
    }
    ~RulesOnlyAssets() {
        Assets::unloadAll();
        Assets::loadAll();
    }
    RulesOnlyAssets(const RulesOnlyAssets&) = delete;
    RulesOnlyAssets& operator=(const RulesOnlyAssets&) = delete;
};
