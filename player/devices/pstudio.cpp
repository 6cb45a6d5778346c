/*
 * Keeps the studio's devices as children of one tree root and takes them through adding,
 * activation, start, stop and removal. Devices made by class, from the menu or from the stored
 * list enter through addDevice, which makes titles unique and activates the device at once if the
 * studio is active. The kActive and kStarted bits guard the passes over the list. Device states
 * travel as attributes or as binary records. State without a matching device waits in
 * missingDevices and is handed over when a device of that name is added to the active studio.
 */
#include "player/devices/pstudio.h"

#include "framework/base/cmstring.h"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fservicemanager.h"
#include "framework/core/iservice.h"
#include "framework/core/utranslator.h"
#include "framework/files/farchive.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/lists/umenu.h"
#include "framework/xml/fattributes.h"
#include "player/devices/pportregistry.h"
#include "player/devices/psolomanager.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

CM_IMPLEMENT_CLASS(PMissingDeviceData, CmObject)
CM_IMPLEMENT_CLASS(PStudioSetupItem, CmObject)
CM_IMPLEMENT_CLASS(PStudioSetup, CmObject)

PStudio* gStudio = nullptr;

namespace {

constexpr const char* kDeviceClass = "Device Class";
constexpr const char* kDeviceListKey = "DeviceList";
constexpr const char* kDetectDevices = "DetectDevices";
// Ends the search for a free title. The space, nine digits and the closing zero fit the 32-byte
// buffer in addDevice.
constexpr int32_t kLastTitleNumber = 999999999;

// Answers null before a studio exists and after it is gone, since gStudio follows its constructor
// and destructor.
FUnknown* makeDeviceList()
{
    return gStudio ? gStudio->getDeviceListFace() : nullptr;
}

void registerDeviceListFirst()
{
    FHostClasses::registerClass(IDeviceList::iid, &makeDeviceList);
}

// Both interface ids lead to the same factory, because one face serves the two.
void registerDeviceListSecond()
{
    FHostClasses::registerClass(IDeviceList2::iid, &makeDeviceList);
}

FStartupRegistration gDeviceListRegistration(&registerDeviceListFirst);
FStartupRegistration gDeviceList2Registration(&registerDeviceListSecond);

// The device's binary record into a memory stream.
bool writeDeviceRecord(PDevice* device, FMemoryStream& stream)
{
    FNewArchive archive(&stream, true);
    // A record counts only if the device reports success, the archive has no error and the memory
    // stream is still valid.
    return device->store(archive) && archive.getError() == kArchiveNoError && stream.isValid();
}

// The layout must match readDeviceStates: name length, name, state size, state. The length
// includes the closing zero, so "Mixer" is written as 6 and six bytes; an empty name is written as
// 0 with no bytes.
void writeRecord(FArchive& archive, const char* name, const FMemoryStream& state)
{
    FStream* out = archive.getStream();
    int32_t length = name && *name ? int32_t(strlen(name)) + 1 : 0;
    out->writeInt32(length);
    if (length)
        out->writeRaw(name, length);
    // The size is written even when it is 0, since the reader expects it in each record.
    out->writeInt32(int32_t(state.getSize()));
    if (state.getSize())
        out->writeRaw(state.getData(), state.getSize());
}

} // namespace

PMissingDeviceData::PMissingDeviceData(const char* name, FAttributes* attributes)
    : name(name)
    , attributes(attributes)
{
    // Holds its own reference, which the destructor gives back.
    if (attributes)
        attributes->incRef();
}

PMissingDeviceData::PMissingDeviceData(const char* name, const void* bytes, int32_t size)
    : name(name)
{
    // The bytes are copied into the object's own stream, so the caller's buffer may go afterwards.
    // A null pointer or a size of 0 or less leaves the state empty.
    if (bytes && size > 0)
        state.writeRaw(bytes, size);
    state.rewind();
}

PMissingDeviceData::PMissingDeviceData(const PMissingDeviceData& other)
    : CmObject(other)
    , name(other.name)
    , state(other.state)
    , attributes(other.attributes)
{
    // Both copies release the attributes when destroyed, so the copy needs a reference of its own.
    if (attributes)
        attributes->incRef();
}

PMissingDeviceData::~PMissingDeviceData()
{
    if (attributes)
        attributes->decRef();
}

// Matches by name and loads from the attributes if there are any, else from the binary state. True
// means that the names matched, not that loading succeeded.
bool PMissingDeviceData::restoreInto(PDevice* device)
{
    if (!device || !isSameNodeText(device->getName(), name.text()))
        return false;
    if (attributes) {
        // The attributes may have been read before, so reading starts again from the front; the
        // stream is rewound below for the same reason.
        attributes->resetIterators();
        device->loadAttributes(*attributes);
    } else {
        state.rewind();
        FNewArchive archive(&state, false);
        device->load(archive);
    }
    return true;
}

bool PMissingDeviceData::write(FArchive& archive) const
{
    // A record that came as attributes has no binary form and writes nothing. writeDeviceStates
    // drops such records beforehand so that its count stays right.
    if (attributes)
        return true;
    writeRecord(archive, name.text(), state);
    return archive.getError() == kArchiveNoError;
}

PStudioSetupItem::PStudioSetupItem(const char* category, const char* name)
    : category(category)
    , name(name)
{
}

bool PStudioSetupItem::storeAttributes(FAttributes& list) const
{
    list.setString("Category", category, true);
    list.setString("Name", name, true);
    return true;
}

bool PStudioSetupItem::loadAttributes(FAttributes& list)
{
    category = list.getString("Category");
    name = list.getString("Name");
    return true;
}

PStudioSetup::PStudioSetup()
{
    items.ownership = CmContainer::kTakesOver;
}

PStudioSetup::PStudioSetup(const PStudioSetup& other)
    : CmObject(other)
{
    items.ownership = CmContainer::kTakesOver;
    // The list owns its items, so each setup gets its own copies; sharing them would release them
    // twice.
    for (int32_t i = 0; i < other.countItems(); ++i)
        items.add(new PStudioSetupItem(*other.getItem(i)));
}

// Keeps the category and class name but not the device's own name or title, so a restored list
// makes new devices of the same classes.
void PStudioSetup::add(PDevice* device)
{
    if (device)
        items.add(new PStudioSetupItem(device->getCategory(), device->getClassNameText()));
}

bool PStudioSetup::remove(PStudioSetupItem* item)
{
    return items.remove(item);
}

bool PStudioSetup::storeAttributes(FAttributes& list) const
{
    // One sub-list per device goes under the same key, in list order, which is the order in which
    // loadAttributes makes the items again.
    for (int32_t i = 0; i < countItems(); ++i) {
        auto* sub = new FAttributes;
        getItem(i)->storeAttributes(*sub);
        if (!list.appendSubAttributes("Devices", sub))
            return false;
    }
    return true;
}

bool PStudioSetup::loadAttributes(FAttributes& list)
{
    // Loading replaces the present items instead of adding to them.
    items.removeAll();
    list.resetList("Devices");
    while (FAttributes* sub = list.getNextSubAttributes("Devices")) {
        auto* item = new PStudioSetupItem;
        item->loadAttributes(*sub);
        items.add(item);
        // The sub-list comes with a reference for the caller, given back once the item has copied
        // its two texts.
        sub->decRef();
    }
    return true;
}

// Reads a plain list of class names, which carry no category, so each gets kDeviceClass. Names
// read before an error are still added, while the answer reports the failure.
bool PStudioSetup::load(FArchive& archive)
{
    CmLinkedList names;
    bool ok = names.load(archive) && archive.getError() == kArchiveNoError;
    for (int32_t i = 0; i < names.getCount(); ++i)
        if (auto* text = cmCast<CmString>(names.at(i)))
            items.add(new PStudioSetupItem(kDeviceClass, text->text()));
    // The list's mode decides whether it lets its elements go; take them when it does not.
    if (names.ownership == CmContainer::kNotOwned)
        for (int32_t i = 0; i < names.getCount(); ++i)
            if (CmObject* o = names.at(i))
                o->decRef();
    return ok;
}

PStudio::PStudio()
    : GModel("")
    , deviceTree(new PDeviceTree)
{
    // The containers own their elements, so removing a record or category also releases it.
    missingDevices.ownership = CmContainer::kTakesOver;
    deviceCategories.ownership = CmContainer::kTakesOver;
    gStudio = this;
    // Added first and therefore category index 0 in the menu tags.
    addDeviceCategory(kDeviceClass);
    if (gPortRegistry)
        gPortRegistry->setDeviceTree(deviceTree);
}

PStudio::~PStudio()
{
    // Ports are closed while the device tree still exists.
    if (state & kActive)
        deactivateDevices();
    // A detection message may still be waiting with this object as its target, so it is withdrawn
    // before the object goes.
    if (gMessenger)
        gMessenger->cancelPosted(this);
    // The registry was given the tree as a plain pointer in the constructor; it must let go before
    // the tree is released.
    if (gPortRegistry)
        gPortRegistry->setDeviceTree(nullptr);
    deviceTree->decRef();
    // Cleared only if it still names this studio, so a newer one keeps its place.
    if (gStudio == this)
        gStudio = nullptr;
}

int32_t PStudio::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IDeviceList::iid || iid == IDeviceList2::iid) {
        *obj = static_cast<IDeviceList2*>(&face);
        return kResultOk;
    }
    return GModel::queryInterface(iid, obj);
}

FNode* PStudio::root() const
{
    return deviceTree->getRoot();
}

int32_t PStudio::countDevices() const
{
    return root()->countChildren();
}

// Answers null for a child that is not a PDevice, which is why the loops over the devices test
// each result.
PDevice* PStudio::getDeviceAt(int32_t index) const
{
    return cmCast<PDevice>(root()->getChild(index));
}

IDevice2* PStudio::getDeviceFace(int32_t index) const
{
    PDevice* device = getDeviceAt(index);
    return device ? device->getDeviceFace() : nullptr;
}

int32_t PStudio::countDevicesOfClass(const char* className) const
{
    int32_t n = 0;
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* d = getDeviceAt(i); d && className && isSameNodeText(d->getClassNameString(), className))
            ++n;
    return n;
}

// The index counts matching devices only: 1 gives the second device of that class, wherever it
// sits in the list. A negative index finds none.
IDevice2* PStudio::getDeviceOfClass(const char* className, int32_t index) const
{
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* d = getDeviceAt(i); d && className && isSameNodeText(d->getClassNameString(), className))
            if (index-- == 0)
                return d->getDeviceFace();
    return nullptr;
}

// Takes over the caller's reference. On failure the object is released here; on success the tree
// holds the reference until the device is removed.
IDevice2* PStudio::adopt(CmObject* object, int32_t index, int32_t keepFlag)
{
    if (!object)
        return nullptr;
    auto* device = cmCast<PDevice>(object);
    if (!device) {
        object->decRef();
        return nullptr;
    }
    if (!addDeviceInstance(device, index, keepFlag)) {
        device->decRef();
        return nullptr;
    }
    return device->getDeviceFace();
}

IDevice2* PStudio::createDevice(const FUID& classId, int32_t index, int32_t keepFlag)
{
    if (!classId.isValid() || !gComponentRegistry)
        return nullptr;
    return adopt(gComponentRegistry->createComponent(this, classId), index, keepFlag);
}

IDevice2* PStudio::createDevice(const char* category, const char* className, int32_t index, int32_t keepFlag)
{
    if (!category || !className || !gComponentRegistry)
        return nullptr;
    return adopt(gComponentRegistry->createComponent(this, category, className), index, keepFlag);
}

// Answers 0 when removed, 1 when removal failed and 2 when the object is no device or may not be
// removed.
int32_t PStudio::removeDeviceFace(FUnknown* object)
{
    PDevice* device = nullptr;
    if (object) {
        void* answer = nullptr;
        // The all-zero id answers the object itself.
        if (object->queryInterface(FUID(), &answer) == kResultOk && answer)
            device = cmCast<PDevice>(static_cast<CmObject*>(answer));
    }
    // Tested here as well, so a caller gets a code instead of the alert that removeDevice shows.
    if (!device || (device->getFlags() & PDeviceNode::kNotRemovable))
        return 2;
    return removeDevice(device) ? 0 : 1;
}

void PStudio::devicesChanged()
{
    changed(kDevicesChanged);
    root()->changed(kChanged);
}

// On false the caller still owns the device and has to release it, as adopt does. On true the tree
// owns it.
bool PStudio::addDevice(PDevice* device, int32_t flags)
{
    if (!device)
        return false;
    // Finding this same object under its own name means it is already in the studio.
    if (findDevice(device->getName().text()) == device)
        return false;
    FString title(device->getTitle());
    if (PDevice* other = findDeviceByTitle(title.text())) {
        if (other == device)
            return false;
        FString numbered;
        bool found = false;
        // Numbering starts at 2. With "Synth" present the next one becomes "Synth 2", and another
        // after that "Synth 3". Only the title changes; the name stays.
        for (int32_t n = 2; n <= kLastTitleNumber && !found; ++n) {
            char text[32];
            snprintf(text, sizeof text, " %d", n);
            numbered = title;
            numbered.append(text);
            found = !findDeviceByTitle(numbered.text());
        }
        if (!found)
            return false;
        device->setTitle(numbered.text());
    }
    device->setFlags(device->getFlags() | flags);
    if (!root()->addChild(device))
        return false;
    // In an inactive studio the ports wait for activateDevices. Here the device is brought up
    // alone, with onActivated before any kept state is loaded.
    if (state & kActive) {
        if (device->activatePorts()) {
            device->onActivated();
            if (device->getFlags() & PDeviceNode::kKeepsState)
                for (int32_t i = 0; i < missingDevices.getCount(); ++i) {
                    auto* data = static_cast<PMissingDeviceData*>(missingDevices.at(i));
                    if (data->restoreInto(device)) {
                        // The container owns the record, so data must not be used after this.
                        // Leaving the loop also avoids walking a list that has just shrunk.
                        missingDevices.remove(data);
                        break;
                    }
                }
        } else {
            // The mark keeps later passes from closing ports that never came up and from storing
            // this device's state.
            device->setFlags(device->getFlags() | PDeviceNode::kActivationFailed);
        }
    }
    devicesChanged();
    return true;
}

bool PStudio::addDeviceInstance(PDevice* device, int32_t index, int32_t keepFlag)
{
    if (!device)
        return false;
    // keepFlag decides one bit only: a nonzero value leaves 0x2 out.
    int32_t flags = keepFlag ? 0x200 : 0x202;
    // The first instance, index 0, keeps its plain name and title.
    if (index < 1)
        return addDevice(device, flags);
    char name[512], title[512];
    // The index counts from 0 and the text from 1, so index 1 gives "Synth 2". snprintf cuts a
    // text too long for the buffer.
    snprintf(name, sizeof name, "%s %d", device->getName().text(), index + 1);
    snprintf(title, sizeof title, "%s %d", device->getTitle().text(), index + 1);
    if (findDevice(name) == device || findDeviceByTitle(title) == device)
        return false;
    device->setName(name);
    device->setTitle(title);
    return addDevice(device, flags);
}

bool PStudio::removeDevice(PDevice* device)
{
    if (!device)
        return false;
    if (device->getFlags() & PDeviceNode::kNotRemovable) {
        char text[256];
        snprintf(text, sizeof text, translateFormat("This device \"%s\" can not be removed."),
                 device->getTitle().text());
        UAlert::show(text);
        return false;
    }
    // Ports are closed only if they were opened: the studio is active and this device's activation
    // did not fail.
    if ((state & kActive) && !(device->getFlags() & PDeviceNode::kActivationFailed))
        device->deactivatePorts();
    // Gives back the reference the tree held. The device may be destroyed by this, so it is not
    // used afterwards.
    if (root()->removeChild(device))
        device->decRef();
    devicesChanged();
    return true;
}

bool PStudio::removeAllDevices()
{
    // Runs from the back so that the indexes still to come stay valid. kNotRemovable is not asked
    // and no ports are closed, so an active studio has to be deactivated first.
    for (int32_t i = countDevices() - 1; i >= 0; --i)
        if (FNode* device = root()->getChild(i); device && root()->removeChild(device))
            device->decRef();
    if (panels)
        panels->removeAllPanels();
    return true;
}

// Detection is posted instead of run here; it happens when the message comes back through
// receiveMessage.
void PStudio::postDetection()
{
    if (gMessenger)
        gMessenger->post(this, new FMessage(kDetectDevices));
}

bool PStudio::activateDevices()
{
    if (state & kActive)
        return true;
    if (gDefaultPool)
        gDefaultPool->removeDefaults("MIDIPortReassign", 0);
    for (int32_t i = 0; i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        if (!device)
            continue;
        if (gApplication)
            gApplication->setStartupStatus(device->getTitle().text());
        if (!device->activatePorts())
            device->setFlags(device->getFlags() | PDeviceNode::kActivationFailed);
    }
    // A second pass, so that activatePorts has been called on every device before the first
    // onActivated. Devices whose activation failed are told too.
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* device = getDeviceAt(i))
            device->onActivated();
    if (gCommandManager)
        gCommandManager->addHandler(this);
    // Set before the studio listens to the port registry, because update() ignores notices while
    // the bit is clear.
    state |= kActive;
    postDetection();
    if (gPortRegistry)
        gPortRegistry->addDependent(this);
    return true;
}

bool PStudio::deactivateDevices()
{
    if (!(state & kActive))
        return true;
    // Undone first, so that closing ports does not send registry notices back into update().
    if (gPortRegistry)
        gPortRegistry->removeDependent(this);
    if (gCommandManager)
        gCommandManager->removeHandler(this);
    // Closes in reverse order of activation.
    for (int32_t i = countDevices() - 1; i >= 0; --i) {
        PDevice* device = getDeviceAt(i);
        if (device && !(device->getFlags() & PDeviceNode::kActivationFailed))
            device->deactivatePorts();
        // Flushed after each device, before the next one is closed.
        if (gDependencies)
            gDependencies->flushDeferred();
    }
    if (panels)
        panels->closePanelStrip();
    state &= ~kActive;
    return true;
}

void PStudio::resetDevices()
{
    if (!(state & kActive))
        return;
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* device = getDeviceAt(i))
            device->resetPorts();
}

void PStudio::startDevices()
{
    if (state & kStarted)
        return;
    // A device that adds or removes devices while starting sends the pass
    // back to the front; the ones started already are passed over.
    CmLinkedList started;
    started.ownership = CmContainer::kRetains;
    for (int32_t i = 0; i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        if (!device || started.containsPointer(device))
            continue;
        started.append(device);
        int32_t before = countDevices();
        device->start();
        // The loop's increment turns -1 into 0. With A, B, C in the list and B adding D at the
        // end, the pass returns to A, skips A and B, and starts C and D.
        if (countDevices() != before)
            i = -1;
    }
    state |= kStarted;
}

void PStudio::stopDevices()
{
    if (!(state & kStarted))
        return;
    // Stops in reverse order of starting.
    for (int32_t i = countDevices() - 1; i >= 0; --i)
        if (PDevice* device = getDeviceAt(i))
            device->stop();
    state &= ~kStarted;
}

void PStudio::refreshDevices()
{
    // The wait cursor is touched on the main thread only, and its earlier state is put back, so a
    // caller that already showed it keeps it.
    bool main = gController && gController->isMainThread();
    bool wasWaiting = main && gController->isWaitCursor();
    if (main)
        gController->setWaitCursor(true);
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* device = getDeviceAt(i))
            device->refresh();
    // Must follow the refresh: it sends each channel's mute to its owner again, even where the
    // flag says nothing changed.
    PSoloManager::get().rebuildMutes();
    if (main)
        gController->setWaitCursor(wasWaiting);
}

void PStudio::forwardMessage(FMessage* message)
{
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* device = getDeviceAt(i))
            device->receiveMessage(message);
}

// Creates each registered detector in turn, runs those that fit and releases them again. A null
// group matches nothing, while a null kind matches any.
void PStudio::runDeviceDetectors(const char* group, const char* kind)
{
    if (!gComponentRegistry)
        return;
    constexpr const char* kCategory = "Device Detection";
    int32_t n = gComponentRegistry->countClasses(kCategory);
    for (int32_t i = 0; i < n; ++i) {
        CmObject* object = gComponentRegistry->createComponent(nullptr, kCategory, i);
        if (!object)
            continue;
        void* serviceAnswer = nullptr;
        void* detectorAnswer = nullptr;
        // Each answered interface carries a reference of its own, released below separately from
        // the object's.
        object->queryInterface(IService::iid, &serviceAnswer);
        object->queryInterface(IDeviceDetector::iid, &detectorAnswer);
        auto* service = static_cast<IService*>(serviceAnswer);
        auto* detector = static_cast<IDeviceDetector*>(detectorAnswer);
        // getInfo and detect are called only after initialize succeeded, and terminate is paired
        // with that success.
        if (service && detector && service->initialize(FServiceManager::getDefaultContext()) == kResultOk) {
            PDetectorInfo info;
            if (detector->getInfo(info) == kResultOk && info.group && group && strcmp(info.group, group) == 0
                && (!kind || (info.kind && strcmp(info.kind, kind) == 0)))
                detector->detect();
            service->terminate();
        }
        if (service)
            service->release();
        if (detector)
            detector->release();
        object->decRef();
    }
}

PDevice* PStudio::findDevice(const char* name) const
{
    return name ? cmCast<PDevice>(root()->findChild(name)) : nullptr;
}

PDevice* PStudio::findDeviceByTitle(const char* title) const
{
    if (!title)
        return nullptr;
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* d = getDeviceAt(i); d && isSameNodeText(d->getTitle(), title))
            return d;
    return nullptr;
}

// Unlike countDevicesOfClass, which compares the class name itself, this asks isKindOf.
PDevice* PStudio::findDeviceOfClass(const char* className) const
{
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* d = getDeviceAt(i); d && className && d->isKindOf(className))
            return d;
    return nullptr;
}

PDeviceNode* PStudio::findDeviceNode(const char* path) const
{
    return path ? cmCast<PDeviceNode>(root()->findByPath(path, false)) : nullptr;
}

PDeviceNode* PStudio::findNodeInDevices(const char* name) const
{
    // A text with a backslash is a path, not a single name; findDeviceNode takes those. Here only
    // direct children of the devices are searched and the first hit wins.
    if (!name || strchr(name, '\\'))
        return nullptr;
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* d = getDeviceAt(i))
            if (auto* node = cmCast<PDeviceNode>(d->findChild(name)))
                return node;
    return nullptr;
}

void PStudio::setUniqueTitle(PDevice* device, const char* title)
{
    if (!device || !title || isSameNodeText(device->getTitle(), title))
        return;
    if (!findDevice(title)) {
        device->setTitle(title);
        return;
    }
    for (int32_t n = 2; n <= kLastTitleNumber; ++n) {
        char text[512];
        snprintf(text, sizeof text, "%s %d", title, n);
        if (!findDevice(text)) {
            device->setTitle(text);
            return;
        }
    }
}

// True for direct children of the root only, not for nodes deeper inside a device.
bool PStudio::isInStudio(const FNode* node) const
{
    return node && node->getParent() == root();
}

void PStudio::addDeviceCategory(const char* name)
{
    if (!name)
        return;
    // A category already known is not added twice. New ones go to the end, so the indexes held in
    // menu tags stay valid.
    for (int32_t i = 0; i < deviceCategories.getCount(); ++i)
        if (isSameNodeText(*static_cast<CmString*>(deviceCategories.at(i)), name))
            return;
    deviceCategories.append(new CmString(name));
}

UMenu* PStudio::buildDeviceMenu()
{
    auto* menu = new UMenu;
    for (int32_t c = 0; c < deviceCategories.getCount(); ++c) {
        const char* category = static_cast<CmString*>(deviceCategories.at(c))->text();
        int32_t n = gComponentRegistry ? gComponentRegistry->countClasses(category) : 0;
        if (n <= 0)
            continue;
        // Put in only between two categories that have classes, so the menu never begins with it.
        if (menu->countItems() > 0)
            menu->addItem("~-~");
        // The tag holds the category in the low 8 bits and the class above them: category 1, class
        // 3 gives 0x301. That leaves room for 256 categories.
        for (int32_t k = 0; k < n; ++k)
            menu->addItem(translateLiteral(gComponentRegistry->getClassName(category, k)), c | (k << 8));
    }
    return menu;
}

PDevice* PStudio::createDeviceFromMenu(int32_t tag)
{
    // Takes the tag of buildDeviceMenu apart: 0x301 gives category 1 here and class 3 below.
    auto* entry = cmCast<CmString>(deviceCategories.at(tag & 0xFF));
    if (!entry || !gComponentRegistry)
        return nullptr;
    const char* category = entry->text();
    int32_t index = tag >> 8;
    const char* className = gComponentRegistry->getClassName(category, index);
    // A class without a description is treated as one that may exist once.
    int32_t cardinality = gComponentRegistry->findDescription(category, index)
                              ? gComponentRegistry->getCardinality(category, index)
                              : 1;
    if (cardinality == 1 && className && findDevice(className)) {
        char text[1024];
        snprintf(text, sizeof text, translateFormat("The Studio can only have one \"%s\"!"),
                 translateLiteral(className));
        UAlert::show(text);
        return nullptr;
    }
    auto* device = cmCast<PDevice>(gComponentRegistry->createComponent(this, category, index));
    if (!device)
        return nullptr;
    // storeDeviceList saves this category, and restoreDeviceList needs it to make the device
    // again.
    device->setCategory(category);
    if (!addDevice(device, 0)) {
        device->decRef();
        return nullptr;
    }
    return device;
}

// Either of the two flags makes a device count. clearModified uses the same test, so it clears the
// marks this method looks at.
bool PStudio::isModified() const
{
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* d = getDeviceAt(i))
            if ((d->getFlags() & (PDeviceNode::kKeepsState | PDeviceNode::kCountedModified)) && d->isMarkedInSubtree())
                return true;
    return false;
}

void PStudio::clearModified()
{
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* d = getDeviceAt(i))
            if (d->getFlags() & (PDeviceNode::kKeepsState | PDeviceNode::kCountedModified))
                d->clearMarks();
}

void PStudio::update(CmObject* sender, int32_t message)
{
    if (!(state & kActive))
        return;
    // A change of ports may mean new hardware, so detection is posted again. The notice still goes
    // on to the devices below.
    if (gPortRegistry && sender == gPortRegistry && message == PPortRegistry::kPortsChanged)
        postDetection();
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* device = getDeviceAt(i))
            device->update(sender, message);
}

int32_t PStudio::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("MenuSelect")) {
        int64_t tag = message->getInt("Tag");
        // Accepts tags 0x12000 to 0x12FFF; the low 12 bits are the panel number, so 0x12005
        // toggles panel 5.
        if ((tag & 0xFFFFF000) != 0x12000)
            return 0;
        if (panels)
            panels->togglePanel(int32_t(tag & 0xFFF));
        return 1;
    }
    if (message->isName("Interpret")) {
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (!action || strcmp(action->getCategory(), "Devices") != 0)
            return 0;
        // Answered as not handled, so the command is left for another handler.
        if (strcmp(action->getName(), "Setup") == 0)
            return 0;
        if (panels) {
            if (strcmp(action->getName(), "Show Panels") == 0)
                panels->showPanelStrip();
            else
                panels->togglePanel(action->getName());
        }
        return 1;
    }
    if (message->isName(kDetectDevices)) {
        runDeviceDetectors("Remote Devices", "Plug and Play");
        return 1;
    }
    if (message->isName("Quitting")) {
        forwardMessage(message);
        return 1;
    }
    return 0;
}

// Takes over the caller's reference. Without a pool the object is released here, so callers do not
// clean up in either case.
bool PStudio::setSettingObject(const char* group, const char* key, CmObject* object)
{
    if (gDefaultPool)
        gDefaultPool->setObject(group, key, object, 0);
    else if (object)
        object->decRef();
    return true;
}

bool PStudio::setSettingInt(const char* group, const char* key, int32_t value)
{
    if (gDefaultPool)
        gDefaultPool->setInt(group, key, value);
    return true;
}

CmObject* PStudio::getSettingObject(const char* group, const char* key)
{
    return gDefaultPool ? gDefaultPool->getObject(group, key, "CmObject", 0) : nullptr;
}

// Without a pool the answer is false and value stays as the caller set it.
bool PStudio::getSettingInt(const char* group, const char* key, int32_t& value)
{
    return gDefaultPool && gDefaultPool->getInt(group, key, value);
}

bool PStudio::storeDeviceList()
{
    auto* setup = new PStudioSetup;
    for (int32_t i = 0; i < countDevices(); ++i) {
        PDevice* device = getDeviceAt(i);
        if (!device)
            continue;
        // Comes before the flag test, so devices left out of the list save their settings too.
        device->saveSettings();
        if (device->getFlags() & (PDeviceNode::kNotRemovable | PDeviceNode::kNotStored))
            continue;
        setup->add(device);
    }
    setSettingObject(kSettingsGroup, kDeviceListKey, setup);
    return true;
}

bool PStudio::restoreDeviceList()
{
    // Restoring is skipped when the modifier state is exactly 1; a combination with other bits
    // does not count.
    if (gController && gController->getKeyModifiers() == 1)
        return true;
    CmObject* object = gDefaultPool ? gDefaultPool->getObject(kSettingsGroup, kDeviceListKey, "PStudioSetup", 0)
                                    : nullptr;
    auto* setup = cmCast<PStudioSetup>(object);
    if (!setup)
        return true;
    // The pool keeps its own; hold one while devices are made.
    setup->incRef();
    bool wasActive = state & kActive;
    // Devices are added while inactive and brought up together afterwards, so their ports come
    // before any onActivated.
    deactivateDevices();
    for (int32_t i = 0; i < setup->countItems(); ++i) {
        PStudioSetupItem* item = setup->getItem(i);
        if (!gComponentRegistry)
            break;
        auto* device = cmCast<PDevice>(
            gComponentRegistry->createComponentOfClass("PDevice", this, item->category.text(), item->name.text()));
        // A class that can no longer be made is passed over and the rest of the list is still
        // restored.
        if (!device)
            continue;
        device->setCategory(item->category.text());
        if (!addDevice(device, 0))
            device->decRef();
    }
    setup->decRef();
    if (wasActive)
        activateDevices();
    return true;
}

bool PStudio::storeDeviceStates(FAttributes& list)
{
    try {
        for (int32_t i = 0; i < countDevices(); ++i) {
            PDevice* device = getDeviceAt(i);
            // Both bits are compared at once: the device must keep state and must not have failed
            // activation.
            if (!device || (device->getFlags() & (PDeviceNode::kKeepsState | PDeviceNode::kActivationFailed))
                                 != PDeviceNode::kKeepsState)
                continue;
            auto* sub = new FAttributes;
            if (device->storeAttributes(*sub)) {
                // The names are listed apart from the states, so that loadDeviceStates can find
                // states whose device is absent.
                list.appendString("StoredDevices", device->getName().text(), true);
                list.setObject(device->getName().text(), sub, FAttributes::kOwned);
            } else {
                sub->decRef();
            }
        }
        for (int32_t i = 0; i < missingDevices.getCount(); ++i) {
            auto* data = static_cast<PMissingDeviceData*>(missingDevices.at(i));
            // A record that came as binary data has no attributes to put into this list.
            if (!data->hasAttributes())
                continue;
            list.appendString("StoredDevices", data->getName().text(), true);
            // The list takes over a reference with kOwned, and the record keeps its own, so one
            // more is needed.
            data->getAttributes()->incRef();
            list.setObject(data->getName().text(), data->getAttributes(), FAttributes::kOwned);
        }
        if (gPortRegistry)
            gPortRegistry->storeDescriptors(list);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PStudio::loadDeviceStates(FAttributes& list)
{
    list.resetIterators();
    if (gPortRegistry)
        gPortRegistry->loadDescriptors(list);
    bool ok = true;
    // Names are gathered first and looked up again one by one, because loading a device may change
    // the device list and leave pointers or indexes stale.
    std::vector<std::string> names;
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* d = getDeviceAt(i);
            d && (d->getFlags() & (PDeviceNode::kKeepsState | PDeviceNode::kActivationFailed))
                     == PDeviceNode::kKeepsState)
            names.push_back(d->getName().text());
    for (const std::string& name : names)
        if (FAttributes* sub = list.getAttributes(name.c_str())) {
            sub->resetIterators();
            if (PDevice* d = findDevice(name.c_str()); d && !d->loadAttributes(*sub))
                ok = false;
        }
    // Each device answers for one stored name. With one "Synth" in the studio and two in the list,
    // the second is kept as missing.
    std::vector<bool> matched(names.size(), false);
    FTypes::String text;
    list.resetList("StoredDevices");
    while (list.getNextString("StoredDevices", text)) {
        bool found = false;
        for (size_t i = 0; i < names.size() && !found; ++i)
            if (!matched[i] && names[i] == text.text())
                matched[i] = found = true;
        if (found)
            continue;
        // Kept until a device of that name is added; the record takes its own reference.
        if (FAttributes* sub = list.getAttributes(text.text()))
            missingDevices.append(new PMissingDeviceData(text.text(), sub));
    }
    return ok;
}

bool PStudio::writeDeviceStates(FArchive& archive)
{
    try {
        // Attribute records write nothing, and a device that is present speaks for itself. Both
        // kinds are dropped first so that the count written below equals the number of records.
        // Going backwards keeps the remaining indexes valid.
        for (int32_t i = missingDevices.getCount() - 1; i >= 0; --i) {
            auto* data = static_cast<PMissingDeviceData*>(missingDevices.at(i));
            if (data->hasAttributes() || findDevice(data->getName().text()))
                missingDevices.removeAt(i);
        }
        std::vector<PDevice*> stored;
        for (int32_t i = 0; i < countDevices(); ++i)
            if (PDevice* d = getDeviceAt(i);
                d && (d->getFlags() & (PDeviceNode::kKeepsState | PDeviceNode::kActivationFailed))
                         == PDeviceNode::kKeepsState)
                stored.push_back(d);
        FStream* out = archive.getStream();
        if (!out)
            return false;
        out->writeInt32(int32_t(stored.size()) + missingDevices.getCount());
        for (PDevice* device : stored) {
            // The state is built in memory first, because its size precedes its bytes and a device
            // that fails to store must not leave half a record.
            FMemoryStream record;
            if (!writeDeviceRecord(device, record))
                return false;
            writeRecord(archive, device->getName().text(), record);
        }
        for (int32_t i = 0; i < missingDevices.getCount(); ++i)
            static_cast<PMissingDeviceData*>(missingDevices.at(i))->write(archive);
        return archive.getError() == kArchiveNoError;
    } catch (const std::exception&) {
        return false;
    }
}

// Reads the records of writeRecord. False stops at the first bad one, and devices loaded before it
// keep their new state.
bool PStudio::readDeviceStates(FArchive& archive)
{
    FStream* in = archive.getStream();
    int32_t count = 0;
    if (!in || !in->readInt32(count) || count < 0)
        return false;
    missingDevices.removeAll();
    for (int32_t r = 0; r < count; ++r) {
        // Lengths are checked against what is left before anything is allocated.
        int64_t left = in->getBytesLeft();
        int32_t length = 0;
        // The length field itself takes 4 of the bytes left, so with 10 left a name of at most 6
        // is accepted.
        if (!in->readInt32(length) || length < 0 || length > kMaxStoredStringLength || length > left - 4)
            return false;
        FString name;
        if (length > 0) {
            std::vector<char> bytes(static_cast<size_t>(length));
            if (in->readRaw(bytes.data(), length) != length)
                return false;
            // Ends the name at its first zero, so six stored bytes give the five letters of
            // "Mixer". Bytes without a closing zero are read no further than the length.
            name.assign(bytes.data(), int32_t(strnlen(bytes.data(), size_t(length))));
        }
        left = in->getBytesLeft();
        int32_t size = 0;
        if (!in->readInt32(size) || size < 0 || size > left - 4)
            return false;
        // An empty state gives a device nothing to load and is not kept either.
        if (size == 0)
            continue;
        FMemoryStream state;
        // The device reads from its own copy, so however much it consumes, the archive already
        // stands at the next record.
        if (!in->copyBytesTo(&state, uint32_t(size)))
            return false;
        state.rewind();
        if (PDevice* device = findDevice(name.text())) {
            // A device that is present but keeps no state, or failed to activate, has its record
            // skipped; it is not kept as missing.
            if ((device->getFlags() & (PDeviceNode::kKeepsState | PDeviceNode::kActivationFailed))
                == PDeviceNode::kKeepsState) {
                FNewArchive reader(&state, false);
                if (!device->load(reader))
                    return false;
            }
        } else {
            missingDevices.append(new PMissingDeviceData(name.text(), state.getData(), int32_t(state.getSize())));
        }
    }
    return true;
}

// Runs onActivated again on the devices that keep state, then drops the records waiting for absent
// devices and the registry's port setup.
void PStudio::resetStoredDevices()
{
    for (int32_t i = 0; i < countDevices(); ++i)
        if (PDevice* d = getDeviceAt(i); d && (d->getFlags() & PDeviceNode::kKeepsState))
            d->onActivated();
    missingDevices.removeAll();
    if (gPortRegistry)
        gPortRegistry->forgetPortSetup();
}
