#include "sampler/browser/archivenodes.h"

#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/autobrowsenode.h"
#include "sampler/browser/browsericons.h"
#include "sampler/browser/sqlite.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/files/ffilearchive.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "sampler/browserbase/browserfiletypes.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/archiveinfocache.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/pluginui/archiveinfocontroller.h"

#include <atomic>
#include <cstdio>

namespace {

FVstFileSystem* archiveNodesFileSystem()
{
    return dynamic_cast<FVstFileSystem*>(vstFileSystem());
}

std::string archiveNodesUrlText(const std::string& mountName, const char* inside)
{
    return "archive://" + mountName + (inside && *inside ? std::string("/") + inside : std::string());
}

bool archiveNodesShowDialog(CmContainer& descriptions, const char* title, ArchiveInfo* selected)
{
    return ArchiveInfoController::showArchiveInfos(descriptions, title, 0, selected);
}

std::atomic<ArchiveAboutDialog> gArchiveAboutDialog {&archiveNodesShowDialog};

} // namespace

void setArchiveAboutDialog(ArchiveAboutDialog dialog)
{
    gArchiveAboutDialog.store(dialog ? dialog : &archiveNodesShowDialog);
}

bool showArchiveAbout(ArchiveInfoCache* archiveList, const char* title, ArchiveInfo* selected)
{
    if (!archiveList) return false;
    CmArray descriptions;
    descriptions.ownership = CmContainer::kRetains;
    archiveList->copyTo(descriptions);
    if (descriptions.getCount() == 0) return false;
    return gArchiveAboutDialog.load()(descriptions, title, selected);
}

std::string archiveCategoryName(int32_t value)
{
    if (value == 0) return translateLiteral("(No category)");
    VsPatchCategory pair;
    pair.category = int16_t(value >> 16);
    pair.subcategory = int16_t(value & 0xFFFF);
    const char* category = VsPatchCategory::getCategoryName(pair, false);
    const char* sub = VsPatchCategory::getName(pair, false);
    char text[256];
    if (category && sub)
        std::snprintf(text, sizeof text, "%s - %s", category, sub);
    else
        std::snprintf(text, sizeof text, translateLiteral("? Unknown Category: %d,%d"), int(pair.category),
            int(pair.subcategory));
    return text;
}

void addArchiveNodesOfCategory(CmContainer& out, int32_t categoryValue, BrowserNode* parent)
{
    AutoBrowseDB* db = AutoBrowseDB::instance();
    if (!db || !db->getDatabase()) return;
    std::vector<std::pair<std::string, int32_t>> rows;
    {
        Sqlite::Query q(*db->getDatabase(),
            "select path, categ from files where path like 'archive:%' and categ = ? order by path", true);
        q.bindInt(1, categoryValue);
        Sqlite::Transaction t(q);
        while (q.step())
            if (const char* text = q.columnText(0)) rows.emplace_back(text, q.columnInt(1));
    }
    for (const auto& [text, categ] : rows) {
        FPath* path = pathFromText(text.c_str(), false);
        if (!path) continue;
        if (BrowserNode* node = createAutoBrowseNode(path, categ, parent)) out.add(node);
        path->decRef();
    }
}

BrowserNode* makeArchiveRoot(BrowserNode* parent, FPath* path)
{
    return new ArchiveRoot(parent, path);
}

// ---------------------------------------------------------------- list

ArchiveListNode::ArchiveListNode(BrowserNode* parent, const char* settingsGroup)
    : BrowserNode(parent, "Brisel Content")
    , archiveList(ArchiveInfoCache::get(false))
    , settingsGroup(settingsGroup ? settingsGroup : "")
{
    if (FVstFileSystem* fileSystem = archiveNodesFileSystem()) {
        static bool mounted = false;
        if (!mounted) {
            mounted = true;
            fileSystem->mountAllKnown();
        }
    }
    int32_t value = 1;
    if (gDefaultPool && !this->settingsGroup.empty()) gDefaultPool->getInt(this->settingsGroup.c_str(), "showCategories", value);
    showCategories = value != 0;
}

ArchiveListNode::ArchiveListNode(const ArchiveListNode& other)
    : BrowserNode(other)
    , archiveList(other.archiveList)
    , showCategories(other.showCategories)
    , settingsGroup(other.settingsGroup)
{
    if (archiveList) archiveList->incRef();
}

ArchiveListNode::~ArchiveListNode()
{
    if (archiveList) archiveList->decRef();
    if (gMessenger) gMessenger->cancelPosted(static_cast<FUnknown*>(static_cast<CmObject*>(this)));
    if (gDefaultPool && !settingsGroup.empty())
        gDefaultPool->setInt(settingsGroup.c_str(), "showCategories", showCategories ? 1 : 0);
}

void ArchiveListNode::getSubNodes(CmContainer& out)
{
    if (showCategories) {
        std::vector<int32_t> values;
        if (AutoBrowseDB* db = AutoBrowseDB::instance()) db->getArchiveCategories(values);
        for (int32_t value : values)
            out.add(new ArchiveCategoryNode(this, value));
    } else if (archiveList) {
        CmLinkedList paths;
        archiveList->collectPaths(paths);
        for (int32_t i = 0; i < paths.getCount(); ++i) {
            auto* path = cmCast<FPath>(paths.at(i));
            if (!path) continue;
            auto* root = new ArchiveRoot(this, static_cast<FPath*>(path->clone()));
            if (*root->getMountName() == 0)
                root->release();
            else
                out.add(root);
        }
        paths.removeAll();
    }
    if (AutoBrowseDB::instance()) scanNewContentArchives();
}

UBitmap* ArchiveListNode::getIcon() const
{
    return browserSkinIcon("contentIcon");
}

void ArchiveListNode::addMenuItems(UContextMenu& menu)
{
    menu.addItem(translateLiteral("Locate Brisel Content..."), kTagLocate, this);
    UMenuItem* item = menu.addItem(translateLiteral("Show Categories"), kTagShowCategories, this);
    if (item && showCategories) item->setChecked(true);
    menu.addItem("~-~");
}

bool ArchiveListNode::addInfoMenuItems(UContextMenu& menu)
{
    menu.addItem(translateLiteral("About Brisel Content..."), kTagAbout, this);
    menu.addItem("~-~");
    return true;
}

int32_t ArchiveListNode::receiveMessage(FMessage* message)
{
    if (!message) return 0;
    if (message->isName("MenuSelect")) {
        switch (message->getInt("Tag")) {
        case kTagLocate:
            if (locateContent())
                if (RootNode* root = getRoot()) root->folderChanged(nullptr);
            break;
        case kTagAbout: showArchiveAbout(archiveList, translateLiteral("About Brisel Content..."), nullptr); break;
        case kTagShowCategories:
            if (auto* item = cmCast<UMenuItem>(message->getObject("MenuItem"))) {
                showCategories = !item->isChecked();
                if (RootNode* root = getRoot()) root->folderChanged(nullptr);
            }
            break;
        default: break;
        }
        return 1;
    }
    if (message->isName("removeArchive")) {
        auto* root = cmCast<ArchiveRoot>(message->getObject("ArchiveRoot"));
        if (root && cmCast<FNPath>(root->getPath()) && root->unmount()) {
            if (archiveList) archiveList->removeByPath(root->getPath());
            if (RootNode* r = getRoot()) r->folderChanged(nullptr);
        }
        return 1;
    }
    return 0;
}

bool ArchiveListNode::locateContent()
{
    auto* files = cmCast<FNFileSystem>(gFileSystem);
    FVstFileSystem* fileSystem = archiveNodesFileSystem();
    if (!files || !fileSystem) return false;
    CmTLinkedList<FFileType*> types;
    types.append(&BrowserFileTypes::content());
    CmTLinkedList<FNPath*> chosen;
    files->chooseFiles(translateLiteral("Locate Brisel Content..."), chosen, &types, 0, nullptr);
    const bool any = chosen.getCount() > 0;
    // The list records every archive mounted meanwhile.
    if (archiveList) archiveList->incRef();
    std::string failed;
    for (int32_t i = 0; i < chosen.getCount(); ++i) {
        FNPath* file = chosen.at(i);
        FTypes::String token;
        if (!fileSystem->mountArchive(file, token, false)) {
            if (!failed.empty()) failed += ", ";
            failed += file->getName() ? file->getName() : "";
        }
        file->decRef();
    }
    if (archiveList) archiveList->decRef();
    // A file that is no content archive must not vanish without a word.
    if (!failed.empty()) {
        char text[1200];
        std::snprintf(text, sizeof text, translateLiteral("Cannot open content file %s!"), failed.c_str());
        UAlert::show(text);
    }
    return any;
}

// ---------------------------------------------------------------- folders

ArchiveFolder::ArchiveFolder(BrowserNode* parent, FPath* path)
    : FolderNode(parent, path, nullptr)
{
}

FFileArchive* ArchiveFolder::getArchive() const
{
    auto* p = cmCast<ArchiveFolder>(getParent());
    return p ? p->getArchive() : nullptr;
}

void ArchiveFolder::getArchivePath(FTypes::String& out) const
{
    out = "";
    if (path) path->getFullPath(out);
}

const char* ArchiveFolder::getMountName() const
{
    auto* p = cmCast<ArchiveFolder>(getParent());
    return p ? p->getMountName() : "";
}

void ArchiveFolder::getSubNodes(CmContainer& out)
{
    FFileArchive* archive = getArchive();
    if (!archive) return;
    FTypes::String where;
    getArchivePath(where);
    FPath folder(where.text() && *where.text() ? where.text() : "/", FPath::kFolder);
    FFileIterator* it = archive->newIterator(&folder, true);
    if (!it) return;
    CmLinkedList files;
    it->reset();
    for (FPath* entry = it->next(); entry; entry = it->next()) {
        if (entry->isFolder()) {
            out.add(new ArchiveFolder(this, static_cast<FPath*>(entry->clone())));
            continue;
        }
        FTypes::String text;
        entry->getFullPath(text);
        const char* inside = text.text() ? text.text() : "";
        while (*inside == '/') ++inside;
        auto* url = new FUrl("archive", getMountName(), inside);
        url->setKind(FPath::kFile);
        if (BrowserNode* node = createNodeForPath(this, url)) files.add(node);
        url->release();
    }
    delete it;
    for (int32_t i = 0; i < files.getCount(); ++i) out.add(files.at(i));
    files.removeAll();
}

// ---------------------------------------------------------------- roots

ArchiveRoot::ArchiveRoot(BrowserNode* parent, FPath* path)
    : ArchiveFolder(parent, path)
    , archiveList(ArchiveInfoCache::get(false))
{
    mount();
    updateName();
    if (FVstFileSystem* fileSystem = archiveNodesFileSystem()) {
        fileSystem->addListener(this);
        listening = true;
    }
}

ArchiveRoot::ArchiveRoot(const ArchiveRoot& other)
    : ArchiveFolder(other)
    , archiveList(other.archiveList)
    , mountName(other.mountName)
{
    if (archiveList) archiveList->incRef();
}

ArchiveRoot::~ArchiveRoot()
{
    if (listening)
        if (FVstFileSystem* fileSystem = archiveNodesFileSystem()) fileSystem->removeListener(this);
    if (archiveList) archiveList->decRef();
}

int32_t ArchiveRoot::queryInterface(const FUID& id, void** object)
{
    if (id == IImportItem::iid) {
        addRef();
        *object = static_cast<IImportItem*>(this);
        return kResultOk;
    }
    if (id == IArchiveCategoryTest::iid) {
        addRef();
        *object = static_cast<IArchiveCategoryTest*>(this);
        return kResultOk;
    }
    return BrowserNode::queryInterface(id, object);
}

bool ArchiveRoot::mount()
{
    FVstFileSystem* fileSystem = archiveNodesFileSystem();
    if (!fileSystem || !cmCast<FNPath>(path)) return false;
    busy = true;
    FTypes::String token;
    const bool ok = fileSystem->mountArchive(path, token, false);
    busy = false;
    if (ok) mountName = token.text() ? token.text() : "";
    return ok;
}

bool ArchiveRoot::unmount()
{
    if (mountName.empty()) return true;
    FVstFileSystem* fileSystem = archiveNodesFileSystem();
    if (!fileSystem) return false;
    busy = true;
    const bool ok = fileSystem->unmountArchive(mountName.c_str(), true, true);
    busy = false;
    if (ok) {
        if (AutoBrowseDB* db = AutoBrowseDB::instance()) {
            FUrl url("archive", mountName.c_str(), "");
            url.setKind(FPath::kFolder);
            db->removeEntry(&url);
        }
        mountName.clear();
    }
    return ok;
}

ArchiveInfo* ArchiveRoot::getDescription() const
{
    return archiveList && path ? archiveList->findByPath(path) : nullptr;
}

void ArchiveRoot::updateName()
{
    ArchiveInfo* description = getDescription();
    FTypes::String friendly;
    if (description) description->getValue(friendly, "FriendlyName");
    std::string text = friendly.text() ? friendly.text() : "";
    if (!mountName.empty()) {
        if (text.empty()) text = archiveNodesUrlText(mountName, nullptr);
    } else {
        if (text.empty()) text = path && path->getName() ? path->getName() : "???";
        // Without the broken icon the name must tell.
        if (!browserSkinHasIcon("icon.qzb.broken")) text += " (!)";
    }
    setName(text.c_str());
}

void ArchiveRoot::update()
{
    updateName();
    if (RootNode* root = getRoot()) root->folderChanged(this);
}

UBitmap* ArchiveRoot::getIcon() const
{
    if (mountName.empty())
        if (UBitmap* broken = browserSkinIcon("icon.qzb.broken")) return broken;
    if (ArchiveInfo* description = getDescription())
        if (auto* own = cmCast<UBitmap>(description->getBitmap("archive-icon"))) return own;
    return browserSkinIcon("icon.qzb");
}

FFileArchive* ArchiveRoot::getArchive() const
{
    FVstFileSystem* fileSystem = archiveNodesFileSystem();
    return fileSystem && !mountName.empty() ? fileSystem->getMountedArchive(mountName.c_str()) : nullptr;
}

void ArchiveRoot::getSubNodes(CmContainer& out)
{
    if (getParent() && getParent()->isTypeOf("ArchiveListNode")) {
        if (mountName.empty()) return;
        listFolderRows(this, out);
        return;
    }
    ArchiveFolder::getSubNodes(out);
}

const char* ArchiveRoot::getTypeName() const
{
    const char* name = BrowserFileTypes::content().getName();
    return name ? name : "";
}

bool ArchiveRoot::getInfo(FTypes::String& out)
{
    ArchiveInfo* description = getDescription();
    if (description && description->isValid()) {
        FTypes::String friendly, shortName, maker;
        description->getValue(friendly, "FriendlyName");
        description->getValue(shortName, "ShortName");
        description->getValue(maker, "Manufacturer");
        char text[600];
        std::snprintf(text, sizeof text, "Name: %s (%s) Man.: %s", friendly.text() ? friendly.text() : "",
            shortName.text() ? shortName.text() : "", maker.text() ? maker.text() : "");
        out = text;
        return true;
    }
    return getFileInfo(out);
}

bool ArchiveRoot::addInfoMenuItems(UContextMenu& menu)
{
    ArchiveInfo* description = getDescription();
    if (!description || !description->isValid()) return false;
    FTypes::String friendly;
    description->getValue(friendly, "FriendlyName");
    char text[300];
    std::snprintf(text, sizeof text, translateLiteral("About %s"), friendly.text() ? friendly.text() : "");
    menu.addItem(text, kTagAbout, this);
    menu.addItem("~-~");
    return true;
}

void ArchiveRoot::addMenuItems(UContextMenu& menu)
{
    if (cmCast<ArchiveListNode>(getParent())) {
        UMenuItem* item = menu.addItem(translateLiteral("Remove from Brisel Content"), kTagRemove, this);
        FVstFileSystem* fileSystem = archiveNodesFileSystem();
        const bool inUse = !mountName.empty() && fileSystem && fileSystem->isArchiveInUse(mountName.c_str());
        if (item && inUse) item->setEnabled(false);
    }
    menu.addItem("~-~");
}

int32_t ArchiveRoot::receiveMessage(FMessage* message)
{
    if (!message) return 0;
    if (message->isName("MenuSelect")) {
        switch (message->getInt("Tag")) {
        case kTagAbout:
            if (ArchiveInfo* description = getDescription(); description && description->isValid())
                showArchiveAbout(archiveList, translateLiteral("About Brisel Content..."), description);
            break;
        case kTagUnmount:
            if (unmount()) update();
            break;
        case kTagMount:
            if (mount()) {
                if (AutoBrowseDB::instance()) scanNewContentArchives();
                update();
            }
            break;
        case kTagRemove:
            if (cmCast<ArchiveListNode>(getParent()) && gMessenger) {
                auto* post = new FMessage("removeArchive");
                post->setObject("ArchiveRoot", this, 0);
                gMessenger->post(static_cast<CmObject*>(getParent()), post);
            }
            break;
        default: break;
        }
        return 1;
    }
    if (message->isName("Vst File System Changed")) {
        if (busy) return 1;
        const char* token = message->getString("token");
        if (!token || !*token || mountName != token) return 1;
        update();
        return 1;
    }
    return 0;
}

bool ArchiveRoot::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    for (int32_t i = 0; i < pending.getCount(); ++i)
        if (pending.at(i) != static_cast<CmObject*>(this)) rest.add(pending.at(i));
    FFileArchive* archive = getArchive();
    if (!archive) return false;
    FPath all("/all.fxb", FPath::kFile);
    if (!archive->fileExists(&all)) return false;
    auto* url = new FUrl("archive", mountName.c_str(), "all.fxb");
    url->setKind(FPath::kFile);
    BrowserNode* node = createNodeForPath(this, url);
    url->release();
    if (!node) return false;
    bool result = false;
    if (IImportItem* item = queryImportItem(node)) {
        CmLinkedList list;
        list.add(node);
        item->performImport(list, rest, options);
        list.removeAll();
        item->release();
        result = true;
    }
    node->release();
    return result;
}

bool ArchiveRoot::hasCategory(int16_t category, int16_t subcategory)
{
    ArchiveInfo* description = getDescription();
    if (!path || !description) return true;
    VsPatchCategory pair;
    pair.category = category;
    pair.subcategory = subcategory;
    return description->hasCategory(pair);
}
