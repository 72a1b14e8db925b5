/*
 * Shows a popup describing the hero and skill currently selected in the live hero shop. A single
 * static slot allows one dialog at a time: create fills it, and closing or destruction empties it.
 * onInitDialog reads the selection, builds the description, fills in the required pictures and
 * names, then lets showSkillRows fill and lay out the optional labels before the whole is added
 * and started.
 */
#include "scene/SkillDescDialog.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "nodes/GESprite.h"
#include "scene/HeroPayScene.h"
#include "text/GELabelTTF.h"

#include <algorithm>

namespace {

const char* const kLogTag = "SkillDescDialog.Debug";

// Returned by reference, so callers both read the slot and assign to it.
SkillDescDialog*& openDialog() {
    static SkillDescDialog* s_open = nullptr;
    return s_open;
}

// The rendered text's size, in whole points (rounded toward zero); zero for a missing label.
int textWidth(GK::UILabelTTF* label) {
    return label != nullptr && label->getCoreLabel() != nullptr
               ? static_cast<int>(label->getCoreLabel()->getContentSize().width)
               : 0;
}
int textHeight(GK::UILabelTTF* label) {
    return label != nullptr && label->getCoreLabel() != nullptr
               ? static_cast<int>(label->getCoreLabel()->getContentSize().height)
               : 0;
}

// Null when the name is missing or belongs to another type of object, so callers check before use.
GK::UILabelTTF* findLabel(GK::Object* root, const std::string& name) {
    return dynamic_cast<GK::UILabelTTF*>(root->findObjectByName(name, 1));
}

} // namespace

SkillDescDialog* SkillDescDialog::create(const std::string& path) {
    if (openDialog() != nullptr) {
        GK_LOG_ERROR("SkillDescDialog variable already exist!", "debug.SkillDescDialog");
        return nullptr;
    }
    auto* dialog = new SkillDescDialog();
    // The slot is taken before init runs, so a second create is refused from here on.
    openDialog() = dialog;
    dialog->m_path = path;
    // A dialog that fails leaves the slot in its destructor.
    return ge::finishCreate(dialog, dialog->init());
}

SkillDescDialog* SkillDescDialog::getOpen() {
    return openDialog();
}

SkillDescDialog::~SkillDescDialog() {
    // After an outside touch the slot may already hold a newer dialog, which this destructor must
    // not clear.
    if (openDialog() == this) {
        openDialog() = nullptr;
    }
}

void SkillDescDialog::onOutsideTouchEnded() {
    // Freed here and not only in the destructor, so a new dialog can open even if something still
    // holds a reference to this one.
    if (openDialog() == this) {
        openDialog() = nullptr;
    }
    // Must stay last: removal can drop the final reference and destroy this object.
    removeFromParentAndCleanup(true);
}

bool SkillDescDialog::onInitDialog() {
    // An empty path gives a valid dialog without content, and needs no shop.
    if (m_path.empty()) {
        return true;
    }
    HeroPayLayer* shop = HeroPayLayer::getLive();
    const HeroInfo* hero = shop != nullptr ? GameLib::getInstance()->getHeroAt(shop->getShownIndex()) : nullptr;
    // Without a shop, -1 fails the range check below; valid skills are 0 to 2.
    const int skill = shop != nullptr ? shop->getSkillIndex() : -1;
    if (hero == nullptr || skill < 0 || skill > 2) {
        GK_LOG_ERROR("No hero shop with a shown hero and skill to describe", kLogTag);
        return false;
    }
    GK::Object* root = GK::createObjectFromFile(m_path.c_str(), 1);
    if (root == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("load common dialog %s failed!", m_path.c_str()), kLogTag);
        return false;
    }
    collectWindows(root->getChildren());

    const HeroSkillInfo& info = hero->skills[skill];
    const auto findChild = [root](const char* name) {
        GK::Object* child = root->findObjectByName(name, 1);
        if (child == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("find child %s failed!", name), kLogTag);
        }
        return child;
    };
    const auto addSprite = [](GK::Object* parent, const std::string& picture) {
        ge::GESprite* sprite = GK::createCoreSprite(picture);
        if (sprite == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("load sprite %s failed!", picture.c_str()), kLogTag);
            return false;
        }
        parent->addChild(sprite);
        return true;
    };
    // The head, hero name, skill icon and skill name are all required: if one is missing, the
    // dialog fails before root is added to it.
    GK::Object* head = findChild("hero_head");
    if (head == nullptr || !addSprite(head, hero->avataNormal)) {
        return false;
    }
    // The base label type is enough here, as only the text is set; the rows below need UILabelTTF
    // for its measured size.
    auto* name = dynamic_cast<GK::UILabelBase*>(findChild("hero_name"));
    if (name == nullptr) {
        return false;
    }
    name->setText(hero->heroName);
    GK::Object* icon = findChild("skill_icon");
    if (icon == nullptr || !addSprite(icon, info.icon)) {
        return false;
    }
    auto* skillName = dynamic_cast<GK::UILabelBase*>(findChild("skill_name"));
    if (skillName == nullptr) {
        return false;
    }
    skillName->setText(info.name);
    showSkillRows(root, *hero, skill);

    m_content = root;
    addChild(root);
    root->applyAction();
    root->collectTriggers();
    return true;
}

// Texts are set before anything is measured, because the layout depends on the rendered sizes.
// Missing labels are skipped and count as size zero.
void SkillDescDialog::showSkillRows(GK::Object* root, const HeroInfo& hero, int skill) {
    const HeroSkillInfo& info = hero.skills[skill];
    GK::UILabelTTF* description = findLabel(root, "hero_skill_desc");
    if (description != nullptr) {
        description->setText(info.description);
    }
    m_unlockLevelCaption = findLabel(root, "unlock_level_label");
    m_unlockLevel = findLabel(root, "unlock_level");
    m_cooldownCaption = findLabel(root, "cd_label");
    m_cooldown = findLabel(root, "cd");
    // The description's x is the left edge for both value labels. With left 10 and a caption 60
    // wide, the value starts at 70 plus kColumnGap.
    const float left = description != nullptr ? description->getPositionX() : 0.0f;
    if (m_unlockLevel != nullptr) {
        m_unlockLevel->setText(info.unlockLevel);
        m_unlockLevel->setPositionX(left + textWidth(m_unlockLevelCaption) + kColumnGap);
    }
    if (m_cooldown != nullptr) {
        m_cooldown->setText(info.cooldown);
        m_cooldown->setPositionX(left + textWidth(m_cooldownCaption) + kColumnGap);
    }

    // Attributes beyond kLevelRows are dropped; with fewer, the unused rows are hidden, and no row
    // is read past the end of the list.
    const int rows = std::min(static_cast<int>(info.attributes.size()), kLevelRows);
    for (int i = 0; i < kLevelRows; ++i) {
        m_levelLabels[i] = findLabel(root, GK::stringFormat("level_%d", i + 1));
        m_levelTextLabels[i] = findLabel(root, GK::stringFormat("level_desc_%d", i + 1));
        const bool shown = i < rows;
        for (GK::UILabelTTF* label : {m_levelLabels[i], m_levelTextLabels[i]}) {
            if (label != nullptr) {
                label->setVisible(shown);
            }
        }
        if (shown && m_levelTextLabels[i] != nullptr) {
            m_levelTextLabels[i]->setText(info.attributes[i]);
        }
    }
    // The widest level label sets one shared x for the text column, so the texts line up; the
    // tallest sets the minimum height of a row.
    int widest = 0;
    int tallest = 0;
    for (int i = 0; i < rows; ++i) {
        widest = std::max(widest, textWidth(m_levelLabels[i]));
        tallest = std::max(tallest, textHeight(m_levelLabels[i]));
    }
    // Rows go downward, so y is negative, and `above` sums the heights of earlier rows. With
    // tallest 20 and text heights 50 and 10, the rows sit at 0, -(gap + 50) and -(2 * gap + 70),
    // where gap is kRowGap cut to a whole number.
    int above = 0;
    for (int j = 0; j < rows; ++j) {
        const float y = -static_cast<float>(static_cast<int>(kRowGap) * j + above);
        if (m_levelLabels[j] != nullptr) {
            m_levelLabels[j]->setPosition(ge::GEPoint(0.0f, y));
        }
        if (m_levelTextLabels[j] != nullptr) {
            m_levelTextLabels[j]->setPosition(ge::GEPoint(static_cast<float>(widest) + kColumnGap, y));
        }
        // A wrapped text taller than its level label pushes the following rows down, which keeps
        // them from overlapping.
        above += std::max(tallest, textHeight(m_levelTextLabels[j]));
    }
}
