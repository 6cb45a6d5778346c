/*
 * Represents one content archive as the top folder of its tree. The constructor mounts the archive
 * and keeps the token it gets as mountName; an empty mountName marks an archive that is not
 * mounted, and name, icon and children follow from that. Folders below reach the archive through
 * getArchive, whose climb ends here. File system notices come in through receiveMessage, while the
 * busy flag holds back those raised during the root's own mounting and unmounting. Removal is left
 * to the parent ArchiveListNode, which gets a posted message.
 */
#include "sampler/browser/archiveroot.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/files/ffilearchive.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "sampler/browser/archivenodes.h"
#include "sampler/browser/archivenodesshared.h"
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/autobrowsenode.h"
#include "sampler/browser/browsericons.h"
#include "sampler/browserbase/browserfiletypes.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/archiveinfocache.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vspatchcategory.h"

#include <atomic>
#include <cstdio>

namespace {

std::string archiveNodesUrlText(const std::string& mountName, const char* inside)
{
    return "archive://" + mountName + (inside && *inside ? std::string("/") + inside : std::string());
}

} // namespace

ArchiveRoot::ArchiveRoot(BrowserNode* parent, FPath* path)
    : ArchiveFolder(parent, path)
    , archiveList(ArchiveInfoCache::get(false))
{
    // Mounting comes first because updateName words the name by whether mountName is set.
    mount();
    updateName();
    if (FVstFileSystem* fileSystem = archivenodes::archiveNodesFileSystem()) {
        fileSystem->addListener(this);
        // Remembered so that the destructor takes back just a registration that was made.
        listening = true;
    }
}

// The copy takes the mount name over without mounting again, and it does not register with the
// file system, so it gets no change notices.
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
        if (FVstFileSystem* fileSystem = archivenodes::archiveNodesFileSystem()) fileSystem->removeListener(this);
    if (archiveList) archiveList->decRef();
}

int32_t ArchiveRoot::queryInterface(const FUID& id, void** object)
{
    // Each interface is a base with an address of its own, so the pointer must be cast to the one
    // asked for. The reference added here belongs to the caller, who releases it as performImport
    // does.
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
    FVstFileSystem* fileSystem = archivenodes::archiveNodesFileSystem();
    if (!fileSystem || !cmCast<FNPath>(path)) return false;
    // The file system may notify this listener before mountArchive returns, when mountName is not
    // yet current; the flag makes receiveMessage pass over that notice.
    busy = true;
    FTypes::String token;
    const bool ok = fileSystem->mountArchive(path, token, false);
    busy = false;
    // After a failure mountName keeps the value it had.
    if (ok) mountName = token.text() ? token.text() : "";
    return ok;
}

bool ArchiveRoot::unmount()
{
    // Nothing mounted counts as success, which lets ArchiveListNode remove an archive that could
    // not be opened.
    if (mountName.empty()) return true;
    FVstFileSystem* fileSystem = archivenodes::archiveNodesFileSystem();
    if (!fileSystem) return false;
    busy = true;
    const bool ok = fileSystem->unmountArchive(mountName.c_str(), true, true);
    busy = false;
    if (ok) {
        // The database entry is found by the mount name, so it has to go before mountName is
        // cleared. The empty inside part makes the URL name the archive's top folder.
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
    // Looked up afresh on each call, so the node holds no pointer into the list; null without a
    // list or a path.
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
    // The name is renewed first, so whoever reacts to the folder change already reads the new one.
    updateName();
    if (RootNode* root = getRoot()) root->folderChanged(this);
}

UBitmap* ArchiveRoot::getIcon() const
{
    // For an archive that is not mounted the broken icon goes before the archive's own. If the
    // skin lacks it, the choice goes on as for a mounted one.
    if (mountName.empty())
        if (UBitmap* broken = browserSkinIcon("icon.qzb.broken")) return broken;
    if (ArchiveInfo* description = getDescription())
        if (auto* own = cmCast<UBitmap>(description->getBitmap("archive-icon"))) return own;
    return browserSkinIcon("icon.qzb");
}

FFileArchive* ArchiveRoot::getArchive() const
{
    FVstFileSystem* fileSystem = archivenodes::archiveNodesFileSystem();
    // An empty mountName gives null, which getSubNodes and performImport take as nothing to list
    // or import.
    return fileSystem && !mountName.empty() ? fileSystem->getMountedArchive(mountName.c_str()) : nullptr;
}

void ArchiveRoot::getSubNodes(CmContainer& out)
{
    // Directly below the list node the children come from listFolderRows; under other parents the
    // archive itself is read. A root that is not mounted stays empty both ways.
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
    // Without a valid description the plain file information is given instead. Missing values
    // print as empty text, and overlong ones are cut at the end of the buffer.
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
    // False means that nothing was added to the menu, not even the separator.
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
        FVstFileSystem* fileSystem = archivenodes::archiveNodesFileSystem();
        // An archive in use keeps its menu item, but disabled; one that is not mounted can be
        // removed at once.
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
            // The description is fetched again, as the list may have changed since the menu was
            // built.
            if (ArchiveInfo* description = getDescription(); description && description->isValid())
                showArchiveAbout(archiveList, translateLiteral("About Brisel Content..."), description);
            break;
        case kTagUnmount:
            if (unmount()) update();
            break;
        case kTagMount:
            if (mount()) {
                // The scan is asked for before the update, so it has been started by the time the
                // tree hears of the change.
                if (AutoBrowseDB::instance()) scanNewContentArchives();
                update();
            }
            break;
        case kTagRemove:
            if (cmCast<ArchiveListNode>(getParent()) && gMessenger) {
                auto* post = new FMessage("removeArchive");
                post->setObject("ArchiveRoot", this, 0);
                // Posting lets this handler return before the parent acts; the parent's folder
                // change may drop this very node.
                gMessenger->post(static_cast<CmObject*>(getParent()), post);
            }
            break;
        default: break;
        }
        return 1;
    }
    if (message->isName("Vst File System Changed")) {
        // Whoever set the flag refreshes the tree afterwards, once mountName has its new value.
        if (busy) return 1;
        const char* token = message->getString("token");
        // Notices about other archives are passed over. An empty token is refused first, so a root
        // that is not mounted never matches by its empty mountName.
        if (!token || !*token || mountName != token) return 1;
        update();
        return 1;
    }
    return 0;
}

bool ArchiveRoot::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    // The other items are handed on before anything can fail, so they reach rest even when this
    // archive cannot be imported.
    for (int32_t i = 0; i < pending.getCount(); ++i)
        if (pending.at(i) != static_cast<CmObject*>(this)) rest.add(pending.at(i));
    FFileArchive* archive = getArchive();
    if (!archive) return false;
    // The archive imports through its "all.fxb" bank. The archive is asked with a leading slash,
    // while the URL below takes the inside path without one.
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
        // The importer gets a list holding just its own node; the items already moved to rest do
        // not pass through it again.
        list.add(node);
        item->performImport(list, rest, options);
        list.removeAll();
        item->release();
        result = true;
    }
    // Gives back the reference from createNodeForPath, with or without an importer found.
    node->release();
    return result;
}

bool ArchiveRoot::hasCategory(int16_t category, int16_t subcategory)
{
    ArchiveInfo* description = getDescription();
    // Without a description the categories are unknown, and the archive then passes the filter so
    // that it does not vanish from the browser.
    if (!path || !description) return true;
    VsPatchCategory pair;
    pair.category = category;
    pair.subcategory = subcategory;
    return description->hasCategory(pair);
}
