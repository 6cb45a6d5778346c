/*
 * Keeps the descriptions of components, built-in and from plug-in modules, and creates components,
 * views and wrapped plug-in instances from them. Descriptions enter through registerDescription:
 * registerComponent adds built-in ones, storeModule asks a module's factory and writes the classes
 * to the cache, and restoreModule reads them back without the factory. The list is sorted by
 * category and then name, and lookups by category rely on that to stop at the end of a block. The
 * registry is one static object, reached through gComponentRegistry; the lists of wrappers, hooks
 * and refused modules are function statics.
 */
#include "framework/core/fcomponentregistry.h"

#include "framework/base/cmtlinkedlist.h"
#include "framework/base/cmuid.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fstartup.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "platform/fs/folders.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Texts that built-in components answer for their maker.
const char* const kBuiltInVendor = "Korvelund";
const char* const kBuiltInWebAddress = "http://www.korvelund.com";
const char* const kBuiltInMailAddress = "mailto:info@korvelund.com";

// Cache keys of a module's group.
const char* const kVendorKey = "Vendor";
const char* const kUrlKey = "Url";
const char* const kEmailKey = "Email";
const char* const kFlagsKey = "Flags";
const char* const kNumClassesKey = "NumClasses";
const char* const kClassKeyFormat = "Class %02i - %s";

// The plug-in wrappers, in registration order.
CmLinkedList& pluginWrappers()
{
    // Built at the first call, so static initialisers of other units can use the list before this
    // unit's own statics exist.
    static CmLinkedList list;
    list.ownership = CmContainer::kTakesOver;
    return list;
}

CmTLinkedList<IPluginInitHook*>& initHooks()
{
    static CmTLinkedList<IPluginInitHook*> list;
    return list;
}

// Paths of modules refused in this run: they are not asked again.
CmLinkedList& refusedModules()
{
    static CmLinkedList list;
    list.ownership = CmContainer::kTakesOver;
    return list;
}

int32_t nextDescriptionNumber = 1;

// A text field of a record that may lack its zero.
FString fieldText(const char* field, size_t size)
{
    // strnlen stops at the field's size: a 4-byte field holding abcd without a zero gives a text
    // of length 4.
    return FString(field, int32_t(strnlen(field, size)));
}

template <size_t N>
void copyField(char (&field)[N], const char* text)
{
    // Clears the whole field and copies at most N - 1 characters, so the last byte stays zero: in
    // a field of 8, a text of 10 characters keeps its first 7. A null text leaves the field empty.
    memset(field, 0, N);
    if (text)
        strncpy(field, text, N - 1);
}

// Index 3 with the word Name gives "Class 03 - Name". storeModule and restoreModule both build
// their keys here, so the two sides of the cache cannot drift apart; a change of the format
// orphans the caches already written.
FString classKey(int32_t index, const char* word)
{
    FString key;
    key.printf(kClassKeyFormat, int(index), word);
    return key;
}

// Uses the same comparison mode as FComponentDescription::compare. The two must agree, or a
// category would no longer form one unbroken block in the sorted list. A null category means the
// empty one.
bool sameCategory(const FComponentDescription* d, const char* category)
{
    return d->category.compare(category ? category : "", 0) == 0;
}

FUnknown* componentFactoryClass()
{
    return gComponentRegistry ? static_cast<IComponentFactory*>(gComponentRegistry) : nullptr;
}

// Makes "bundle" paths known as modules to the file types.
bool registerModuleType()
{
    if (gComponentRegistry)
        FFileType::registerType(const_cast<FFileType*>(&gComponentRegistry->getModuleType()));
    return true;
}

} // namespace

const char* FComponentDescription::getVendor() const
{
    return kBuiltInVendor;
}

const char* FComponentDescription::getWebAddress() const
{
    return kBuiltInWebAddress;
}

const char* FComponentDescription::getMailAddress() const
{
    return kBuiltInMailAddress;
}

void FComponentDescription::getModuleName(FString& out) const
{
    out = "";
}

void FComponentDescription::getModulePath(FNPath& out) const
{
    FNPath::getWellKnownPath(FNPath::kContentsFolder, out);
}

// Gives the order of the description list: category first, then name, so (A, z) comes before (B,
// a). Neither text may change while a description is in the list, since nothing here sorts it
// again.
int32_t FComponentDescription::compare(const CmObject* other) const
{
    auto* d = cmCast<FComponentDescription>(other);
    if (!d)
        return CmObject::compare(other);
    int32_t r = category.compare(d->category, 0);
    if (r == 0)
        r = name.compare(d->name, 0);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

CmObject* FComponentDescription::createComponent(CmObject* argument)
{
    CmObject* made = createFunction ? createFunction(argument, this) : nullptr;
    // Only a component that was really made marks the description active. An inactive description
    // is not refused: creating from it turns it active, and saveAvailability would then write 1.
    if (made)
        active = true;
    return made;
}

FPluginComponent::FPluginComponent(FModule* m)
    : module(m)
{
}

// The module is shared as a plain pointer, but the path is duplicated, because each description
// releases its own in the destructor.
FPluginComponent::FPluginComponent(const FPluginComponent& other)
    : FComponentDescription(other)
    , module(other.module)
    , modulePath(other.modulePath ? new FNPath(*other.modulePath) : nullptr)
    , classVendor(other.classVendor)
{
}

FPluginComponent::~FPluginComponent()
{
    if (modulePath)
        modulePath->release();
}

void FPluginComponent::setModulePath(const FNPath* path)
{
    if (modulePath)
        modulePath->release();
    modulePath = path ? new FNPath(*path) : nullptr;
}

const char* FPluginComponent::getVendor() const
{
    // A vendor named by the class itself comes before the module's. Without a module the class
    // vendor is answered even when it is empty.
    if (!classVendor.isEmpty() || !module)
        return classVendor.text();
    return module->getDescription().vendor;
}

const char* FPluginComponent::getWebAddress() const
{
    // The module's address belongs to the module's vendor, so it is answered only when the class
    // names no vendor of its own. The mail address follows the same rule.
    return classVendor.isEmpty() && module ? module->getDescription().url : "";
}

const char* FPluginComponent::getMailAddress() const
{
    return classVendor.isEmpty() && module ? module->getDescription().email : "";
}

void FPluginComponent::getModulePath(FNPath& out) const
{
    // A path set for this class alone wins over the module's; with neither, out is reset so that
    // no earlier content is left in it.
    if (modulePath)
        out = *modulePath;
    else if (module && module->getPath())
        out = FNPath(*module->getPath());
    else
        out = FNPath();
}

void FPluginComponent::getModuleName(FString& out) const
{
    FNPath p;
    getModulePath(p);
    out = p.getName();
}

FUnknown* FPluginComponent::createInstance(bool wrap)
{
    IModuleFactory* factory = module ? module->getFactory(true) : nullptr;
    if (!factory)
        return nullptr;
    uint8_t cid[16];
    classId.toBytes(cid);
    uint8_t iid[16];
    FUnknown::iid.toBytes(iid);
    void* made = nullptr;
    if (factory->createInstance(cid, iid, &made) != kResultOk || !made)
        return nullptr;
    auto* instance = static_cast<FUnknown*>(made);
    if (wrap)
        return new CmDelegatingUnknown(instance, module);
    // Nothing tells when an unwrapped instance goes: its code must stay.
    module->setKeepLoaded(true);
    return instance;
}

CmObject* FPluginComponent::createComponent(CmObject* /*argument*/)
{
    FUnknown* wrapped = createInstance(true);
    if (!wrapped)
        return nullptr;
    // createInstance(true) makes nothing but a CmDelegatingUnknown, which is why this unchecked
    // cast down holds. It must change if createInstance ever answers another type.
    auto* delegating = static_cast<CmDelegatingUnknown*>(static_cast<CmObject*>(wrapped));
    bool applied = false;
    CmLinkedListIterator it(pluginWrappers());
    while (!it.isDone()) {
        auto* w = static_cast<FPluginWrapper*>(it.next());
        bool applies = false;
        if (w->category.compare(category, 0) == 0) {
            applies = true;
        } else if (w->interfaceId.isValid()) {
            void* answer = nullptr;
            if (delegating->queryInterface(w->interfaceId, &answer) == kResultOk && answer) {
                static_cast<FUnknown*>(answer)->release();
                applies = true;
            }
        }
        if (!applies)
            continue;
        // Records that some wrapper was meant for this component. One that answers null does not
        // end the search: if the first declines and the second answers, the second's object is
        // returned.
        applied = true;
        // A wrapper that answers takes over the delegating wrapper's reference.
        if (CmObject* result = w->wrapFunction ? w->wrapFunction(delegating, this) : nullptr) {
            active = true;
            return result;
        }
    }
    // At least one wrapper applied but none made an object: the component counts as not created,
    // and the bare instance is not handed out in its place. With no applying wrapper the
    // delegating wrapper itself is the result.
    if (applied) {
        delegating->release();
        return nullptr;
    }
    active = true;
    return delegating;
}

CM_IMPLEMENT_CLASS(FViewComponent, CmObject)

FComponentRegistry* gComponentRegistry = nullptr;

FComponentRegistry::FComponentRegistry()
    : FModuleManager("Components")
{
    descriptions.ownership = CmContainer::kTakesOver;
    viewComponents.ownership = CmContainer::kTakesOver;
    gComponentRegistry = this;
}

FComponentRegistry::~FComponentRegistry()
{
    // Descriptions refer to modules: they go first.
    descriptions.removeAll();
    viewComponents.removeAll();
    if (gComponentRegistry == this)
        gComponentRegistry = nullptr;
}

int32_t FComponentRegistry::queryInterface(const FUID& id, void** obj)
{
    if (id == FUnknown::iid || id == IComponentFactory::iid) {
        *obj = static_cast<IComponentFactory*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32_t FComponentRegistry::countDescriptions(const char* category) const
{
    int32_t count = 0;
    bool inBlock = false;
    CmLinkedListIterator it(descriptions);
    while (!it.isDone()) {
        auto* d = static_cast<FComponentDescription*>(it.next());
        if (sameCategory(d, category)) {
            inBlock = true;
            ++count;
        } else if (inBlock) {
            // The list is sorted by category, so the first stranger after a match ends the block.
            // With the categories A, B, B, C a count of B passes A, counts two and leaves at C.
            break;
        }
    }
    return count;
}

int32_t FComponentRegistry::countClasses(const char* category)
{
    // scan comes first because it may add descriptions. getClassName does not scan, so a caller
    // who walks the classes asks for the count before the names.
    scan();
    return countDescriptions(category);
}

const char* FComponentRegistry::getClassName(const char* category, int32_t index)
{
    return getName(category, index);
}

FUnknown* FComponentRegistry::createInstance(const char* category, const char* name)
{
    auto* pc = cmCast<FPluginComponent>(findDescription(category, name));
    return pc ? pc->createInstance(false) : nullptr;
}

int32_t FComponentRegistry::releaseInstance(FUnknown* object)
{
    if (object)
        object->release();
    return kResultOk;
}

FPluginComponent* FComponentRegistry::newPluginComponent(FModule* module, const ModuleClassDescription& info) const
{
    auto* pc = new FPluginComponent(module);
    pc->classId = FUID(info.classId);
    // Only 1 is kept as a limit; 0 or 5, say, become kManyInstances. The cache stores the raw
    // number, which passes through here again when it is restored, so both ways give the same
    // result.
    pc->cardinality = info.cardinality == 1 ? 1 : FComponentDescription::kManyInstances;
    pc->category = fieldText(info.category, sizeof(info.category));
    pc->name = fieldText(info.name, sizeof(info.name));
    pc->classFlags = info.classFlags;
    pc->subCategories = fieldText(info.subCategories, sizeof(info.subCategories));
    pc->classVendor = fieldText(info.vendor, sizeof(info.vendor));
    pc->version = fieldText(info.version, sizeof(info.version));
    pc->sdkVersion = fieldText(info.sdkVersion, sizeof(info.sdkVersion));
    if (module && module->getPath())
        getRelativePath(module->getPath(), pc->subPath);
    return pc;
}

int32_t FComponentRegistry::registerFactory(IModuleFactory* factory, FUnknown* context)
{
    FModule* module = nullptr;
    // The factory must be one that a module of this manager already answers, since the new
    // descriptions need that module. A null factory never enters the loop and ends at the invalid
    // argument as well.
    for (int32_t i = 0; factory && i < getModuleCount() && !module; ++i) {
        auto* m = cmCast<FModule>(getModuleAt(i));
        if (m && m->getFactory(false) == factory)
            module = m;
    }
    if (!module)
        return kInvalidArgument;
    void* answer = nullptr;
    auto* extended = factory->queryInterface(IModuleFactory2::iid, &answer) == kResultOk
        ? static_cast<IModuleFactory2*>(answer)
        : nullptr;
    answer = nullptr;
    IComponentLocation* location = nullptr;
    if (context && context->queryInterface(IComponentLocation::iid, &answer) == kResultOk)
        location = static_cast<IComponentLocation*>(answer);
    int32_t count = factory->countClasses();
    for (int32_t i = 0; i < count; ++i) {
        ModuleClassDescription info {};
        int32_t r = extended ? extended->getClassInfo2(i, &info) : factory->getClassInfo(i, &info);
        // A class id found in the list is not registered again: the first description wins, here
        // and in storeModule and restoreModule alike.
        if (r != kResultOk || findDescription(FUID(info.classId)))
            continue;
        FPluginComponent* pc = newPluginComponent(module, info);
        char buffer[1024] = {};
        if (location && location->getModulePath(&info, buffer, sizeof(buffer)) == kResultOk) {
            buffer[sizeof(buffer) - 1] = 0;
            if (buffer[0]) {
                FNPath p(buffer, FPath::kPackage);
                pc->setModulePath(&p);
            }
        }
        // Cleared again so that a module path left in the buffer cannot pass for the sub path.
        memset(buffer, 0, sizeof(buffer));
        if (location && location->getSubPath(&info, buffer, sizeof(buffer)) == kResultOk) {
            buffer[sizeof(buffer) - 1] = 0;
            pc->subPath = buffer;
        }
        registerDescription(pc);
    }
    if (location)
        location->release();
    if (extended)
        extended->release();
    return kResultOk;
}

FComponentDescription* FComponentRegistry::findDescription(const char* category, int32_t index) const
{
    if (index < 0)
        return nullptr;
    int32_t i = 0;
    bool inBlock = false;
    CmLinkedListIterator it(descriptions);
    while (!it.isDone()) {
        auto* d = static_cast<FComponentDescription*>(it.next());
        if (sameCategory(d, category)) {
            inBlock = true;
            // Only matches advance i, so index is a place within the category: 1 means its second
            // name in order. A later registration can sort in before it and shift it; getNumber
            // gives a number that does not move.
            if (i++ == index)
                return d;
        } else if (inBlock) {
            break;
        }
    }
    return nullptr;
}

FComponentDescription* FComponentRegistry::findDescription(const char* category, const char* name) const
{
    bool inBlock = false;
    CmLinkedListIterator it(descriptions);
    while (!it.isDone()) {
        auto* d = static_cast<FComponentDescription*>(it.next());
        if (sameCategory(d, category)) {
            inBlock = true;
            // Names are matched in comparison mode 2 while the list is sorted in mode 0, so the
            // search goes through the whole block instead of stopping at the name's place in the
            // order.
            if (d->name.compare(name ? name : "", 2) == 0)
                return d;
        } else if (inBlock) {
            break;
        }
    }
    return nullptr;
}

FComponentDescription* FComponentRegistry::findDescription(const FUID& classId) const
{
    CmLinkedListIterator it(descriptions);
    while (!it.isDone()) {
        auto* d = static_cast<FComponentDescription*>(it.next());
        if (d->classId == classId)
            return d;
    }
    return nullptr;
}

FComponentDescription* FComponentRegistry::findDescriptionByNumber(const char* category, int32_t number) const
{
    CmLinkedListIterator it(descriptions);
    while (!it.isDone()) {
        auto* d = static_cast<FComponentDescription*>(it.next());
        if (sameCategory(d, category) && d->number == number)
            return d;
    }
    return nullptr;
}

int32_t FComponentRegistry::getNumber(FComponentDescription* description)
{
    if (!description)
        return -1;
    // Numbers are given on first request: the first description asked gets 1, the next 2, and
    // asking for the first again still answers 1. They hold for one run only.
    if (description->number == -1)
        description->number = nextDescriptionNumber++;
    return description->number;
}

int32_t FComponentRegistry::getCardinality(const char* category, int32_t index) const
{
    FComponentDescription* d = findDescription(category, index);
    return d ? d->cardinality : 1;
}

const char* FComponentRegistry::getName(const char* category, int32_t index) const
{
    FComponentDescription* d = findDescription(category, index);
    return d ? d->getName() : nullptr;
}

const char* FComponentRegistry::getName(const FUID& classId) const
{
    FComponentDescription* d = findDescription(classId);
    return d ? d->getName() : nullptr;
}

bool FComponentRegistry::isActive(const FUID& classId) const
{
    FComponentDescription* d = findDescription(classId);
    return d && d->active;
}

CmObject* FComponentRegistry::createComponent(CmObject* argument, const char* category, int32_t index)
{
    FComponentDescription* d = findDescription(category, index);
    return d ? d->createComponent(argument) : nullptr;
}

CmObject* FComponentRegistry::createComponent(CmObject* argument, const char* category, const char* name)
{
    FComponentDescription* d = findDescription(category, name);
    return d ? d->createComponent(argument) : nullptr;
}

CmObject* FComponentRegistry::createComponent(CmObject* argument, const FUID& classId)
{
    FComponentDescription* d = findDescription(classId);
    return d ? d->createComponent(argument) : nullptr;
}

namespace {

CmObject* ofClass(CmObject* made, const char* className)
{
    // The object exists before its class can be tested, so a wrong one is released again. Its
    // description has been marked active by then and stays so.
    if (made && !made->isKindOf(className ? className : "")) {
        made->release();
        return nullptr;
    }
    return made;
}

} // namespace

CmObject* FComponentRegistry::createComponentOfClass(const char* className, CmObject* argument, const char* category,
                                                     int32_t index)
{
    return ofClass(createComponent(argument, category, index), className);
}

CmObject* FComponentRegistry::createComponentOfClass(const char* className, CmObject* argument, const char* category,
                                                     const char* name)
{
    return ofClass(createComponent(argument, category, name), className);
}

CmObject* FComponentRegistry::createComponentOfClass(const char* className, CmObject* argument, const FUID& classId)
{
    return ofClass(createComponent(argument, classId), className);
}

FUnknown* FComponentRegistry::createInstance(const FUID& classId, bool wrap)
{
    auto* pc = cmCast<FPluginComponent>(findDescription(classId));
    return pc ? pc->createInstance(wrap) : nullptr;
}

FComponentDescription* FComponentRegistry::findForObject(CmObject* object, const char* category) const
{
    if (!object)
        return nullptr;
    // The first pass wants the exact class, the second accepts a base. With descriptions named
    // Base and Derived, an object of Derived fits both by kind, and Base sorts first; the exact
    // pass makes Derived win.
    for (int pass = 0; pass < 2; ++pass) {
        bool inBlock = false;
        CmLinkedListIterator it(descriptions);
        while (!it.isDone()) {
            auto* d = static_cast<FComponentDescription*>(it.next());
            if (!sameCategory(d, category)) {
                if (inBlock)
                    break;
                continue;
            }
            inBlock = true;
            if (pass == 0 ? object->isTypeOf(d->getName()) : object->isKindOf(d->getName()))
                return d;
        }
    }
    return nullptr;
}

CmObject* FComponentRegistry::createForObject(CmObject* object, const char* category)
{
    FComponentDescription* d = findForObject(object, category);
    return d ? d->createComponent(object) : nullptr;
}

void FComponentRegistry::registerDescription(FComponentDescription* description)
{
    FString group;
    group.printf(kAvailabilityFormat, description->category.text());
    // A component is available unless the pool holds 0 for it. The value is set again after a
    // failed read, so nothing depends on what getInt leaves in it.
    int32_t available = 1;
    if (gDefaultPool && !gDefaultPool->getInt(group.text(), description->name.text(), available))
        available = 1;
    description->active = available != 0;
    descriptions.addSorted(description);
}

FComponentDescription* FComponentRegistry::registerComponent(const char* category, const char* name,
                                                             int32_t cardinality, FComponentCreateFunction create,
                                                             const FUID* classId)
{
    auto* d = new FComponentDescription;
    d->category = category ? category : "";
    d->name = name ? name : "";
    d->cardinality = cardinality;
    d->createFunction = create;
    if (classId)
        d->classId = *classId;
    registerDescription(d);
    // Still owned by the registry: the caller may fill in further fields, but not change the
    // category or name that sorted it.
    return d;
}

void FComponentRegistry::registerPluginWrapper(const char* category, FPluginWrapFunction wrap)
{
    auto* w = new FPluginWrapper;
    w->category = category ? category : "";
    w->wrapFunction = wrap;
    pluginWrappers().append(w);
}

void FComponentRegistry::registerPluginWrapper(const FUID& interfaceId, FPluginWrapFunction wrap)
{
    auto* w = new FPluginWrapper;
    w->interfaceId = interfaceId;
    w->wrapFunction = wrap;
    pluginWrappers().append(w);
}

CmObject* FComponentRegistry::wrapObject(FUnknown* object)
{
    if (!object)
        return nullptr;
    CmLinkedListIterator it(pluginWrappers());
    while (!it.isDone()) {
        auto* w = static_cast<FPluginWrapper*>(it.next());
        // Without a description there is no category to compare, so only wrappers registered by
        // interface can serve here.
        if (!w->interfaceId.isValid())
            continue;
        void* answer = nullptr;
        if (object->queryInterface(w->interfaceId, &answer) != kResultOk || !answer)
            continue;
        static_cast<FUnknown*>(answer)->release();
        // The delegating wrapper gets a reference of its own, so the caller keeps the one it has
        // whether or not wrapping succeeds.
        object->addRef();
        auto* delegating = new CmDelegatingUnknown(object);
        CmObject* result = w->wrapFunction ? w->wrapFunction(delegating, nullptr) : nullptr;
        if (!result)
            delegating->release();
        // Unlike createComponent, the first wrapper whose interface is answered decides, even when
        // its result is null.
        return result;
    }
    return nullptr;
}

void FComponentRegistry::saveAvailability(const char* category)
{
    if (!gDefaultPool)
        return;
    FString group;
    group.printf(kAvailabilityFormat, category ? category : "");
    // Walks the category by index until none is left. registerDescription reads the values back
    // under the same group format, so a change made here must be made there too.
    for (int32_t i = 0;; ++i) {
        FComponentDescription* d = findDescription(category, i);
        if (!d)
            break;
        gDefaultPool->setInt(group.text(), d->name.text(), d->active ? 1 : 0);
    }
}

void FComponentRegistry::registerViewComponent(const char* objectClass, const char* viewName, const char* title,
                                               FViewCreateFunction create)
{
    auto* v = new FViewComponent;
    v->objectClass = objectClass ? objectClass : "";
    v->viewName = viewName ? viewName : "";
    v->title = title ? title : "";
    v->createFunction = create;
    // Views are kept in the order of registration, not sorted, so the walks below cannot stop
    // early as those over descriptions do.
    viewComponents.append(v);
}

CmObject* FComponentRegistry::createView(CmObject* object, CmObject* argument, const char* viewName, int32_t index)
{
    if (!object)
        return nullptr;
    int32_t count = 0;
    // Exact classes first, then every class the object is kind of (which
    // meets the exact ones again).
    for (int pass = 0; pass < 2; ++pass) {
        CmLinkedListIterator it(viewComponents);
        while (!it.isDone()) {
            auto* v = static_cast<FViewComponent*>(it.next());
            bool fits = pass == 0 ? object->isTypeOf(v->objectClass) : object->isKindOf(v->objectClass);
            if (!fits || v->viewName.compare(viewName ? viewName : "", 0) != 0)
                continue;
            if (count++ != index)
                continue;
            CmObject* view = v->createFunction ? v->createFunction(object, argument) : nullptr;
            if (view || pass == 1)
                return view;
        }
    }
    return nullptr;
}

int32_t FComponentRegistry::countViews(CmObject* object, const char* viewName) const
{
    int32_t count = 0;
    CmLinkedListIterator it(viewComponents);
    while (object && !it.isDone()) {
        auto* v = static_cast<FViewComponent*>(it.next());
        if (object->isKindOf(v->objectClass) && v->viewName.compare(viewName ? viewName : "", 0) == 0)
            ++count;
    }
    return count;
}

const char* FComponentRegistry::getViewTitle(CmObject* object, const char* viewName, int32_t index) const
{
    int32_t count = 0;
    CmLinkedListIterator it(viewComponents);
    while (object && !it.isDone()) {
        auto* v = static_cast<FViewComponent*>(it.next());
        // The index test stands last, so count grows only for views whose class and name already
        // fit.
        if (object->isKindOf(v->objectClass) && v->viewName.compare(viewName ? viewName : "", 0) == 0
            && count++ == index)
            return v->title.text();
    }
    return nullptr;
}

void FComponentRegistry::addInitHook(IPluginInitHook* hook)
{
    // The list holds a plain pointer and no reference is taken here, so a hook must be removed
    // before it goes.
    if (hook)
        initHooks().append(hook);
}

void FComponentRegistry::removeInitHook(IPluginInitHook* hook)
{
    initHooks().remove(hook);
}

int32_t FComponentRegistry::scanSharedFolders()
{
    // The system's shared data folder, then the user's.
    std::string local = "/usr/local/share";
    // Only the first entry of the list is used, and only an absolute one: /opt/share:/usr/share
    // gives /opt/share. Without a colon find answers npos, and substr keeps the whole text.
    if (const char* dirs = getenv("XDG_DATA_DIRS"); dirs && dirs[0] == '/') {
        std::string first(dirs);
        local = first.substr(0, first.find(':'));
    }
    int32_t added = 0;
    for (const std::string& base : { local, platform::fs::dataHome() }) {
        if (base.empty() || base[0] != '/')
            continue;
        std::string text = base + "/Korvelund/Components";
        FNPath folder(text.c_str(), FPath::kFolder);
        added += scanFolder(&folder, nullptr);
    }
    return added;
}

FModuleBase* FComponentRegistry::createModule(const FPath* path)
{
    return path ? new FModule(path) : nullptr;
}

bool FComponentRegistry::storeModule(FDefaults* group, FModuleBase* base)
{
    auto* module = cmCast<FModule>(base);
    if (!module || !module->getPath())
        return false;
    if (refusedModules().contains(module->getPath()))
        return false;
    int32_t registered = 0;
    IModuleFactory* factory = module->getFactory(true);
    int32_t count = factory ? factory->countClasses() : 0;
    if (factory && count > 0) {
        ModuleFactoryDescription info {};
        factory->getFactoryInfo(&info);
        // The texts come from the module's own code and may fill their fields without a zero, so
        // one is forced before they are read as strings.
        info.vendor[sizeof(info.vendor) - 1] = 0;
        info.url[sizeof(info.url) - 1] = 0;
        info.email[sizeof(info.email) - 1] = 0;
        module->setDescription(info);
        bool cached = !(info.flags & ModuleFactoryDescription::kClassesNotCached);
        if (group) {
            group->setString(kVendorKey, info.vendor);
            group->setString(kUrlKey, info.url);
            group->setString(kEmailKey, info.email);
            group->setInt(kFlagsKey, info.flags);
            // -1 fails restoreModule's test for a positive count, so classes marked as not cached
            // are never restored from the group.
            group->setInt(kNumClassesKey, cached ? count : -1);
        }
        void* answer = nullptr;
        auto* extended = factory->queryInterface(IModuleFactory2::iid, &answer) == kResultOk
            ? static_cast<IModuleFactory2*>(answer)
            : nullptr;
        for (int32_t i = 0; i < count; ++i) {
            ModuleClassDescription c {};
            int32_t r = extended ? extended->getClassInfo2(i, &c) : factory->getClassInfo(i, &c);
            if (r != kResultOk)
                continue;
            FUID cid(c.classId);
            if (findDescription(cid))
                continue;
            FPluginComponent* pc = newPluginComponent(module, c);
            // The texts are taken from the description, where they are sure to end, not from the
            // raw record. The keys carry the factory's index i, the same one the hooks receive,
            // even when earlier classes were skipped.
            if (group && cached) {
                char hex[33];
                cid.toString(hex);
                group->setString(classKey(i, "CID").text(), hex);
                group->setInt(classKey(i, "Cardinality").text(), c.cardinality);
                group->setString(classKey(i, "Category").text(), pc->category.text());
                group->setString(classKey(i, "Name").text(), pc->name.text());
                group->setInt64(classKey(i, "ClassFlags").text(), c.classFlags);
                group->setString(classKey(i, "SubCategories").text(), pc->subCategories.text());
                group->setString(classKey(i, "Vendor").text(), pc->classVendor.text());
                group->setString(classKey(i, "Version").text(), pc->version.text());
                group->setString(classKey(i, "SdkVersion").text(), pc->sdkVersion.text());
            }
            registerDescription(pc);
            ++registered;
            // Hooks run after the registration, so they can already look the description up. They
            // get the group too, which may be null here but not in restoreModule.
            CmTLinkedListIterator<IPluginInitHook*> hooks(&initHooks());
            while (!hooks.isDone())
                hooks.next()->classLoaded(module, c, i, group);
        }
        if (extended)
            extended->release();
        // Comes after the last use of the factory and of extended, whose code belongs to the
        // module.
        module->releaseLoad();
    }
    // A module whose classes were all known already registers none, so it is refused like one
    // without a factory and will not be asked again in this run.
    if (registered > 0)
        return true;
    refusedModules().append(module->getPath()->clone());
    return false;
}

bool FComponentRegistry::restoreModule(FDefaults* group, FModuleBase* base)
{
    auto* module = cmCast<FModule>(base);
    if (!module || !group)
        return false;
    ModuleFactoryDescription info {};
    copyField(info.vendor, group->getString(kVendorKey));
    copyField(info.url, group->getString(kUrlKey));
    copyField(info.email, group->getString(kEmailKey));
    int32_t flags = 0;
    group->getInt(kFlagsKey, flags);
    info.flags = flags;
    module->setDescription(info);
    int32_t count = 0;
    if ((flags & ModuleFactoryDescription::kClassesNotCached) || !group->getInt(kNumClassesKey, count) || count <= 0)
        return false;
    // Every entry is read before anything is registered: a broken cache makes
    // the manager load the module instead.
    CmTLinkedList<ModuleClassDescription*> read;
    bool complete = true;
    for (int32_t i = 0; i < count && complete; ++i) {
        auto* c = new ModuleClassDescription {};
        const char* cidText = group->getString(classKey(i, "CID").text());
        const char* category = group->getString(classKey(i, "Category").text());
        const char* name = group->getString(classKey(i, "Name").text());
        int32_t cardinality = 0;
        FUID cid;
        // Id, category, name and cardinality must be there; the keys below are optional, and a
        // missing one leaves its field empty or 0.
        if (!cidText || !cid.fromString(cidText) || !category || !name
            || !group->getInt(classKey(i, "Cardinality").text(), cardinality)) {
            delete c;
            complete = false;
            break;
        }
        cid.toBytes(c->classId);
        c->cardinality = cardinality;
        copyField(c->category, category);
        copyField(c->name, name);
        int64_t classFlags = 0;
        // Read in 64 bits and cut to 32, so that a value with the top bit set, such as 2147483648,
        // does not need to fit a signed 32-bit number.
        group->getInt64(classKey(i, "ClassFlags").text(), classFlags);
        c->classFlags = uint32_t(classFlags);
        copyField(c->subCategories, group->getString(classKey(i, "SubCategories").text()));
        copyField(c->vendor, group->getString(classKey(i, "Vendor").text()));
        copyField(c->version, group->getString(classKey(i, "Version").text()));
        copyField(c->sdkVersion, group->getString(classKey(i, "SdkVersion").text()));
        read.append(c);
    }
    int32_t index = 0;
    // The list is drained in either case, so a broken cache frees its records too and registers
    // nothing.
    while (!read.isEmpty()) {
        ModuleClassDescription* c = read.removeFirst();
        if (complete && !findDescription(FUID(c->classId))) {
            registerDescription(newPluginComponent(module, *c));
            CmTLinkedListIterator<IPluginInitHook*> hooks(&initHooks());
            while (!hooks.isDone())
                hooks.next()->classRestored(module, *c, index, group);
        }
        // Counts known classes too, so the index stays the class's place in the factory, as in
        // storeModule.
        ++index;
        delete c;
    }
    // True even when all classes were known and nothing was registered: unlike in storeModule,
    // only the completeness of the cache counts.
    return complete;
}

namespace {

// Statics of one unit are built in the order of definition, so the registry has set
// gComponentRegistry before the two registrations below are made. On exit they go in reverse
// order.
FComponentRegistry theComponentRegistry;
FStartupRegistration componentFactoryRegistration(
    [] { FHostClasses::registerClass(IComponentFactory::iid, &componentFactoryClass); });
FPreInitializer componentRegistryStartup(registerModuleType, "FComponentRegistry", 0);

} // namespace
