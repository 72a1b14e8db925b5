#pragma once
// Helpers of the menu and menu-item tests: an image node that takes colours without needing GL, an
// item that logs its presses, and a listener whose callback is a function.

#include "base/GEObject.h"
#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "text/GEMenuItem.h"

#include <functional>
#include <string>
#include <vector>

namespace menutest {

using Log = std::vector<std::string>;

// A node of a given size that keeps a colour and an opacity.
class Swatch : public ge::GENode, public ge::GERGBAProtocol {
public:
    static Swatch* create(float width, float height) {
        Swatch* swatch = new Swatch();
        swatch->init();
        swatch->setContentSize(ge::GESize(width, height));
        swatch->autorelease();
        return swatch;
    }
    void setColor(const ge::geColor3B& color) override { m_color = color; }
    const ge::geColor3B& getColor() const override { return m_color; }
    GLubyte getOpacity() const override { return m_opacity; }
    void setOpacity(GLubyte opacity) override { m_opacity = opacity; }
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

private:
    ge::geColor3B m_color = {255, 255, 255};
    GLubyte m_opacity = 255;
};

// Calls `onActivate` with the sender.
class Listener : public ge::GEObject {
public:
    void activate(ge::GEObject* sender) {
        if (onActivate) {
            onActivate(sender);
        }
    }
    static ge::SEL_MenuHandler selector() { return static_cast<ge::SEL_MenuHandler>(&Listener::activate); }

    std::function<void(ge::GEObject*)> onActivate;
};

// An item of a given size that logs "<name> selected", "<name> unselected" and "<name> activated".
class RecordingItem : public ge::GEMenuItem {
public:
    static RecordingItem* create(const std::string& name, Log* log, float width, float height) {
        RecordingItem* item = new RecordingItem(name, log);
        item->initWithTarget(item, static_cast<ge::SEL_MenuHandler>(&RecordingItem::record));
        item->setContentSize(ge::GESize(width, height));
        item->autorelease();
        return item;
    }
    void selected() override {
        GEMenuItem::selected();
        m_log->push_back(m_name + " selected");
    }
    void unselected() override {
        GEMenuItem::unselected();
        m_log->push_back(m_name + " unselected");
    }
    // Runs after the activation is logged.
    std::function<void()> afterActivate;

private:
    RecordingItem(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}
    void record(ge::GEObject*) {
        m_log->push_back(m_name + " activated");
        if (afterActivate) {
            afterActivate();
        }
    }

    std::string m_name;
    Log* m_log;
};

} // namespace menutest
