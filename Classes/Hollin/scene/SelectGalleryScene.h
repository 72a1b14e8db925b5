#pragma once
// The gallery's book choice (game state 9): "logo/select_gallery.gk" with one button per book; the
// choice becomes the gallery's kind and the gallery opens. Entering it clears the gallery's news
// badge. SelectGalleryScene builds the engine scene around a SelectGalleryLayer, which the engine
// scene's tree owns; SelectGalleryEvent is the receiver "select_gallery_event", one for the process.

#include "EventReceiver.h"
#include "app/IGameLayer.h"
#include "scene/ScreenLayer.h"

class SelectGalleryLayer : public IGameLayer {
public:
    static constexpr const char* kContentPath = "logo/select_gallery.gk";

    SelectGalleryLayer();

protected:
    bool onInit() override;
};

class SelectGalleryScene : public ScreenScene<SelectGalleryLayer> {
public:
    SelectGalleryScene() : ScreenScene(kScreenFadeTransition, 1.0f) {}
    // The news bit of the gallery's badge on the map.
    static constexpr unsigned kGalleryNewsBit = 8;

    // The layer (null when it cannot be built: false), fitted, fading out in 1.0 s; the gallery's news
    // bit cleared and saved.
    bool init() override;
};

class SelectGalleryEvent : public GK::IEventReceiver {
public:
    static constexpr const char* kReceiverName = "select_gallery_event";

    // Registers the one receiver the first time; later calls do nothing.
    static void registerInstance();
    // 1 and 2 choose that book and open the gallery (true); others change nothing (false).
    bool onEvent(int sender, const GK::EventData& event) override;
};
