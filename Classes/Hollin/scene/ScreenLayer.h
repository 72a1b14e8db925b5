#pragma once
// ScreenLayer and ScreenScene: the make-up shared by the screens that are little more than one
// description file. A ScreenLayer builds its description (cached), shows it as its child with its
// actions running and its triggers collected, and names its analytics page; a ScreenScene<Layer> builds
// the engine scene around one such layer (a ScreenStage, which shows achievements' notices where the
// layer's description marks) and keeps the transition used when the game leaves it. The engine scene
// and layer are autoreleased and live in the director's tree once shown.

#include "app/IGameLayer.h"
#include "app/IGameScene.h"
#include "nodes/GEScene.h"
#include "scene/LiveLayer.h"
#include "hud/ScreenStage.h"

#include <type_traits>
#include <utility>

namespace GK {
class Object;
} // namespace GK

class ScreenLayer : public IGameLayer {
public:
    // The description object the layer shows; null until onInit built it.
    GK::Object* getContent() const { return m_content; }
    const char* getContentPath() const { return m_contentPath; }

protected:
    ScreenLayer(const char* contentPath, const char* pageName) : m_contentPath(contentPath), m_pageName(pageName) {}

    // Builds the description through the description cache; false (logged) when nothing is built.
    bool buildContent();
    // Adds the built description as a child, starts its actions and collects its triggers.
    void showContent();
    // The named object in the description's namespace; null when the description has none.
    GK::Object* findInContent(const char* name) const;
    const char* getPageName() const override { return m_pageName; }

    // The point of the first of `touches` in the layer's space; false without a touch.
    static bool touchPoint(ge::GESet* touches, ge::GEPoint* point);
    // Whether `point` lies in the box of `size` centred on `centre` (its edges included).
    static bool isInBox(const ge::GEPoint& point, const ge::GEPoint& centre, const ge::GESize& size);

private:
    const char* m_contentPath;
    const char* m_pageName;
    GK::Object* m_content = nullptr; // a child once shown
};

// Whether a Layer shows a screen description (getContent()), whose notice place the stage takes.
template <class Layer, class = void> struct ShowsContent : std::false_type {};
template <class Layer>
struct ShowsContent<Layer, std::void_t<decltype(std::declval<const Layer&>().getContent())>> : std::true_type {};

template <class Layer> class ScreenScene : public IGameScene {
public:
    // A scene holding a new Layer (released again when its init fails: false), fitted to the design
    // size and, for a LiveLayer, made the layer on show; the transition of leaving is the one the
    // constructor was given.
    bool init() override {
        ScreenStage* scene = ScreenStage::create();
        if (!scene) {
            return false;
        }
        auto* layer = new Layer();
        if (!layer->init()) {
            layer->release();
            return false;
        }
        layer->autorelease();
        fitLayer(layer);
        scene->addChild(layer);
        if constexpr (ShowsContent<Layer>::value) {
            scene->takeNoticePlace(layer->getContent());
            scene->placeNoticesOf(layer);
        }
        m_scene = scene;
        m_layer = layer;
        if constexpr (std::is_base_of_v<LiveLayer<Layer>, Layer>) {
            Layer::setLive(layer);
        }
        m_transitionKind = m_leaveKind;
        m_transitionDuration = m_leaveDuration;
        return true;
    }
    // Nothing to undo: the engine scene goes with the director's replacement.
    void exit() override {}

    // The screen's layer; null before init succeeded.
    Layer* getLayer() const { return m_layer; }

protected:
    ScreenScene(int leaveKind, float leaveDuration) : m_leaveKind(leaveKind), m_leaveDuration(leaveDuration) {}

private:
    int m_leaveKind;
    float m_leaveDuration;
    Layer* m_layer = nullptr;
};

// The fade the screens leave with.
constexpr int kScreenFadeTransition = 18;
