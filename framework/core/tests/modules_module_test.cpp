/*
 * Follows component modules from a bundle on disk through scanning, registration, caching in
 * gDefaultPool and restoring by a later registry. The test modules write a log line on entry and
 * exit, and countInLog adds these up over a whole test, so a rise in the count means a real load.
 * Asking a registry for classes starts the scan, which either loads a module or rebuilds its
 * classes from the cached group. A new FComponentRegistry on the same pool acts as a new start,
 * and nextStart also sends the pool through its file. Bundles must be in place before the first
 * query.
 */
#include "framework/core/fservicemanager.h"
#include "framework/core/tests/modules_test_support.h"

#include <ctime>
#include <string>

namespace {

using ModuleManager = ModulesTest;

// First argument of testModuleClassId, which tells the class ids of the test modules apart. The
// second argument is the index of the class within its module.
constexpr int kTestModuleVariant = 1;
constexpr int kNoCacheVariant = 2;
constexpr int kKeepVariant = 3;

// A pool saved and read back, as between two runs of the program.
void nextStart()
{
    // The order matters: the pool is written, emptied and only then read, so whatever a test finds
    // afterwards came from the file. A failed ASSERT leaves this helper only, and the calling test
    // carries on.
    ASSERT_TRUE(gDefaultPool->save(false));
    ModulesTest::resetPool();
    ASSERT_TRUE(gDefaultPool->load());
    gDefaultPool->restoreAutoSavers();
}

TEST_F(ModuleManager, AModuleIsRegisteredCachedAndRestoredWithoutItsEntryOnTheNextStart)
{
    std::string bundle = makeBundle(componentsFolder(), "TestModule", BRISEL_MODULE_TestModule);
    {
        FComponentRegistry registry;
        // The first count triggers the scan, and with no cached group yet the module has to be
        // loaded.
        EXPECT_EQ(registry.countClasses("Service"), 3);
        EXPECT_EQ(registry.countClasses("Test Component"), 1);
        EXPECT_EQ(countInLog("entry TestModule"), 1);
        // Its load is given back once the classes are known.
        EXPECT_EQ(countInLog("exit TestModule"), 1);
        ASSERT_EQ(registry.getModuleCount(), 1);
        EXPECT_FALSE(registry.getModuleAt(0)->isLoaded());

        FDefaults* cache = gDefaultPool->getDefaults("Components/TestModule", 1, false);
        ASSERT_NE(cache, nullptr);
        EXPECT_STREQ(cache->getString("Vendor"), "Test Vendor");
        EXPECT_STREQ(cache->getString("Url"), "http://www.example.com");
        int32_t n = 0;
        EXPECT_TRUE(cache->getInt("NumClasses", n));
        // Three classes of "Service" and one "Test Component" make four.
        EXPECT_EQ(n, 4);
        // Class numbers start at 00 and have two digits, so the fourth class is 03.
        EXPECT_STREQ(cache->getString("Class 03 - Name"), "Persistent Thing");
        EXPECT_STREQ(cache->getString("Class 00 - CID"), "B115E10001004D4F44554C4554455354");
        EXPECT_GT(cache->getInt64("LastModified"), 0);
    }
    nextStart();
    {
        FComponentRegistry registry;
        EXPECT_EQ(registry.countClasses("Service"), 3);
        EXPECT_EQ(countInLog("entry TestModule"), 1) << "restored from the cache without loading";
        ASSERT_EQ(registry.getModuleCount(), 1);
        EXPECT_FALSE(registry.getModuleAt(0)->isLoaded());

        // The cached name is "Persistent Thing"; the lookup ignores case here as it does for
        // built-in components.
        FComponentDescription* d = registry.findDescription("Test Component", "persistent thing");
        ASSERT_NE(d, nullptr);
        // The class names a vendor of its own, which wins over the module's "Test Vendor". Test
        // Service, checked below, shows the module's vendor instead.
        EXPECT_STREQ(d->getVendor(), "Class Vendor");
        EXPECT_STREQ(d->getWebAddress(), "");
        EXPECT_STREQ(d->version.text(), "1.0.3");
        EXPECT_STREQ(d->sdkVersion.text(), "SDK 2");
        EXPECT_STREQ(d->subCategories.text(), "Sub|Categories");
        EXPECT_EQ(d->classFlags, 0x13u);
        EXPECT_EQ(d->cardinality, FComponentDescription::kManyInstances);
        EXPECT_EQ(d->classId, testModuleClassId(kTestModuleVariant, 3));
        FComponentDescription* service = registry.findDescription("Service", "Test Service");
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->cardinality, 1);
        EXPECT_STREQ(service->getVendor(), "Test Vendor");
        EXPECT_STREQ(service->getMailAddress(), "mailto:test@example.com");
        FString file;
        // The module name is the file name of the bundle with its extension, unlike the cache key,
        // which drops ".bundle".
        service->getModuleName(file);
        EXPECT_STREQ(file.text(), "TestModule.bundle");

        // Using a class loads the module.
        CmObject* thing = registry.createComponent(nullptr, "Test Component", "Persistent Thing");
        ASSERT_NE(thing, nullptr);
        // One entry from the first registration and one from this creation; restoring in between
        // added none.
        EXPECT_EQ(countInLog("entry TestModule"), 2);
        EXPECT_TRUE(registry.getModuleAt(0)->isLoaded());
        // The object was the last thing that needed the module, so releasing it unloads the module
        // again.
        thing->release();
        EXPECT_FALSE(registry.getModuleAt(0)->isLoaded());
    }
    // A module touched since: registered again.
    nextStart();
    // A time 100 seconds ahead is sure to differ from the cached "LastModified", even when the
    // whole test runs within one second.
    setModified(bundle, time(nullptr) + 100);
    {
        FComponentRegistry registry;
        EXPECT_EQ(registry.countClasses("Service"), 3);
        // Registration, creation and now the second registration make three entries.
        EXPECT_EQ(countInLog("entry TestModule"), 3);
    }
}

TEST_F(ModuleManager, ANewExecutableInsideTheBundleCountsAsATouch)
{
    std::string bundle = makeBundle(componentsFolder(), "TestModule", BRISEL_MODULE_TestModule);
    {
        FComponentRegistry registry;
        registry.countClasses("Service");
    }
    nextStart();
    // Changing the time of the inner file does not change that of the bundle folder, so the cache
    // check has to look at the executable as well.
    setModified(bundle + "/Contents/Linux/TestModule.so", time(nullptr) + 200);
    {
        FComponentRegistry registry;
        EXPECT_EQ(registry.countClasses("Service"), 3);
        EXPECT_EQ(countInLog("entry TestModule"), 2);
    }
}

TEST_F(ModuleManager, ABrokenCacheEntryMakesTheManagerLoadTheModule)
{
    makeBundle(componentsFolder(), "TestModule", BRISEL_MODULE_TestModule);
    {
        FComponentRegistry registry;
        registry.countClasses("Service");
    }
    // The pool is not reloaded here, so the second registry sees the damaged group directly. One
    // missing value is enough to reject the whole group: the module is loaded a second time and
    // the value is written back.
    gDefaultPool->getDefaults("Components/TestModule", 1, false)->remove("Class 02 - Category");
    {
        FComponentRegistry registry;
        EXPECT_EQ(registry.countClasses("Service"), 3);
        EXPECT_EQ(countInLog("entry TestModule"), 2);
        EXPECT_STREQ(gDefaultPool->getDefaults("Components/TestModule", 1, false)->getString("Class 02 - Category"),
                     "Service");
    }
}

TEST_F(ModuleManager, AModuleWhoseClassesAreNotCachedIsLoadedAtEveryStart)
{
    makeBundle(componentsFolder(), "NoCacheModule", BRISEL_MODULE_NoCacheModule);
    {
        FComponentRegistry registry;
        EXPECT_EQ(registry.countClasses("Service"), 3);
        FDefaults* cache = gDefaultPool->getDefaults("Components/NoCacheModule", 1, false);
        ASSERT_NE(cache, nullptr);
        int32_t n = 0;
        EXPECT_TRUE(cache->getInt("NumClasses", n));
        // A count of -1 says that the module is known but its classes must be asked for at each
        // start. No class values are stored beside it, yet this registry has the classes because
        // it has just loaded the module.
        EXPECT_EQ(n, -1);
        EXPECT_EQ(cache->getString("Class 00 - CID"), nullptr);
        EXPECT_NE(registry.findDescription(testModuleClassId(kNoCacheVariant, 0)), nullptr);
    }
    nextStart();
    {
        FComponentRegistry registry;
        EXPECT_EQ(registry.countClasses("Service"), 3);
        EXPECT_EQ(countInLog("entry NoCacheModule"), 2);
    }
}

TEST_F(ModuleManager, ModulesWithoutEntryOrWithoutClassesAreRefused)
{
    makeBundle(componentsFolder(), "NoEntryModule", BRISEL_MODULE_NoEntryModule);
    makeBundle(componentsFolder(), "EmptyModule", BRISEL_MODULE_EmptyModule);
    FComponentRegistry registry;
    EXPECT_EQ(registry.countClasses("Service"), 0);
    EXPECT_EQ(registry.getModuleCount(), 0);
    // The module must be entered before it can turn out to have no classes, hence one entry and
    // one exit. Neither of the two modules is kept in the list.
    EXPECT_EQ(countInLog("entry EmptyModule"), 1);
    EXPECT_EQ(countInLog("exit EmptyModule"), 1) << "a refused module is unloaded";
    EXPECT_EQ(registry.findDescription(testModuleClassId(4, 0)), nullptr);

    // Refused for the rest of the run: not even loaded again.
    FNPath empty((componentsFolder() + "/EmptyModule.bundle").c_str(), FPath::kPackage);
    EXPECT_FALSE(registry.addModule(&empty));
    EXPECT_EQ(countInLog("entry EmptyModule"), 1);
}

TEST_F(ModuleManager, ABundleInsideAModuleIsNoModuleOfItsOwn)
{
    std::string outer = makeBundle(componentsFolder(), "TestModule", BRISEL_MODULE_TestModule);
    // The nested bundle is complete and would load by itself. The scan does not go down into a
    // bundle it has found, so just the outer module is counted and KeepModule is never entered.
    makeBundle(outer + "/Contents/Resources", "KeepModule", BRISEL_MODULE_KeepModule);
    FComponentRegistry registry;
    EXPECT_EQ(registry.scan(), 1);
    EXPECT_EQ(registry.countDescriptions("Service"), 3);
    EXPECT_EQ(countInLog("entry KeepModule"), 0);
}

TEST_F(ModuleManager, AModuleScannedTwiceIsListedOnce)
{
    makeBundle(componentsFolder(), "TestModule", BRISEL_MODULE_TestModule);
    FComponentRegistry registry;
    // The result is the number of modules newly added, not the number known. The second scan and
    // the rescan therefore give 0 while the module count stays 1.
    EXPECT_EQ(registry.scan(), 1);
    EXPECT_EQ(registry.scan(), 0);
    EXPECT_EQ(registry.rescan(), 0);
    EXPECT_EQ(registry.getModuleCount(), 1);
    FNPath same((componentsFolder() + "/TestModule.bundle").c_str(), FPath::kPackage);
    // A path that is already listed is refused, even though it arrives in a new FNPath object.
    EXPECT_FALSE(registry.addModule(&same));
    EXPECT_EQ(registry.getModuleCount(), 1);
    EXPECT_EQ(registry.countClasses("Service"), 3);
}

TEST_F(ModuleManager, KeysAndRelativePathsFollowTheModuleFolder)
{
    std::string outside = root + "/Elsewhere";
    std::filesystem::create_directories(outside);
    makeBundle(componentsFolder(), "TestModule", BRISEL_MODULE_TestModule);
    // The folders between the components folder and the bundle show up twice: in the cache key and
    // in the subPath of the classes.
    makeBundle(componentsFolder() + "/Sub/Deeper", "KeepModule", BRISEL_MODULE_KeepModule);
    FComponentRegistry registry;
    EXPECT_EQ(registry.scan(), 2);

    struct Case
    {
        std::string path;
        const char* key;
    } cases[] = {
        { componentsFolder() + "/TestModule.bundle", "Components/TestModule" },
        { componentsFolder() + "/Sub/Deeper/KeepModule.bundle", "Components/Sub/Deeper/KeepModule" },
        { outside + "/Other.bundle", "Components\\Other" },
    };
    for (const Case& c : cases) {
        FNPath p(c.path.c_str(), FPath::kPackage);
        // The key comes from the path alone. The module is not loaded, and Other.bundle does not
        // even exist.
        FModule m(&p);
        FString key;
        registry.getModuleKey(&m, key);
        EXPECT_STREQ(key.text(), c.key) << c.path;
    }
    EXPECT_STREQ(registry.findDescription("Service", "Test Service")->subPath.text(), "");
    FComponentDescription* deep = registry.findDescription(testModuleClassId(kKeepVariant, 0));
    ASSERT_NE(deep, nullptr);
    EXPECT_STREQ(deep->subPath.text(), "Sub/Deeper");
    // Outside a scan there is no root to be relative to.
    FNPath p((componentsFolder() + "/TestModule.bundle").c_str(), FPath::kPackage);
    // Starts as "x" to show that a failing call clears the string instead of leaving the old text.
    FString relative("x");
    EXPECT_FALSE(registry.getRelativePath(&p, relative));
    EXPECT_STREQ(relative.text(), "");
}

TEST_F(ModuleManager, ModulesAreFoundRemovedAndNamed)
{
    makeBundle(componentsFolder(), "TestModule", BRISEL_MODULE_TestModule);
    makeBundle(componentsFolder(), "KeepModule", BRISEL_MODULE_KeepModule);
    FComponentRegistry registry;
    ASSERT_EQ(registry.scan(), 2);
    // The test does not rely on the order in which the scan met the two bundles, so it looks the
    // index up.
    int32_t keep = registry.indexOfModule("KeepModule");
    ASSERT_GE(keep, 0);
    EXPECT_EQ(registry.findModule("KeepModule"), registry.getModuleAt(keep));
    EXPECT_EQ(registry.indexOfModule("Missing"), -1);
    EXPECT_EQ(registry.getModuleAt(5), nullptr);
    // Removal hands the module over to the caller. It is still usable, as the name shows, and must
    // be released by hand.
    FModuleBase* removed = registry.removeModuleAt(keep);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(registry.getModuleCount(), 1);
    EXPECT_EQ(registry.findModule("KeepModule"), nullptr);
    FString name;
    removed->getName(name);
    EXPECT_STREQ(name.text(), "KeepModule");
    removed->release();
    EXPECT_EQ(registry.removeModuleAt(3), nullptr);
}

TEST_F(ModuleManager, TheLoadCountUnloadsAtZeroUnlessTheModuleMustStay)
{
    std::string bundle = makeBundle(root, "TestModule", BRISEL_MODULE_TestModule);
    FNPath path(bundle.c_str(), FPath::kPackage);
    FModule module(&path);
    // Asking for the factory with true loads the module but does not raise the load count, so the
    // first retain below answers 1.
    ASSERT_NE(module.getFactory(true), nullptr);
    EXPECT_TRUE(module.isLoaded());
    EXPECT_EQ(module.retain(), 1);
    EXPECT_EQ(module.retain(), 2);
    EXPECT_EQ(module.releaseLoad(), 1);
    EXPECT_TRUE(module.isLoaded());
    // The count goes 1, 2, 1, 0, and the step to 0 unloads.
    EXPECT_EQ(module.releaseLoad(), 0);
    EXPECT_FALSE(module.isLoaded());
    // With false the factory is returned only if the module is already loaded, so here it stays
    // unloaded and the answer is null.
    EXPECT_EQ(module.getFactory(false), nullptr);
    EXPECT_EQ(countInLog("exit TestModule"), 1);

    ASSERT_TRUE(module.load());
    // A kept module still counts down, but reaching 0 no longer unloads it. The second releaseLoad
    // has nothing to give back and the count stays at 0 instead of going negative.
    module.setKeepLoaded(true);
    module.retain();
    EXPECT_EQ(module.releaseLoad(), 0);
    EXPECT_TRUE(module.isLoaded());
    EXPECT_EQ(module.releaseLoad(), 0);
    EXPECT_EQ(module.getLoadCount(), 0);
    EXPECT_TRUE(module.isLoaded());
}

TEST_F(ModuleManager, AModuleWhoseDescriptionAsksToStayLoadedStays)
{
    makeBundle(componentsFolder(), "KeepModule", BRISEL_MODULE_KeepModule);
    FComponentRegistry registry;
    EXPECT_EQ(registry.countClasses("Service"), 3);
    ASSERT_EQ(registry.getModuleCount(), 1);
    auto* module = static_cast<FModule*>(registry.getModuleAt(0));
    // TestModule is unloaded once its classes are known; this one stays because its description
    // turned on kKeepLoaded.
    EXPECT_TRUE(module->isLoaded());
    EXPECT_EQ(module->getFlags() & FModuleBase::kKeepLoaded, FModuleBase::kKeepLoaded);
    EXPECT_EQ(module->getDescription().flags, 8);
    // Classes of a factory without the extended form have the basic fields only.
    FComponentDescription* d = registry.findDescription(testModuleClassId(kKeepVariant, 3));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->version.text(), "");
    EXPECT_EQ(d->classFlags, 0u);
}

TEST_F(ModuleManager, LoadingFailsForPathsThatAreNoBundles)
{
    struct Case
    {
        const char* what;
        std::string path;
    } cases[] = {
        { "missing", root + "/Missing.bundle" },
        { "no executable", root + "/Hollow.bundle" },
        { "relative", "TestModule.bundle" },
    };
    // The bundle has the right folders but no shared object in them, which separates this case
    // from the missing bundle.
    std::filesystem::create_directories(root + "/Hollow.bundle/Contents/Linux");
    for (const Case& c : cases) {
        FNPath p(c.path.c_str(), FPath::kPackage);
        FModule m(&p);
        EXPECT_FALSE(m.load()) << c.what;
        EXPECT_FALSE(m.isLoaded()) << c.what;
        EXPECT_EQ(m.getFactory(true), nullptr) << c.what;
    }
    // A module without a path can be constructed, and only its load fails.
    FModule none(nullptr);
    EXPECT_FALSE(none.load());
    // A plain FPath is accepted by the constructor too, but loading needs a native path and
    // refuses this one.
    FPath generic((root + "/x.bundle").c_str(), FPath::kPackage);
    FModule notNative(&generic);
    EXPECT_FALSE(notNative.load());
}

TEST_F(ModuleManager, AModuleWithoutAContentsFolderIsNeverScanned)
{
    // With no contents folder there is no components folder to derive, so the scan finds nothing
    // and getFolder fails instead of giving a path relative to the working folder.
    platform::bundle::setContentsFolderOverride("");
    FComponentRegistry registry;
    EXPECT_EQ(registry.scan(), 0);
    FNPath folder(FPath::kFolder);
    EXPECT_FALSE(registry.getFolder(folder, false));
}

TEST_F(ModuleManager, ModulesAreEqualByPathAndCopiesStartUnloaded)
{
    std::string bundle = makeBundle(root, "TestModule", BRISEL_MODULE_TestModule);
    FNPath path(bundle.c_str(), FPath::kPackage);
    FModule a(&path);
    FModule b(&path);
    // Equality needs no file, and this bundle is never created.
    FNPath other((root + "/Other.bundle").c_str(), FPath::kPackage);
    FModule c(&other);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    ASSERT_TRUE(a.load());
    {
        // The clone takes the path but not the load state. Releasing it must leave the original
        // loaded, which is checked after the block.
        FModule* copy = a.clone();
        EXPECT_FALSE(copy->isLoaded());
        EXPECT_TRUE(copy->isEqual(&a));
        copy->release();
    }
    EXPECT_TRUE(a.isLoaded());
    EXPECT_NE(a.getFactory(false), nullptr);
}

// Keeps the classes of a factory that registers itself.
class Location : public FUnknownImplementation<IComponentLocation>
{
public:
    // Both methods give a place that differs from the real bundle, so the test can tell whether
    // the registry used this answer or the module's own path.
    int32_t getModulePath(const ModuleClassDescription*, char* buffer, int32_t size) override
    {
        snprintf(buffer, size_t(size), "%s", "/opt/Elsewhere/Real.bundle");
        return kResultOk;
    }
    int32_t getSubPath(const ModuleClassDescription*, char* buffer, int32_t size) override
    {
        snprintf(buffer, size_t(size), "%s", "Real");
        return kResultOk;
    }
};

// Lists modules without registering their classes.
class ListingRegistry : public FComponentRegistry
{
public:
    // Answering true makes the scan accept the module, while leaving out the base call leaves its
    // classes unregistered. That gives a listed module with no descriptions.
    bool storeModule(FDefaults*, FModuleBase*) override { return true; }
};

TEST_F(ModuleManager, AFactoryCanRegisterItsClassesWithTheirLocation)
{
    makeBundle(componentsFolder(), "TestModule", BRISEL_MODULE_TestModule);
    ListingRegistry registry;
    ASSERT_EQ(registry.scan(), 1);
    EXPECT_EQ(registry.countDescriptions("Service"), 0);
    auto* module = static_cast<FModule*>(registry.getModuleAt(0));
    IModuleFactory* factory = module->getFactory(true);
    ASSERT_NE(factory, nullptr);
    auto* location = new Location;
    // The location decides where the classes appear to come from: "/opt/Elsewhere/Real.bundle"
    // becomes the module name "Real.bundle", and the sub path becomes "Real".
    EXPECT_EQ(registry.registerFactory(factory, location), kResultOk);
    // Gives back the reference that came with new.
    location->release();
    EXPECT_EQ(registry.countDescriptions("Service"), 3);
    FComponentDescription* d = registry.findDescription("Service", "Test Service");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->subPath.text(), "Real");
    FString file;
    d->getModuleName(file);
    EXPECT_STREQ(file.text(), "Real.bundle");
    // Classes already known are skipped.
    EXPECT_EQ(registry.registerFactory(factory, nullptr), kResultOk);
    EXPECT_EQ(registry.countDescriptions("Service"), 3);
}

TEST_F(ModuleManager, SharedFoldersOfTheUserAndTheSystemAreScanned)
{
    // One bundle lies in the user's shared folder and one in the system's. Each has three
    // services, which makes the six below.
    makeBundle(root + "/home/.local/share/Korvelund/Components", "TestModule", BRISEL_MODULE_TestModule);
    makeBundle(root + "/system/Korvelund/Components", "KeepModule", BRISEL_MODULE_KeepModule);
    FComponentRegistry registry;
    EXPECT_EQ(registry.scanSharedFolders(), 2);
    EXPECT_EQ(registry.countDescriptions("Service"), 6);
}

// Writes down each call as name#index, then "+" if a defaults group was passed or "-" if not, for
// example "Test Service#0+;". The strings therefore record order, index and group together.
class Hook : public IPluginInitHook
{
public:
    void classRestored(FModule*, const ModuleClassDescription& info, int32_t index, FDefaults* group) override
    {
        restored += std::string(info.name) + "#" + std::to_string(index) + (group ? "+" : "-") + ";";
    }
    void classLoaded(FModule*, const ModuleClassDescription& info, int32_t index, FDefaults* group) override
    {
        loaded += std::string(info.name) + "#" + std::to_string(index) + (group ? "+" : "-") + ";";
    }
    std::string restored, loaded;
};

TEST_F(ModuleManager, InitHooksHearLoadedAndRestoredClasses)
{
    makeBundle(componentsFolder(), "TestModule", BRISEL_MODULE_TestModule);
    Hook hook;
    // Hooks belong to the class, not to one registry, so this one hears both registries below. It
    // lives on the stack and has to be removed before the test ends.
    FComponentRegistry::addInitHook(&hook);
    {
        FComponentRegistry registry;
        registry.countClasses("Service");
    }
    {
        // The pool still holds the group written by the first registry, so this one restores the
        // classes. The first run fills loaded and the second fills restored, with the same four
        // classes in the same order.
        FComponentRegistry registry;
        registry.countClasses("Service");
    }
    FComponentRegistry::removeInitHook(&hook);
    const char* all = "Test Service#0+;Failing Service#1+;Stubborn Service#2+;Persistent Thing#3+;";
    EXPECT_EQ(hook.loaded, all);
    EXPECT_EQ(hook.restored, all);
    {
        FComponentRegistry registry;
        // Another restore would append to the string, so an unchanged string shows that the hook
        // is gone.
        registry.rescan();
    }
    EXPECT_EQ(hook.restored, all) << "a removed hook hears nothing";
}

} // namespace
