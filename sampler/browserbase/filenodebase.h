/*
 * Gives a node base the behaviour of a file or folder: its name and icon follow from a path, and
 * it gains an info text and the file commands of the context menu. The node holds a reference to
 * the path until its destructor runs, and looks the icon up only when asked for it. Menu entries
 * carry tags that come back as "MenuSelect" messages, and the work behind them goes through the
 * functions of getFileNodeOperations, any of which may be unset.
 */
#pragma once
// The member definitions of FileNodeBase, for node classes of other layers
// that put file-node behaviour over their own node bases: include this in
// the .cpp that instantiates FileNodeBase<TheirBase>.
#include "sampler/browserbase/browsernode.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/files/ffilearchive.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/uicondict.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/pluginui/vstplugineditor.h"

#include <memory>

// The path's reference is taken over: nothing is added here, yet the destructor releases one. The
// icon stays the caller's and gets a reference of its own. A null path gives an empty name.
template <class Base>
FileNodeBase<Base>::FileNodeBase(BrowserNode* parent, FPath* path, UBitmap* icon)
    : Base(parent, path ? path->getName() : "")
    , path(path)
    , icon(icon)
{
    if (icon)
        icon->incRef();
}

template <class Base>
FileNodeBase<Base>::FileNodeBase(BrowserNode* parent, FPath* path)
    : Base(parent, path ? path->getName() : "")
    , path(path)
{
    updateIcon();
}

template <class Base>
FileNodeBase<Base>::FileNodeBase(const FileNodeBase& other)
    : Base(other)
    , path(other.path)
    , icon(other.icon)
    , iconPending(other.iconPending)
{
    if (path)
        path->incRef();
    if (icon)
        icon->incRef();
}

template <class Base>
FileNodeBase<Base>::~FileNodeBase()
{
    if (path)
        path->decRef();
    if (icon)
        icon->decRef();
}

template <class Base>
const char* FileNodeBase<Base>::getTypeName() const
{
    if (path == nullptr)
        return "File";
    const char* typeName = path->getFileType().getName();
    return typeName ? typeName : "";
}

template <class Base>
UBitmap* FileNodeBase<Base>::getIcon() const
{
    if (iconPending) {
        // Cleared before the lookup, so a path that yields no icon is not looked up again on each
        // call, only after the next updateIcon.
        iconPending = false;
        UIconDict* dict = UIconDict::get();
        if (dict && path)
            icon = dict->getIconForPath(path, 0);
    }
    return icon;
}

template <class Base>
void FileNodeBase<Base>::updateIcon()
{
    if (icon)
        icon->decRef();
    icon = nullptr;
    iconPending = true;
}

// Fills in the name and, on a second line, the size if it is known. Only files qualify, on disk or
// in a mounted archive; otherwise the result is false and out stays untouched.
template <class Base>
bool FileNodeBase<Base>::getFileInfo(FTypes::String& out)
{
    FPath* p = this->getPath();
    if (p == nullptr)
        return false;
    FFileSystem* fileSystem = nullptr;
    // Declared outside the branches because asked may point to it until getSize has run. Paths are
    // reference counted, hence the deleter that calls decRef.
    std::unique_ptr<FPath, void (*)(FPath*)> inArchive(nullptr, [](FPath* x) { x->decRef(); });
    FPath* asked = p;
    if (p->isKindOf("FNPath") && p->isFile()) {
        fileSystem = gFileSystem;
    } else if (FUrl* url = cmCast<FUrl>(p)) {
        if (url->getProtocol().compare("archive", 2) != 0 || !url->isFile())
            return false;
        FVstFileSystem* vst = getFileSystem();
        FFileArchive* archive = vst ? vst->getMountedArchive(url->getHost().text()) : nullptr;
        if (archive == nullptr)
            return false;
        // Paths inside the archive start with a slash that the URL's file part lacks: "Kits/a.wav"
        // is asked for as "/Kits/a.wav".
        FTypes::String inner("/");
        inner.append(url->getFile());
        inArchive.reset(new FPath(inner.text(), url->getKind()));
        asked = inArchive.get();
        fileSystem = archive;
    } else {
        return false;
    }
    out = p->getName();
    // -1 stands for an unknown size and leaves just the name; an empty file still gets its size
    // line.
    int64_t size = fileSystem ? fileSystem->getSize(asked) : -1;
    if (size >= 0) {
        FTypes::String sizeText;
        formatSizeText(sizeText, size);
        out.append('\n');
        out.append(sizeText);
    }
    return true;
}

template <class Base>
FPath* FileNodeBase<Base>::getNativePath() const
{
    FPath* p = this->getPath();
    return p && p->isKindOf("FNPath") ? p : nullptr;
}

template <class Base>
void FileNodeBase<Base>::addFileMenuItems(UContextMenu& menu)
{
    FPath* native = getNativePath();
    if (native == nullptr)
        return;
    menu.addItem(translateLiteral("New Folder"), kTagNewFolder, this);
    // A root can take a new folder but is offered neither deletion nor renaming.
    if (!native->isRoot()) {
        menu.addItem(translateLiteral("Delete from Disk"), kTagDelete, this);
        menu.addItem(translateLiteral("Rename"), kTagRename, this);
    }
    menu.addItem(UMenu::kSeparatorTitle);
}

// A known tag counts as handled (1) even when its operation is unset or the node has no native
// path. Other tags and messages go on to Base.
template <class Base>
int32_t FileNodeBase<Base>::onMenuCommand(FMessage* message)
{
    if (message == nullptr || !message->isName("MenuSelect"))
        return Base::receiveMessage(message);
    const FileNodeOperations& operations = getFileNodeOperations();
    switch (message->getInt("Tag")) {
    case kTagDelete:
        // The page passes it to the view showing the selection, whose delete
        // comes back through deleteNodes.
        if (gCommandManager)
            if (GCommand* command = gCommandManager->findCommand("Edit", "Delete"))
                command->execute(0);
        return 1;
    case kTagNewFolder:
        if (operations.makeNewFolder && getNativePath())
            operations.makeNewFolder(this);
        return 1;
    case kTagRename:
        if (operations.renameFile && getNativePath() && !getNativePath()->isRoot())
            operations.renameFile(this);
        return 1;
    default:
        return Base::receiveMessage(message);
    }
}

template <class Base>
void FileNodeBase<Base>::deleteNodes(CmContainer& pending, CmContainer& deleted, CmContainer& passedOn)
{
    if (auto fn = getFileNodeOperations().deleteFromDisk)
        fn(pending, deleted, passedOn);
    else
        Base::deleteNodes(pending, deleted, passedOn);
}
