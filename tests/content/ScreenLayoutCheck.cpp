#include "ScreenLayoutCheck.h"

#include "ContentTestSupport.h"

#include "Object.h"
#include "ObjectCD.h"
#include "TestSupport.h"
#include "Sprite.h"
#include "UILabel.h"
#include "UIWidget.h"
#include "app/LanguageText.h"
#include "app/LineBreakWords.h"
#include "base/GEFileUtils.h"
#include "base/GEString.h"
#include "base/GEArray.h"
#include "hud/SpecialButton.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "nodes/GERenderTexture.h"
#include "nodes/GESprite.h"
#include "platform/GEImage.h"
#include "platform/GETextRasterizer.h"
#include "render/GETextureCache.h"
#include "text/GEBMFontConfiguration.h"
#include "text/GELabelAtlas.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"
#include "text/GEMenuItem.h"
#include "text/GEMenuItemSprite.h"
#include "text/GEMenuItemToggle.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace screenlayout {

const char* const kPlainButtonFaces[] = {"ui/button_normal.png", "ui/icon_normal.png", "logo/button_normal.png",
                                         "picture/hud/small_button_normal.png", nullptr};

namespace {

constexpr float kDesignWidth = 800.0f;
constexpr float kDesignHeight = 480.0f;
// Boxes come from float transforms: half a point either way is no fault.
constexpr float kSlack = 0.5f;
// Two buttons closer than this read and take taps as one.
constexpr float kButtonGap = 4.0f;
// The least height of a text's lines, in design points.
constexpr float kSmallestText = 10.0f;
// Texts and buttons keep this far from the screen's edge.
constexpr float kEdgeMargin = 4.0f;

// The characters of UTF-8 `text` (a malformed sequence as U+FFFD), and back.
std::u32string characters(const std::string& text) {
    std::u32string decoded;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0; at < text.size();) {
        uint32_t c = 0;
        decoded.push_back(ge::geDecodeUtf8(bytes, text.size(), at, c) ? c : 0xFFFD);
    }
    return decoded;
}
std::string utf8(const std::u32string& text) {
    std::string encoded;
    for (char32_t c : text) {
        encoded += testsupport::utf8(c);
    }
    return encoded;
}

std::string boxText(const Box& box) {
    char text[64];
    std::snprintf(text, sizeof text, "[%.0f %.0f %.0f %.0f]", static_cast<double>(box.left),
                  static_cast<double>(box.top), static_cast<double>(box.right), static_cast<double>(box.bottom));
    return text;
}

std::string itemText(const Item& item) {
    std::string text = item.text.empty() ? item.name : "\"" + item.text + "\" (" + item.name + ")";
    return text + " " + boxText(item.box);
}

// The box a node's content covers, in frame pixels from the top-left corner.
Box frameBox(ge::GENode* node) {
    const ge::GESize& size = node->getContentSize();
    const ge::GEPoint corners[4] = {ge::GEPoint(0, 0), ge::GEPoint(size.width, 0), ge::GEPoint(0, size.height),
                                    ge::GEPoint(size.width, size.height)};
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const ge::GEPoint p = node->convertToWorldSpace(corners[i]);
        minX = i == 0 ? p.x : std::min(minX, p.x);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        minY = i == 0 ? p.y : std::min(minY, p.y);
        maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    Box box;
    box.left = minX;
    box.right = maxX;
    box.top = kDesignHeight - maxY;
    box.bottom = kDesignHeight - minY;
    return box;
}

bool inside(const Box& inner, const Box& outer) {
    return inner.left >= outer.left - kSlack && inner.right <= outer.right + kSlack &&
           inner.top >= outer.top - kSlack && inner.bottom <= outer.bottom + kSlack;
}

bool overlap(const Box& a, const Box& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left) > kSlack &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > kSlack;
}

bool transparent(ge::GENode* node) {
    ge::GERGBAProtocol* colour = node->asRGBAProtocol();
    return colour != nullptr && colour->getOpacity() == 0;
}

// The nearest description object at or above `node`.
GK::Object* owningObject(ge::GENode* node) {
    for (; node != nullptr; node = node->getParent()) {
        if (GK::Object* object = GK::Object::fromNode(node)) {
            return object;
        }
    }
    return nullptr;
}
// The name shown for a node: its description object's name (a description label shows its text
// through an engine label of its own), or "<object>/<kind>" for an engine node the code put under an
// object or for an object the description left unnamed (its reader names it "_Object_N").
std::string nameOf(ge::GENode* node, const char* kind) {
    GK::Object* object = owningObject(node);
    bool own = object == node ||
               (object != nullptr && object == node->getParent() && dynamic_cast<GK::UILabelBase*>(object) != nullptr);
    while (object != nullptr && (object->getName().empty() || object->getName()[0] == '_')) {
        object = owningObject(object->getParent());
        own = false;
    }
    const std::string name = object != nullptr ? object->getName() : "?";
    return own ? name : name + "/" + kind;
}

bool underBadge(ge::GENode* node) {
    for (; node != nullptr; node = node->getParent()) {
        GK::Object* object = GK::Object::fromNode(node);
        if (object != nullptr && object->getName().find("badge") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The children of `node` in the order the engine draws them: by z order, then by arrival.
std::vector<ge::GENode*> drawnChildren(ge::GENode* node) {
    std::vector<ge::GENode*> children;
    const ge::GEArray* array = node->getChildren();
    for (unsigned i = 0; array != nullptr && i < array->count(); ++i) {
        children.push_back(static_cast<ge::GENode*>(array->objectAtIndex(i)));
    }
    std::stable_sort(children.begin(), children.end(), [](ge::GENode* a, ge::GENode* b) {
        return a->getZOrder() != b->getZOrder() ? a->getZOrder() < b->getZOrder()
                                                : a->getOrderOfArrival() < b->getOrderOfArrival();
    });
    return children;
}

bool isPanel(ge::GENode* node) {
    auto* sprite = dynamic_cast<GK::Sprite*>(GK::Object::fromNode(node));
    if (sprite == nullptr || !node->isVisible() || sprite->getCoreSprite() == nullptr) {
        return false;
    }
    const std::string& name = sprite->getName();
    const auto endsWith = [&name](const char* tail) {
        const std::string suffix = tail;
        return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return endsWith("board") || endsWith("panel");
}

float sharedArea(const Box& a, const Box& b) {
    return std::max(0.0f, std::min(a.right, b.right) - std::max(a.left, b.left)) *
           std::max(0.0f, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
}

// The panel of `node` (whose box is `box`): a panel among the other children of its parent, else of
// its grandparent and so on up, or an ancestor that is a panel itself; of several at one level, the
// one sharing the most of the box. Null when it has none.
GK::Sprite* panelOf(ge::GENode* node, const Box& box) {
    for (ge::GENode* child = node; child != nullptr && child->getParent() != nullptr; child = child->getParent()) {
        ge::GENode* parent = child->getParent();
        GK::Sprite* best = nullptr;
        float bestArea = -1.0f;
        for (ge::GENode* sibling : drawnChildren(parent)) {
            if (sibling == child || !isPanel(sibling)) {
                continue;
            }
            auto* panel = static_cast<GK::Sprite*>(GK::Object::fromNode(sibling));
            const float area = sharedArea(box, frameBox(panel->getCoreSprite()));
            if (area > bestArea) {
                best = panel;
                bestArea = area;
            }
        }
        if (best != nullptr) {
            return best;
        }
        if (isPanel(parent)) {
            return static_cast<GK::Sprite*>(GK::Object::fromNode(parent));
        }
    }
    return nullptr;
}

GK::UIWidget* widgetAbove(ge::GENode* node) {
    for (; node != nullptr; node = node->getParent()) {
        if (auto* widget = dynamic_cast<GK::UIWidget*>(GK::Object::fromNode(node))) {
            return widget;
        }
    }
    return nullptr;
}

struct Text {
    ge::GENode* node;
    Item item;
    int order; // place in the drawing of the frame
};
struct Button {
    ge::GEMenuItem* item;
    GK::UIWidget* widget; // null for an engine item the code made
    Item shown;
    int order;
};
struct Panel {
    GK::Sprite* sprite;
    Item shown;
    int order;
};

// What the walk collects from the visible tree, each with its place in the drawing.
struct Scene {
    std::vector<Text> texts;
    std::vector<Button> buttons;
    std::vector<Item> pictures;
    std::vector<Panel> panels;
    std::map<ge::GEMenuItem*, GK::UIWidget*> widgets;
    std::map<ge::GENode*, int> order;
    int drawn = 0;
};

void collectWidgets(ge::GENode* node, Scene& scene) {
    if (auto* widget = dynamic_cast<GK::UIWidget*>(GK::Object::fromNode(node))) {
        if (widget->getMenuItem() != nullptr) {
            scene.widgets[widget->getMenuItem()] = widget;
        }
    }
    const ge::GEArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        collectWidgets(static_cast<ge::GENode*>(children->objectAtIndex(i)), scene);
    }
}

// Takes what `node` shows; false when its children are part of it (a label's glyphs, an item's faces).
bool take(ge::GENode* node, int order, Scene& scene) {
    if (auto* label = dynamic_cast<ge::GELabelProtocol*>(node)) {
        const std::string text = label->getString() != nullptr ? label->getString() : "";
        const bool blank =
            std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        if (!blank && !transparent(node)) {
            scene.texts.push_back(Text{node, Item{nameOf(node, "text"), text, frameBox(node)}, order});
        }
        return false;
    }
    if (auto* item = dynamic_cast<ge::GEMenuItem*>(node)) {
        // An item over the whole screen is a tap area (a veil that holds the taps under a dialog, or takes
        // a tap anywhere), not a button a player aims at.
        if (inside(Box{0, 0, kDesignWidth, kDesignHeight}, frameBox(node))) {
            return false;
        }
        auto found = scene.widgets.find(item);
        GK::UIWidget* widget = found != scene.widgets.end() ? found->second : nullptr;
        if (widget == nullptr || contenttest::shownOnScreen(widget)) {
            const std::string name = widget != nullptr ? widget->getName() : nameOf(node, "button");
            scene.buttons.push_back(Button{item, widget, Item{name, "", frameBox(node)}, order});
        }
        return false;
    }
    auto* sprite = dynamic_cast<ge::GESprite*>(node);
    if (sprite != nullptr && sprite->getTexture() != nullptr && !transparent(node) &&
        node->getContentSize().width > 0 && node->getContentSize().height > 0) {
        scene.pictures.push_back(Item{nameOf(node, "picture"), "", frameBox(node)});
        if (isPanel(node->getParent())) {
            auto* panel = static_cast<GK::Sprite*>(GK::Object::fromNode(node->getParent()));
            scene.panels.push_back(Panel{panel, Item{panel->getName(), "", frameBox(node)}, order});
        }
    }
    return true;
}

// The visible tree in drawing order: children below z order 0 first, then the node, then the others.
void walk(ge::GENode* node, Scene& scene) {
    if (node == nullptr || !node->isVisible()) {
        return;
    }
    const std::vector<ge::GENode*> children = drawnChildren(node);
    auto child = children.begin();
    for (; child != children.end() && (*child)->getZOrder() < 0; ++child) {
        walk(*child, scene);
    }
    const int order = scene.drawn++;
    scene.order[node] = order;
    if (!take(node, order, scene)) {
        return;
    }
    for (; child != children.end(); ++child) {
        walk(*child, scene);
    }
}

// A visible text under `node`, or with `icons` a visible picture too: a button's caption or icon.
bool showsCaption(ge::GENode* node, bool icons) {
    if (node == nullptr || !node->isVisible() || transparent(node)) {
        return false;
    }
    if (auto* label = dynamic_cast<ge::GELabelProtocol*>(node)) {
        return label->getString() != nullptr && *label->getString() != '\0';
    }
    auto* sprite = dynamic_cast<ge::GESprite*>(node);
    if (icons && sprite != nullptr && sprite->getTexture() != nullptr) {
        return true;
    }
    const ge::GEArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        if (showsCaption(static_cast<ge::GENode*>(children->objectAtIndex(i)), icons)) {
            return true;
        }
    }
    return false;
}

// The face the item shows: a toggle shows its selected state's.
bool hasOwnPicture(ge::GEMenuItem* item) {
    if (auto* toggle = dynamic_cast<ge::GEMenuItemToggle*>(item)) {
        return toggle->selectedItem() != nullptr && hasOwnPicture(toggle->selectedItem());
    }
    auto* pictured = dynamic_cast<ge::GEMenuItemSprite*>(item);
    auto* face = pictured != nullptr ? dynamic_cast<ge::GESprite*>(pictured->getNormalImage()) : nullptr;
    if (face == nullptr || face->getTexture() == nullptr) {
        return false;
    }
    ge::GETextureCache* cache = ge::GETextureCache::sharedTextureCache();
    for (const char* const* plain = kPlainButtonFaces; *plain != nullptr; ++plain) {
        if (cache->addImage(*plain) == face->getTexture()) {
            return false;
        }
    }
    return true;
}

// The texts of one language file, "\n" written as the two characters becoming line breaks as labels
// show them; empty when the file cannot be read.
std::set<std::string> languageTexts(const std::string& language) {
    const std::string path = LanguageText::getInstance()->getDirectory() + language + ".lang";
    std::set<std::string> texts;
    GK::OwnedCD root(GK::loadCDFile(path.c_str(), 0));
    if (!root) {
        ADD_FAILURE() << "the language file " << path << " cannot be read";
        return texts;
    }
    for (const auto& child : root->children) {
        if (child->type != language) {
            continue;
        }
        for (const auto& attribute : child->attributes) {
            if (attribute.first.empty() || attribute.first[0] != '@') {
                continue;
            }
            std::string text = attribute.second;
            for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
                text.replace(at, 2, "\n");
            }
            texts.insert(text);
        }
    }
    return texts;
}

// The words of three Latin letters or more in `text`, in lower case.
std::set<std::string> latinWords(const std::string& text) {
    std::set<std::string> words;
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        if (c < 128 && std::isalpha(c)) {
            word += static_cast<char>(std::tolower(c));
            continue;
        }
        if (word.size() >= 3) {
            words.insert(word);
        }
        word.clear();
    }
    return words;
}

// What a Chinese screen must not show: the English file's texts and words the Chinese file lacks.
struct EnglishOnly {
    std::set<std::string> texts;
    std::set<std::string> words;
};
const EnglishOnly& englishOnly() {
    static std::string directory;
    static EnglishOnly english;
    if (directory != LanguageText::getInstance()->getDirectory()) {
        directory = LanguageText::getInstance()->getDirectory();
        const std::set<std::string> englishTexts = languageTexts("English");
        const std::set<std::string> chineseTexts = languageTexts("Chinese");
        std::set<std::string> chineseWords;
        for (const std::string& text : chineseTexts) {
            for (const std::string& word : latinWords(text)) {
                chineseWords.insert(word);
            }
        }
        english = EnglishOnly{};
        for (const std::string& text : englishTexts) {
            if (chineseTexts.count(text) == 0) {
                english.texts.insert(text);
            }
            for (const std::string& word : latinWords(text)) {
                if (chineseWords.count(word) == 0) {
                    english.words.insert(word);
                }
            }
        }
    }
    return english;
}

bool readsEnglish(const std::string& text, const EnglishOnly& english) {
    if (english.texts.count(text) != 0) {
        return true;
    }
    for (const std::string& word : latinWords(text)) {
        if (english.words.count(word) != 0) {
            return true;
        }
    }
    return false;
}

// The words of the current language's word list, each as its characters; none for a language without
// a list. A list that cannot be read fails the test.
const std::vector<std::u32string>& languageWords() {
    static std::string read;
    static std::vector<std::u32string> words;
    const std::string path = LineBreakWords::pathFor(LanguageText::getInstance()->getDirectory(),
                                                     LanguageText::getInstance()->getLanguage());
    if (path != read) {
        read = path;
        words.clear();
        std::vector<std::string> list;
        if (std::ifstream(ge::GEFileUtils::sharedFileUtils()->fullPathFromRelativePath(path.c_str())) &&
            !LineBreakWords::read(path, list)) {
            ADD_FAILURE() << "the word list " << path << " cannot be read";
        }
        for (const std::string& word : list) {
            words.push_back(characters(word));
        }
    }
    return words;
}

// Punctuation that closes a phrase or a bracket and so must not begin a line.
bool closesPhrase(char32_t c) {
    return std::u32string(U"，。：；！？、）」』》,.:;!?)").find(c) != std::u32string::npos;
}
bool opensBracket(char32_t c) {
    return std::u32string(U"（「『《“(").find(c) != std::u32string::npos;
}
// Chinese characters and punctuation, and the other scripts written without spaces.
bool writtenWithoutSpaces(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}
// Whether a line may break before text[place], words aside: after a space, or next to a character of a
// script without spaces, but not before a space or closing punctuation nor after an opening bracket.
bool breakPlace(const std::u32string& text, size_t place) {
    const char32_t before = text[place - 1];
    const char32_t after = text[place];
    const auto space = [](char32_t c) { return c == U' ' || c == 0x3000; };
    if (space(after) || closesPhrase(after) || opensBracket(before)) {
        return false;
    }
    return space(before) || writtenWithoutSpaces(before) || writtenWithoutSpaces(after);
}

// A BadLineBreak finding for each wrapped system-font label whose lines break badly.
void findBadLineBreaks(const Scene& scene, std::vector<Finding>& findings) {
    const float scale = ge::GEDirector::sharedDirector()->getContentScaleFactor();
    for (const Text& text : scene.texts) {
        auto* label = dynamic_cast<ge::GELabelTTF*>(text.node);
        if (label == nullptr || label->getDimensions().width <= 0) {
            continue;
        }
        for (const std::string& fault :
             badLineBreaks(text.item.text, label->getFontName(), static_cast<int>(label->getFontSize() * scale),
                           static_cast<int>(label->getDimensions().width * scale))) {
            findings.push_back(Finding{Finding::Kind::BadLineBreak, text.item, Item{"", fault, Box{}}});
        }
    }
}

// Two different buttons with the same picture that nothing else tells apart (see the header). A
// picture is a list of the sprites a button shows, each by its texture and its place in it.
void addSamePictures(ge::GENode* root, const Scene& scene, std::vector<Finding>& findings) {
    struct Shown {
        Item item;
        std::vector<std::string> picture;
        std::string captions; // its texts, one a line
    };
    // A sprite's picture as the pixels of its frame drawn alone (its size, then its RGBA bytes), so two
    // frames that hold the same drawing are one picture. Each frame is drawn once per check.
    std::map<std::string, std::string> drawn;
    const auto spriteKey = [&drawn](ge::GESprite* sprite) {
        const ge::GERect& rect = sprite->getTextureRect();
        char frame[96];
        std::snprintf(frame, sizeof frame, "%p %.1f %.1f %.1f %.1f %d", static_cast<void*>(sprite->getTexture()),
                      static_cast<double>(rect.origin.x), static_cast<double>(rect.origin.y),
                      static_cast<double>(rect.size.width), static_cast<double>(rect.size.height),
                      sprite->isTextureRectRotated() ? 1 : 0);
        auto known = drawn.find(frame);
        if (known != drawn.end()) {
            return known->second;
        }
        std::string pixels = drawnAlone(sprite, rect);
        if (pixels.empty()) {
            pixels = frame; // a frame that cannot be drawn is told apart by its place
        }
        drawn[frame] = pixels;
        return pixels;
    };
    // The sprites and the captions under a node, past menu items (whose faces are read apart) and
    // labels (whose glyphs are their text).
    std::function<void(ge::GENode*, Shown&)> gather = [&](ge::GENode* node, Shown& shown) {
        if (node == nullptr || !node->isVisible() || transparent(node)) {
            return;
        }
        if (auto* label = dynamic_cast<ge::GELabelProtocol*>(node)) {
            if (label->getString() != nullptr) {
                shown.captions += label->getString();
                shown.captions += '\n';
            }
            return;
        }
        auto* sprite = dynamic_cast<ge::GESprite*>(node);
        if (sprite != nullptr && sprite->getTexture() != nullptr) {
            shown.picture.push_back(spriteKey(sprite));
        }
        const ge::GEArray* children = node->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            auto* child = static_cast<ge::GENode*>(children->objectAtIndex(i));
            if (dynamic_cast<ge::GEMenuItem*>(child) == nullptr) {
                gather(child, shown);
            }
        }
    };
    std::vector<Shown> buttons;
    for (const Button& button : scene.buttons) {
        Shown shown{button.shown, {}, ""};
        ge::GEMenuItem* item = button.item;
        if (auto* toggle = dynamic_cast<ge::GEMenuItemToggle*>(item)) {
            item = toggle->selectedItem();
        }
        auto* pictured = dynamic_cast<ge::GEMenuItemSprite*>(item);
        auto* face = pictured != nullptr ? dynamic_cast<ge::GESprite*>(pictured->getNormalImage()) : nullptr;
        if (face != nullptr && hasOwnPicture(item)) {
            shown.picture.push_back(spriteKey(face));
        }
        gather(button.widget != nullptr ? static_cast<ge::GENode*>(button.widget) : button.item, shown);
        buttons.push_back(shown);
    }
    std::function<void(ge::GENode*)> countdowns = [&](ge::GENode* node) {
        if (node == nullptr || !node->isVisible()) {
            return;
        }
        if (auto* countdown = dynamic_cast<SpecialButton*>(node)) {
            if (countdown->getNormalSprite() != nullptr) {
                Shown shown{Item{nameOf(node, "button"), "", frameBox(countdown->getNormalSprite())}, {}, ""};
                gather(node, shown);
                buttons.push_back(shown);
            }
            return;
        }
        const ge::GEArray* children = node->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            countdowns(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        }
    };
    countdowns(root);
    for (Shown& button : buttons) {
        std::sort(button.picture.begin(), button.picture.end());
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            const Shown& a = buttons[i];
            const Shown& b = buttons[j];
            if (!a.picture.empty() && a.picture == b.picture && a.captions == b.captions) {
                findings.push_back(Finding{Finding::Kind::SamePicture, a.item, b.item});
            }
        }
    }
}

// The height of a text's lines at the design size: its font's size (a system-font label), its line
// height (a bitmap font) or its cell height (a character map), times the label's vertical scale on the
// screen. 0 for a label of another kind.
float textHeight(ge::GENode* node) {
    const float contentScale = ge::GEDirector::sharedDirector()->getContentScaleFactor();
    float height = 0;
    if (auto* ttf = dynamic_cast<ge::GELabelTTF*>(node)) {
        height = ttf->getFontSize();
    } else if (auto* bitmap = dynamic_cast<ge::GELabelBMFont*>(node)) {
        height = bitmap->getConfiguration() != nullptr
                     ? static_cast<float>(bitmap->getConfiguration()->getCommonHeight()) / contentScale
                     : 0;
    } else if (auto* atlas = dynamic_cast<ge::GELabelAtlas*>(node)) {
        height = static_cast<float>(atlas->getItemHeight()) / contentScale;
    }
    const ge::GEPoint foot = node->convertToWorldSpace(ge::GEPoint(0, 0));
    const ge::GEPoint head = node->convertToWorldSpace(ge::GEPoint(0, 1));
    return height * std::hypot(head.x - foot.x, head.y - foot.y);
}

// Texts smaller than kSmallestText.
void findSmallTexts(const Scene& scene, std::vector<Finding>& findings) {
    for (const Text& text : scene.texts) {
        const float height = textHeight(text.node);
        if (height > 0 && height < kSmallestText - 0.05f) {
            findings.push_back(Finding{Finding::Kind::TooSmall, text.item, Item{}, height});
        }
    }
}

// Texts and buttons nearer the screen's edge than kEdgeMargin (those leaving the screen are Outside),
// but for a tap area over the whole screen (a dialog taken away by a tap anywhere).
void findEdgeItems(const Scene& scene, std::vector<Finding>& findings) {
    const Box design{0, 0, kDesignWidth, kDesignHeight};
    const Box margin{kEdgeMargin, kEdgeMargin, kDesignWidth - kEdgeMargin, kDesignHeight - kEdgeMargin};
    const auto checkItem = [&](const Item& item) {
        const bool wholeScreen = inside(design, item.box);
        if (inside(item.box, design) && !inside(item.box, margin) && !wholeScreen) {
            findings.push_back(Finding{Finding::Kind::AtEdge, item, Item{}});
        }
    };
    for (const Text& text : scene.texts) {
        checkItem(text.item);
    }
    for (const Button& button : scene.buttons) {
        checkItem(button.shown);
    }
}

} // namespace

std::string drawnAlone(ge::GESprite* sprite, const ge::GERect& rect) {
    const ge::GESize size = sprite->getContentSize();
    const int width = static_cast<int>(std::ceil(size.width));
    const int height = static_cast<int>(std::ceil(size.height));
    ge::GERenderTexture* target = width > 0 && height > 0 ? ge::GERenderTexture::create(width, height) : nullptr;
    auto* alone = new ge::GESprite();
    std::string pixels;
    if (target != nullptr && alone->initWithTexture(sprite->getTexture(), rect, sprite->isTextureRectRotated())) {
        alone->setAnchorPoint(ge::GEPoint(0, 0));
        alone->setPosition(ge::GEPoint(0, 0));
        target->beginWithClear(0, 0, 0, 0);
        alone->visit();
        target->end();
        if (ge::GEImage* image = target->newGEImage()) {
            pixels = std::to_string(image->getWidth()) + "x" + std::to_string(image->getHeight()) + ":" +
                     std::string(reinterpret_cast<const char*>(image->getData()),
                                 static_cast<size_t>(image->getWidth()) * image->getHeight() * 4);
            image->release();
        }
    }
    alone->release();
    return pixels;
}

std::string Finding::describe() const {
    switch (kind) {
    case Kind::Outside:
        return itemText(subject) + " leaves the 800 x 480 design area";
    case Kind::Overlap:
        return itemText(subject) + " overlaps " + itemText(other);
    case Kind::NotInButton:
        return itemText(subject) + " is not inside its button " + itemText(other);
    case Kind::NotInPanel:
        return itemText(subject) + " is not inside its panel " + itemText(other);
    case Kind::UnderPanel:
        return itemText(subject) + " is drawn under its panel " + itemText(other);
    case Kind::ButtonsTouch:
        return "button " + itemText(subject) + " touches button " + itemText(other);
    case Kind::BlankButton:
        return "button " + itemText(subject) + " shows neither a picture nor a caption";
    case Kind::TooSmall: {
        char height[32];
        std::snprintf(height, sizeof height, "%.1f", static_cast<double>(measure));
        return itemText(subject) + " is " + height + " points high, less than 10";
    }
    case Kind::AtEdge:
        return itemText(subject) + " lies within 4 points of the screen's edge";
    case Kind::EnglishInChinese:
        return itemText(subject) + " is English on a Chinese screen";
    case Kind::SamePicture:
        return "button " + itemText(subject) + " shows the same picture as button " + itemText(other);
    case Kind::BadLineBreak:
        return itemText(subject) + " breaks a line badly: " + other.text;
    }
    return itemText(subject);
}

std::vector<std::string> badLineBreaks(const std::string& text, const std::string& font, int pixelSize, int boxWidth) {
    std::vector<std::string> faults;
    ge::GETextRasterizer* rasterizer = ge::GETextRasterizer::sharedTextRasterizer();
    const std::vector<std::u32string>& words = languageWords();
    std::istringstream paragraphs(text);
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        ge::GETextLayout layout;
        if (rasterizer == nullptr ||
            !rasterizer->layoutText(paragraph.c_str(), font.c_str(), pixelSize, boxWidth, 0, 0x11, &layout)) {
            continue;
        }
        std::vector<std::u32string> lines;
        for (const ge::GETextLayout::Line& line : layout.lines) {
            std::u32string characters;
            for (size_t g = line.begin; g < line.end; ++g) {
                characters.push_back(layout.glyphs[g].codepoint);
            }
            lines.push_back(characters);
        }
        for (size_t n = 0; n + 1 < lines.size(); ++n) {
            const std::u32string& before = lines[n];
            const std::u32string& after = lines[n + 1];
            const std::string shown = utf8(before) + "|" + utf8(after);
            if (!after.empty() && closesPhrase(after[0]) && before.size() >= 2) {
                faults.push_back(shown + ": " + utf8(after.substr(0, 1)) + " starts a line");
            }
            if (layout.lines[n].end != layout.lines[n + 1].begin) {
                continue; // the lines broke at spaces, outside every word
            }
            // The places of the two lines that lie inside a listed word.
            const std::u32string joined = before + after;
            std::vector<bool> inside(joined.size() + 1, false);
            std::u32string spanning; // a word the break lies inside
            for (const std::u32string& word : words) {
                for (size_t at = joined.find(word); at != std::u32string::npos; at = joined.find(word, at + 1)) {
                    std::fill(inside.begin() + static_cast<std::ptrdiff_t>(at + 1),
                              inside.begin() + static_cast<std::ptrdiff_t>(at + word.size()), true);
                    if (at < before.size() && before.size() < at + word.size() && spanning.empty()) {
                        spanning = word.substr(0, before.size() - at) + U"|" + word.substr(before.size() - at);
                    }
                }
            }
            if (spanning.empty()) {
                continue;
            }
            // The split is a fault when the line could have broken earlier outside every listed word.
            for (size_t place = 1; place < before.size(); ++place) {
                if (!inside[place] && breakPlace(joined, place)) {
                    faults.push_back(shown + ": " + utf8(spanning) + " is split");
                    break;
                }
            }
        }
    }
    return faults;
}

std::vector<Finding> check(ge::GENode* root) {
    std::vector<Finding> findings;
    if (root == nullptr) {
        return findings;
    }
    Scene scene;
    collectWidgets(root, scene);
    walk(root, scene);
    const Box design{0, 0, kDesignWidth, kDesignHeight};
    const auto add = [&findings](Finding::Kind kind, const Item& subject, const Item& other) {
        findings.push_back(Finding{kind, subject, other});
    };

    for (const Text& text : scene.texts) {
        if (!inside(text.item.box, design)) {
            add(Finding::Kind::Outside, text.item, Item{});
        }
    }
    for (const Button& button : scene.buttons) {
        if (!inside(button.shown.box, design)) {
            add(Finding::Kind::Outside, button.shown, Item{});
        }
    }
    for (const Item& picture : scene.pictures) {
        if (!inside(picture.box, design)) {
            add(Finding::Kind::Outside, picture, Item{});
        }
    }

    // Two texts over each other, unless one is a badge or a panel drawn between them hides the lower
    // one there (a dialog's board over the screen under it).
    const auto hiddenBetween = [&scene](const Text& a, const Text& b) {
        const Box shared{std::max(a.item.box.left, b.item.box.left), std::max(a.item.box.top, b.item.box.top),
                         std::min(a.item.box.right, b.item.box.right), std::min(a.item.box.bottom, b.item.box.bottom)};
        for (const Panel& panel : scene.panels) {
            const bool between = std::min(a.order, b.order) < panel.order && panel.order < std::max(a.order, b.order);
            if (between && inside(shared, panel.shown.box)) {
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < scene.texts.size(); ++i) {
        for (size_t j = i + 1; j < scene.texts.size(); ++j) {
            const Text& a = scene.texts[i];
            const Text& b = scene.texts[j];
            if (overlap(a.item.box, b.item.box) && !underBadge(a.node) && !underBadge(b.node) && !hiddenBetween(a, b)) {
                add(Finding::Kind::Overlap, a.item, b.item);
            }
        }
    }

    for (size_t i = 0; i < scene.buttons.size(); ++i) {
        for (size_t j = i + 1; j < scene.buttons.size(); ++j) {
            const Box& a = scene.buttons[i].shown.box;
            const Box& b = scene.buttons[j].shown.box;
            const Box grown{a.left - kButtonGap, a.top - kButtonGap, a.right + kButtonGap, a.bottom + kButtonGap};
            if (overlap(grown, b)) {
                add(Finding::Kind::ButtonsTouch, scene.buttons[i].shown, scene.buttons[j].shown);
            }
        }
    }

    // Each text and button against its owner: a button's text inside the button; the others, and the
    // buttons, inside their panel and drawn above it.
    const auto checkPanel = [&](ge::GENode* node, const Item& item, int order) {
        GK::Sprite* panel = panelOf(node, item.box);
        if (panel == nullptr) {
            return;
        }
        const Box box = frameBox(panel->getCoreSprite());
        const Item shown{panel->getName(), "", box};
        if (!inside(item.box, box)) {
            add(Finding::Kind::NotInPanel, item, shown);
        }
        auto drawn = scene.order.find(panel->getCoreSprite());
        if (drawn != scene.order.end() && drawn->second > order && overlap(item.box, box)) {
            add(Finding::Kind::UnderPanel, item, shown);
        }
    };
    for (const Text& text : scene.texts) {
        if (GK::UIWidget* widget = widgetAbove(text.node)) {
            ge::GEMenuItem* item = widget->getMenuItem();
            if (item != nullptr && !inside(text.item.box, frameBox(item))) {
                add(Finding::Kind::NotInButton, text.item, Item{widget->getName(), "", frameBox(item)});
            }
        } else {
            checkPanel(text.node, text.item, text.order);
        }
    }
    for (const Button& button : scene.buttons) {
        checkPanel(button.widget != nullptr ? static_cast<ge::GENode*>(button.widget) : button.item, button.shown,
                   button.order);
        // A description button's caption and icons stand under its widget; an item the code made
        // carries its caption itself, beside its faces.
        const bool captioned =
            button.widget != nullptr ? showsCaption(button.widget, true) : showsCaption(button.item, false);
        if (!hasOwnPicture(button.item) && !captioned) {
            add(Finding::Kind::BlankButton, button.shown, Item{});
        }
    }

    addSamePictures(root, scene, findings);

    findSmallTexts(scene, findings);
    findEdgeItems(scene, findings);
    findBadLineBreaks(scene, findings);

    if (LanguageText::getInstance()->getLanguage() == "Chinese") {
        const EnglishOnly& english = englishOnly();
        for (const Text& text : scene.texts) {
            if (readsEnglish(text.item.text, english)) {
                add(Finding::Kind::EnglishInChinese, text.item, Item{});
            }
        }
    }
    return findings;
}

std::string report(const std::vector<Finding>& findings) {
    std::string lines;
    for (const Finding& finding : findings) {
        lines += finding.describe() + "\n";
    }
    return lines;
}

::testing::AssertionResult readable(ge::GENode* root) {
    const std::vector<Finding> findings = check(root);
    if (findings.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << findings.size() << " layout finding(s):\n" << report(findings);
}

} // namespace screenlayout
