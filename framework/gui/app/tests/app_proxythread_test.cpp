#include "framework/gui/app/tests/app_test_support.h"

#include "framework/core/fmainloop.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uvalueproxy.h"

#include <atomic>
#include <future>
#include <thread>

namespace {

// Counts the notices a proxy announces to its dependents.
class ProxyThreadWatcher : public CmObject
{
public:
    void update(CmObject*, int32_t message) override
    {
        if (message == kChanged)
            ++notices;
    }
    std::atomic<int32_t> notices { 0 };
};

// In a plug-in the module may be loaded on one thread while the host builds
// the controller on its UI thread: that thread's rebindings are announced at
// once, the loading thread's are posted.
TEST(AppProxyThread, TheControllersThreadAnnouncesAtOnceAndTheLoadingThreadPosts)
{
    const std::thread::id loading = std::this_thread::get_id();
    std::promise<void> built, rebound, checked;
    std::shared_future<void> reboundDone = rebound.get_future().share();
    std::shared_future<void> checkedDone = checked.get_future().share();
    ProxyThreadWatcher onController, onLoader;
    int32_t atOnce = -1, afterPump = -1;
    bool namedItsThread = false;
    std::thread host([&] {
        AppTestEnvironment environment;
        auto* app = new UApplication(3, "ProxyThread");
        namedItsThread = UValueProxy::getMainThread() == std::this_thread::get_id();
        auto* inner = new UIntValue(0, 10);
        auto* proxy = new UValueProxy;
        proxy->addDependent(&onController);
        proxy->setProxiedValue(inner);
        atOnce = onController.notices.load();
        built.set_value();
        reboundDone.wait();
        // The notice the loading thread posted arrives on the main loop.
        processMainLoopStep();
        afterPump = onLoader.notices.load();
        checked.set_value();
        proxy->removeDependent(&onController);
        proxy->release();
        inner->release();
        app->release();
    });
    built.get_future().wait();
    auto* inner = new UIntValue(0, 10);
    auto* proxy = new UValueProxy;
    proxy->setImmediateNotify(false);
    proxy->addDependent(&onLoader);
    proxy->setProxiedValue(inner);
    const int32_t onLoaderAtOnce = onLoader.notices.load();
    rebound.set_value();
    checkedDone.wait();
    host.join();
    proxy->removeDependent(&onLoader);
    proxy->release();
    inner->release();
    UValueProxy::setMainThread(loading);

    EXPECT_TRUE(namedItsThread);
    EXPECT_EQ(atOnce, 1);
    EXPECT_EQ(onLoaderAtOnce, 0);
    EXPECT_EQ(afterPump, 1);
}

} // namespace
