/*
 * Drives the defaults pool from groups in memory to files in the preferences folder and back, then
 * through hooks, auto-savers, the older binary format and private pools. Most round trips fill one
 * pool, call restoreAutoSavers, save, and then load a second pool to compare. The
 * restoreAutoSavers call is needed there, since a pool that has been neither loaded nor restored
 * refuses to save. Helpers build the sample contents and the bytes of a binary file, and small
 * saver classes count which load path reached them. The hooks and their call list belong to the
 * whole process, not to one test.
 */
#include "platform/sys/tests/childwait.h"
#include "framework/base/cmstring.h"
#include "framework/base/cmuid.h"
#include "framework/core/fattributeset.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/iservice.h"
#include "framework/core/tests/modules_test_support.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using DefaultsPool = ModulesTest;

std::string preferences()
{
    return platform::fs::preferencesFolder(true);
}

// A file that is missing gives an empty string, not an error. A test that looks for the absence of
// some text must therefore also show that the file had content.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A plain interface that is no CmObject.
class Plain : public FUnknownImplementation<IService>
{
public:
    int32_t initialize(FUnknown*) override { return 0; }
    int32_t terminate() override { return 0; }
};

TEST_F(DefaultsPool, GroupsAreFoundByNameAndReplacedWhenTheVersionDiffers)
{
    FDefaultPool pool;
    FDefaults* general = pool.getDefaults("General", 0, true);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(pool.getDefaults("General", 0, true), general);
    general->setInt("Voices", 64);
    // Asking for another version with creation allowed drops the old group and its values. The
    // pointer in general is not used after this call.
    FDefaults* newer = pool.getDefaults("General", 1, true);
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(newer->getVersion(), 1);
    EXPECT_TRUE(newer->isEmpty());
    EXPECT_EQ(pool.getGroups().getCount(), 1) << "the version-0 group is gone";
    EXPECT_EQ(pool.getDefaults("Missing", 0, false), nullptr);
    pool.getDefaults("alpha", 0, true);
    pool.getDefaults("Beta", 0, true);
    std::vector<std::string> order;
    for (int32_t i = 0; i < pool.getGroups().getCount(); ++i)
        order.push_back(static_cast<FDefaults*>(pool.getGroups().at(i))->getName().text());
    // The groups are kept sorted by name without regard to case. Plain byte order would put
    // "alpha" last, after "General".
    EXPECT_EQ(order, (std::vector<std::string> { "alpha", "Beta", "General" }));
    // Removal needs the matching version: 1 does not touch the version-0 group, 0 removes it.
    pool.removeDefaults("Beta", 1);
    EXPECT_EQ(pool.getGroups().getCount(), 3);
    pool.removeDefaults("Beta", 0);
    EXPECT_EQ(pool.getGroups().getCount(), 2);
}

TEST_F(DefaultsPool, AnEmptyNameOrAClosedPoolAnswersNothing)
{
    FDefaultPool pool;
    // Starts at 7 so that the check after the failed read shows the output argument was left
    // alone.
    int32_t value = 7;
    EXPECT_EQ(pool.getDefaults("", 0, true), nullptr);
    EXPECT_EQ(pool.getDefaults(nullptr, 0, true), nullptr);
    EXPECT_FALSE(pool.setInt("", "k", 1));
    EXPECT_TRUE(pool.setInt("General", "k", 1));
    // After closing, creation is refused as well, even for a group that existed a moment ago.
    pool.close();
    EXPECT_TRUE(pool.isClosed());
    EXPECT_EQ(pool.getDefaults("General", 0, true), nullptr);
    IDefaultPool* face = &pool;
    EXPECT_FALSE(face->getInt("General", "k", value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(face->setFloat("General", "f", 1.0));
    EXPECT_EQ(face->getString("General", "s"), nullptr);
}

TEST_F(DefaultsPool, ValuesAreSetReadAndDefaulted)
{
    FDefaults group("General");
    EXPECT_TRUE(group.isEmpty());
    EXPECT_TRUE(group.setInt("Voices", 64));
    EXPECT_TRUE(group.setInt64("Big", int64_t(1) << 40));
    EXPECT_TRUE(group.setFloat("Gain", 0.5));
    EXPECT_TRUE(group.setString("Name", "Piano"));
    // The default setters fill in missing keys and answer false for a key that already has a
    // value. Voices therefore stays 64 and does not become 8.
    EXPECT_FALSE(group.setIntDefault("Voices", 8));
    EXPECT_FALSE(group.setFloatDefault("Gain", 2.0));
    EXPECT_FALSE(group.setStringDefault("Name", "Organ"));
    // These three keys are new, so the defaults are stored and can be read like set values.
    EXPECT_TRUE(group.setIntDefault("Polyphony", 16));
    EXPECT_TRUE(group.setFloatDefault("Tune", 440.0));
    EXPECT_TRUE(group.setInt64Default("Huge", 5));
    int32_t i = 0;
    double d = 0;
    EXPECT_TRUE(group.getInt("Voices", i));
    EXPECT_EQ(i, 64);
    EXPECT_TRUE(group.getInt("Polyphony", i));
    EXPECT_EQ(i, 16);
    EXPECT_EQ(group.getInt64("Big"), int64_t(1) << 40);
    EXPECT_TRUE(group.getFloat("Gain", d));
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(group.getFloat("Tune"), 440.0);
    EXPECT_STREQ(group.getString("Name"), "Piano");
    EXPECT_FALSE(group.getInt("Missing", i));
    EXPECT_EQ(group.getString("Missing"), nullptr);
    EXPECT_TRUE(group.remove("Name"));
    // The key went with the first call, so the second has nothing to remove and says so.
    EXPECT_FALSE(group.remove("Name"));
    EXPECT_FALSE(group.isEmpty());

    // The clone comes with a reference of its own, which the release below gives back.
    FDefaults* copy = group.clone();
    copy->setInt("Voices", 1);
    EXPECT_TRUE(group.getInt("Voices", i));
    EXPECT_EQ(i, 64) << "a clone holds its own values";
    // Equality does not look at the values: Voices is 1 in the copy and 64 in the original, yet
    // the two are equal.
    EXPECT_TRUE(copy->isEqual(&group));
    copy->release();
    // The name is compared without regard to case, and an empty group still equals a filled one of
    // the same name.
    FDefaults other("GENERAL");
    EXPECT_TRUE(other.isEqual(&group));
    EXPECT_EQ(other.compare(&group), 0);
}

TEST_F(DefaultsPool, InterfacesAndObjectsAreStoredThroughTheComponentInterface)
{
    FDefaultPool pool;
    IDefaultPool2* face = &pool;
    auto* plain = new Plain;
    EXPECT_TRUE(face->setObject("Objects", "Plain", plain));
    EXPECT_EQ(face->getObject("Objects", "Plain"), static_cast<FUnknown*>(plain));
    // The count is still 1 from new, so setObject added no reference and the test must not release
    // the object itself.
    EXPECT_EQ(plain->getRefCount(), 1) << "the group took over the reference";
    auto* text = new CmString("held");
    EXPECT_TRUE(face->setObject("Objects", "Text", static_cast<FUnknown*>(text)));
    EXPECT_EQ(face->getObject("Objects", "Text"), static_cast<FUnknown*>(text));
    // The class name acts as a filter: a stored object of another class is answered with null.
    // Plain is no CmObject at all, so even the base class name does not find it.
    EXPECT_EQ(pool.getObject("Objects", "Text", "CmString", 0), text);
    EXPECT_EQ(pool.getObject("Objects", "Text", "FDefaults", 0), nullptr);
    EXPECT_EQ(pool.getObject("Objects", "Plain", "CmObject", 0), nullptr);

    void* answer = nullptr;
    ASSERT_EQ(pool.queryInterface(IDefaultPool::iid, &answer), kResultOk);
    // A query for the older interface is answered with the IDefaultPool2 pointer, so both
    // interfaces share one address.
    EXPECT_EQ(answer, static_cast<IDefaultPool2*>(&pool));
    EXPECT_EQ(pool.getRefCount(), 2);
    // Gives back the reference from the query, as the pool lives on the stack and must end with
    // the count it began with.
    pool.release();
    // The shared pool does not count references: adding and releasing both answer 1, so a stray
    // release cannot destroy it.
    EXPECT_EQ(gDefaultPool->addRef(), 1);
    EXPECT_EQ(gDefaultPool->release(), 1);
}

// Built as a settings file would hold them: every kind of value.
void fillPool(FDefaultPool& pool)
{
    FDefaults* general = pool.getDefaults("General", 0, true);
    general->setInt("Voices", 64);
    // 2 to the power of 40 does not fit in 32 bits, so a path that narrows the value would be
    // noticed.
    general->setInt64("Big", int64_t(1) << 40);
    general->setFloat("Gain", -0.125);
    // Holds the characters that XML treats as markup, both kinds of quotes, and a percent sequence
    // that must come back as it is, not decoded.
    general->setString("Name", "a & b < c > d \"quoted\" 'single' %20 #hash ;semi");
    // The group takes over the new object, so there is no release here.
    general->setObject("Id", new CmUID(1, 2, 3, 4));
    FDefaults* versioned = pool.getDefaults("Window State", 3, true);
    versioned->setInt("Left", -20);
    // Has no values on purpose: saving is expected to leave this group out.
    pool.getDefaults("Empty", 0, true);
}

TEST_F(DefaultsPool, TheSavedPoolLoadsBackEqualAndIsWellFormedXml)
{
    FDefaultPool pool;
    fillPool(pool);
    // Marks the pool as ready for saving; without it save would answer false.
    pool.restoreAutoSavers();
    ASSERT_TRUE(pool.save(false));
    std::string file = preferences() + "/Defaults.xml";
    std::string text = readText(file);
    ASSERT_FALSE(text.empty());
    // Works because no other name or value in fillPool contains the word "Empty".
    EXPECT_EQ(text.find("Empty"), std::string::npos) << "empty groups are not written";
    // The outside check for well-formed XML is made just where xmllint is installed; elsewhere the
    // round trip below has to do.
    if (childwait::shell("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(childwait::shell("xmllint --noout '" + file + "'"), 0) << text;
    }

    FDefaultPool loaded;
    ASSERT_TRUE(loaded.load());
    // Three groups were filled and two come back, since the empty one was not written.
    EXPECT_EQ(loaded.getGroups().getCount(), 2);
    FDefaults* general = loaded.getDefaults("General", 0, false);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->getValueCount(), 5);
    int32_t i = 0;
    EXPECT_TRUE(general->getInt("Voices", i));
    EXPECT_EQ(i, 64);
    EXPECT_EQ(general->getInt64("Big"), int64_t(1) << 40);
    EXPECT_EQ(general->getFloat("Gain"), -0.125);
    EXPECT_STREQ(general->getString("Name"), "a & b < c > d \"quoted\" 'single' %20 #hash ;semi");
    auto* id = cmCast<CmUID>(general->getObject("Id"));
    ASSERT_NE(id, nullptr);
    CmUID expected(1, 2, 3, 4);
    EXPECT_TRUE(id->isEqual(&expected));
    // Looked up with version 3 and without creation, so it is found only if the version went
    // through the file too.
    FDefaults* versioned = loaded.getDefaults("Window State", 3, false);
    ASSERT_NE(versioned, nullptr);
    EXPECT_TRUE(versioned->getInt("Left", i));
    EXPECT_EQ(i, -20);
    EXPECT_EQ(loaded.getDefaults("Empty", 0, false), nullptr);
}

TEST_F(DefaultsPool, PasswordsAreNeitherWrittenNorRead)
{
    FDefaultPool pool;
    FDefaults* http = pool.getDefaults("HttpHandlerDefaults", 0, true);
    http->setString("Proxy User", "someone");
    http->setString("Proxy Passwd", "hunter2");
    http->setString("Access Token", "t0k3n");
    // This key and the next show that the telling word is recognised inside a longer name and in
    // any case, not just as a separate word in the usual spelling.
    http->setString("secretKey", "s3cr3t");
    http->setString("Cloud CREDENTIALS", "cr3d");
    pool.restoreAutoSavers();
    ASSERT_TRUE(pool.save(false));
    std::string text = readText(preferences() + "/Defaults.xml");
    // The harmless value must be there; otherwise the searches below would also succeed on an
    // empty file.
    EXPECT_NE(text.find("someone"), std::string::npos);
    for (const char* secret : { "hunter2", "t0k3n", "s3cr3t", "cr3d" })
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;

    // A file written by someone else with a password in it: not taken.
    auto* list = new FAttributes;
    // Built by hand in the layout the pool reads: a list of "Entries", each with a "Group" name
    // and its "Values". No version is given, and the group is found below as version 0.
    auto* entry = new FAttributes;
    entry->setString("Group", "HttpHandlerDefaults", true);
    auto* values = new FAttributes;
    values->setString("Proxy Password", "hunter2", true);
    values->setString("Proxy Host", "proxy", true);
    // Ownership of the values passes to the entry, so releasing the outer list at the end is
    // enough.
    entry->setObject("Values", values, FAttributes::kOwned);
    list->appendSubAttributes("Entries", entry);
    FDefaultPool loaded;
    loaded.loadAttributes(*list);
    list->release();
    FDefaults* g = loaded.getDefaults("HttpHandlerDefaults", 0, false);
    ASSERT_NE(g, nullptr);
    // The neighbouring value is taken, so the filter drops single values and not the whole group.
    EXPECT_STREQ(g->getString("Proxy Host"), "proxy");
    EXPECT_EQ(g->getString("Proxy Password"), nullptr);
}

TEST_F(DefaultsPool, NothingIsWrittenBeforeThePoolWasLoaded)
{
    FDefaultPool pool;
    fillPool(pool);
    // Refusing here keeps a pool that never read the settings from replacing a stored file with
    // its own few values.
    EXPECT_FALSE(pool.save(false));
    EXPECT_FALSE(std::filesystem::exists(preferences() + "/Defaults.xml"));
}

TEST_F(DefaultsPool, AFailedWriteIsReportedAsFailure)
{
    FDefaultPool pool;
    fillPool(pool);
    pool.restoreAutoSavers();
    // The finished file cannot replace a folder standing in its place.
    std::filesystem::create_directories(preferences() + "/Defaults.xml/inside");
    EXPECT_FALSE(pool.save(false));
    // The failed save must not have replaced the folder with a file.
    EXPECT_FALSE(std::filesystem::is_regular_file(preferences() + "/Defaults.xml"));
    // Nor is the new file left beside it.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(preferences())) {
        (void)e;
        ++entries;
    }
    // The one entry is the folder made above; a second would be a temporary file left behind by
    // the save.
    EXPECT_EQ(entries, 1);
}

// At namespace scope because the hooks capture nothing and stay registered after the test that
// added them.
std::vector<std::string> hookCalls;

TEST_F(DefaultsPool, SaveHooksRunOnlyWhenAskedAndLoadedHooksAtRestore)
{
    addDefaultsSaveHook([] { hookCalls.push_back("save 1"); });
    addDefaultsSaveHook([] { hookCalls.push_back("save 2"); });
    addDefaultsLoadedHook([] { hookCalls.push_back("loaded"); });
    // Registering is not meant to count; from here on the list holds calls made by the pool.
    hookCalls.clear();
    FDefaultPool pool;
    pool.restoreAutoSavers();
    EXPECT_EQ(hookCalls, (std::vector<std::string> { "loaded" }));
    EXPECT_TRUE(pool.save(false));
    // The size is still 1 from "loaded", so save(false) ran neither save hook.
    EXPECT_EQ(hookCalls.size(), 1u);
    // Saving with hooks runs every hook of the process, the file system
    // monitor's shut-down for good among them: in a child, so that the tests
    // after this one still have their monitor.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the threadsafe style the child runs this test again from its start, so its list also
    // begins with "loaded". The expected text then shows both save hooks following in the order
    // they were added. _Exit skips destructors and exit handlers, which is why the folders are
    // removed by hand.
    EXPECT_EXIT(
        {
            const bool saved = pool.save(true);
            std::string calls;
            for (const std::string& c : hookCalls)
                calls += c + ";";
            std::fprintf(stderr, "saved %d calls %s\n", int(saved), calls.c_str());
            std::fflush(stderr);
            // The child leaves before TearDown: its own folders go here.
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "saved 1 calls loaded;save 1;save 2;");
}

// An object whose state is kept with the pool.
class FirstSaver : public CmObject
{
public:
    // Writes the level even when it refuses, so a refused state can be kept out only by a pool
    // that heeds the return value.
    bool storeAttributes(FAttributes& list) const override
    {
        list.setIntAttribute("Level", level);
        return !refuse;
    }
    bool loadAttributes(FAttributes& list) override
    {
        ++loads;
        int32_t v = 0;
        // The comma expression sets level just when the read succeeded, and then yields true.
        return list.getInt("Level", v) && (level = v, true);
    }
    // The way in for state from a binary file: a bare 32-bit number without a key. It has its own
    // counter so that a test can tell which of the two loads was called.
    bool load(FArchive& archive) override
    {
        ++legacyLoads;
        int32_t v = 0;
        return archive.getStream()->readInt32(v) && (level = v, true);
    }
    int32_t level = 0;
    int loads = 0;
    int legacyLoads = 0;
    bool refuse = false;
    CM_DECLARE_CLASS_UNREGISTERED(FirstSaver, CmObject)
};

// Adds nothing but a class name of its own, which gives the pool a second saver beside FirstSaver.
class SecondSaver : public FirstSaver
{
    CM_DECLARE_CLASS_UNREGISTERED(SecondSaver, FirstSaver)
};

TEST_F(DefaultsPool, AutoSaversGetTheirStateBack)
{
    {
        FDefaultPool pool;
        FirstSaver first;
        SecondSaver second;
        first.level = 5;
        second.level = 9;
        second.refuse = true;
        pool.addAutoSaver(&first);
        pool.addAutoSaver(&second);
        pool.restoreAutoSavers();
        ASSERT_TRUE(pool.save(false));
        // The savers are declared after the pool and so are destroyed before it; taking them out
        // first keeps the pool from holding dead pointers.
        pool.removeAutoSaver(&first);
        pool.removeAutoSaver(&second);
    }
    FDefaultPool pool;
    FirstSaver first;
    SecondSaver second;
    pool.addAutoSaver(&first);
    pool.addAutoSaver(&second);
    ASSERT_TRUE(pool.load());
    // Loading reads the file but does not hand out the saver state; restoreAutoSavers does that,
    // so savers may be added before it.
    EXPECT_EQ(first.loads, 0) << "nothing before the restore";
    pool.restoreAutoSavers();
    EXPECT_EQ(first.level, 5);
    EXPECT_EQ(first.loads, 1);
    // The level of 9 was put in the list but refused, so there is no record and loadAttributes is
    // not called.
    EXPECT_EQ(second.loads, 0) << "a saver that refused to store has no state";
    pool.removeAutoSaver(&first);
    pool.removeAutoSaver(&second);
}

// The bytes of an older binary settings file.
std::string legacyFile(int32_t tag, int32_t version, bool withSaverState)
{
    auto* s = new FMemoryStream;
    s->writeInt32(tag);
    if (tag == FDefaultPool::kLegacyTag2)
        s->writeInt32(version);
    {
        FNewArchive archive(s, true);
        s->writeInt32(2);
        // ~4 is -5, so this version is negative in the file, while the second group below writes a
        // plain 0.
        s->writeInt32(~4); // version 4, stored complemented
        FString("Legacy").writeToArchive(archive);
        // Must match the number of values written below, or a reader would take the next group for
        // a value. Six are written, but four are expected to arrive.
        s->writeInt32(6);
        FString("Count").writeToArchive(archive);
        s->writeInt32(0);
        s->writeInt32(17);
        FString("Ratio").writeToArchive(archive);
        s->writeInt32(2);
        s->writeDouble(2.5);
        FString("Title").writeToArchive(archive);
        s->writeInt32(3);
        CmString title("Old title");
        archive.writeObject(&title);
        FString("Id").writeToArchive(archive);
        s->writeInt32(1);
        CmUID id(5, 6, 7, 8);
        archive.writeObject(&id);
        FString("Proxy Passwd").writeToArchive(archive);
        s->writeInt32(3);
        CmString secret("hunter2");
        archive.writeObject(&secret);
        // A kind the reader is not expected to know, with no data after it. The next number
        // already belongs to the second group.
        FString("Unknown").writeToArchive(archive);
        s->writeInt32(9);
        s->writeInt32(0); // the second group: version 0, no values
        FString("Plain").writeToArchive(archive);
        s->writeInt32(0);
        // The auto-saver state: one record for FirstSaver, one for nobody.
        FMemoryStream state;
        {
            FNewArchive inner(&state, true);
            // Two records follow. Each ends with the byte size of its data and the data itself: 8
            // for the two numbers of "Nobody", 4 for the single 42. The size allows a record
            // without a saver to be passed over.
            state.writeInt32(2);
            FString("Nobody").writeToArchive(inner);
            state.writeInt32(0);
            state.writeInt32(8);
            state.writeInt32(1);
            state.writeInt32(2);
            FString("FirstSaver").writeToArchive(inner);
            state.writeInt32(0);
            state.writeInt32(4);
            state.writeInt32(42);
        }
        if (withSaverState) {
            // The block is preceded by its size in bytes. Without saver state the file simply ends
            // after the groups.
            s->writeInt32(int32_t(state.getSize()));
            s->writeRaw(state.getData(), state.getSize());
        }
    }
    // The bytes are copied with their length, zeros included, before the release frees the
    // stream's buffer.
    std::string bytes(s->getData(), size_t(s->getSize()));
    s->release();
    return bytes;
}

TEST_F(DefaultsPool, AnOldBinaryFileIsReadOnceAndRemoved)
{
    std::string path = preferences() + "/BriselModulesTest Defaults";
    {
        // The inner scope closes the file, so all bytes are written before loadLegacy opens it.
        std::ofstream out(path, std::ios::binary);
        out << legacyFile(FDefaultPool::kLegacyTag1, 0, true);
    }
    FDefaultPool pool;
    FirstSaver saver;
    pool.addAutoSaver(&saver);
    EXPECT_TRUE(pool.loadLegacy(3));
    // A kLegacyTag1 file carries no version of its own, and the pool reports the 3 that was passed
    // in.
    EXPECT_EQ(pool.getLegacyVersion(), 3);
    EXPECT_FALSE(std::filesystem::exists(path));
    FDefaults* legacy = pool.getDefaults("Legacy", 4, false);
    ASSERT_NE(legacy, nullptr);
    int32_t i = 0;
    EXPECT_TRUE(legacy->getInt("Count", i));
    EXPECT_EQ(i, 17);
    EXPECT_EQ(legacy->getFloat("Ratio"), 2.5);
    EXPECT_STREQ(legacy->getString("Title"), "Old title");
    auto* id = cmCast<CmUID>(legacy->getObject("Id"));
    ASSERT_NE(id, nullptr);
    // The parts are counted from 1, so part 4 is the last constructor argument, 8.
    EXPECT_EQ(id->getLong(4), 8u);
    EXPECT_EQ(legacy->findValue("Proxy Passwd"), nullptr);
    EXPECT_EQ(legacy->findValue("Unknown"), nullptr);
    // Finding the second group shows that the reader kept its place after the unknown kind.
    EXPECT_NE(pool.getDefaults("Plain", 0, false), nullptr);

    pool.restoreAutoSavers();
    // State from the binary file reaches the saver through load, not loadAttributes, and the
    // record for "Nobody" before it does no harm.
    EXPECT_EQ(saver.legacyLoads, 1);
    EXPECT_EQ(saver.level, 42);
    pool.removeAutoSaver(&saver);
    // Read once: a second look finds nothing.
    FDefaultPool again;
    EXPECT_FALSE(again.loadLegacy(3));
}

TEST_F(DefaultsPool, AnOldFileOfAnotherKindOrANewerVersionIsRemovedUnread)
{
    // Each case fails at a different check: version 5 where 4 is the highest accepted, a foreign
    // tag, and two bytes where the tag alone needs four. In all of them the file is removed
    // although nothing was taken from it.
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "newer version", legacyFile(FDefaultPool::kLegacyTag2, 5, false) },
        { "other tag", legacyFile(0x12345678, 0, false) },
        { "too short", std::string("DE") },
    };
    std::string path = preferences() + "/BriselModulesTest Defaults";
    for (const Case& c : cases) {
        {
            std::ofstream out(path, std::ios::binary);
            out << c.bytes;
        }
        FDefaultPool pool;
        EXPECT_FALSE(pool.loadLegacy(4)) << c.what;
        EXPECT_EQ(pool.getGroups().getCount(), 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    }
    // The newest accepted version reads.
    {
        std::ofstream out(path, std::ios::binary);
        // The same bytes as in the first case. With 5 as the limit they are read, so the limit
        // itself is accepted.
        out << legacyFile(FDefaultPool::kLegacyTag2, 5, false);
    }
    FDefaultPool pool;
    EXPECT_TRUE(pool.loadLegacy(5));
    EXPECT_EQ(pool.getGroups().getCount(), 2);
}

TEST_F(DefaultsPool, APrivatePoolIsMadeByItsHostClassAndUsesItsOwnFile)
{
    // Has to come before createInstance, which finds the class through what is registered here.
    runStartupRegistrations();
    FUnknown* made = FHostClasses::createInstance(IPlugDefaults::iid);
    ASSERT_NE(made, nullptr);
    auto* plug = static_cast<IPlugDefaults*>(made);
    auto* pool = cmCast<FPlugDefaults>(made);
    ASSERT_NE(pool, nullptr);
    pool->setInt("Plug", "Value", 3);
    pool->restoreAutoSavers();
    // The first argument becomes the file name and the second the name of the root, which load
    // must be given again.
    EXPECT_TRUE(plug->save("PlugSettings", "Plug"));
    EXPECT_TRUE(std::filesystem::exists(preferences() + "/PlugSettings.xml"));
    // plug and pool point to the same object with one reference, so there is one release and
    // neither pointer is used afterwards.
    plug->release();

    auto* other = new FPlugDefaults;
    EXPECT_TRUE(other->load("PlugSettings", "Plug"));
    int32_t v = 0;
    EXPECT_TRUE(other->getInt("Plug", "Value", v));
    EXPECT_EQ(v, 3);
    // The file exists but its root is "Plug", so asking for "Other" is a failure and not an empty
    // success.
    EXPECT_FALSE(other->load("PlugSettings", "Other")) << "another root";
    other->release();
    // Asking for the pool interface makes no new object but answers the shared pool. The cast
    // through IDefaultPool2 picks the FUnknown base to compare with.
    EXPECT_EQ(FHostClasses::createInstance(IDefaultPool2::iid), static_cast<FUnknown*>(static_cast<IDefaultPool2*>(gDefaultPool)));
}

} // namespace
