/*
 * Turns pages, fills in pictures, stats and prices, and plays effects for a shop screen whose own
 * layer derives from this one. Page turning changes the page number and then hands control to the
 * derived showPage, which does the drawing. Parts are looked up by name in the layer's content and
 * kept as plain pointers, so they are usable only while that content lives. Crystals and price are
 * redrawn by a scheduled call that ends in the derived refreshPrice.
 */
#include "scene/PagedShopLayer.h"

#include "ActionKinds.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UIButton.h"
#include "UILabel.h"
#include "actions/GEActionComposition.h"
#include "app/GameSettings.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonDialog.h"
#include "hud/AttrGroupControl.h"
#include "hud/CrystalPrice.h"
#include "hud/MutexButton.h"
#include "nodes/GESprite.h"

PagedShopLayer::PagedShopLayer(const char* contentPath, const char* pageName, const char* logTag, int itemsPerPage)
    : ScreenLayer(contentPath, pageName), m_logTag(logTag), m_itemsPerPage(itemsPerPage) {}

bool PagedShopLayer::hasNextPage() const {
    // The page counts from 0, so the product is the index of the next page's first item. With 6
    // per page and 13 items, page 1 gives 12 < 13 and can turn, page 2 gives 18 and cannot.
    return m_itemsPerPage > 0 && (m_page + 1) * m_itemsPerPage < getItemCount();
}

bool PagedShopLayer::isOnPage(int index) const {
    return index >= m_page * m_itemsPerPage && index < (m_page + 1) * m_itemsPerPage;
}

void PagedShopLayer::previousPage() {
    if (m_page != 0) {
        --m_page;
        // The arrows are not touched here: the screen has to call updatePageButtons itself once
        // the page or its list has changed.
        showPage();
    }
}

void PagedShopLayer::nextPage() {
    if (hasNextPage()) {
        ++m_page;
        showPage();
    }
}

bool PagedShopLayer::findPageButtons(bool required) {
    if (required) {
        m_previousPageButton = findPartAs<GK::UIButton>("pre_page");
        m_nextPageButton = findPartAs<GK::UIButton>("next_page");
        // Both lookups run before this test, so when both buttons are missing both get logged.
        return m_previousPageButton != nullptr && m_nextPageButton != nullptr;
    }
    m_previousPageButton = dynamic_cast<GK::UIButton*>(findInContent("pre_page"));
    m_nextPageButton = dynamic_cast<GK::UIButton*>(findInContent("next_page"));
    return true;
}

void PagedShopLayer::updatePageButtons() {
    // An arrow that turns nowhere must not look like a button.
    if (m_previousPageButton != nullptr) {
        m_previousPageButton->setVisible(m_page != 0);
    }
    if (m_nextPageButton != nullptr) {
        m_nextPageButton->setVisible(hasNextPage());
    }
}

GK::Object* PagedShopLayer::findPart(const std::string& name) const {
    GK::Object* part = findInContent(name.c_str());
    if (part == nullptr) {
        logMissing(name);
    }
    return part;
}

void PagedShopLayer::logMissing(const std::string& name) const {
    GK_LOG_ERROR(GK::stringFormat("%s not found!", name.c_str()), m_logTag);
}

bool PagedShopLayer::findButtonGroup(MutexButton& group, std::initializer_list<const char*> names) {
    // Ids follow the order of the names, so reordering the list changes which id a button answers
    // to.
    int id = 0;
    for (const char* name : names) {
        auto* button = findPartAs<GK::UIButton>(name);
        if (button == nullptr) {
            return false;
        }
        group.addMutexButtonByID(id++, button);
    }
    return true;
}

bool PagedShopLayer::buildSelectEffect(const char* path, int z) {
    m_selectEffect = GK::createObjectFromFile(path, 1);
    if (m_selectEffect == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The select effect %s cannot be built", path), m_logTag);
        return false;
    }
    m_selectEffect->setVisible(false);
    getContent()->addChild(m_selectEffect, z);
    return true;
}

void PagedShopLayer::moveSelectEffectTo(ge::GENode* node) {
    // The effect is a child of the content while the node may sit deeper, hence the conversion
    // into the content's space. An effect must have been built or set before this call.
    m_selectEffect->setPosition(getContent()->convertPositionOf(node));
    m_selectEffect->setVisible(true);
    m_selectEffect->applyAction();
}

ge::GESprite* PagedShopLayer::showBigPicture(GK::Object* holder, const std::string& path) {
    holder->removeAllChildrenWithCleanup(true);
    ge::GESprite* picture = GK::createCoreSprite(path);
    if (picture == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The big picture %s cannot be made", path.c_str()), m_logTag);
        return nullptr;
    }
    // The flash becomes a child of the picture, so emptying the holder for the next picture
    // removes a flash still fading.
    addFlash(picture, path);
    holder->addChild(picture);
    return picture;
}

void PagedShopLayer::addFlash(ge::GESprite* picture, const std::string& path) {
    ge::GESprite* flash = GK::createCoreSprite(path);
    if (flash == nullptr) {
        return;
    }
    flash->setBlendFunc(ge::geBlendFunc{GL_ONE, GL_ONE});
    // A child's origin is its parent's lower left corner, so this anchor and position lay the copy
    // exactly over the picture.
    flash->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    flash->setPosition(ge::GEPoint(0.0f, 0.0f));
    picture->addChild(flash);
    flash->runAction(ge::GESequence::createWithTwoActions(GK::Action::FadeOut::create(kFlashSeconds, 0.0f, 1.0f),
                                                          GK::Action::Remove::createWithNode(flash)));
}

void PagedShopLayer::showAttributes(GK::Object* const* holders, int count, const StatTexts& stats) {
    // All holders are emptied first, because an item with fewer stats would otherwise leave the
    // previous item's last ones standing.
    for (int i = 0; i < count; ++i) {
        if (holders[i] != nullptr) {
            holders[i]->removeAllChildrenWithCleanup(true);
        }
    }
    // The position in this array is the attribute type passed on for icon and caption, so the
    // order must match those types.
    const std::string* texts[] = {&stats.life,        &stats.defense,     &stats.attack,
                                  &stats.attackRange, &stats.attackSpeed, &stats.moveSpeed};
    int shown = 0;
    // With only life and attack set and three holders, life goes to holder 0, attack (type 2) to
    // holder 1, and holder 2 stays empty.
    for (int type = 0; type < 6 && shown < count; ++type) {
        if (texts[type]->empty()) {
            continue;
        }
        AttrGroupControl* control = AttrGroupControl::create();
        if (control == nullptr) {
            continue;
        }
        control->setAttribute(GameLib::getInstance()->getAttrIconPath(type),
                              AttrGroupControl::captionedText(type, *texts[type]));
        if (GK::Object* holder = holders[shown++]) {
            holder->addChild(control);
        }
    }
}

GK::Object* PagedShopLayer::addCentredEffect(ge::GENode* node, const char* path) {
    GK::Object* effect = GK::createObjectFromFile(path, 1);
    if (effect == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The effect %s cannot be built", path), m_logTag);
        return nullptr;
    }
    effect->applyAction();
    const ge::GESize& size = node->getContentSize();
    // Half the node's size is its middle in its own coordinates: a 200 by 100 node puts the effect
    // at (100, 50).
    effect->setPosition(ge::GEPoint(size.width / 2, size.height / 2));
    node->addChild(effect);
    return effect;
}

void PagedShopLayer::setCrystalLabels(GK::UILabelBase* total, GK::UILabelBase* price, GK::Object* priceIcon) {
    m_crystalLabel = total;
    m_priceLabel = price;
    m_priceIcon = priceIcon;
}

void PagedShopLayer::showCrystals() {
    if (m_crystalLabel != nullptr) {
        m_crystalLabel->setText(GK::stringFormat("%d", PlayerInfo::getInstance()->getCrystals()));
    }
}

void PagedShopLayer::showPrice(int crystals) {
    CrystalPrice::show(m_priceLabel, crystals);
}

void PagedShopLayer::setPriceShown(bool shown) {
    CrystalPrice::setShown(m_priceLabel, m_priceIcon, shown);
}

void PagedShopLayer::startCrystalRefresh() {
    // The cast requires refreshCrystals to keep its float parameter, although the value goes
    // unused.
    schedule(static_cast<ge::SEL_SCHEDULE>(&PagedShopLayer::refreshCrystals), gameSettings().duration_refresh_crystals);
}

void PagedShopLayer::refreshCrystals(float) {
    showCrystals();
    // The price turns red or back as the crystals change.
    refreshPrice();
}

void PagedShopLayer::openCrystalShopPrompt() {
    CommonDialog::openCrystalShopPrompt(this);
}

