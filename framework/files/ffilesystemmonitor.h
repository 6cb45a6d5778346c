#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/cmtarray.h"
#include "framework/core/flock.h"
#include "framework/core/fthread.h"

#include <atomic>
#include <cstdint>

class CmRegularExpression;
class FNPath;
class FNMonitor;

// One change notice of the native file system.
class FileSystemChange : public CmObject
{
public:
    // Takes over the three references handed in (any may be null).
    FileSystemChange(int32_t kind = 0, FNPath* root = nullptr, FNPath* path = nullptr, FNPath* oldPath = nullptr);
    // Shares the three paths.
    FileSystemChange(const FileSystemChange& other);
    ~FileSystemChange() override;

    int32_t getKind() const { return kind; } // 1 created or written, 2 deleted, 4 renamed
    FNPath* getRoot() const { return root; }
    FNPath* getPath() const { return path; }
    FNPath* getOldPath() const { return oldPath; }

    CM_DECLARE_CLASS(FileSystemChange, CmObject)

private:
    int32_t kind;
    FNPath* root;
    FNPath* path;
    FNPath* oldPath;
};

// What an object implements to hear file-system changes. Called on the main
// thread, from the monitor's message delivery.
class FNMonitorListener
{
public:
    virtual void pathChanged(FileSystemChange* change) = 0;

protected:
    ~FNMonitorListener() = default;
};

// A listener and the objects it watches (each held with a reference).
class FNListenerEntry : public CmObject
{
public:
    explicit FNListenerEntry(FNMonitorListener* listener = nullptr) : listener(listener) {}
    FNListenerEntry(const FNListenerEntry& other);
    ~FNListenerEntry() override;

    bool containsEqual(const CmObject* object) const;
    void addObject(CmObject* object);

    FNMonitorListener* listener;
    CmTArray<CmObject*> objects { 0, 10 };

    CM_DECLARE_CLASS_UNREGISTERED(FNListenerEntry, CmObject)
};

// A watched path with its use count.
class FNPathEntry : public CmObject
{
public:
    FNPathEntry(CmObject* path = nullptr, int32_t a = 0, int32_t b = 0);
    FNPathEntry(const FNPathEntry& other);
    ~FNPathEntry() override;

    // Both answer the count before the change.
    int32_t addUse() { return uses.fetch_add(1); }
    int32_t removeUse() { return uses.fetch_sub(1); }
    CmObject* getPath() const { return path; }

    CM_DECLARE_CLASS_UNREGISTERED(FNPathEntry, CmObject)

private:
    CmObject* path;
    int32_t value1;
    int32_t value2;
    std::atomic<int32_t> uses { 1 };
};

// The monitor's thread object; its run ends at once (the monitor never polls).
class FNMonitorThread : public FThread
{
public:
    explicit FNMonitorThread(FNMonitor* monitor) : monitor(monitor) {}
    int32_t run() override { return 0; }
    const char* getName() override { return "File system monitor"; }

private:
    [[maybe_unused]] FNMonitor* monitor;
};

// Tells listeners about the changes the program itself makes through the
// native file system; it does not watch the disk. Notices arrive as posted
// "PathChanged" messages, so listeners hear them on the main thread in the
// loop step after the change. A listener hears a notice when it watches the
// root "/" or a folder that holds the changed item. Listener list and
// exclusions belong to the main thread; the watched-path registry has a lock.
class FNMonitor : public CmObject
{
public:
    // The monitor, made on first use; null once it was shut down.
    static FNMonitor* get();
    // Releases the monitor: no notices and no monitor after it, until the
    // defaults are loaded again (a next session).
    static void shutDown();
    // Releases the monitor; the next get makes a new one. (CmObject's release
    // takes the plain name.)
    static void releaseMonitor();

    int32_t receiveMessage(FMessage* message) override;
    // Delivers one notice to the listeners (the body of receiveMessage).
    void deliver(FileSystemChange* change);

    bool addListener(FNMonitorListener* listener, CmObject* object);
    // With object null, everything the listener watches.
    bool removeListener(FNMonitorListener* listener, CmObject* object);
    bool unregisterPath(CmObject* path);
    FNPathEntry* findPathEntry(CmObject* path);
    void addExclusion(const char* pattern);
    void removeExclusion(const char* pattern);
    void startThread();
    void stopThread();
    bool hasThread() const { return thread != nullptr; }

    CM_DECLARE_IDENTITY(FNMonitor, CmObject)
    // There is one monitor.
    FNMonitor* clone() const override { return nullptr; }

private:
    FNMonitor();
    ~FNMonitor() override;

    bool hears(const FNListenerEntry* entry, const FileSystemChange* change) const;
    FNListenerEntry* findListener(FNMonitorListener* listener, int32_t* index = nullptr);

    int32_t flags = 0;
    CmTArray<FNListenerEntry*> listeners { 0, 10 };
    CmTArray<FNPathEntry*> paths { 0, 10 };
    CmTArray<CmRegularExpression*> exclusions { 0, 10 };
    FNMonitorThread* thread = nullptr;
    [[maybe_unused]] int32_t unused = 0;
    FLock lock;
};
