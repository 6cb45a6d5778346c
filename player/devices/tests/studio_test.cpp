/*
 * Exercises the studio against a real component registry, a counting fake device and a counting
 * fake detector. The fixture registers both classes, builds the studio and offers add() to put
 * devices in; the tests then drive it by direct calls, messages, archives, attributes or its
 * component interface. Results are read from the public counters, the titles, the scripted dialogs
 * and the studio's own lists. Detection counts are read after gMessenger->deliverPosted(), so that
 * posted work has run by then.
 */
#include "devices_test_support.h"

#include "framework/core/fcomponentregistry.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/iservice.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/xml/fattributes.h"
#include "platform/dialogs/dialogs.h"
#include "player/devices/pstudio.h"

#include <string>
#include <vector>

namespace {

// A device with one 0..127 parameter whose ports activate unless told not to.
class StudioDevice : public PDevice
{
public:
    explicit StudioDevice(const char* name = "Synth", const char* title = nullptr)
        : PDevice(name, title ? title : name)
    {
        setClassName("StudioDevice");
    }
    bool activatePorts() override
    {
        // Counted before the result is decided, so a failed attempt counts as well.
        ++activations;
        return !failActivation;
    }
    bool deactivatePorts() override
    {
        ++deactivations;
        return true;
    }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    PParameterAnswer queryParameter(int32_t kind, int32_t indexOrTag, const char* name) override
    {
        static const PParameterRow rows[] = {
            { 1, [](PDeviceNode* n) -> UValue* { return &static_cast<StudioDevice*>(n)->level; }, "level", nullptr,
              nullptr, 1, 0 },
        };
        return answerFromRows(rows, 1, kind, indexOrTag, name);
    }
    UIntValue level { 0, 127 };
    bool failActivation = false;
    int32_t activations = 0, deactivations = 0, starts = 0, stops = 0;
};

CmObject* makeStudioDevice(CmObject*, FComponentDescription*)
{
    return new StudioDevice("Made");
}

// A detector of the group the studio asks for, counting its runs.
class Detector : public CmObject, public IService, public IDeviceDetector
{
public:
    // Each interface base has its own address inside the object, so the pointer is cast to the
    // asked-for interface before it goes into the void pointer. The reference added here is the
    // caller's to give back with release().
    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        if (iid == IService::iid) {
            incRef();
            *obj = static_cast<IService*>(this);
            return kResultOk;
        }
        if (iid == IDeviceDetector::iid) {
            incRef();
            *obj = static_cast<IDeviceDetector*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(iid, obj);
    }
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }
    int32_t initialize(FUnknown*) override { return kResultOk; }
    int32_t terminate() override { return kResultOk; }
    int32_t detect() override
    {
        ++runs;
        return kResultOk;
    }
    int32_t getInfo(PDetectorInfo& info) override
    {
        info.group = "Remote Devices";
        info.kind = "Plug and Play";
        return kResultOk;
    }
    // Shared by all instances because the registry makes the detectors and the tests hold no
    // pointer to one; SetUp sets it back to 0.
    static int32_t runs;
};
int32_t Detector::runs = 0;

CmObject* makeDetector(CmObject*, FComponentDescription*)
{
    return new Detector;
}

class Studio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears dialogs recorded by an earlier test, which alerts() would otherwise report.
        platform::dialogs::script::reset();
        registry = new FComponentRegistry;
        registry->registerComponent("Device Class", "StudioDevice", 1, makeStudioDevice, &deviceId);
        registry->registerComponent("Device Detection", "Detector", 1, makeDetector, &detectorId);
        Detector::runs = 0;
        studio = new PStudio;
    }
    void TearDown() override
    {
        // Devices go first, then the fixture's reference to the studio. Messages still posted are
        // delivered while the registry exists, and do not carry over into the next test.
        studio->removeAllDevices();
        studio->decRef();
        gMessenger->deliverPosted();
        delete registry;
        platform::dialogs::script::reset();
    }
    // The studio keeps the device; callers use the returned pointer without releasing it.
    // EXPECT_TRUE is needed here because gtest's fatal ASSERT macros work only in functions that
    // return void.
    StudioDevice* add(const char* name, const char* title, int32_t flags = 0)
    {
        auto* device = new StudioDevice(name, title);
        EXPECT_TRUE(studio->addDevice(device, flags));
        return device;
    }
    std::vector<std::string> alerts() const
    {
        std::vector<std::string> texts;
        for (const auto& a : platform::dialogs::script::asked())
            texts.push_back(a.alert.message);
        return texts;
    }

    PlayerHome home;
    FComponentRegistry* registry = nullptr;
    PStudio* studio = nullptr;
    FUID deviceId { 7, 0, 0, 1 };
    FUID detectorId { 7, 0, 0, 2 };
};

} // namespace

TEST_F(Studio, TitlesAreNumberedAndADeviceIsAddedOnce)
{
    StudioDevice* first = add("A", "T");
    StudioDevice* second = add("B", "T");
    StudioDevice* third = add("C", "T");
    EXPECT_STREQ(first->getTitle().text(), "T");
    EXPECT_STREQ(second->getTitle().text(), "T 2");
    EXPECT_STREQ(third->getTitle().text(), "T 3");
    EXPECT_FALSE(studio->addDevice(second, 0));
    EXPECT_EQ(studio->countDevices(), 3);
    EXPECT_EQ(studio->findDeviceByTitle("T 2"), second);
    EXPECT_EQ(studio->findDevice("C"), third);
    EXPECT_TRUE(studio->isInStudio(third));

    // Instances made for components carry their number in name and title.
    auto* instance = new StudioDevice("Inst", "Inst");
    // The index counts from 0 and the number from 1: index 2 gives "Inst 3". Unlike the title
    // numbering above, this does not depend on a clash with another device.
    ASSERT_TRUE(studio->addDeviceInstance(instance, 2, 0));
    EXPECT_STREQ(instance->getName().text(), "Inst 3");
    EXPECT_STREQ(instance->getTitle().text(), "Inst 3");
    EXPECT_EQ(instance->getFlags() & 0x202, 0x202);
}

TEST_F(Studio, AFixedDeviceStaysAndTellsTheUserWhy)
{
    StudioDevice* fixed = add("Keys", "Keys", PDeviceNode::kNotRemovable);
    EXPECT_FALSE(studio->removeDevice(fixed));
    EXPECT_EQ(alerts(), std::vector<std::string> { "This device \"Keys\" can not be removed." });
    // The same refusal through the interface is the code 2; a removal that works gives 0, as with
    // Pad below.
    EXPECT_EQ(studio->removeDeviceFace(fixed->getDeviceFace()), 2);
    EXPECT_EQ(alerts().size(), 1u) << "the interface answers without an alert";

    StudioDevice* plain = add("Pad", "Pad");
    EXPECT_EQ(studio->removeDeviceFace(plain->getDeviceFace()), 0);
    EXPECT_EQ(studio->countDevices(), 1);
}

TEST_F(Studio, ActivationRunsDetectionOnceAndFollowsTheRegistryOnlyWhileActive)
{
    StudioDevice* good = add("Good", "Good");
    StudioDevice* bad = add("Bad", "Bad");
    bad->failActivation = true;
    EXPECT_TRUE(studio->activateDevices());
    // The second call finds the studio active already: good keeps one activation, and after
    // delivery there is one detection run, not two.
    EXPECT_TRUE(studio->activateDevices());
    gMessenger->deliverPosted();
    EXPECT_EQ(Detector::runs, 1);
    EXPECT_EQ(good->activations, 1);
    EXPECT_TRUE(bad->getFlags() & PDeviceNode::kActivationFailed);

    // Stands in for the port registry announcing a change. While the studio is active this brings
    // a second run; after deactivateDevices the same call leaves the count at 2.
    studio->update(gPortRegistry, PPortRegistry::kPortsChanged);
    gMessenger->deliverPosted();
    EXPECT_EQ(Detector::runs, 2);

    EXPECT_TRUE(studio->deactivateDevices());
    EXPECT_EQ(good->deactivations, 1);
    EXPECT_EQ(bad->deactivations, 0) << "a device that failed is not deactivated";
    studio->update(gPortRegistry, PPortRegistry::kPortsChanged);
    gMessenger->deliverPosted();
    EXPECT_EQ(Detector::runs, 2);

    // A device added while active is activated at once.
    studio->activateDevices();
    StudioDevice* late = add("Late", "Late");
    EXPECT_EQ(late->activations, 1);
    studio->deactivateDevices();
}

TEST_F(Studio, StartingRunsEachDeviceOnceAndStoppingOnlyWhenStarted)
{
    StudioDevice* a = add("A", "A");
    StudioDevice* b = add("B", "B");
    // Nothing has been started yet, so this must not reach the devices.
    studio->stopDevices();
    EXPECT_EQ(a->stops, 0);
    studio->startDevices();
    studio->startDevices();
    EXPECT_EQ(a->starts, 1);
    EXPECT_EQ(b->starts, 1);
    studio->stopDevices();
    EXPECT_EQ(b->stops, 1);
}

TEST_F(Studio, MessagesAreAnsweredByNameTagAndCategory)
{
    struct Case
    {
        const char* name;
        int64_t tag;
        int32_t answer;
    };
    // The tag counts as well as the name: of the two MenuSelect rows, 0x12003 is answered and
    // 0x13003 is not.
    const Case cases[] = {
        { "MenuSelect", 0x12003, 1 },
        { "MenuSelect", 0x13003, 0 },
        { "Quitting", 0, 1 },
        { "Unknown", 0, 0 },
    };
    for (const Case& c : cases) {
        FMessage message(c.name);
        message.setInt("Tag", c.tag);
        EXPECT_EQ(studio->receiveMessage(&message), c.answer) << c.name;
    }
}

TEST_F(Studio, TheDeviceListStoresWhatCanBeMadeAgain)
{
    // Made by the registry rather than with new, so that the device has the category and class
    // name the stored list needs to make it again.
    auto* made = registry->createComponent(nullptr, "Device Class", "StudioDevice");
    auto* device = cmCast<PDevice>(made);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(studio->addDevice(device, 0));
    add("Fixed", "Fixed", PDeviceNode::kNotRemovable);
    add("Component", "Component", PDeviceNode::kNotStored);
    ASSERT_TRUE(studio->storeDeviceList());
    auto* setup = cmCast<PStudioSetup>(gDefaultPool->getObject("Studio", "DeviceList", "PStudioSetup", 0));
    ASSERT_NE(setup, nullptr);
    // Three devices are in the studio; the two added with flags are left out of the list.
    ASSERT_EQ(setup->countItems(), 1);
    EXPECT_STREQ(setup->getItem(0)->category.text(), "Device Class");
    EXPECT_STREQ(setup->getItem(0)->name.text(), "StudioDevice");

    // Its attribute form round-trips; an unknown class is passed over.
    FAttributes list;
    setup->storeAttributes(list);
    PStudioSetup copy;
    ASSERT_TRUE(copy.loadAttributes(list));
    EXPECT_EQ(copy.countItems(), 1);

    auto* withUnknown = new PStudioSetup;
    withUnknown->loadAttributes(list);
    auto* unknown = new FAttributes;
    unknown->setString("Category", "Device Class", true);
    unknown->setString("Name", "Nothing Like It", true);
    FAttributes more;
    more.appendSubAttributes("Devices", unknown);
    PStudioSetup other;
    other.loadAttributes(more);
    // Loading does not look the class up, so an entry for a class nobody registered still counts
    // as an item.
    EXPECT_EQ(other.countItems(), 1);
    withUnknown->decRef();

    // Clears all three devices, the kNotRemovable one included; the count of 1 afterwards is the
    // single device made from the list.
    studio->removeAllDevices();
    ASSERT_TRUE(studio->restoreDeviceList());
    EXPECT_EQ(studio->countDevices(), 1);
    EXPECT_STREQ(studio->getDeviceAt(0)->getCategory(), "Device Class");
}

TEST_F(Studio, DeviceStatesRoundTripAndKeepTheRecordsOfAbsentDevices)
{
    // Kept and Gone carry kKeepsState and get a record, Plain does not. The titles are the state
    // that the test follows.
    StudioDevice* kept = add("Kept", "Kept", PDeviceNode::kKeepsState);
    StudioDevice* gone = add("Gone", "Gone", PDeviceNode::kKeepsState);
    add("Plain", "Plain");
    kept->setTitle("Kept Title");
    gone->setTitle("Gone Title");
    FMemoryStream first;
    {
        FNewArchive out(&first, true);
        ASSERT_TRUE(studio->writeDeviceStates(out));
    }
    ASSERT_TRUE(studio->removeDevice(gone));
    kept->setTitle("Changed");
    first.rewind();
    {
        FNewArchive in(&first, false);
        ASSERT_TRUE(studio->readDeviceStates(in));
    }
    EXPECT_STREQ(kept->getTitle().text(), "Kept Title");
    // Gone has a record but no device, so the record is kept aside.
    EXPECT_EQ(studio->countMissingDevices(), 1);

    // The absent device's record is written again, and given to it once it returns.
    FMemoryStream second;
    {
        FNewArchive out(&second, true);
        ASSERT_TRUE(studio->writeDeviceStates(out));
    }
    second.rewind();
    // The data opens with the number of records: 2, one for Kept and one for the absent Gone.
    int32_t count = 0;
    second.readInt32(count);
    EXPECT_EQ(count, 2);
    studio->activateDevices();
    // The record is found by the name Gone; its title replaces the "Back" given here, and the
    // record leaves the missing list.
    StudioDevice* back = add("Gone", "Back", PDeviceNode::kKeepsState);
    EXPECT_STREQ(back->getTitle().text(), "Gone Title");
    EXPECT_EQ(studio->countMissingDevices(), 0);
    studio->deactivateDevices();
}

TEST_F(Studio, ADamagedStateStopsWhereItBreaksAndRefusesSizesBeyondTheData)
{
    StudioDevice* a = add("A", "A", PDeviceNode::kKeepsState);
    StudioDevice* b = add("B", "B", PDeviceNode::kKeepsState);
    a->setTitle("A stored");
    b->setTitle("B stored");
    FMemoryStream whole;
    {
        FNewArchive out(&whole, true);
        ASSERT_TRUE(studio->writeDeviceStates(out));
    }
    a->setTitle("A now");
    b->setTitle("B now");
    // Cut inside the second record.
    FMemoryStream cut;
    // The last 6 bytes are dropped, so A's record is whole and B's is not. Records are applied as
    // they are read: A gets its stored title back, B keeps its present one, and the call still
    // reports failure.
    cut.writeRaw(whole.getData(), whole.getSize() - 6);
    cut.rewind();
    {
        FNewArchive in(&cut, false);
        EXPECT_FALSE(studio->readDeviceStates(in));
    }
    EXPECT_STREQ(a->getTitle().text(), "A stored");
    EXPECT_STREQ(b->getTitle().text(), "B now");

    // A state size past the end is refused before anything is read.
    FMemoryStream huge;
    // Written by hand: one record, a name of 2 bytes ("A" and its closing zero), then a state size
    // of 0x7FFFFFF0 with no state bytes behind it. The size is still a positive int32_t, so a
    // check for negative sizes would not catch it.
    huge.writeInt32(1);
    huge.writeInt32(2);
    huge.writeRaw("A", 2);
    huge.writeInt32(0x7FFFFFF0);
    huge.rewind();
    FNewArchive in(&huge, false);
    EXPECT_FALSE(studio->readDeviceStates(in));
}

TEST_F(Studio, AttributeStatesLoadPresentDevicesAndKeepTheOthers)
{
    StudioDevice* kept = add("Kept", "Kept", PDeviceNode::kKeepsState);
    kept->setTitle("Kept Title");
    FAttributes list;
    ASSERT_TRUE(studio->storeDeviceStates(list));
    // Built in the stored form: the device's name goes into the StoredDevices strings, and its
    // attributes sit in the list under that same name. "DeviceNode Name" holds the title.
    auto* foreign = new FAttributes;
    foreign->setString("DeviceNode Name", "Elsewhere", true);
    list.appendString("StoredDevices", "Other", true);
    // kOwned hands foreign over to the list, so the test does not release it.
    list.setObject("Other", foreign, FAttributes::kOwned);

    kept->setTitle("Changed");
    ASSERT_TRUE(studio->loadDeviceStates(list));
    EXPECT_STREQ(kept->getTitle().text(), "Kept Title");
    EXPECT_EQ(studio->countMissingDevices(), 1);

    studio->activateDevices();
    StudioDevice* other = add("Other", "New", PDeviceNode::kKeepsState);
    EXPECT_STREQ(other->getTitle().text(), "Elsewhere");
    studio->deactivateDevices();
    studio->resetStoredDevices();
    EXPECT_EQ(studio->countMissingDevices(), 0);
}

TEST_F(Studio, ComponentsReachTheStudioThroughItsInterface)
{
    IDeviceList2* list = nullptr;
    ASSERT_EQ(studio->queryInterface(IDeviceList::iid, reinterpret_cast<void**>(&list)), kResultOk);
    IDevice2* face = list->createDevice("Device Class", "StudioDevice", 0, 1);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(list->getDeviceCount(), 1);
    EXPECT_EQ(list->countDevicesOfClass("StudioDevice"), 1);
    EXPECT_EQ(list->getDeviceOfClass("StudioDevice", 0), face);
    EXPECT_EQ(list->createDevice(FUID(), 0, 1), nullptr);
    // Of the bits in 0x202 a device made this way has 0x200, where addDeviceInstance sets both.
    EXPECT_EQ(studio->getDeviceAt(0)->getFlags() & 0x202, 0x200);
    EXPECT_EQ(list->removeDevice(face), 0);
    EXPECT_EQ(list->getDeviceCount(), 0);

    // The menu lists the category's classes; a second one of a single class is refused.
    UMenu* menu = studio->buildDeviceMenu();
    ASSERT_EQ(menu->countItems(), 1);
    menu->release();
    PDevice* made = studio->createDeviceFromMenu(0);
    ASSERT_NE(made, nullptr);
    // makeStudioDevice names its device "Made". Once it carries the class name, the next call
    // finds it and refuses a second one.
    made->setName("StudioDevice");
    EXPECT_EQ(studio->createDeviceFromMenu(0), nullptr);
    EXPECT_EQ(alerts(), std::vector<std::string> { "The Studio can only have one \"StudioDevice\"!" });
}
