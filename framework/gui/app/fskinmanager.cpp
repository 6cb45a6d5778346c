/*
 * Keeps the list of skin packs an application can choose from, along with the current and the
 * default one. A scan walks the skin folders, turns each candidate into a path to its file, and
 * adds it once its header has been read and fits the application. The menu carries list indices as
 * tags; receiveMessage turns a chosen tag back into a pack and posts a second message that does
 * the loading. The list owns a reference to each pack, while the current pack is only a pointer
 * into that list.
 */
#include "framework/gui/app/fskinmanager.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"
#include "framework/files/ffileiterator.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/uskinloader.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/ustringvalue.h"

#include <cstdio>
#include <memory>

// Menu building and menu messages go through this pointer, and both cope with null.
FSkinManager* gSkinManager = nullptr;

namespace {

bool skinPathExists(FPath* path)
{
    return gFileSystem && path && gFileSystem->fileExists(path);
}

// A skin pack of a native path, or null.
std::unique_ptr<FNPath> nativePathOf(const std::string& text)
{
    if (text.empty())
        return nullptr;
    return std::make_unique<FNPath>(text.c_str(), FPath::kFile);
}

} // namespace

FSkinManager::FSkinManager()
    : defaultSkin(new FNPath)
{
}

// Both managers share the packs, so each takes its own references. The default path is duplicated
// because a scan changes it in place.
FSkinManager::FSkinManager(const FSkinManager& other)
    : CmObject(other)
    , packs(other.packs)
    , current(other.current)
    , defaultSkin(new FNPath(*other.defaultSkin))
{
    for (FSkinPack* pack : packs)
        pack->addRef();
}

FSkinManager::~FSkinManager()
{
    for (FSkinPack* pack : packs)
        pack->release();
    packs.clear();
    current = nullptr;
    defaultSkin->release();
    // Only the manager the pointer names may clear it, so destroying a copy leaves it intact.
    if (gSkinManager == this)
        gSkinManager = nullptr;
}

bool FSkinManager::isSkinCandidate(const FPath* path)
{
    if (!path)
        return false;
    FTypes::String extension;
    // A file is judged by its extension alone; its content is checked later, in validateSkinPack.
    if (!path->isFolder() && path->getExtension(extension))
        return extension.compare("xml", 2) == 0 || extension.compare("krf", 2) == 0;
    if (!path->isFolder())
        return false;
    // Descending changes a path in place, so the test for skin.xml works on a clone.
    FPath* inner = path->clone();
    inner->descend("skin.xml", FPath::kFile);
    bool found = skinPathExists(inner);
    inner->release();
    return found;
}

// Reads the pack's header and decides whether the pack fits this application. A result of 0 fails
// silently even with report set, a negative one can show the error and its line, and a positive
// one goes on to the application check.
bool FSkinManager::validateSkinPack(FSkinPack* pack, bool report)
{
    auto* native = pack ? dynamic_cast<FNPath*>(pack->getPath()) : nullptr;
    if (!native)
        return false;
    FSkinHeader header;
    std::string errorText;
    int32_t errorLine = 0;
    int32_t read = USkinLoader::instance()->readSkinHeader(native->getNativePath().text(), header, errorText,
                                                           errorLine);
    if (read == 0)
        return false;
    char text[4096];
    if (read < 0) {
        if (report) {
            std::snprintf(text, sizeof(text), "Line %d", int(errorLine));
            UAlert::show(("Skin validation failed: " + errorText + "\n" + text).c_str());
        }
        return false;
    }
    bool valid = true;
    // A header that names no application suits every one. Otherwise the entry has to contain the
    // application's name, so one entry can list several, and an application without a name is
    // refused.
    if (header.application.present) {
        const char* application = gApplication ? gApplication->getName() : "";
        FTypes::String entry(header.application.text.c_str());
        valid = application && *application && entry.find(application, -1, 2) >= 0;
    }
    // The pack takes its details before the verdict is returned, so they are filled in even for a
    // skin meant for another application.
    pack->readInfo(header);
    if (!valid && report) {
        std::snprintf(text, sizeof(text), kInvalidForApplication, native->getName() ? native->getName() : "");
        UAlert::show(text);
    }
    return valid;
}

bool FSkinManager::containsSkin(const FPath* path) const
{
    FSkinPack probe(path);
    for (FSkinPack* pack : packs)
        if (pack->isEqual(&probe))
            return true;
    return false;
}

// Validates a throwaway pack, so the list stays unchanged whatever the answer.
bool FSkinManager::checkSkinFile(const FPath* path, bool report)
{
    auto* probe = new FSkinPack(path);
    bool valid = validateSkinPack(probe, report);
    probe->release();
    return valid;
}

bool FSkinManager::addSkinPack(const FPath* path)
{
    auto* pack = new FSkinPack(path);
    // A pack already listed counts as success and is not validated again, which makes repeated
    // scans harmless to the list.
    for (FSkinPack* known : packs)
        if (known->isEqual(pack)) {
            pack->release();
            return true;
        }
    if (!validateSkinPack(pack, false)) {
        pack->release();
        return false;
    }
    // The reference from construction passes to the list, so there is no release on this path.
    packs.push_back(pack);
    return true;
}

// Makes a pack current without validating it, and lists it first if it is new. A pack already
// known keeps its own details and the header is ignored.
void FSkinManager::setCurrentSkin(const FPath* path, const FSkinHeader* header)
{
    auto* pack = new FSkinPack(path);
    for (FSkinPack* known : packs)
        if (known->isEqual(pack)) {
            current = known;
            pack->release();
            return;
        }
    if (header)
        pack->readInfo(*header);
    packs.push_back(pack);
    current = pack;
}

FSkinPack* FSkinManager::getSkinPack(int32_t index) const
{
    return index >= 0 && index < getSkinCount() ? packs[size_t(index)] : nullptr;
}

UStringListValue* FSkinManager::getSkinTitles() const
{
    auto* titles = new UStringListValue;
    // Stays -1 when no listed pack is current, and then no selection is set.
    int32_t selected = -1;
    for (size_t i = 0; i < packs.size(); ++i) {
        titles->addString(packs[i]->getTitle().c_str());
        if (packs[i] == current)
            selected = int32_t(i);
    }
    if (selected >= 0)
        titles->setValue(selected);
    return titles;
}

UMenu* FSkinManager::createSkinsMenu(CmObject* target)
{
    auto* menu = new UMenu(translateLiteral("Skins"));
    if (!gSkinManager)
        return menu;
    UStringListValue* titles = gSkinManager->getSkinTitles();
    for (int32_t i = 0; i < gSkinManager->getSkinCount(); ++i) {
        // The index serves as the item's tag, and receiveMessage uses it to look up the pack, so
        // the list order must not change while the menu is in use.
        UMenuItem* item = menu->addItem(gSkinManager->getSkinPack(i)->getTitle().c_str(), i, target);
        if (item && gSkinManager->getSkinPack(i) == gSkinManager->getCurrentSkin())
            item->setChecked(true);
    }
    titles->release();
    return menu;
}

int32_t FSkinManager::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("MenuSelect")) {
        FSkinPack* pack = gSkinManager ? gSkinManager->getSkinPack(int32_t(message->getInt("Tag"))) : nullptr;
        if (pack) {
            // Loading is posted as a message of its own, so it doesn't run inside the handling of
            // the menu selection.
            auto* load = new FMessage("loadSkin");
            if (auto* native = dynamic_cast<FNPath*>(pack->getPath()))
                load->setObject("path", native, 2);
            if (gMessenger)
                gMessenger->post(this, load);
            else
                load->release();
        }
        return 1;
    }
    if (message->isName("loadSkin")) {
        auto* native = dynamic_cast<FNPath*>(message->getObject("path"));
        if (native && gApplication)
            gApplication->loadSkin(native->getNativePath().text(), true);
        return 0;
    }
    return 0;
}

void FSkinManager::scanFolder(FNPath& folder, const char* defaultSkinName)
{
    FNFileIterator entries(&folder, true);
    while (FPath* entry = entries.next()) {
        if (!isSkinCandidate(entry))
            continue;
        // The name is taken before descending, since afterwards it would come from skin.xml: a
        // folder Blue is matched as Blue but added as Blue/skin.xml.
        FTypes::String base;
        entry->getBaseName(base, false);
        bool isDefault = defaultSkinName && base.compare(defaultSkinName, 0) == 0;
        FPath* skin = entry->clone();
        if (skin->isFolder())
            skin->descend("skin.xml", FPath::kFile);
        // Recorded before validation, so this may be a skin that is then refused;
        // getDefaultSkinPath looks for it among the accepted packs.
        if (isDefault)
            if (auto* native = dynamic_cast<FNPath*>(skin))
                *defaultSkin = *native;
        addSkinPack(skin);
        skin->release();
    }
}

int32_t FSkinManager::scanSkinFolders(const char* defaultSkinName)
{
    defaultSkin->setName(defaultSkinName ? defaultSkinName : "");
    FNPath folder("Skins", FNPath::kContentsFolder, FPath::kFolder);
    bool found = skinPathExists(&folder);
    // "skins" beside the bundle, then one and two levels higher.
    for (int32_t step = 0; step < 3 && !found; ++step) {
        // The first step leaves the skins folder and the second its parent, so P/Q/skins becomes
        // P/skins.
        folder.ascend();
        folder.ascend();
        // Reaching the root ends the search at once, and the Resources folder is not tried.
        if (folder.isRoot())
            return 0;
        folder.descend("skins", FPath::kFolder);
        found = skinPathExists(&folder);
    }
    if (!found) {
        // A last try two levels further up, from P/Q/R/skins to P/skins, without testing that it
        // exists.
        folder.ascend();
        folder.ascend();
        folder.ascend();
        folder.descend("skins", FPath::kFolder);
    }
    scanFolder(folder, defaultSkinName);
    // The application's own resources count only when no pack is listed, and skin.krf is preferred
    // to skin.xml.
    if (packs.empty()) {
        FNPath resources("Resources", FNPath::kContentsFolder, FPath::kFolder);
        if (skinPathExists(&resources)) {
            FNPath krf("skin.krf", resources, FPath::kFile);
            FNPath xml("skin.xml", resources, FPath::kFile);
            if (skinPathExists(&krf))
                addSkinPack(&krf);
            else if (skinPathExists(&xml))
                addSkinPack(&xml);
        }
    }
    return getSkinCount();
}

bool FSkinManager::acceptsFile(const std::string& path, bool showErrors)
{
    std::unique_ptr<FNPath> native = nativePathOf(path);
    return native && checkSkinFile(native.get(), showErrors);
}

bool FSkinManager::isKnownPack(const std::string& path)
{
    std::unique_ptr<FNPath> native = nativePathOf(path);
    return native && containsSkin(native.get());
}

void FSkinManager::setCurrent(const std::string& path)
{
    std::unique_ptr<FNPath> native = nativePathOf(path);
    if (!native)
        return;
    FSkinHeader header;
    std::string errorText;
    int32_t errorLine = 0;
    // A header that can't be read does not stop the change: the skin becomes current without
    // details.
    bool read = USkinLoader::instance()->readSkinHeader(path, header, errorText, errorLine) > 0;
    setCurrentSkin(native.get(), read ? &header : nullptr);
}

std::string FSkinManager::getDefaultSkinPath()
{
    // Only a pack the scan found is a path; a bare name is not.
    for (FSkinPack* pack : packs)
        if (auto* native = dynamic_cast<FNPath*>(pack->getPath()); native && *native == *defaultSkin)
            return pack->getNativePath();
    return {};
}

std::string FSkinManager::getFirstPackPath()
{
    return packs.empty() ? std::string() : packs.front()->getNativePath();
}
