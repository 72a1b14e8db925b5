#include "script/PlotDialog.h"

#include "DescriptionReader.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "System.h"
#include "UILabel.h"
#include "app/FontRegistry.h"
#include "app/GameSettings.h"
#include "app/Sound.h"
#include "buildings/BuildMgr.h"
#include "dialogs/DialogTapGuard.h"
#include "world/FieldStage.h"
#include "world/MissionStage.h"
#include "world/BattleWorld.h"
#include "text/GELabelTTF.h"

#include <memory>

namespace {

constexpr int kLabelZ = 100;
constexpr const char* kTextObjectName = "dialog_txt";
constexpr const char* kLabelFont = "font1";

struct SoundDestroy {
    void operator()(Sound* sound) const { Sound::destroy(sound); }
};

// The typewriter's state. The label is retained while it is held, so that a dialog removed in any way
// leaves the typewriter a live node whose lost parent tells that the dialog is gone.
struct Typewriter {
    GK::UILabelTTF* label = nullptr;
    std::string fullText;
    std::string typedText;
    float duration = 0.0f;
    ge::geColor3B color{255, 255, 255};
    float interval = 0.0f;
    float timer = 0.0f;
    size_t index = 0;
    std::string soundFile;
    std::unique_ptr<Sound, SoundDestroy> sound;
    // The shown dialog's taps held back while it opened under the player's taps and is not yet seen.
    CM::DialogTapGuard tapGuard;

    ~Typewriter() { ge::releaseSlot(label); }
};

// The current battle's typewriter.
Typewriter& typewriter() {
    return BattleWorld::current().part<Typewriter>();
}

void clearTyping(Typewriter& state) {
    state.duration = 0.0f;
    ge::releaseSlot(state.label);
    state.index = 0;
}

// The label leaves its parent when the dialog holding it is destroyed or takes it out; from then on
// nothing is typed into it.
void forgetOrphanLabel(Typewriter& state) {
    if (state.label != nullptr && state.label->getParent() == nullptr) {
        clearTyping(state);
        state.timer = 0.0f;
    }
}

ge::geColor3B colorFromBGR(int value) {
    return ge::geColor3B{static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
                         static_cast<unsigned char>((value >> 16) & 0xFF)};
}

} // namespace

// PlotDialog ---------------------------------------------------------------------------------------

bool PlotDialog::update(float) {
    FieldStage* field = FieldStage::current();
    if (!m_shown) {
        if (field == nullptr || MissionStage::current()->isPaused()) {
            return false;
        }
        m_shown = true;
        clearBuildSelection();
        GK::Object* dialog = GK::createObjectFromFile(m_background.c_str(), 1);
        if (dialog == nullptr) {
            return false;
        }
        m_dialogObjectId = dialog->getObjectId();
        PlotDialogText::start(dialog->findObjectByName(kTextObjectName, 1), m_text, m_textDuration, m_textSound,
                              m_dimWidth, m_dimHeight, m_color);
        dialog->applyAction();
        dialog->collectTriggers();
        if (ge::GENode* layer = field->getLayer(FieldStage::kLayerDialogs)) {
            layer->addChild(dialog);
        }
        if (m_gamePause) {
            MissionStage::current()->setPaused(true, false, true);
        }
    }
    if (!m_finished) {
        ge::GENode* layer = field != nullptr ? field->getLayer(FieldStage::kLayerDialogs) : nullptr;
        if (layer == nullptr || layer->getChildrenCount() == 0) {
            m_finished = true;
        }
    }
    return m_finished;
}

bool PlotDialog::load(const GK::ObjectCD& node) {
    const GK::DescriptionReader reader(node, "load");
    return reader.requireString("background", m_background) && reader.requireString("text", m_text) &&
           reader.requireFloat("text_duration", &m_textDuration) && reader.requireString("text_sound", m_textSound) &&
           reader.requireBool("game_pause", &m_gamePause);
}

bool PlotDialog::loadTMD(const GK::TMD::Node& node) {
    const GK::DescriptionReader keys = plotNodeReader(node, "loadTMD");
    keys.getString("background", m_background);
    keys.getString("text", m_text);
    keys.getFloat("text_duration", &m_textDuration);
    keys.getString("text_sound", m_textSound);
    keys.getBool("game_pause", &m_gamePause);
    keys.getInt("dim_width", &m_dimWidth);
    keys.getInt("dim_height", &m_dimHeight);
    int color = 0;
    if (keys.getInt("color", &color)) {
        m_color = colorFromBGR(color);
    }
    return true;
}

// PlotDialogText -----------------------------------------------------------------------------------

void PlotDialogText::start(ge::GENode* parent, const std::string& text, float duration, const std::string& soundFile,
                           int width, int height, const ge::geColor3B& color) {
    Typewriter& state = typewriter();
    forgetOrphanLabel(state);
    if (state.label != nullptr) {
        return;
    }
    state.fullText = text;
    state.duration = duration;
    state.color = color;
    state.interval = text.empty() ? 0.0f : duration / static_cast<float>(text.size());
    state.index = 0;
    state.timer = 0.0f;
    state.typedText.clear();
    state.tapGuard.opened();
    if (soundFile != state.soundFile) {
        state.sound.reset(soundFile.empty() ? nullptr : Sound::create(soundFile));
        state.soundFile = soundFile;
    }

    auto* label = new GK::UILabelTTF();
    const std::string font = FontRegistry::getInstance()->getFontName(kLabelFont);
    label->initLabel("", font, static_cast<float>(gameSettings().dialog_font_size), 0, 0, ge::kGETextAlignmentLeft,
                     ge::kGEVerticalTextAlignmentTop);
    label->setAnchorPoint(ge::GEPoint(0.0f, 1.0f));
    label->setPosition(0.0f, 0.0f);
    if (width >= 1 && height >= 1) {
        label->setDimensions(ge::GESize(static_cast<float>(width), static_cast<float>(height)));
    }
    // The label wears the dialog's colour from the start, so that a text shown whole before its first
    // letter was typed has it too.
    label->setColor(color);
    if (parent != nullptr) {
        parent->addChild(label, kLabelZ);
    }
    ge::retainInto(state.label, label);
    if (text.empty()) {
        // Nothing to type: the empty box stays, the typewriter is idle at once.
        clearTyping(state);
    }
}

void PlotDialogText::update(float dt) {
    Typewriter& state = typewriter();
    forgetOrphanLabel(state);
    if (state.duration <= 0.0f || state.label == nullptr) {
        return;
    }
    state.timer += dt;
    if (state.timer < state.interval) {
        return;
    }
    if (state.index >= state.fullText.size()) {
        // The label keeps its text.
        clearTyping(state);
        state.timer = 0.0f;
        return;
    }
    const char byte = state.fullText[state.index++];
    if (byte == '\\' && state.index < state.fullText.size() && state.fullText[state.index] == 'n') {
        state.typedText += '\n';
        ++state.index;
    } else {
        state.typedText += byte;
    }
    if (state.sound && state.index % 2 == 0) {
        state.sound->play(false);
    }
    state.label->setColor(state.color);
    // A character of several bytes shows once all of them are typed.
    if (GK::sys_utf8_valid(state.typedText.c_str())) {
        state.label->setText(state.typedText);
    }
    state.timer = 0.0f;
}

void PlotDialogText::finish() {
    Typewriter& state = typewriter();
    forgetOrphanLabel(state);
    // The label turns the backslash-"n" pairs into line breaks.
    if (state.label != nullptr) {
        state.label->setText(state.fullText);
        // The rest of the text appeared at once: it is seen before a tap can close the dialog.
        if (state.duration > 0.0f) {
            state.tapGuard.contentShown();
        }
    }
    clearTyping(state);
}

bool PlotDialogText::takesTaps() {
    return typewriter().tapGuard.takesTaps();
}

bool PlotDialogText::isIdle() {
    Typewriter& state = typewriter();
    forgetOrphanLabel(state);
    return state.duration <= 0.0f || state.label == nullptr;
}

bool PlotDialogText::hasLabel() {
    Typewriter& state = typewriter();
    forgetOrphanLabel(state);
    return state.label != nullptr;
}

void PlotDialogText::reset() {
    clearTyping(typewriter());
}

GK::UILabelTTF* PlotDialogText::getLabel() {
    return typewriter().label;
}

const std::string& PlotDialogText::getSoundFile() {
    return typewriter().soundFile;
}
