/*
 * Lays out one attribute as an icon and a text label, and composes captioned values from language
 * entries. A control comes out of create() empty, and setAttribute() then adds the two children.
 * No field remembers them, so a second call would draw another pair over the first.
 */
#include "hud/AttrGroupControl.h"

#include "Sprite.h"
#include "app/Color.h"
#include "app/FontRegistry.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "app/TextFormat.h"
#include "nodes/GESprite.h"
#include "text/GELabelTTF.h"

namespace {

// The captions of the six attribute types, in type order, and the row's "caption: value" form.
constexpr unsigned kFirstCaptionText = 10641;
constexpr int kAttributeTypes = 6;
constexpr unsigned kCaptionedText = 21610;

} // namespace

AttrGroupControl* AttrGroupControl::create() {
    auto* control = new AttrGroupControl();
    return ge::finishCreate(control, control->init());
}

bool AttrGroupControl::init() {
    if (!ge::GENode::init()) {
        return false;
    }
    setAnchorPoint(ge::GEPoint(0.0f, 0.5f));
    return true;
}

void AttrGroupControl::setAttribute(const std::string& iconName, const std::string& text) {
    if (ge::GESprite* icon = GK::createCoreSprite(iconName)) {
        // The sprite is placed by its centre, so half its width brings the left edge to x 0: a 40
        // point icon stands at x 20.
        icon->setPosition(ge::GEPoint(icon->getContentSize().width / 2.0f, 0.0f));
        addChild(icon);
    }
    const GameSettings& settings = gameSettings();
    const std::string font = FontRegistry::getInstance()->getFontName("font1");
    ge::GELabelTTF* label =
        ge::GELabelTTF::create(text.c_str(), font.c_str(), static_cast<float>(settings.attr_font_size),
                               ge::GESize(0.0f, 0.0f), ge::kGETextAlignmentLeft, ge::kGEVerticalTextAlignmentTop);
    // Without a label the control keeps its icon alone.
    if (label == nullptr) {
        return;
    }
    label->setColor(Color::getInstance()->getColor(Color::kDefAttrColor));
    label->setAnchorPoint(ge::GEPoint(0.0f, 0.5f));
    label->setPosition(ge::GEPoint(static_cast<float>(settings.attr_space), 0.0f));
    addChild(label);
}

std::string AttrGroupControl::captionedText(int type, const std::string& value) {
    // The range is checked before the cast below, where a negative type would turn into a huge
    // text number.
    if (type < 0 || type >= kAttributeTypes) {
        return value;
    }
    LanguageText* texts = LanguageText::getInstance();
    // Captions lie in type order: attack, type 2, reads text 10641 + 2 = 10643.
    const std::string caption = texts->getText(kFirstCaptionText + static_cast<unsigned>(type));
    const std::string form = texts->getText(kCaptionedText);
    // Without the language's texts the value still reads.
    if (caption.empty() || form.empty()) {
        return value;
    }
    return formatChecked(form, {caption, value});
}
