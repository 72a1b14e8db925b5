/*
 * Shows the book choice and turns the chosen event id into the gallery's kind. The layer's
 * constructor registers the receiver before the description is built, so it is there when the
 * screen's events arrive.
 */
#include "scene/SelectGalleryScene.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "app/Game.h"
#include "data/PlayerInfo.h"
#include "nodes/GEScene.h"
#include "scene/GalleryScene.h"
#include "scene/ScreenReceiver.h"

SelectGalleryLayer::SelectGalleryLayer() {
    SelectGalleryEvent::registerInstance();
}

bool SelectGalleryLayer::onInit() {
    GK::Object* content = GK::createObjectFromFile(kContentPath, 1);
    if (content == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The screen description %s cannot be built", kContentPath), "game.scene");
        return false;
    }
    addChild(content);
    content->applyAction();
    return true;
}

bool SelectGalleryScene::init() {
    if (!ScreenScene::init()) {
        return false;
    }
    // Reached only once the screen was built, so a failed opening keeps the news flag.
    PlayerInfo::getInstance()->clearNewsFlag(kGalleryNewsBit);
    return true;
}

void SelectGalleryEvent::registerInstance() {
    registerScreenReceiver<SelectGalleryEvent>(kReceiverName);
}

bool SelectGalleryEvent::onEvent(int, const GK::EventData& event) {
    if (event.eventId != 1 && event.eventId != 2) {
        return false;
    }
    // The id doubles as the kind, and is stored before the state change that opens the gallery.
    GalleryLayer::setChosenKind(event.eventId);
    if (Game* game = Game::getInstance()) {
        game->changeState(Game::kStateGallery);
    }
    return true;
}
