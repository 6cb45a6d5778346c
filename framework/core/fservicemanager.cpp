#include "framework/core/fservicemanager.h"

#include "framework/core/fcomponentregistry.h"
#include "framework/files/fnpath.h"

namespace {

CmObject* const kNoArgument = nullptr;

FUnknown* defaultContext = nullptr;

const char* const kColumnTitles[kServiceColumnCount] = {
    "Active", "Name", "Vendor", "File", "Path", "Website", "Contact", "Version",
};

} // namespace

FServiceCategory::FServiceCategory(const char* n, FUnknown* c)
    : name(n ? n : "")
    , context(c)
{
}

FServicePlug::FServicePlug(IService* s, CmObject* i, const FUID& id)
    : service(s)
    , instance(i)
    , classId(id)
{
}

FServicePlug::~FServicePlug()
{
    if (service) {
        service->terminate();
        service->release();
    }
    if (instance)
        instance->release();
}

void FServicePlug::dropService()
{
    if (service)
        service->release();
    service = nullptr;
}

FServiceManager* gServiceManager = nullptr;

FServiceManager::FServiceManager()
{
    categories.ownership = CmContainer::kTakesOver;
    running.ownership = CmContainer::kTakesOver;
    categories.append(new FServiceCategory(kServiceCategory, defaultContext));
}

FServiceManager::FServiceManager(const FServiceManager& other)
    : CmObject(other)
{
    categories.ownership = CmContainer::kTakesOver;
    running.ownership = CmContainer::kTakesOver;
    categories.addAll(other.categories);
}

FServiceManager::~FServiceManager()
{
    running.removeAll();
}

void FServiceManager::setDefaultContext(FUnknown* context)
{
    defaultContext = context;
}

FUnknown* FServiceManager::getDefaultContext()
{
    return defaultContext;
}

void FServiceManager::addCategory(const char* name, FUnknown* context)
{
    CmLinkedListIterator it(categories);
    while (!it.isDone()) {
        auto* c = static_cast<FServiceCategory*>(it.next());
        if (c->name.compare(name ? name : "", 0) == 0) {
            if (context)
                c->context = context;
            return;
        }
    }
    categories.append(new FServiceCategory(name, context ? context : defaultContext));
}

void FServiceManager::collectServices(CmContainer& list)
{
    if (!gComponentRegistry)
        return;
    CmLinkedListIterator it(categories);
    while (!it.isDone()) {
        auto* c = static_cast<FServiceCategory*>(it.next());
        int32_t n = gComponentRegistry->countClasses(c->name.text());
        for (int32_t i = 0; i < n; ++i)
            if (FComponentDescription* d = gComponentRegistry->findDescription(c->name.text(), i))
                list.add(d);
    }
}

int32_t FServiceManager::startServices()
{
    if (!gComponentRegistry)
        return 0;
    int32_t started = 0;
    CmLinkedListIterator it(categories);
    while (!it.isDone()) {
        auto* c = static_cast<FServiceCategory*>(it.next());
        int32_t n = gComponentRegistry->countClasses(c->name.text());
        for (int32_t i = 0; i < n; ++i) {
            FComponentDescription* d = gComponentRegistry->findDescription(c->name.text(), i);
            if (!d || !d->active)
                continue;
            if (startService(d, c->context))
                ++started;
            else
                d->active = false;
        }
    }
    return started;
}

bool FServiceManager::startService(FComponentDescription* description, FUnknown* context)
{
    if (!description)
        return false;
    CmObject* instance = description->createComponent(kNoArgument);
    if (!instance)
        return false;
    void* answer = nullptr;
    if (instance->queryInterface(IService::iid, &answer) != kResultOk || !answer) {
        instance->release();
        return false;
    }
    auto* service = static_cast<IService*>(answer);
    if (service->initialize(context) == kResultOk) {
        running.append(new FServicePlug(service, instance, description->classId));
        return true;
    }
    service->terminate();
    service->release();
    instance->release();
    return false;
}

bool FServiceManager::activateService(const FUID& classId)
{
    if (getService(classId) || !gComponentRegistry)
        return false;
    FComponentDescription* d = gComponentRegistry->findDescription(classId);
    if (!d)
        return false;
    CmLinkedListIterator it(categories);
    while (!it.isDone()) {
        auto* c = static_cast<FServiceCategory*>(it.next());
        if (c->name.compare(d->category, 0) == 0 && startService(d, c->context))
            return true;
    }
    return false;
}

bool FServiceManager::deactivateService(const FUID& classId)
{
    CmLinkedListIterator it(running);
    while (!it.isDone()) {
        auto* plug = static_cast<FServicePlug*>(it.next());
        if (plug->classId != classId)
            continue;
        if (!plug->service || plug->service->terminate() != kResultOk)
            return false;
        plug->dropService();
        running.remove(plug);
        return true;
    }
    return false;
}

IService* FServiceManager::getService(const FUID& classId) const
{
    CmLinkedListIterator it(running);
    while (!it.isDone()) {
        auto* plug = static_cast<FServicePlug*>(it.next());
        if (plug->classId == classId)
            return plug->service;
    }
    return nullptr;
}

bool FServiceManager::stopServices()
{
    running.removeAll();
    return true;
}

void FServiceManager::saveAvailability()
{
    if (!gComponentRegistry)
        return;
    CmLinkedListIterator it(categories);
    while (!it.isDone())
        gComponentRegistry->saveAvailability(static_cast<FServiceCategory*>(it.next())->name.text());
}

FServiceManager* createServiceManager()
{
    if (!gServiceManager)
        gServiceManager = new FServiceManager;
    return gServiceManager;
}

void releaseServiceManager()
{
    if (gServiceManager)
        gServiceManager->release();
    gServiceManager = nullptr;
}

const char* getServicesColumnTitle(int32_t column)
{
    return column >= 0 && column < kServiceColumnCount ? kColumnTitles[column] : "";
}

const char* getServicesColumnText(FComponentDescription* d, int32_t column)
{
    static FString text;
    if (!d)
        return "";
    switch (column) {
    case kServiceColumnName:
        return d->getName();
    case kServiceColumnVendor:
        return d->getVendor();
    case kServiceColumnFile:
        d->getModuleName(text);
        return text.text();
    case kServiceColumnPath: {
        FNPath path;
        d->getModulePath(path);
        path.getFullPath(text);
        int32_t n = text.length();
        if (n > 0 && text.text()[n - 1] == '/')
            text.remove(n - 1, 1);
        return text.text();
    }
    case kServiceColumnWebsite:
        return d->getWebAddress();
    case kServiceColumnContact:
        return d->getMailAddress();
    case kServiceColumnVersion:
        return d->version.text();
    default:
        return "";
    }
}

namespace {

// Released at exit.
struct ServiceManagerReleaser
{
    ~ServiceManagerReleaser() { releaseServiceManager(); }
} serviceManagerReleaser;

} // namespace

