/*
 * Rebinds a proxy from a second thread and from the main thread and counts the notices each
 * rebinding produces. Each thread is joined before the checks, so the rebinding itself has
 * finished.
 */
#include "framework/gui/values/tests/values_test_support.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uvalueproxy.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ValueProxyThreads, ARebindingOffTheMainThreadFollowsTheProxysNoticeMode)
{
    UIntValue inner(0, 10);
    UValueProxy proxy;
    NoticeCounter notices(&proxy);
    std::thread other([&proxy, &inner] { proxy.setProxiedValue(&inner); });
    other.join();
    EXPECT_EQ(notices.messages.size(), 0u) << "deferred, not sent from the other thread";
    EXPECT_EQ(notices.count(), 1) << "delivered by the main loop";

    UIntValue second(0, 10);
    proxy.enableNotify(false);
    std::thread quiet([&proxy, &second] { proxy.setProxiedValue(&second); });
    quiet.join();
    EXPECT_EQ(notices.count(), 1) << "notices off: nothing";
    // Notices are still off here, yet this rebinding adds the second message.
    proxy.setProxiedValue(&inner);
    EXPECT_EQ(notices.messages.size(), 2u) << "on the main thread at once, whatever the flags";
    proxy.setProxiedValue(nullptr);
}

} // namespace
