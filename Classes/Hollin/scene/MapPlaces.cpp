// MapLayer's places: the map's ground draws the keep and each level's place with its name on a plate, and
// a tap on a place that no button took answers: an opened level opens the gate dialog on it, the arena's
// field enters the arena as its button does, a level not yet opened says which win opens it, and the keep
// says what it is.
#include "MapScene.h"

#include "Object.h"
#include "UILabel.h"
#include "app/Game.h"
#include "app/LanguageText.h"
#include "app/TextFormat.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "hud/Notice.h"
#include "online/LoginServer.h"
#include "text/GELabelTTF.h"

#include <string>

namespace {

// A box of the ground picture in its pixels from the top-left corner (the ground covers the screen).
struct PictureBox {
    float left, top, right, bottom;
    bool contains(const ge::GEPoint& point) const {
        const float y = Game::kDesignHeight - point.y;
        return point.x >= left && point.x <= right && y >= top && y <= bottom;
    }
};

// A place: the label of its name, the level it stands for as GameLib numbers it (the Hidden Quarry is the
// optional gate 70; gate -1: the keep, no level) and where the ground draws it. Small pictures come
// first: where two overlap, the one drawn over the other answers.
struct Place {
    const char* label;
    int gate;
    int subGate;
    PictureBox picture;
};
const Place kPlaces[] = {
    {"map_place_broken_bridge", 0, 1, {292, 316, 360, 344}},
    {"map_place_quarry_depths", 70, 0, {672, 248, 792, 356}},
    {"map_place_keep", -1, 0, {40, 212, 126, 314}},
    {"map_place_ashen_ford", 0, 2, {228, 170, 344, 302}},
    {"map_place_endless_field", LoginServer::kArenaGate, 0, {84, 84, 312, 214}},
    {"map_place_muddy_road", 0, 0, {0, 336, 330, 404}},
    {"map_place_ember_vale", 1, 0, {344, 90, 584, 292}},
};

// The plate a name is written on reaches this far beyond the name's letters.
constexpr float kPlateMargin = 6.0f;

// The name of level (gate, subGate); empty when there is none.
std::string levelName(int gate, int subGate) {
    const SubGateInfo* level = GameLib::getInstance()->getSubGate(gate, subGate);
    return level != nullptr ? level->name : std::string();
}

// The level whose win opens level (gate, subGate): the one before it in its gate, or else the last of the
// gate whose win brings the progress to the gate's opening; empty when no win is needed.
std::string openingLevelName(int gate, int subGate) {
    const GameLib* lib = GameLib::getInstance();
    if (!lib->isOptionalGate(gate) && subGate > 0) {
        return levelName(gate, subGate - 1);
    }
    const GateInfo* info = lib->getSubGateList(gate);
    // The gate opens once the progress reaches unlockNeedLevel - 1, which the last win of the gate
    // before that takes it to.
    const int before = info != nullptr ? info->unlockNeedLevel - 2 : -1;
    const GateInfo* previous = before >= 0 ? lib->getSubGateList(before) : nullptr;
    if (previous == nullptr || previous->subGates.empty()) {
        return std::string();
    }
    return levelName(before, static_cast<int>(previous->subGates.size()) - 1);
}

} // namespace

bool MapLayer::answerPlaceTap(const ge::GEPoint& point) {
    const Place* tapped = nullptr;
    for (const Place& place : kPlaces) {
        auto* label = dynamic_cast<GK::UILabelTTF*>(find(place.label));
        ge::GENode* letters = label != nullptr ? label->getCoreLabel() : nullptr;
        if (letters == nullptr || !label->isVisible()) {
            continue;
        }
        const ge::GESize size = letters->getContentSize();
        const ge::GEPoint centre = letters->convertToWorldSpace(ge::GEPoint(size.width / 2, size.height / 2));
        if (isInBox(point, centre, ge::GESize(size.width + 2 * kPlateMargin, size.height + 2 * kPlateMargin))) {
            tapped = &place;
            break;
        }
    }
    for (const Place& place : kPlaces) {
        if (tapped == nullptr && place.picture.contains(point)) {
            tapped = &place;
        }
    }
    if (tapped == nullptr) {
        return false;
    }
    const GameLib* lib = GameLib::getInstance();
    if (tapped->gate < 0) {
        Notice::show(LanguageText::getInstance()->getText(kKeepText));
        return true;
    }
    if (tapped->gate == LoginServer::kArenaGate) {
        enterArena();
        return true;
    }
    if (lib->isGateUnlocked(tapped->gate) && lib->isSubGateUnlocked(tapped->gate, tapped->subGate)) {
        showGateSelect(tapped->gate);
        chooseSubGate(tapped->subGate);
        return true;
    }
    Notice::show(formatText(
        kPlaceOpensText, {levelName(tapped->gate, tapped->subGate), openingLevelName(tapped->gate, tapped->subGate)}));
    return true;
}

void MapLayer::onTouchesEnded(ge::GESet* touches, ge::GEEvent*) {
    ge::GEPoint point;
    if (touchPoint(touches, &point)) {
        answerPlaceTap(point);
    }
}
