// The native file system's file dialogs and the folders they remember.
#include "framework/core/fdefaults.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "platform/dialogs/dialogs.h"

#include <atomic>

namespace {

// These numbers are cast unchanged to platform::dialogs::FileDialogKind, so they have to keep in
// step with that enum.
enum : int32_t {
    kDialogOpenFile = 0,
    kDialogOpenFiles = 1,
    kDialogSaveFile = 2,
    kDialogChooseFolder = 3,
    kDialogChooseOrCreateFolder = 4,
};

// Stored folders are found again by these exact texts; after a change here the ones saved so far
// are no longer read.
const char* const kGlobalDefaultKey = "Global Default";
const char* const kRememberedKeyBefore = "Default Path for \".";
const char* const kRememberedKeyAfter = "\" Files";

// Per-type folders are loaded into and stored from this one path. Never
// destroyed: dialogs may run while the process ends.
FNPath& rememberedFolder()
{
    static FNPath* path = new FNPath(FPath::kFolder);
    return *path;
}

// A null list, a negative index or an index at or past the count gives null, which fileDialog
// takes as having no type and so no remembered folder.
FFileType* dialogsTypeAt(const CmTContainer<FFileType*>* types, int16_t index)
{
    if (!types || index < 0 || index >= types->getCount())
        return nullptr;
    return const_cast<CmTContainer<FFileType*>*>(types)->at(index);
}

// The text is copied into a std::string because the native path it comes from ends with this
// function. A null start gives an empty text.
std::string dialogsStartText(const FNPath* start)
{
    if (!start)
        return {};
    FTypes::String text = start->getNativePath();
    return text.text();
}

bool fileSystemStartup()
{
    return FNFileSystem::startup();
}

FInitializer fileSystemHook(&fileSystemStartup, "FNFileSystem");

} // namespace

FTypes::String FNFileSystem::rememberedFolderKey(const FFileType& type)
{
    // The extension txt gives the key: Default Path for ".txt" Files.
    FTypes::String key(kRememberedKeyBefore);
    key.append(type.getExtension());
    key.append(kRememberedKeyAfter);
    return key;
}

// Picks the start folder, runs the dialog and writes the folder of the choice back. A given FNPath
// wins and is itself updated; otherwise the type at typeIndex selects a remembered folder, and
// without a type none is kept. Both results and first are optional and receive new path objects
// that pass to the caller. When nothing is chosen the answer is 0 and results, first and the given
// folder stay as they were.
int32_t FNFileSystem::fileDialog(int32_t kind, const char* title, const CmTContainer<FFileType*>* types,
                                 int16_t typeIndex, FPath* startFolder, CmTContainer<FNPath*>* results, FPath** first,
                                 CmObject* accessory, int32_t accessoryValue, CmObject* parentWindow)
{
    FNPath* given = cmCast<FNPath>(startFolder);
    FNPath* start = given;
    // Stays empty unless a type supplies the folder; the end of the function reads an empty key as
    // nothing to store.
    FTypes::String key;
    if (!given) {
        if (FFileType* type = dialogsTypeAt(types, typeIndex)) {
            // The key is in use once a type is found, stored folder or not.
            key = rememberedFolderKey(*type);
            if (rememberedFolder().loadDefaultPath(key.text()))
                start = &rememberedFolder();
        }
    }
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind(kind);
    request.title = translateLiteral(title);
    if (types) {
        CmTIterator<FFileType*>* it = types->newIterator();
        while (!it->isDone()) {
            FFileType* t = it->next();
            if (t)
                request.filters.push_back({ t->getName(), t->getExtension(), t->getMacType() });
        }
        delete it;
    }
    request.defaultFilter = typeIndex;
    request.startFolder = dialogsStartText(start);
    request.accessory = accessory;
    request.accessoryValue = accessoryValue;
    request.parentWindow = parentWindow;
    std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty())
        return 0;
    if (results) {
        for (const std::string& c : chosen)
            results->add(new FNPath(c.c_str(), FPath::kFile));
    }
    FNPath firstPath(chosen.front().c_str(), FPath::kFile);
    if (first)
        *first = new FNPath(firstPath);
    FNPath* folderObject = given ? given : (key.isEmpty() ? nullptr : &rememberedFolder());
    if (folderObject) {
        // The chosen file is turned into its folder: /music/x.txt is assigned and ascend() leaves
        // /music. With several files the first one decides.
        folderObject->assign(firstPath);
        folderObject->ascend();
        if (!key.isEmpty())
            folderObject->storeDefaultPath(key.text());
    }
    return int32_t(chosen.size());
}

FPath* FNFileSystem::chooseFileOfType(const char* title, const FFileType* type, FPath* startFolder,
                                      CmObject* accessory, int32_t accessoryValue)
{
    // The list can live on the stack because the dialog has finished when chooseFile returns. A
    // null type leaves it empty, so index 0 finds no type and no folder is remembered.
    CmTLinkedList<FFileType*> types;
    if (type)
        types.append(const_cast<FFileType*>(type));
    return chooseFile(title, &types, 0, cmCast<FNPath>(startFolder), accessory, accessoryValue, nullptr);
}

FPath* FNFileSystem::chooseFile(const char* title, const CmTContainer<FFileType*>* types, int16_t typeIndex,
                                FPath* startFolder, CmObject* accessory, int32_t accessoryValue,
                                CmObject* parentWindow)
{
    // Preset to null because fileDialog writes it only after a choice.
    FPath* first = nullptr;
    fileDialog(kDialogOpenFile, title, types, typeIndex, startFolder, nullptr, &first, accessory, accessoryValue,
               parentWindow);
    return first;
}

int32_t FNFileSystem::chooseFiles(const char* title, CmTContainer<FNPath*>& results,
                                  const CmTContainer<FFileType*>* types, int16_t typeIndex, FPath* startFolder,
                                  CmObject* accessory, int32_t accessoryValue, CmObject* parentWindow)
{
    // New paths are added behind whatever results already holds; the answer is the number chosen,
    // 0 for none.
    return fileDialog(kDialogOpenFiles, title, types, typeIndex, startFolder, &results, nullptr, accessory,
                      accessoryValue, parentWindow);
}

FPath* FNFileSystem::chooseSaveFileOfType(const char* title, const FFileType* type, FPath* startFolder,
                                          CmObject* accessory, int32_t accessoryValue, CmObject* parentWindow)
{
    CmTLinkedList<FFileType*> types;
    if (type)
        types.append(const_cast<FFileType*>(type));
    return chooseSaveFile(title, &types, 0, cmCast<FNPath>(startFolder), accessory, accessoryValue, parentWindow);
}

FPath* FNFileSystem::chooseSaveFile(const char* title, const CmTContainer<FFileType*>* types, int16_t typeIndex,
                                    FPath* startFolder, CmObject* accessory, int32_t accessoryValue,
                                    CmObject* parentWindow)
{
    FPath* first = nullptr;
    fileDialog(kDialogSaveFile, title, types, typeIndex, startFolder, nullptr, &first, accessory, accessoryValue,
               parentWindow);
    return first;
}

// Without a given FNPath the dialog starts in currentFolder, and since start is updated on
// success, such a choice also moves currentFolder, the folder that storeCurrentFolder saves.
FPath* FNFileSystem::folderDialog(int32_t kind, const char* title, FPath* startFolder)
{
    FNPath* start = cmCast<FNPath>(startFolder);
    if (!start)
        start = currentFolder;
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind(kind);
    request.title = translateLiteral(title);
    request.startFolder = dialogsStartText(start);
    std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty())
        return nullptr;
    auto* folder = new FNPath(chosen.front().c_str(), FPath::kFolder);
    // The dialog may answer a folder that does not exist yet. Only the create kind then makes it;
    // the plain kind gives up and returns null.
    bool ok = folderExists(folder) || (kind == kDialogChooseOrCreateFolder && createFolder(folder));
    if (!ok) {
        folder->release();
        return nullptr;
    }
    folder->setKind(FPath::kFolder);
    // Done only after the folder is known to exist, so a failed choice leaves the start folder
    // alone.
    start->assign(*folder);
    return folder;
}

FPath* FNFileSystem::chooseFolder(const char* title, FPath* startFolder)
{
    return folderDialog(kDialogChooseFolder, title, startFolder);
}

FPath* FNFileSystem::chooseOrCreateFolder(const char* title, FPath* startFolder)
{
    return folderDialog(kDialogChooseOrCreateFolder, title, startFolder);
}

// Runs as a plain hook without an object, hence the way through gFileSystem, which is null once
// the process's file system has ended.
void FNFileSystem::loadCurrentFolder()
{
    if (gFileSystem)
        gFileSystem->currentFolder->loadDefaultPath(kGlobalDefaultKey);
}

void FNFileSystem::storeCurrentFolder()
{
    if (gFileSystem)
        gFileSystem->currentFolder->storeDefaultPath(kGlobalDefaultKey);
}

bool FNFileSystem::startup()
{
    static std::atomic<bool> installed { false };
    // The pool is tested before the flag is exchanged: a call that comes before the pool exists
    // does not use up the flag, and a later call can still install the hooks. The exchange keeps
    // them from being added twice.
    if (gDefaultPool && !installed.exchange(true)) {
        addDefaultsLoadedHook(&FNFileSystem::loadCurrentFolder);
        addDefaultsSaveHook(&FNFileSystem::storeCurrentFolder);
    }
    return true;
}
