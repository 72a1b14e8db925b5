#pragma once
// PagedShopLayer: the frame the shop screens share (the tower shop, the hero shop, the upgrade screen and
// the gallery). It shows the screen's description, finds its parts (a missing one is logged under the
// screen's tag), turns the pages of the screen's list with the two page buttons, shows the selected item's
// big picture with a flash, and keeps the player's crystals and the selected price on show, with the
// prompt towards the crystal store when the crystals fall short. The screen keeps what it lists and
// sells. A screen with one page only (the upgrade screen) leaves the page buttons out.
// PagedShopEvent<Layer> is the receiver of such a screen's buttons: a table of event ids, each acting on
// the live layer. The engine scene's tree owns the layer; what the frame shows are the layer's children.

#include "EventReceiver.h"
#include "base/GEGeometry.h"
#include "scene/ScreenLayer.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>

class MutexButton;
struct StatTexts;

namespace ge {
class GESet;
class GESprite;
} // namespace ge

namespace GK {
class Object;
class UIButton;
class UILabelBase;
} // namespace GK

class PagedShopLayer : public ScreenLayer {
public:
    // How long a big picture's flash takes to fade.
    static constexpr float kFlashSeconds = 0.25f;

    int getPage() const { return m_page; }
    // The items of the screen's list (the pages hold itemsPerPage each); none unless the screen lists some.
    virtual int getItemCount() const { return 0; }
    // Whether items follow the current page.
    bool hasNextPage() const;
    // The previous page, nothing on the first; the next page, nothing on the last. Each shows the page.
    void previousPage();
    void nextPage();
    // The select effect, put on the description over the item selected; null while the screen has none.
    GK::Object* getSelectEffect() const { return m_selectEffect; }

protected:
    // `logTag` names the screen in the log; `itemsPerPage` 0 keeps the whole list on one page.
    PagedShopLayer(const char* contentPath, const char* pageName, const char* logTag, int itemsPerPage);

    // Shows the current page: called after previousPage and nextPage turned it.
    virtual void showPage() {}
    void setPage(int page) { m_page = page; }
    // Whether list index `index` stands on the current page.
    bool isOnPage(int index) const;
    // The buttons "pre_page" and "next_page" of the description; each shows only where there is a page to
    // turn to. When `required`, a missing one is logged and gives false; otherwise the screen may have none.
    bool findPageButtons(bool required);
    void updatePageButtons();

    // The part `name` of the description; null, with "<name> not found!" logged, when it is missing.
    GK::Object* findPart(const std::string& name) const;
    // The same for a part of kind T: one of another kind counts as missing.
    template <class T> T* findPartAs(const std::string& name) const {
        auto* part = dynamic_cast<T*>(findInContent(name.c_str()));
        if (part == nullptr) {
            logMissing(name);
        }
        return part;
    }
    void logMissing(const std::string& name) const;
    // The buttons `names` of the description into `group`, the button of the i-th name under id i; false
    // when one is missing (logged, and the group keeps those before it).
    bool findButtonGroup(MutexButton& group, std::initializer_list<const char*> names);

    // The select effect built from `path`, put on the description above its parts and hidden; false
    // (logged) when it cannot be built.
    bool buildSelectEffect(const char* path, int z);
    // Moves the built select effect onto `node`, shows it and plays it from the start.
    void moveSelectEffectTo(ge::GENode* node);
    // Gives the frame a select effect found in the description.
    void setSelectEffect(GK::Object* effect) { m_selectEffect = effect; }

    // `holder` shows only the picture `path`, with a flash (addFlash); null (logged) when the picture
    // cannot be made, and the holder is then empty.
    ge::GESprite* showBigPicture(GK::Object* holder, const std::string& path);
    // Adds over `picture` a second sprite of `path`, drawn adding its light and fading out in
    // kFlashSeconds: the picture flashes as it is shown.
    static void addFlash(ge::GESprite* picture, const std::string& path);
    // Up to `count` of the texts of `stats` that are set, in attribute-type order, each with its icon and
    // caption ("Attack: 10"), into `holders`, emptied first; a null holder shows nothing but takes its turn.
    static void showAttributes(GK::Object* const* holders, int count, const StatTexts& stats);
    // The effect description `path` (cached) with its actions running, centred on `node`; null (logged)
    // when it cannot be built.
    GK::Object* addCentredEffect(ge::GENode* node, const char* path);

    // The labels of the player's crystals and of the selected price, and the crystal shown with the price;
    // any may be null (not shown).
    void setCrystalLabels(GK::UILabelBase* total, GK::UILabelBase* price, GK::Object* priceIcon);
    // The player's crystals on their label.
    void showCrystals();
    // `crystals` on the price label, red while the player's crystals fall short of it.
    void showPrice(int crystals);
    // Shows or hides the price with its crystal (an owned item has no price left to show).
    void setPriceShown(bool shown);
    // Shows the crystals and the selected price now and every duration_refresh_crystals seconds while the
    // screen shows: they may change under it (the store opened over it).
    void startCrystalRefresh();
    // Shows the selected item's price again; nothing by default.
    virtual void refreshPrice() {}
    // The player's crystals and the selected item's price again (the scheduled refresh).
    void refreshCrystals(float dt);
    // The crystal-shop prompt over the screen.
    void openCrystalShopPrompt();

private:
    const char* m_logTag;
    int m_itemsPerPage;
    int m_page = 0;
    GK::UIButton* m_previousPageButton = nullptr;
    GK::UIButton* m_nextPageButton = nullptr;
    GK::Object* m_selectEffect = nullptr;
    GK::UILabelBase* m_crystalLabel = nullptr;
    GK::UILabelBase* m_priceLabel = nullptr;
    GK::Object* m_priceIcon = nullptr;
};

// The receiver of a shop screen's buttons, one for the process (registerScreenReceiver): each event id of
// its table acts on the live layer and is handled, whether or not a screen shows; an id outside the table
// is handled only by a receiver that takes every id.
template <class Layer> class PagedShopEvent : public GK::IEventReceiver {
public:
    using Action = std::function<void(Layer&)>;

    bool onEvent(int, const GK::EventData& event) override {
        const auto found = m_actions.find(event.eventId);
        if (found == m_actions.end()) {
            return m_takesEveryId;
        }
        if (Layer* layer = Layer::getLive()) {
            found->second(*layer);
        }
        return true;
    }

protected:
    PagedShopEvent(std::map<int, Action> actions, bool takesEveryId)
        : m_actions(std::move(actions)), m_takesEveryId(takesEveryId) {}

private:
    std::map<int, Action> m_actions;
    bool m_takesEveryId;
};
