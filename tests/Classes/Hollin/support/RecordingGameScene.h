#pragma once
// Game scenes for tests: every registered state gets a RecordingScene, which writes "init <state>",
// "exit <state>" and "delete <state>" into one journal and builds an engine scene holding a
// RecordingLayer. scenePlans() sets, per state, the transition of leaving the scene, a failing scene
// init, a failing layer onInit and the layer's page name.

#include "app/Game.h"
#include "app/IGameLayer.h"
#include "app/IGameScene.h"
#include "nodes/GEScene.h"

#include <map>
#include <string>
#include <vector>

namespace gametest {

using Journal = std::vector<std::string>;

inline Journal& sceneJournal() {
    static Journal journal;
    return journal;
}

struct ScenePlan {
    int transitionKind = 0;
    float transitionDuration = 0.0f;
    bool failInit = false;
    const char* pageName = nullptr;
};

inline std::map<int, ScenePlan>& scenePlans() {
    static std::map<int, ScenePlan> plans;
    return plans;
}

// Counts its frames, enters and exits; its onInit succeeds or fails as made.
class RecordingLayer : public IGameLayer {
public:
    RecordingLayer(bool initSucceeds, const char* pageName) : m_initSucceeds(initSucceeds), m_pageName(pageName) {}

    // new, init, autorelease; null (the layer released) when init fails.
    static RecordingLayer* create(bool initSucceeds, const char* pageName = nullptr) {
        auto* layer = new RecordingLayer(initSucceeds, pageName);
        if (!layer->init()) {
            layer->release();
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

    void onEnter() override {
        IGameLayer::onEnter();
        ++enters;
    }
    void onExit() override {
        IGameLayer::onExit();
        ++exits;
    }

    int updates = 0;
    int enters = 0;
    int exits = 0;

protected:
    bool onInit() override { return m_initSucceeds; }
    void onUpdate(float) override { ++updates; }
    const char* getPageName() const override { return m_pageName; }

private:
    bool m_initSucceeds;
    const char* m_pageName;
};

class RecordingScene : public IGameScene {
public:
    explicit RecordingScene(int state) : m_state(state) {}
    ~RecordingScene() override { write("delete"); }

    bool init() override {
        write("init");
        const ScenePlan& plan = scenePlans()[m_state];
        if (plan.failInit) {
            return false;
        }
        m_scene = ge::GEScene::create();
        layer = RecordingLayer::create(true, plan.pageName);
        fitLayer(layer);
        m_scene->addChild(layer);
        m_transitionKind = plan.transitionKind;
        m_transitionDuration = plan.transitionDuration;
        return true;
    }
    void exit() override { write("exit"); }

    int getState() const { return m_state; }
    RecordingLayer* layer = nullptr;

private:
    void write(const char* call) { sceneJournal().push_back(std::string(call) + " " + std::to_string(m_state)); }

    int m_state;
};

template <int State> IGameScene* makeRecordingScene() {
    return new RecordingScene(State);
}

// A recording scene for every valid state.
inline void registerRecordingScenes() {
    Game::registerScene(0, makeRecordingScene<0>);
    Game::registerScene(1, makeRecordingScene<1>);
    Game::registerScene(4, makeRecordingScene<4>);
    Game::registerScene(5, makeRecordingScene<5>);
    Game::registerScene(6, makeRecordingScene<6>);
    Game::registerScene(7, makeRecordingScene<7>);
    Game::registerScene(8, makeRecordingScene<8>);
    Game::registerScene(9, makeRecordingScene<9>);
    Game::registerScene(10, makeRecordingScene<10>);
    Game::registerScene(11, makeRecordingScene<11>);
    Game::registerScene(12, makeRecordingScene<12>);
    Game::registerScene(13, makeRecordingScene<13>);
    Game::registerScene(14, makeRecordingScene<14>);
    Game::registerScene(15, makeRecordingScene<15>);
    Game::registerScene(16, makeRecordingScene<16>);
    Game::registerScene(17, makeRecordingScene<17>);
}

} // namespace gametest
