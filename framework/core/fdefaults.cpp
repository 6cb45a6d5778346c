/*
 * Keeps named, versioned groups of typed values and writes them, with the state of registered
 * auto-savers, to a settings file. Loading fills the groups but only parks the savers' states;
 * restoreAutoSavers later hands these out, runs the loaded hooks and sets the flag without which
 * the pool's own save refuses to write. An older binary file can be read into the same groups and
 * the same parked state. After close no group can be found or created. One static pool serves the
 * whole process, while FPlugDefaults objects are counted pools with file names given by the
 * caller.
 */
#include "framework/core/fdefaults.h"

#include "framework/base/cmref.h"
#include "framework/base/cmstring.h"
#include "framework/base/cmtarray.h"
#include "framework/core/fattributeset.h"
#include "framework/core/fhostclasses.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fattributevalue.h"
#include "framework/xml/fsettings.h"
#include "framework/xml/fxmlobject.h"
#include "platform/fs/folders.h"

#include <cstring>
#include <strings.h>

namespace {

// Created by their first registration, deleted with the global pool.
CmTArray<FDefaultsHook>* saveHooks = nullptr;
CmTArray<FDefaultsHook>* loadedHooks = nullptr;

// The list pointer comes by reference, so the first registration creates the list in the caller's
// variable. Null hooks are dropped here, which lets callHooks call each entry unchecked.
void addHook(CmTArray<FDefaultsHook>*& list, FDefaultsHook hook)
{
    if (!hook)
        return;
    if (!list)
        list = new CmTArray<FDefaultsHook>(0, 10);
    list->add(hook);
}

void callHooks(CmTArray<FDefaultsHook>* list)
{
    if (!list)
        return;
    // The count is read again each round, so a hook registered by a running hook is still called
    // in this pass.
    for (int32_t i = 0; i < list->getCount(); ++i)
        list->at(i)();
}

} // namespace

void addDefaultsSaveHook(FDefaultsHook hook)
{
    addHook(saveHooks, hook);
}

void addDefaultsLoadedHook(FDefaultsHook hook)
{
    addHook(loadedHooks, hook);
}

FDefaults::FDefaults(const char* n, int32_t v)
    : name(n ? n : "")
    , version(v)
{
}

// The copy gets a value set of its own, because each destructor deletes the set it points to. A
// group without values stays without.
FDefaults::FDefaults(const FDefaults& other)
    : CmObject(other)
    , name(other.name)
    , values(other.values ? new FAttributeSet(*other.values) : nullptr)
    , version(other.version)
{
}

FDefaults::~FDefaults()
{
    delete values;
}

// The set is made by the first write; until then a null pointer stands for an empty group.
FAttributeSet& FDefaults::ensureValues()
{
    if (!values)
        values = new FAttributeSet;
    return *values;
}

// Null for a null key as well as for a group with no set, so callers that got a result may use
// values without another check.
FStringIDAttribute* FDefaults::findValue(const char* key) const
{
    return values && key ? values->find(key) : nullptr;
}

// A missing key leaves the caller's variable untouched, so it can be preset with a fallback.
bool FDefaults::getInt(const char* key, int32_t& value) const
{
    if (!findValue(key))
        return false;
    // Integers are kept in 64 bits and cut to 32 here: 4294967297 stored by setInt64 reads back as
    // 1.
    value = int32_t(values->getInt(key));
    return true;
}

bool FDefaults::getInt64(const char* key, int64_t& value) const
{
    if (!findValue(key))
        return false;
    value = values->getInt(key);
    return true;
}

// A missing key and a stored 0 look the same here; the form with an output argument tells them
// apart.
int64_t FDefaults::getInt64(const char* key) const
{
    int64_t v = 0;
    getInt64(key, v);
    return v;
}

bool FDefaults::getFloat(const char* key, double& value) const
{
    if (!findValue(key))
        return false;
    value = values->getFloat(key);
    return true;
}

double FDefaults::getFloat(const char* key) const
{
    double v = 0;
    getFloat(key, v);
    return v;
}

const char* FDefaults::getString(const char* key) const
{
    return findValue(key) ? values->getString(key) : nullptr;
}

CmObject* FDefaults::getObject(const char* key, const char* className) const
{
    return findValue(key) ? values->getObject(key, className) : nullptr;
}

bool FDefaults::setInt(const char* key, int32_t value)
{
    // The key is tested first, so a null key fails without creating an empty value set.
    return key && ensureValues().setInt(key, value);
}

bool FDefaults::setInt64(const char* key, int64_t value)
{
    return key && ensureValues().setInt(key, value);
}

bool FDefaults::setFloat(const char* key, double value)
{
    return key && ensureValues().setFloat(key, value);
}

bool FDefaults::setString(const char* key, const char* text)
{
    // Null text is stored as an empty string, so the key exists afterwards.
    return key && ensureValues().setString(key, text ? text : "", 0);
}

bool FDefaults::setObject(const char* key, CmObject* object)
{
    // The caller's reference is taken over even when nothing can be stored, so it is let go here.
    if (!key) {
        if (object)
            object->release();
        return false;
    }
    return ensureValues().setObject(key, object, 1);
}

bool FDefaults::setUnknown(const char* key, FUnknown* unknown)
{
    if (!key) {
        if (unknown)
            unknown->release();
        return false;
    }
    return ensureValues().setUnknown(key, unknown, 1);
}

// True only when this call stored the value. An existing value wins whatever its type, so a key
// that holds text is not replaced by an integer default.
bool FDefaults::setIntDefault(const char* key, int32_t value)
{
    return !findValue(key) && setInt(key, value);
}

bool FDefaults::setInt64Default(const char* key, int64_t value)
{
    return !findValue(key) && setInt64(key, value);
}

bool FDefaults::setFloatDefault(const char* key, double value)
{
    return !findValue(key) && setFloat(key, value);
}

bool FDefaults::setStringDefault(const char* key, const char* text)
{
    return !findValue(key) && setString(key, text);
}

bool FDefaults::remove(const char* key)
{
    return values && key && values->remove(key);
}

bool FDefaults::isEmpty() const
{
    return !values || values->isEmpty();
}

int32_t FDefaults::getValueCount() const
{
    return values ? values->getCount() : 0;
}

// Groups are equal by name alone; version and values do not count. The comparison mode is the one
// compare uses, so the two agree.
bool FDefaults::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    auto* g = cmCast<FDefaults>(other);
    return g && name.compare(g->name, 2) == 0;
}

int32_t FDefaults::compare(const CmObject* other) const
{
    auto* g = cmCast<FDefaults>(other);
    if (!g)
        return CmObject::compare(other);
    int32_t r = name.compare(g->name, 2);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Matches a fragment anywhere in the key and in any case: "UserPassword" contains "passw", and
// "tokenCount" is caught as well. Such keys work in memory but are skipped by storeAttributes,
// loadAttributes and readLegacy, so key names decide what persists.
bool FDefaults::isPasswordKey(const char* key)
{
    return key
        && (strcasestr(key, "passw") || strcasestr(key, "token") || strcasestr(key, "secret")
            || strcasestr(key, "credential"));
}

bool FDefaults::storeAttributes(FAttributes& list) const
{
    list.setString("Group", name, true);
    // Version 0 is left out, and loadAttributes reads a missing version as 0.
    if (version != 0)
        list.setIntAttribute("Version", version);
    auto* nested = new FAttributes;
    for (int32_t i = 0; values && i < values->getCount(); ++i) {
        FStringIDAttribute* a = values->at(i);
        const char* key = a->getName().text();
        // Skipped values stay in the group; they are only kept out of the stored form.
        if (a->isTransient() || isPasswordKey(key))
            continue;
        switch (a->getType()) {
        case FAttributeValue::kInteger:
            nested->setIntAttribute(key, a->rawInt());
            break;
        case FAttributeValue::kFloat:
            nested->setFloat(key, a->rawFloat());
            break;
        case FAttributeValue::kText:
            nested->setString(key, a->getText() ? a->getText() : "", true);
            break;
        case FAttributeValue::kObject:
            // The group goes on holding the object, so it is passed as shared, whereas the nested
            // list below is given away.
            if (CmObject* o = a->getObject())
                nested->setObject(key, o, FAttributes::kShared);
            break;
        default:
            break;
        }
    }
    // An empty list is not written, and as nobody takes it over it has to be released here.
    if (nested->getMemberCount() > 0)
        list.setObject("Values", nested, FAttributes::kOwned);
    else
        nested->release();
    return true;
}

// Adds to whatever values the group already holds: keys in the list overwrite, others stay. The
// pool calls it on new groups.
bool FDefaults::loadAttributes(FAttributes& list)
{
    const char* n = list.getString("Group");
    name = n ? n : "";
    int32_t v = 0;
    version = list.getInt("Version", v) ? v : 0;
    FAttributes* nested = list.getAttributes("Values");
    for (int32_t i = 0; nested && i < nested->getMemberCount(); ++i) {
        FStringIDAttribute* m = nested->getMember(i);
        const char* key = m->getName().text();
        // Password keys are refused on reading too, so one written into the file by hand does not
        // get in.
        if (!key || !*key || isPasswordKey(key))
            continue;
        switch (m->getType()) {
        case FAttributeValue::kInteger:
            ensureValues().setInt(key, m->rawInt());
            break;
        case FAttributeValue::kFloat:
            ensureValues().setFloat(key, m->rawFloat());
            break;
        case FAttributeValue::kText:
            ensureValues().setString(key, m->getText() ? m->getText() : "", 0);
            break;
        case FAttributeValue::kObject: {
            CmObject* o = m->getObject();
            // An object may arrive wrapped in an XML record; the group wants the object inside. If
            // the record holds none, the key is skipped.
            if (auto* record = cmCast<FXmlObject>(o))
                o = record->getObject();
            if (o) {
                // The list keeps its own reference and setObject takes one over, so one is added
                // for it.
                o->incRef();
                ensureValues().setObject(key, o, 1);
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

FDefaultPool::FDefaultPool()
{
    // The list takes over the reference a new group starts with, so groups are added without a
    // release afterwards.
    groups.ownership = CmContainer::kTakesOver;
}

FDefaultPool::FDefaultPool(Uncounted)
    : FDefaultPool()
{
    // For a pool with static storage: addRef and release then answer 1 and change nothing, so no
    // holder can delete it.
    counted = false;
}

FDefaultPool::FDefaultPool(const FDefaultPool& other)
    : CmObject(other)
    , IDefaultPool2()
    , pendingAutoSavers(other.pendingAutoSavers)
    , loaded(other.loaded)
    , closed(other.closed)
    , legacyVersion(other.legacyVersion)
{
    groups.ownership = CmContainer::kTakesOver;
    groups.addAll(other.groups);
    autoSavers.appendAll(other.autoSavers);
    // Both pools now point to the same parked states and each destructor releases them, so the
    // copy needs its own reference.
    if (pendingAutoSavers)
        pendingAutoSavers->incRef();
}

FDefaultPool::~FDefaultPool()
{
    if (pendingAutoSavers)
        pendingAutoSavers->release();
}

int32_t FDefaultPool::queryInterface(const FUID& id, void** obj)
{
    if (id == IDefaultPool::iid || id == IDefaultPool2::iid) {
        // Through addRef, not incRef, so that an uncounted pool stays uncounted.
        addRef();
        *obj = static_cast<IDefaultPool2*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

int32_t FDefaultPool::addRef()
{
    return counted ? CmObject::addRef() : 1;
}

int32_t FDefaultPool::release()
{
    return counted ? CmObject::release() : 1;
}

// Finds a group by name, and a name exists under one version at a time. With "A" held as version
// 1, asking for version 2 removes the old group and its values, then creates an empty one, or
// answers null if create is false. Asking can therefore delete, and pointers to the old group must
// not be kept across such a call.
FDefaults* FDefaultPool::getDefaults(const char* group, int32_t version, bool create)
{
    if (closed || !group || !*group)
        return nullptr;
    CmLinkedListIterator it(groups);
    while (!it.isDone()) {
        auto* g = static_cast<FDefaults*>(it.next());
        if (g->getName().compare(group, 0) != 0)
            continue;
        if (g->getVersion() == version)
            return g;
        // Stored under another version: its values mean something else now.
        groups.remove(g);
        break;
    }
    if (!create)
        return nullptr;
    auto* g = new FDefaults(group, version);
    groups.addSorted(g);
    return g;
}

// Unlike getDefaults, this leaves a group held under another version alone.
void FDefaultPool::removeDefaults(const char* group, int32_t version)
{
    if (!group || !*group)
        return;
    CmLinkedListIterator it(groups);
    while (!it.isDone()) {
        auto* g = static_cast<FDefaults*>(it.next());
        if (g->getVersion() == version && g->getName().compare(group, 0) == 0) {
            // Returns at once, so the iterator is not used after the list has changed.
            groups.remove(g);
            return;
        }
    }
}

// Like the other calls without a version, this works on version 0 and creates a missing group, so
// even a read can leave an empty one behind; storeAttributes skips those. A group held under
// version 2 is dropped by such a call, as getDefaults describes.
bool FDefaultPool::getInt(const char* group, const char* key, int32_t& value)
{
    FDefaults* g = getDefaults(group, 0, true);
    return g && g->getInt(key, value);
}

bool FDefaultPool::getInt64(const char* group, const char* key, int64_t& value)
{
    FDefaults* g = getDefaults(group, 0, true);
    return g && g->getInt64(key, value);
}

bool FDefaultPool::getFloat(const char* group, const char* key, double& value)
{
    FDefaults* g = getDefaults(group, 0, true);
    return g && g->getFloat(key, value);
}

bool FDefaultPool::setInt(const char* group, const char* key, int32_t value)
{
    FDefaults* g = getDefaults(group, 0, true);
    return g && g->setInt(key, value);
}

bool FDefaultPool::setInt64(const char* group, const char* key, int64_t value)
{
    FDefaults* g = getDefaults(group, 0, true);
    return g && g->setInt64(key, value);
}

bool FDefaultPool::setFloat(const char* group, const char* key, double value)
{
    FDefaults* g = getDefaults(group, 0, true);
    return g && g->setFloat(key, value);
}

bool FDefaultPool::setString(const char* group, const char* key, const char* text)
{
    FDefaults* g = getDefaults(group, 0, true);
    return g && g->setString(key, text);
}

const char* FDefaultPool::getString(const char* group, const char* key)
{
    FDefaults* g = getDefaults(group, 0, true);
    return g ? g->getString(key) : nullptr;
}

CmObject* FDefaultPool::getObject(const char* group, const char* key, const char* className, int32_t version)
{
    FDefaults* g = getDefaults(group, version, true);
    return g ? g->getObject(key, className) : nullptr;
}

bool FDefaultPool::setObject(const char* group, const char* key, CmObject* object, int32_t version)
{
    FDefaults* g = getDefaults(group, version, true);
    if (!g) {
        // Taken over in every case, so the caller never has to guess.
        if (object)
            object->release();
        return false;
    }
    return g->setObject(key, object);
}

bool FDefaultPool::setObject(const char* group, const char* key, FUnknown* object)
{
    FDefaults* g = getDefaults(group, 0, true);
    // The key is tested here as well, because the removal below would otherwise report success for
    // a null key.
    if (!g || !key) {
        if (object)
            object->release();
        return false;
    }
    // Storing null means removing the key, and it succeeds whether or not the key was there.
    if (!object) {
        g->remove(key);
        return true;
    }
    // An interface with a CmObject behind it is stored as that object, a kind of value
    // storeAttributes can write. The caller's reference goes along on either path.
    if (auto* o = cmCast<CmObject>(object))
        return g->setObject(key, o);
    return g->setUnknown(key, object);
}

// No reference is added here for the caller, unlike IHostController's getValue.
FUnknown* FDefaultPool::getObject(const char* group, const char* key)
{
    if (CmObject* o = getObject(group, key, "CmObject", 0))
        return o;
    // The lookup by class found nothing, so the value itself is asked, first for an object and
    // then for a bare interface.
    FDefaults* g = getDefaults(group, 0, true);
    FStringIDAttribute* a = g ? g->findValue(key) : nullptr;
    if (!a)
        return nullptr;
    if (CmObject* o = a->getObject())
        return o;
    return a->getInterface();
}

void FDefaultPool::addAutoSaver(CmObject* object)
{
    if (object)
        autoSavers.append(object);
}

void FDefaultPool::removeAutoSaver(CmObject* object)
{
    // An object added twice is in the list twice, so removal repeats until none is left.
    while (object && autoSavers.remove(object)) {
    }
}

// Does not set loaded: saving stays refused until restoreAutoSavers has run, which gives savers
// time to register in between.
bool FDefaultPool::load()
{
    removeStaleSettingsTemporaries();
    return loadSettingsXml(kFileName, kRootName, this);
}

// Hands each saver the parked state filed under its class name, then drops the states. A second
// call has nothing left to hand out but runs the loaded hooks again.
bool FDefaultPool::restoreAutoSavers()
{
    if (legacyVersion >= 0 && pendingAutoSavers) {
        restoreLegacyAutoSavers();
    } else if (pendingAutoSavers) {
        CmLinkedListIterator it(autoSavers);
        while (!it.isDone()) {
            CmObject* saver = it.next();
            // Every saver of the class gets this state, as there is no early exit.
            if (FAttributes* state = pendingAutoSavers->getAttributes(saver->getClassName()))
                saver->loadAttributes(*state);
        }
    }
    if (pendingAutoSavers) {
        pendingAutoSavers->release();
        pendingAutoSavers = nullptr;
    }
    // The hooks come after the savers have their state and before loaded is set, so a save called
    // from a hook is still refused.
    callHooks(loadedHooks);
    loaded = true;
    return true;
}

// The old state is one stream: a record count, then for each record a class name, an integer that
// is not used, a byte length and the data. The first saver of the class reads the record.
void FDefaultPool::restoreLegacyAutoSavers()
{
    const CmRef<CmObject> o = CmRef<CmObject>::adopt(pendingAutoSavers->takeObject("AutoSaver", "FMemoryStream"));
    auto* stream = cmCast<FMemoryStream>(o.get());
    if (!stream)
        return;
    stream->rewind();
    FNewArchive archive(stream, false);
    int32_t count = 0;
    if (stream->readInt32(count)) {
        for (int32_t i = 0; i < count; ++i) {
            FString className;
            int32_t unused = 0;
            int32_t length = 0;
            if (!className.readFromArchive(archive) || !stream->readInt32(unused) || !stream->readInt32(length))
                break;
            // With a 20-byte state and the data starting at 12, 8 bytes remain, so a length of 9
            // ends the loop.
            int64_t position = stream->tell();
            // A record never reaches past the state it came in.
            if (length < 0 || length > stream->getSize() - position)
                break;
            CmLinkedListIterator it(autoSavers);
            while (!it.isDone()) {
                CmObject* saver = it.next();
                if (className.compare(saver->getClassName(), 0) == 0) {
                    saver->load(archive);
                    break;
                }
            }
            // Moves to the end of the record by its length, whatever the saver read, so records of
            // unknown classes are stepped over and the next one starts in the right place.
            stream->seek(position + length, 0);
        }
    }
}

bool FDefaultPool::save(bool withHooks)
{
    // Before the restore has finished the pool may lack savers' states, and writing it would
    // replace the file with less than it held.
    if (!loaded)
        return false;
    // Hooks run first so that what they put into the pool is part of this save.
    if (withHooks)
        callHooks(saveHooks);
    return saveSettingsXml(kFileName, kRootName, this, false);
}

// Saving has to come before this, since the groups are gone afterwards. The flag keeps late
// callers from creating groups again through getDefaults.
void FDefaultPool::close()
{
    groups.removeAll();
    autoSavers.removeAll();
    closed = true;
}

bool FDefaultPool::loadLegacy(int32_t highestVersion)
{
    if (!gFileSystem)
        return false;
    FString fileName(platform::fs::applicationName().c_str());
    fileName.append(kLegacySuffix);
    FNPath path(fileName.text(), FNPath::kPreferencesFolder, FPath::kFile);
    FStream* stream = gFileSystem->openRead(&path, kFileOpenRead);
    if (!stream)
        return legacyVersion >= 0;
    // The result is not needed: legacyVersion is set once a header is accepted, and the return
    // values here go by it.
    readLegacy(*stream, highestVersion);
    gFileSystem->closeStream(stream);
    // Read once: an unreadable or refused file goes too.
    gFileSystem->deleteFile(&path);
    return legacyVersion >= 0;
}

// Groups read before a break in the data are kept, and true means only that the header was
// accepted. A refused header leaves legacyVersion as it was.
bool FDefaultPool::readLegacy(FStream& stream, int32_t highestVersion)
{
    int32_t tag = 0;
    if (!stream.readInt32(tag))
        return false;
    if (tag == kLegacyTag2) {
        // This header carries a version of its own: with a highest version of 3, a file of version
        // 4 is refused.
        int32_t fileVersion = 0;
        if (!stream.readInt32(fileVersion) || highestVersion < fileVersion)
            return false;
    } else if (tag != kLegacyTag1) {
        return false;
    }
    legacyVersion = highestVersion;
    FNewArchive archive(&stream, false);
    int32_t groupCount = 0;
    if (!stream.readInt32(groupCount))
        return true;
    for (int32_t g = 0; g < groupCount; ++g) {
        int32_t version = 0;
        FString name;
        int32_t valueCount = 0;
        if (!stream.readInt32(version) || !name.readFromArchive(archive) || !stream.readInt32(valueCount))
            break;
        // A negative version is stored as its bitwise complement: -3 becomes 2 and -1 becomes 0.
        if (version < 0)
            version = ~version;
        auto* group = new FDefaults(name.text(), version);
        bool failed = false;
        for (int32_t v = 0; v < valueCount && archive.getError() == kArchiveNoError; ++v) {
            FString key;
            int32_t type = 0;
            if (!key.readFromArchive(archive) || !stream.readInt32(type)) {
                failed = true;
                break;
            }
            // The values of password keys are still read, then dropped, because the stream has to
            // move on to the next key.
            bool secret = FDefaults::isPasswordKey(key.text());
            switch (type) {
            case 0: {
                int32_t i = 0;
                if (stream.readInt32(i) && !secret)
                    group->setInt(key.text(), i);
                break;
            }
            case 1:
                if (CmObject* o = archive.readObject("CmObject")) {
                    // The object read comes with a reference: setObject takes it over, or it is
                    // released here.
                    if (secret)
                        o->release();
                    else
                        group->setObject(key.text(), o);
                }
                break;
            case 2: {
                double d = 0;
                if (stream.readDouble(d) && !secret)
                    group->setFloat(key.text(), d);
                break;
            }
            case 3:
                if (CmObject* o = archive.readObject("CmString")) {
                    if (auto* s = cmCast<CmString>(o); s && !secret)
                        group->setString(key.text(), s->text());
                    // The group took the text and not the object, so the object is released
                    // whether or not it was a string.
                    o->release();
                }
                break;
            default:
                break;
            }
        }
        // Added before the failure check, so the values read up to a break are not lost.
        groups.addSorted(group);
        if (failed || archive.getError() != kArchiveNoError)
            return true;
    }
    // The savers' state follows the last group. It is parked under "AutoSaver", the key
    // restoreLegacyAutoSavers takes it from, while the XML form uses "AutoSavers". If it cannot be
    // read, states parked earlier stay in place.
    auto* state = new FMemoryStream;
    if (!state->load(archive)) {
        state->release();
        return true;
    }
    auto* list = new FAttributes;
    list->setObject("AutoSaver", state, FAttributes::kOwned);
    if (pendingAutoSavers)
        pendingAutoSavers->release();
    pendingAutoSavers = list;
    return true;
}

bool FDefaultPool::storeAttributes(FAttributes& list) const
{
    CmLinkedListIterator it(groups);
    while (!it.isDone()) {
        auto* g = static_cast<FDefaults*>(it.next());
        if (!g->isEmpty())
            list.appendStoredObject("Entries", g, false);
    }
    if (!autoSavers.isEmpty()) {
        auto* nested = new FAttributes;
        CmLinkedListIterator savers(autoSavers);
        while (!savers.isDone()) {
            CmObject* saver = savers.next();
            auto* state = new FAttributes;
            // Filed under the class name, which is what restoreAutoSavers looks up. A saver that
            // declines leaves no entry, and its list is released.
            if (saver->storeAttributes(*state))
                nested->setObject(saver->getClassName(), state, FAttributes::kOwned);
            else
                state->release();
        }
        list.setObject("AutoSavers", nested, FAttributes::kOwned);
    }
    return true;
}

bool FDefaultPool::loadAttributes(FAttributes& list)
{
    // Drops all groups held so far, including those from readLegacy, so an old file has to be read
    // after this one.
    groups.removeAll();
    while (FAttributes* entry = list.getNextSubAttributes("Entries")) {
        auto* g = new FDefaults;
        g->loadAttributes(*entry);
        // Each entry is handed out with a reference, which ends here once the group has its
        // values.
        entry->release();
        // A nameless group could never be found again.
        if (g->getName().isEmpty())
            g->release();
        else
            groups.append(g);
    }
    if (FAttributes* state = list.getAttributes("AutoSavers")) {
        // The list only lends the states, and they must outlast it until restoreAutoSavers runs.
        state->incRef();
        if (pendingAutoSavers)
            pendingAutoSavers->release();
        pendingAutoSavers = state;
    }
    return true;
}

int32_t FPlugDefaults::queryInterface(const FUID& id, void** obj)
{
    if (id == IPlugDefaults::iid) {
        addRef();
        *obj = static_cast<IPlugDefaults*>(this);
        return kResultOk;
    }
    // The base still answers for the pool interfaces, so a holder can get from one face to the
    // other.
    return FDefaultPool::queryInterface(id, obj);
}

bool FPlugDefaults::load(const char* fileName, const char* rootName)
{
    return loadSettingsXml(fileName, rootName, this);
}

bool FPlugDefaults::save(const char* fileName, const char* rootName)
{
    // Neither the loaded flag nor the save hooks play a part here; they belong to the pool's own
    // save.
    return saveSettingsXml(fileName, rootName, this, false);
}

// Null before any constructor runs, then set by the static pool below and cleared by its
// destructor.
FDefaultPool* gDefaultPool = nullptr;

namespace {

class FGlobalDefaultPool : public FDefaultPool
{
public:
    FGlobalDefaultPool()
        : FDefaultPool(Uncounted {})
    {
        gDefaultPool = this;
    }
    // The pointer is cleared first, so globalDefaultPool answers null from here on. The lists are
    // set to null after deletion, so a later registration would start a new list instead of using
    // a deleted one.
    ~FGlobalDefaultPool() override
    {
        gDefaultPool = nullptr;
        delete saveHooks;
        saveHooks = nullptr;
        delete loadedHooks;
        loadedHooks = nullptr;
    }
};

FUnknown* newPlugDefaults()
{
    // Each call makes a new pool, and its first reference goes to the caller.
    return static_cast<IPlugDefaults*>(new FPlugDefaults);
}

FUnknown* globalDefaultPool()
{
    // The same object every time and no reference added, which is in order because this pool
    // ignores counting.
    return gDefaultPool ? static_cast<IDefaultPool2*>(gDefaultPool) : nullptr;
}

FStartupRegistration plugDefaultsClass([] { FHostClasses::registerClass(IPlugDefaults::iid, &newPlugDefaults); });
// Statics in one source file are built from top to bottom, so the pool exists before the two
// registrations that hand it out.
FGlobalDefaultPool theDefaultPool;
FStartupRegistration defaultPoolClass([] { FHostClasses::registerClass(IDefaultPool::iid, &globalDefaultPool); });
FStartupRegistration defaultPool2Class([] { FHostClasses::registerClass(IDefaultPool2::iid, &globalDefaultPool); });

} // namespace
