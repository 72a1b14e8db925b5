/*
 * Checks who receives keyboard events from the shared GEIMEDispatcher. Text and deletions go to
 * the one attached delegate, while keyboard notifications go to every living delegate, attached or
 * not. Attaching a second delegate first asks the current holder to let go, and either side can
 * refuse. The Field objects write their callbacks to a log owned by the test, so the order across
 * several delegates can be compared.
 */
#include "text/GEIMEDispatcher.h"

#include "text/GEIMEDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ge::GEIMEDispatcher;

// A delegate whose answers to attach and detach requests are fixed at construction. The log is
// borrowed, so a test declares it before its fields and it outlives them.
class Field : public ge::GEIMEDelegate {
public:
    Field(std::string name, std::vector<std::string>* log, bool canAttach = true, bool canDetach = true)
        : m_name(std::move(name)), m_log(log), m_canAttach(canAttach), m_canDetach(canDetach) {}

    std::string text;

protected:
    bool canAttachWithIME() override { return m_canAttach; }
    bool canDetachWithIME() override { return m_canDetach; }
    void didAttachWithIME() override { m_log->push_back(m_name + " attached"); }
    void didDetachWithIME() override { m_log->push_back(m_name + " detached"); }
    // Appends exactly length bytes and does not look for a terminator, so "hi!" with length 2 adds
    // "hi".
    void insertText(const char* t, int length) override { text.append(t, static_cast<size_t>(length)); }
    void deleteBackward() override {
        // pop_back on an empty string is undefined, so a deletion with no text left does nothing.
        if (!text.empty()) {
            text.pop_back();
        }
    }
    void keyboardWillShow(ge::GEIMEKeyboardNotificationInfo&) override { m_log->push_back(m_name + " willShow"); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    bool m_canAttach;
    bool m_canDetach;
};

TEST(GEIMEDispatcher, TextGoesToTheAttachedDelegateOnly) {
    std::vector<std::string> log;
    Field a("a", &log);
    Field b("b", &log);
    GEIMEDispatcher* ime = GEIMEDispatcher::sharedDispatcher();

    ime->dispatchInsertText("dropped", 7); // nobody attached yet
    ASSERT_TRUE(a.attachWithIME());
    ime->dispatchInsertText("hi!", 2); // only the counted bytes
    ime->dispatchInsertText("x", 0);
    ASSERT_TRUE(b.attachWithIME());
    ime->dispatchInsertText("yz", 2);
    // Takes the last byte from b, the current holder: "yz" becomes "y" and a keeps "hi".
    ime->dispatchDeleteBackward();

    EXPECT_EQ(a.text, "hi");
    EXPECT_EQ(b.text, "y");
    // The old holder is told that it is detached before the new one hears that it is attached.
    EXPECT_EQ(log, (std::vector<std::string>{"a attached", "a detached", "b attached"}));
}

TEST(GEIMEDispatcher, RefusalsKeepTheCurrentHolder) {
    std::vector<std::string> log;
    Field holder("holder", &log, true, false);
    Field shy("shy", &log, false, true);
    EXPECT_FALSE(shy.attachWithIME()) << "a delegate that cannot attach never gets the keyboard";
    ASSERT_TRUE(holder.attachWithIME());
    Field other("other", &log);
    EXPECT_FALSE(other.attachWithIME()) << "the holder does not let go";
    EXPECT_FALSE(other.detachWithIME()) << "not attached";
    EXPECT_FALSE(holder.detachWithIME());
    EXPECT_EQ(GEIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), &holder);
    EXPECT_FALSE(GEIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(nullptr));
}

TEST(GEIMEDispatcher, ADestroyedHolderLeavesNothingAttached) {
    std::vector<std::string> log;
    {
        // The inner scope ends the field's life while it is still attached. The dispatcher
        // outlives it and must not keep its pointer.
        Field temporary("temporary", &log);
        ASSERT_TRUE(temporary.attachWithIME());
    }
    EXPECT_EQ(GEIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    GEIMEDispatcher::sharedDispatcher()->dispatchInsertText("lost", 4);
    EXPECT_EQ(log, (std::vector<std::string>{"temporary attached"})) << "no detach callback on destruction";
}

TEST(GEIMEDispatcher, NotificationsReachEveryDelegateNewestFirst) {
    std::vector<std::string> log;
    Field a("a", &log);
    Field b("b", &log);
    ge::GEIMEKeyboardNotificationInfo info;
    GEIMEDispatcher::sharedDispatcher()->dispatchKeyboardWillShow(info);
    // Neither field is attached; b was constructed last and so is called first.
    EXPECT_EQ(log, (std::vector<std::string>{"b willShow", "a willShow"}));
}

} // namespace
