#include "framework/files/farchivemanager.h"

#include "framework/base/cmthashtable.h"

#include <cstring>
#include <mutex>
#include <vector>

CM_IMPLEMENT_CLASS(FFileIteratorUrlWrapper, FFileIterator)

namespace {

using ArchiveEntryTable = CmTHashDictionary<FTypes::String, FileSystemEntry*>;

// h = (h * 64 + c) mod n over the key's bytes.
int32_t archiveKeyHash(const CmTAssociation<FTypes::String, FileSystemEntry*>* e, int32_t bucketCount)
{
    if (bucketCount <= 0)
        return -1;
    uint32_t h = 0;
    for (const char* p = e->key.text(); *p; ++p)
        h = (h * 64 + uint8_t(*p)) % uint32_t(bucketCount);
    return int32_t(h);
}

// Never destroyed: the native file system releases the manager during exit,
// after function-local statics may already be gone.
std::mutex& archiveInstanceLock()
{
    // Constant-initialised with no destructor to run, so usable during
    // static destruction and gone with a plug-in's copy of the framework.
    static std::mutex lock;
    return lock;
}

FArchiveManager* archiveInstance = nullptr;

FTypes::String archiveUpper(const char* text)
{
    FTypes::String s(text ? text : "");
    s.toUpper();
    return s;
}

// The text of a path the helpers look at: the folder text, or the name when
// the folder text is empty.
FTypes::String archiveSourceText(const FPath* path)
{
    if (!path)
        return {};
    const FTypes::String& folder = path->getFolder();
    return folder.isEmpty() ? FTypes::String(path->getName()) : folder;
}

// The name of a URL-form text as written; false without "://" past the start.
bool archiveRawHost(const char* text, FTypes::String& host)
{
    if (!text)
        return false;
    const char* sep = strstr(text, "://");
    if (!sep || sep == text)
        return false;
    const char* rest = sep + 3;
    if (!*rest)
        return false;
    const char* slash = strchr(rest, '/');
    host.assign(rest, slash ? int32_t(slash - rest) : -1);
    return true;
}

} // namespace

struct FArchiveManager::Table
{
    std::mutex lock;
    ArchiveEntryTable entries { 10 };

    Table() { entries.hashFunction = &archiveKeyHash; }
};

FileSystemEntry* FileSystemEntry::clone() const
{
    auto* copy = new FileSystemEntry(nullptr);
    copy->protocol = protocol;
    copy->name = name;
    copy->fileSystem = fileSystem;
    return copy;
}

FileSystemEntry::~FileSystemEntry()
{
    if (provider)
        provider->detach();
}

FArchiveManager::FArchiveManager()
    : table(new Table)
{
}

FArchiveManager::FArchiveManager(const FArchiveManager& other)
    : CmObject(other)
    , table(new Table)
{
    std::lock_guard<std::mutex> guard(other.table->lock);
    CmTIterator<CmTAssociation<FTypes::String, FileSystemEntry*>>* it = other.table->entries.newIterator();
    while (!it->isDone()) {
        auto& a = it->next();
        a.value->incRef();
        table->entries.addEntry(a.key, a.value);
    }
    delete it;
}

FArchiveManager::~FArchiveManager()
{
    std::vector<FileSystemEntry*> gone;
    {
        std::lock_guard<std::mutex> guard(table->lock);
        CmTIterator<CmTAssociation<FTypes::String, FileSystemEntry*>>* it = table->entries.newIterator();
        while (!it->isDone())
            gone.push_back(it->next().value);
        delete it;
        table->entries.removeAll();
    }
    for (FileSystemEntry* e : gone)
        e->release();
    delete table;
}

FArchiveManager* FArchiveManager::instance()
{
    std::lock_guard<std::mutex> guard(archiveInstanceLock());
    if (!archiveInstance)
        archiveInstance = new FArchiveManager;
    return archiveInstance;
}

FArchiveManager* FArchiveManager::peekInstance()
{
    std::lock_guard<std::mutex> guard(archiveInstanceLock());
    return archiveInstance;
}

void FArchiveManager::releaseInstance()
{
    FArchiveManager* gone;
    {
        std::lock_guard<std::mutex> guard(archiveInstanceLock());
        gone = archiveInstance;
        archiveInstance = nullptr;
    }
    if (gone)
        gone->release();
}

FFileSystem* FArchiveManager::mountedSystemFor(const FPath* path)
{
    FArchiveManager* manager = path ? peekInstance() : nullptr;
    return manager && manager->countEntries() > 0 ? manager->getFileSystem(path) : nullptr;
}

bool FArchiveManager::addEntry(FileSystemProvider* provider)
{
    if (!provider)
        return false;
    auto* entry = new FileSystemEntry(provider);
    if (!provider->describe(entry->fileSystem, entry->protocol, entry->name)) {
        entry->release();
        return false;
    }
    if (entry->name.isEmpty()) {
        // Never registered: the provider is not told of an entry it never had.
        entry->provider = nullptr;
        entry->release();
        return false;
    }
    FTypes::String key = archiveUpper(entry->name);
    {
        std::lock_guard<std::mutex> guard(table->lock);
        if (!table->entries.containsKey(key)) {
            table->entries.addEntry(key, entry);
            return true;
        }
    }
    entry->provider = nullptr;
    entry->release();
    return false;
}

bool FArchiveManager::removeProvider(FileSystemProvider* provider)
{
    if (!provider)
        return false;
    FileSystemEntry* found = nullptr;
    {
        std::lock_guard<std::mutex> guard(table->lock);
        CmTIterator<CmTAssociation<FTypes::String, FileSystemEntry*>>* it = table->entries.newIterator();
        while (!it->isDone()) {
            auto& a = it->next();
            if (a.value->provider == provider) {
                found = a.value;
                break;
            }
        }
        delete it;
        if (found)
            table->entries.removeKey(archiveUpper(found->name));
    }
    if (!found)
        return false;
    found->release();
    return true;
}

FileSystemEntry* FArchiveManager::findEntry(const char* name)
{
    if (!name)
        return nullptr;
    FTypes::String tries[3] = { name, name, name };
    tries[1].toUpper();
    tries[2].toLower();
    std::lock_guard<std::mutex> guard(table->lock);
    for (const FTypes::String& key : tries) {
        if (table->entries.containsKey(key)) {
            FileSystemEntry* e = table->entries.lookupValue(key);
            e->incRef();
            return e;
        }
    }
    return nullptr;
}

bool FArchiveManager::hasEntry(const char* name)
{
    FileSystemEntry* e = findEntry(name);
    if (e)
        e->release();
    return e != nullptr;
}

int32_t FArchiveManager::countEntries()
{
    std::lock_guard<std::mutex> guard(table->lock);
    return table->entries.getCount();
}

bool FArchiveManager::isMountedUrl(const char* text)
{
    FTypes::String host;
    return archiveRawHost(text, host) && hasEntry(host.text());
}

bool FArchiveManager::isMountedPath(const FPath* path)
{
    FTypes::String host;
    return getUrlHost(path, host) && hasEntry(host.text());
}

FFileSystem* FArchiveManager::getFileSystem(const FPath* path)
{
    FTypes::String host;
    if (!getUrlHost(path, host))
        return nullptr;
    FileSystemEntry* e = findEntry(host.text());
    if (!e)
        return nullptr;
    FFileSystem* fs = e->fileSystem;
    e->release();
    return fs;
}

FNPath* FArchiveManager::createRootPath(const char* name)
{
    FileSystemEntry* e = findEntry(name);
    if (!e)
        return nullptr;
    FTypes::String text = e->protocol;
    text.append("://");
    text.append(e->name);
    e->release();
    auto* root = new FNPath(FPath::kFolder);
    root->setNativePath(systemToNativeText(text.text()).text());
    root->setKind(FPath::kFolder);
    return root;
}

FFileIterator* FArchiveManager::createIterator(const FPath* path)
{
    FTypes::String host;
    if (!getUrlHost(path, host))
        return nullptr;
    FileSystemEntry* e = findEntry(host.text());
    if (!e)
        return nullptr;
    FPath* innerFolder = getInnerPath(path);
    FFileIterator* it = nullptr;
    if (innerFolder) {
        it = new FFileIteratorUrlWrapper(innerFolder, e);
        innerFolder->release();
    }
    e->release();
    return it;
}

void FArchiveManager::collectRoots(CmTContainer<FPath*>& roots)
{
    std::vector<FTypes::String> texts;
    {
        std::lock_guard<std::mutex> guard(table->lock);
        CmTIterator<CmTAssociation<FTypes::String, FileSystemEntry*>>* it = table->entries.newIterator();
        while (!it->isDone()) {
            FileSystemEntry* e = it->next().value;
            FTypes::String text = e->protocol;
            text.append("://");
            text.append(e->name);
            texts.push_back(text);
        }
        delete it;
    }
    for (const FTypes::String& text : texts) {
        auto* root = new FNPath(FPath::kFolder);
        root->setNativePath(systemToNativeText(text.text()).text());
        root->setKind(FPath::kFolder);
        roots.add(root);
    }
}

bool isUrlRootText(const char* text)
{
    if (!text)
        return false;
    const char* sep = strstr(text, "://");
    if (!sep || sep == text)
        return false;
    const char* rest = sep + 3;
    if (!*rest)
        return false;
    const char* slash = strchr(rest, '/');
    return !slash || slash[1] == 0;
}

bool isUrlRoot(const FPath* path)
{
    FTypes::String full;
    return path && path->getFullPath(full) && isUrlRootText(full.text());
}

bool getUrlHostFromText(const char* text, FTypes::String& host)
{
    if (!archiveRawHost(text, host))
        return false;
    host.toUpper();
    return true;
}

bool getUrlProtocol(const FPath* path, FTypes::String& protocol)
{
    FTypes::String text = archiveSourceText(path);
    int32_t at = text.find("://", -1, 1);
    if (at <= 0)
        return false;
    protocol = text.mid(0, at);
    return true;
}

bool getUrlHost(const FPath* path, FTypes::String& host)
{
    FTypes::String text = archiveSourceText(path);
    return !text.isEmpty() && getUrlHostFromText(text.text(), host);
}

bool getUrlRootText(const FPath* path, FTypes::String& root)
{
    FTypes::String protocol, host;
    if (!getUrlProtocol(path, protocol) || !getUrlHost(path, host))
        return false;
    root = protocol;
    root.append("://");
    root.append(host);
    return true;
}

FPath* getInnerPath(const FPath* path)
{
    FTypes::String root, full;
    if (!getUrlRootText(path, root))
        return nullptr;
    path->getFullPath(full);
    if (full.compareN(root, root.length(), 2) != 0)
        return nullptr;
    if (full.length() == root.length())
        full.append('/');
    FTypes::String inner(full.text() + root.length());
    auto* made = new FPath;
    made->setFullPath(inner.text(), path->getKind());
    return made;
}

FFileIteratorUrlWrapper::FFileIteratorUrlWrapper() = default;

FFileIteratorUrlWrapper::FFileIteratorUrlWrapper(FPath* innerFolder, FileSystemEntry* entry)
    : FFileIterator(innerFolder)
{
    if (!innerFolder || !entry)
        return;
    innerFolder->incRef();
    prefix = entry->protocol;
    prefix.append("://");
    prefix.append(entry->name);
    if (entry->fileSystem)
        inner = entry->fileSystem->newIterator(innerFolder, true);
}

FFileIteratorUrlWrapper::FFileIteratorUrlWrapper(const FFileIteratorUrlWrapper& other)
    : FFileIterator(other.folder)
    , currentPath(other.currentPath)
    , prefix(other.prefix)
    , inner(other.inner)
{
    if (folder && !prefix.isEmpty())
        folder->incRef();
    if (inner)
        inner->incRef();
}

FFileIteratorUrlWrapper::~FFileIteratorUrlWrapper()
{
    if (inner)
        inner->release();
    // The folder carries a reference only when the wrapper had an entry.
    if (folder && !prefix.isEmpty())
        folder->release();
}

FPath* FFileIteratorUrlWrapper::take(FPath* entry)
{
    if (!entry)
        return nullptr;
    FTypes::String full;
    entry->getFullPath(full);
    FTypes::String text = prefix;
    text.append(full);
    currentPath.setFlags(0);
    currentPath.setFullPath(systemToNativeText(text.text()).text(), entry->getKind());
    currentPath.detectFileType(false);
    if (!entry->isVisible())
        currentPath.setFlags(currentPath.getFlags() | FPath::kInvisible);
    return &currentPath;
}

FPath* FFileIteratorUrlWrapper::current()
{
    return inner ? take(inner->current()) : nullptr;
}

FPath* FFileIteratorUrlWrapper::next()
{
    return inner ? take(inner->next()) : nullptr;
}
