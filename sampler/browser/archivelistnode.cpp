/*
 * Shows the content archives as a browser branch, either one ArchiveRoot per path in the shared
 * archive list or one ArchiveCategoryNode per category in the file database. The showCategories
 * flag picks the view; the constructor reads it from the preferences and the destructor writes it
 * back. Menu commands and the removal posted by an ArchiveRoot arrive in receiveMessage, which
 * changes the state first and then tells the root node that folders changed.
 */
#include "sampler/browser/archivelistnode.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "sampler/browser/archivenodes.h"
#include "sampler/browser/archivenodesshared.h"
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/browsericons.h"
#include "sampler/browserbase/browserfiletypes.h"
#include "sampler/files/archiveinfocache.h"
#include "sampler/files/fvstfilesystem.h"

#include <atomic>
#include <cstdio>

ArchiveListNode::ArchiveListNode(BrowserNode* parent, const char* settingsGroup)
    : BrowserNode(parent, "Brisel Content")
    , archiveList(ArchiveInfoCache::get(false))
    , settingsGroup(settingsGroup ? settingsGroup : "")
{
    if (FVstFileSystem* fileSystem = archivenodes::archiveNodesFileSystem()) {
        // The known archives are mounted once per process, by the first node built while the file
        // system exists. The flag is set before the call, so a node built during the mounting does
        // not start it again.
        static bool mounted = false;
        if (!mounted) {
            mounted = true;
            fileSystem->mountAllKnown();
        }
    }
    // Without a preferences pool or a group name the 1 stands, and categories are shown.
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
    // The copy shares the list, and as its destructor drops a reference too, it needs one of its
    // own.
    if (archiveList) archiveList->incRef();
}

ArchiveListNode::~ArchiveListNode()
{
    if (archiveList) archiveList->decRef();
    // A "removeArchive" message from a child may still be waiting for this node and must not
    // arrive after its end. The cast goes through CmObject, the base ArchiveRoot names as the
    // target when it posts.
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
            // The root takes over the clone's reference and tries to mount the archive in its
            // constructor.
            auto* root = new ArchiveRoot(this, static_cast<FPath*>(path->clone()));
            // An empty mount name means the mounting failed; such a root is dropped and not
            // listed.
            if (*root->getMountName() == 0)
                root->release();
            else
                out.add(root);
        }
        paths.removeAll();
    }
    // Asked for last, when the roots built above have already mounted their archives.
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
            // The tree is told of a change as soon as files were chosen, even if some failed to
            // mount; a cancelled dialog changes nothing.
            if (locateContent())
                if (RootNode* root = getRoot()) root->folderChanged(nullptr);
            break;
        case kTagAbout: showArchiveAbout(archiveList, translateLiteral("About Brisel Content..."), nullptr); break;
        case kTagShowCategories:
            if (auto* item = cmCast<UMenuItem>(message->getObject("MenuItem"))) {
                // The item was checked from the old flag when the menu was built, so its opposite
                // is the new choice.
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
        // The entry leaves the list only after the unmounting succeeded. A root that is not
        // mounted counts as unmounted, so it can be removed as well.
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
    FVstFileSystem* fileSystem = archivenodes::archiveNodesFileSystem();
    if (!files || !fileSystem) return false;
    CmTLinkedList<FFileType*> types;
    types.append(&BrowserFileTypes::content());
    CmTLinkedList<FNPath*> chosen;
    files->chooseFiles(translateLiteral("Locate Brisel Content..."), chosen, &types, 0, nullptr);
    // Taken from the choice, not from the mounting, because this is what the caller gets back.
    const bool any = chosen.getCount() > 0;
    // The list records every archive mounted meanwhile.
    if (archiveList) archiveList->incRef();
    std::string failed;
    for (int32_t i = 0; i < chosen.getCount(); ++i) {
        FNPath* file = chosen.at(i);
        FTypes::String token;
        // One bad file does not stop the others; the failed names are joined with commas for a
        // single alert after the loop.
        if (!fileSystem->mountArchive(file, token, false)) {
            if (!failed.empty()) failed += ", ";
            failed += file->getName() ? file->getName() : "";
        }
        // Each chosen path carries a reference that is given back here, mounted or not.
        file->decRef();
    }
    if (archiveList) archiveList->decRef();
    // A file that is no content archive must not vanish without a word.
    if (!failed.empty()) {
        char text[1200];
        // The translated text serves as the format, so a translation must keep exactly one %s. A
        // long row of names is cut to fit the buffer.
        std::snprintf(text, sizeof text, translateLiteral("Cannot open content file %s!"), failed.c_str());
        UAlert::show(text);
    }
    return any;
}
