#include "framework/files/ffilesystemmonitor.h"

#include "framework/base/cmregularexpression.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"

#include <atomic>
#include <mutex>

CM_IMPLEMENT_CLASS(FileSystemChange, CmObject)

namespace {

std::mutex monitorLock;
FNMonitor* theMonitor = nullptr;
bool monitorShutDown = false;

// The monitor goes when the defaults are saved with their hooks at a
// session's end, and may come again once a next session has loaded them.
void allowMonitorAgain()
{
    std::lock_guard<std::mutex> guard(monitorLock);
    monitorShutDown = false;
}

struct MonitorSessionHooks
{
    MonitorSessionHooks()
    {
        addDefaultsSaveHook(&FNMonitor::shutDown);
        addDefaultsLoadedHook(&allowMonitorAgain);
    }
} monitorSessionHooks;

FNPath* nativeCopy(const FPath* path)
{
    if (!path)
        return nullptr;
    CmObject* c = path->clone();
    FNPath* n = cmCast<FNPath>(c);
    if (!n && c)
        c->release();
    return n;
}

} // namespace

FileSystemChange::FileSystemChange(int32_t kind, FNPath* root, FNPath* path, FNPath* oldPath)
    : kind(kind)
    , root(root)
    , path(path)
    , oldPath(oldPath)
{
}

FileSystemChange::FileSystemChange(const FileSystemChange& other)
    : CmObject(other)
    , kind(other.kind)
    , root(other.root)
    , path(other.path)
    , oldPath(other.oldPath)
{
    for (FNPath* p : { root, path, oldPath }) {
        if (p)
            p->incRef();
    }
}

FileSystemChange::~FileSystemChange()
{
    for (FNPath* p : { root, path, oldPath }) {
        if (p)
            p->release();
    }
}

FNListenerEntry::FNListenerEntry(const FNListenerEntry& other)
    : CmObject(other)
    , listener(other.listener)
{
    for (int32_t i = 0; i < other.objects.getCount(); ++i)
        addObject(const_cast<CmTArray<CmObject*>&>(other.objects).at(i));
}

FNListenerEntry::~FNListenerEntry()
{
    for (int32_t i = 0; i < objects.getCount(); ++i)
        objects.at(i)->release();
}

void FNListenerEntry::addObject(CmObject* object)
{
    if (object && objects.add(object))
        object->incRef();
}

bool FNListenerEntry::containsEqual(const CmObject* object) const
{
    auto& list = const_cast<CmTArray<CmObject*>&>(objects);
    for (int32_t i = 0; i < list.getCount(); ++i) {
        if (list.at(i)->isEqual(object))
            return true;
    }
    return false;
}

FNPathEntry::FNPathEntry(CmObject* path, int32_t a, int32_t b)
    : path(path)
    , value1(a)
    , value2(b)
{
    if (path)
        path->incRef();
}

FNPathEntry::FNPathEntry(const FNPathEntry& other)
    : CmObject(other)
    , path(other.path)
    , value1(other.value1)
    , value2(other.value2)
    , uses(other.uses.load())
{
    if (path)
        path->incRef();
}

FNPathEntry::~FNPathEntry()
{
    if (path)
        path->release();
}

FNMonitor::FNMonitor()
    : lock("FNMonitor")
{
}

FNMonitor::~FNMonitor()
{
    if (flags & 1)
        stopThread();
    while (paths.getCount() > 0)
        unregisterPath(paths.at(0)->getPath());
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
    for (int32_t i = 0; i < listeners.getCount(); ++i)
        listeners.at(i)->release();
    for (int32_t i = 0; i < exclusions.getCount(); ++i)
        exclusions.at(i)->release();
    delete thread;
}

FNMonitor* FNMonitor::get()
{
    std::lock_guard<std::mutex> guard(monitorLock);
    if (!theMonitor && !monitorShutDown)
        theMonitor = new FNMonitor;
    return theMonitor;
}

void FNMonitor::shutDown()
{
    FNMonitor* m;
    {
        std::lock_guard<std::mutex> guard(monitorLock);
        m = theMonitor;
        theMonitor = nullptr;
        monitorShutDown = true;
    }
    if (m)
        m->CmObject::release();
}

void FNMonitor::releaseMonitor()
{
    FNMonitor* m;
    {
        std::lock_guard<std::mutex> guard(monitorLock);
        m = theMonitor;
        theMonitor = nullptr;
    }
    if (m)
        m->CmObject::release();
}

int32_t FNMonitor::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("PathChanged"))
        return 0;
    deliver(cmCast<FileSystemChange>(message->getObject("change")));
    return 1;
}

bool FNMonitor::hears(const FNListenerEntry* entry, const FileSystemChange* change) const
{
    if (entry->containsEqual(change->getRoot()))
        return true;
    // A watched folder hears about the items inside it.
    auto& objects = const_cast<CmTArray<CmObject*>&>(entry->objects);
    for (int32_t i = 0; i < objects.getCount(); ++i) {
        const FPath* watched = cmCast<FPath>(objects.at(i));
        if (!watched)
            continue;
        for (const FNPath* p : { change->getPath(), change->getOldPath() }) {
            if (p && (watched->isEqual(p) || (watched->isFolder() && p->isInFolder(*watched))))
                return true;
        }
    }
    return false;
}

void FNMonitor::deliver(FileSystemChange* change)
{
    if (!change)
        return;
    if (exclusions.getCount() > 0 && change->getPath()) {
        FTypes::String full;
        change->getPath()->getFullPath(full);
        for (int32_t i = 0; i < exclusions.getCount(); ++i) {
            if (exclusions.at(i)->match(full.text()))
                return;
        }
    }
    // The change is held while listeners run, one of which may drop the message.
    change->incRef();
    for (int32_t i = 0; i < listeners.getCount(); ++i) {
        FNListenerEntry* entry = listeners.at(i);
        if (entry->listener && hears(entry, change))
            entry->listener->pathChanged(change);
    }
    change->CmObject::release();
}

FNListenerEntry* FNMonitor::findListener(FNMonitorListener* listener, int32_t* index)
{
    for (int32_t i = 0; i < listeners.getCount(); ++i) {
        if (listeners.at(i)->listener == listener) {
            if (index)
                *index = i;
            return listeners.at(i);
        }
    }
    return nullptr;
}

bool FNMonitor::addListener(FNMonitorListener* listener, CmObject* object)
{
    if (!listener)
        return false;
    FNListenerEntry* entry = findListener(listener);
    if (!entry) {
        entry = new FNListenerEntry(listener);
        listeners.add(entry);
    }
    entry->addObject(object);
    return true;
}

bool FNMonitor::removeListener(FNMonitorListener* listener, CmObject* object)
{
    int32_t index = -1;
    FNListenerEntry* entry = findListener(listener, &index);
    if (!entry)
        return false;
    for (int32_t i = entry->objects.getCount() - 1; i >= 0; --i) {
        CmObject* watched = entry->objects.at(i);
        if (object && !watched->isEqual(object))
            continue;
        unregisterPath(watched);
        entry->objects.removeAt(i);
        watched->release();
    }
    if (entry->objects.getCount() == 0) {
        listeners.removeAt(index);
        entry->CmObject::release();
    }
    bool empty;
    {
        std::lock_guard<FLock> guard(lock);
        empty = paths.getCount() == 0;
    }
    if (empty)
        stopThread();
    return true;
}

bool FNMonitor::unregisterPath(CmObject* path)
{
    std::lock_guard<FLock> guard(lock);
    for (int32_t i = 0; i < paths.getCount(); ++i) {
        FNPathEntry* entry = paths.at(i);
        if (entry->getPath() && entry->getPath()->isEqual(path)) {
            if (entry->removeUse() != 1)
                return false;
            paths.removeAt(i);
            entry->CmObject::release();
            return true;
        }
    }
    return false;
}

FNPathEntry* FNMonitor::findPathEntry(CmObject* path)
{
    std::lock_guard<FLock> guard(lock);
    for (int32_t i = 0; i < paths.getCount(); ++i) {
        FNPathEntry* entry = paths.at(i);
        if (entry->getPath() && entry->getPath()->isEqual(path))
            return entry;
    }
    return nullptr;
}

void FNMonitor::addExclusion(const char* pattern)
{
    if (!pattern)
        return;
    for (int32_t i = 0; i < exclusions.getCount(); ++i) {
        if (exclusions.at(i)->getPattern().compare(pattern, 2) == 0)
            return;
    }
    // No options: letters match without regard to case.
    exclusions.add(new CmRegularExpression(pattern, false));
}

void FNMonitor::removeExclusion(const char* pattern)
{
    if (!pattern)
        return;
    for (int32_t i = 0; i < exclusions.getCount(); ++i) {
        if (exclusions.at(i)->getPattern().compare(pattern, 2) == 0) {
            CmRegularExpression* r = exclusions.at(i);
            exclusions.removeAt(i);
            r->release();
            return;
        }
    }
}

void FNMonitor::startThread()
{
    flags |= 1;
    if (thread)
        return;
    thread = new FNMonitorThread(this);
    thread->setPriority(0);
    thread->start("File system monitor");
}

void FNMonitor::stopThread()
{
    flags &= ~1;
    if (!thread)
        return;
    thread->join(-1);
    thread->cancel();
    delete thread;
    thread = nullptr;
}

bool FNFileSystem::notifyChange(int32_t kind, const FPath* path, const FPath* oldPath)
{
    FNMonitor* monitor = FNMonitor::get();
    if (!monitor || !gMessenger)
        return false;
    FNPath* root = new FNPath("/", FPath::kFile);
    FMessage* message = new FMessage("PathChanged");
    message->setObject("change", new FileSystemChange(kind, root, nativeCopy(path), nativeCopy(oldPath)), 1);
    gMessenger->post(static_cast<CmObject*>(monitor), message, false);
    return true;
}
