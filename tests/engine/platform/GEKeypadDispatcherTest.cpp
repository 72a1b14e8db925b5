/*
 * Checks that the keypad dispatcher keeps handlers in registration order and holds one reference
 * to the delegate for each handler, which it gives back on removal or when it is itself released.
 */
#include "platform/GEKeypadDispatcher.h"

#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"

#include <gtest/gtest.h>

namespace {

struct KeypadLayer : ge::GEObject, ge::GEKeypadDelegate {};

ge::GEKeypadDelegate* delegateAt(ge::GEKeypadDispatcher* dispatcher, unsigned int index) {
    return static_cast<ge::GEKeypadHandler*>(dispatcher->getDelegates()->objectAtIndex(index))->getDelegate();
}

TEST(GEKeypadDispatcher, FollowsRegistrationsAndKeepsDelegatesAlive) {
    auto* dispatcher = new ge::GEKeypadDispatcher();
    auto* first = new KeypadLayer();
    auto* second = new KeypadLayer();
    dispatcher->addDelegate(first);
    dispatcher->addDelegate(second);
    dispatcher->addDelegate(first); // no duplicate check: first now has two handlers
    dispatcher->addDelegate(nullptr);
    // Drains pending autoreleases first, so the counts below show lasting references only.
    ge::GEPoolManager::sharedPoolManager()->pop();
    ASSERT_EQ(dispatcher->getDelegates()->count(), 3u);
    // One reference from new and one from each of its two handlers; the null registration added no
    // handler.
    EXPECT_EQ(first->retainCount(), 3u);

    dispatcher->removeDelegate(first); // the first handler of `first` only
    ASSERT_EQ(dispatcher->getDelegates()->count(), 2u);
    EXPECT_EQ(delegateAt(dispatcher, 0), second);
    EXPECT_EQ(delegateAt(dispatcher, 1), first);
    EXPECT_EQ(first->retainCount(), 2u);

    dispatcher->release();
    EXPECT_EQ(first->retainCount(), 1u);
    EXPECT_EQ(second->retainCount(), 1u);
    first->release();
    second->release();
}

} // namespace
