#pragma once
// Test nodes that write every life-cycle call, draw, update and their own destruction into a shared
// log ("name.call"), and can run a hook inside draw, update and onExit. Recording<GENode>, Recording<GEScene>
// and so on; create() returns an autoreleased node, like the engine's own.

#include "nodes/GENode.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

using Log = std::vector<std::string>;

template <class Base> class Recording : public Base {
public:
    Recording(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}
    ~Recording() override { write("destroyed"); }

    static Recording* create(const std::string& name, Log* log) {
        Recording* node = new Recording(name, log);
        node->init();
        node->autorelease();
        return node;
    }

    void onEnter() override {
        write("onEnter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        write("onEnterTransitionDidFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        write("onExitTransitionDidStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        write("onExit");
        Base::onExit();
        if (onExitCall) {
            onExitCall();
        }
    }
    void cleanup() override {
        write("cleanup");
        Base::cleanup();
    }
    void draw() override {
        write("draw");
        Base::draw();
        if (onDraw) {
            onDraw();
        }
    }
    void update(float dt) override {
        write("update");
        lastDt = dt;
        if (onUpdate) {
            onUpdate();
        }
    }
    // A timer callback.
    void tick(float dt) {
        write("tick");
        lastDt = dt;
    }

    const std::string& name() const { return m_name; }

    std::function<void()> onDraw;
    std::function<void()> onUpdate;
    std::function<void()> onExitCall;
    float lastDt = -1.0f;

private:
    void write(const char* what) {
        if (m_log) {
            m_log->push_back(m_name + "." + what);
        }
    }

    std::string m_name;
    Log* m_log;
};

// The entries of `log` that end with `suffix` (".draw", ".onEnter", ...), in order, without it.
inline std::vector<std::string> entriesEndingWith(const Log& log, const std::string& suffix) {
    std::vector<std::string> out;
    for (const std::string& entry : log) {
        if (entry.size() > suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0) {
            out.push_back(entry.substr(0, entry.size() - suffix.size()));
        }
    }
    return out;
}

} // namespace testsupport
