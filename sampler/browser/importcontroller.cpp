/*
 * Controls the browser's import page: one GTree whose root entries are swapped between several
 * BrowseTree states, 0 for the disc, 1 to 3 for file browsing and higher ones for auto browsing.
 * Changed values arrive in update, messages and commands in receiveMessage; from there control
 * goes to selectTree, to auditioning, to importing or to the program file commands. currentTree
 * names the state on show, whose entries must be saved before another state is restored. Live
 * pages are listed in a global table, through which one shared poller sends them volume changes.
 */
#include "sampler/browser/importcontroller.h"

#include "sampler/browser/archivenodes.h"
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsenode.h"
#include "sampler/browser/browsernodefilter.h"
#include "sampler/browser/browsetree.h"
#include "sampler/browser/discimportcontroller.h"
#include "sampler/browser/favorites.h"
#include "sampler/browser/importpageaccess.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/programfilecommands.h"
#include "sampler/browser/sampleinfocontroller.h"
#include "sampler/browser/usfdiscimportcontroller.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/briselfulleditor.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/vspatchcategory.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/gui/controls/uradiogroup.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/utimer.h"
#include "platform/fs/mountwatcher.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Holds no reference. "On Activate" sets it and the destructor of that page clears it.
ImportController* gLastImportController = nullptr;
// Pages alive at the moment, without references. They receive the volume messages, and the list
// becoming empty ends the poller.
std::vector<ImportController*> gImportPages;

// Polls the mount table for the pages while any lives.
class ImportVolumePoller : public CmObject
{
public:
    ImportVolumePoller()
        : timer(new UTimer(this, 0, 1000))
    {
    }
    ~ImportVolumePoller() override { destroyTimer(timer); }
    // The poller owns its timer and destroys it, so it cannot be duplicated.
    ImportVolumePoller* clone() const override { return nullptr; }
    int32_t receiveMessage(FMessage* message) override
    {
        if (message && message->isName("Timer"))
            ImportController::pollVolumes();
        return 1;
    }
    platform::fs::MountWatcher watcher;

private:
    UTimer* timer;
};
ImportVolumePoller* gImportVolumePoller = nullptr;

// Gives null for null and for objects of other kinds, so the results of tree lookups can be passed
// in unchecked.
BrowserNode* importNodeOf(CmObject* object)
{
    return object && object->isKindOf("BrowserNode") ? static_cast<BrowserNode*>(object) : nullptr;
}

void importFillCategoryMenu(UMenu* menu, bool withSubMenus, bool withAll, CmObject* target)
{
    // Index -1 stands for "All". Real categories start at 0 and the first missing name ends the
    // loop, so no count is needed.
    for (int32_t index = withAll ? -1 : 0;; ++index) {
        const char* name = index < 0 ? "All" : VsPatchCategory::getCategoryName({ int16_t(index), 0 }, false);
        if (!name)
            break;
        if (index == 2)
            menu->addItem(UMenu::kSeparatorTitle);
        if (!withSubMenus || index < 0) {
            menu->addItem(name, index, target);
            continue;
        }
        auto* sub = new UMenu(name);
        for (int32_t s = 0;; ++s) {
            const char* subName = VsPatchCategory::getName({ int16_t(index), int16_t(s) }, false);
            if (!subName)
                break;
            if (s == 2)
                sub->addItem(UMenu::kSeparatorTitle);
            // Both numbers share one tag: category 3 with sub-category 5 gives 3 * 65536 + 5 =
            // 196613. The "MenuSelect" branch of receiveMessage takes it apart again, so the two
            // places must agree.
            sub->addItem(subName, (index << 16) | s, target);
        }
        menu->appendMenuItem(sub);
    }
}

bool importIsNativeFolder(BrowserNode* node)
{
    FPath* path = node ? node->getPath() : nullptr;
    // The path class is tested as well as the node, so a folder whose path is not an FNPath does
    // not count.
    return node && node->isKindOf("FileNode") && path && path->isKindOf("FNPath") && path->isFolder();
}

} // namespace

ImportController* ImportController::lastActivated()
{
    return gLastImportController;
}

IController* ImportController::make(VstSampler* instrument, const char* name)
{
    if (!name || (std::strcmp(name, "import") != 0 && std::strcmp(name, "importPanel") != 0))
        return nullptr;
    return new ImportController(instrument, name);
}

namespace {

// The folders the library import and the multi-part merge start their
// dialogs in ("targetFolder", "sourcePath"): kept in the settings group
// "import"; a missing one is stored empty. The pool holds them, so nothing
// of the module outlives its unload. The pool only lends what it holds.
void importEnsureFolder(const char* key)
{
    if (gDefaultPool->getObject("import", key, "FNPath", 0))
        return;
    gDefaultPool->setObject("import", key, new FNPath, 0);
}

void importSettingsLoaded()
{
    if (!gDefaultPool)
        return;
    double volume = 0;
    // The default is stored only if no value is there; a volume the user has set survives.
    if (!gDefaultPool->getFloat("import", "volume", volume))
        gDefaultPool->setFloat("import", "volume", 800.0);
    importEnsureFolder("targetFolder");
    importEnsureFolder("sourcePath");
}

void importSettingsSave()
{
    saveFavorites();
}

// The comma expression registers both hooks and yields true; the constant is there only to run it
// during static initialisation.
[[maybe_unused]] const bool gImportSettingsHooks
    = (addDefaultsLoadedHook(&importSettingsLoaded), addDefaultsSaveHook(&importSettingsSave), true);

} // namespace

namespace {

void addImportKeyCommands()
{
    if (!gCommandManager)
        return;
    // The same category and names are compared as text in receiveMessage and used in
    // buildContextMenu. A changed spelling has to be changed in all three places.
    static const GCommandManager::KeyCommandEntry kKeys[] = {
        { "Browser", "Add to Favorites", 0, 0, 0 },
        { "Browser", "Import", 0, 0, 0 },
        { "Browser", "Repair FXP Files", 0, 0, 0 },
        { "Browser", "Convert XML Files to FXP Files", 0, 0, 0 },
    };
    gCommandManager->addKeyCommands(kKeys, int32_t(sizeof(kKeys) / sizeof(kKeys[0])));
}

// The adapters below take a plain CmObject, so their callers need not know this class. For any
// other controller they return null or false or do nothing.
ImportController* importPageOf(CmObject* controller)
{
    return cmCast<ImportController>(controller);
}

VstSampler* importPageSampler(CmObject* controller)
{
    ImportController* page = importPageOf(controller);
    return page ? page->getSampler() : nullptr;
}

GTree* importPageTree(CmObject* controller)
{
    ImportController* page = importPageOf(controller);
    return page ? page->getTree() : nullptr;
}

void importPageRefreshSampleInfo(CmObject* controller)
{
    if (ImportController* page = importPageOf(controller))
        page->refreshSampleInfo();
}

void importPageBeginRescan(CmObject* controller)
{
    if (ImportController* page = importPageOf(controller))
        page->beginRescan();
}

void importPageEndRescan(CmObject* controller)
{
    if (ImportController* page = importPageOf(controller))
        page->endRescan();
}

bool importPageReadFilter(IBrowserNodeFilter* filter, AutoBrowseFilter& out)
{
    // Another kind of filter gives false and leaves the output untouched. The values are copied,
    // so later changes to the page's filter do not reach them.
    auto* page = dynamic_cast<ImportNodeFilter*>(filter);
    if (!page)
        return false;
    out.fileTypes.assign(page->getFileTypes().begin(), page->getFileTypes().end());
    out.category = page->category;
    out.subcategory = page->subCategory;
    out.generation = page->generation;
    return true;
}

bool importPageDeleteSelection(CmObject* controller, BrowserNode* node)
{
    ImportController* page = importPageOf(controller);
    return page && page->deleteSelection(node);
}

BrowserNode* importMakeArchiveList(BrowserNode* parent, const char* settingsGroup)
{
    return new ArchiveListNode(parent, settingsGroup);
}

void installImportPageAccess()
{
    BrowseTree::setArchiveListMaker(&importMakeArchiveList);
    ImportPageAccess access;
    access.getSampler = &importPageSampler;
    access.getTree = &importPageTree;
    access.refreshSampleInfo = &importPageRefreshSampleInfo;
    access.beginRescan = &importPageBeginRescan;
    access.endRescan = &importPageEndRescan;
    access.readFilter = &importPageReadFilter;
    access.deleteSelection = &importPageDeleteSelection;
    setImportPageAccess(access);
}

} // namespace

void ImportController::install()
{
    // The constructor repeats this step, which is harmless because the same functions are set
    // again.
    installImportPageAccess();
    setBriselControllerMaker(&ImportController::make);
    setBriselKeyCommandsMaker(&ImportController::addKeyCommands);
}

void ImportController::addKeyCommands()
{
    BrowserController::addKeyCommands();
    addImportKeyCommands();
}

ImportController::ImportController(VstSampler* instrument, const char* pageName)
    : BrowserController(new ImportNodeFilter, pageName)
    , sampler(instrument)
{
    // Pages made without install() (a host's own maker) still serve the nodes.
    installImportPageAccess();
    sampleInfo = new SampleInfoController(sampler);
    sampleInfo->showInfo(nullptr, nullptr);
    browseGroup = new URadioValueGroup;
    favorites = new FavoritesController(this);
    addImportKeyCommands();
    // Has to come before restoreSettings, which only switches types off. Whatever is switched on
    // here stays on unless a stored list leaves it out.
    for (FFileType* type : allFileTypes)
        if (type->getExtension() && !std::strcmp(type->getExtension(), "qzb"))
            setFileType(type, true);

    // Tree 0 is the disc and starts empty, 1 to 3 are the file browsers, and the rest are auto
    // browsers that also show archives. Index 5, for example, becomes "Auto Browse 2". Other
    // methods depend on this layout, including the offset of 3.
    for (int32_t i = 0; i < kTreeCount; ++i) {
        auto* tree = new BrowseTree(i, pageName);
        char title[64];
        if (i == 0) {
            tree->reset();
        } else if (i <= 3) {
            std::snprintf(title, sizeof(title), "File Browser %d", int(i));
            tree->displayName = title;
        } else {
            tree->reset();
            tree->showArchives = true;
            std::snprintf(title, sizeof(title), "Auto Browse %d", int(i - 3));
            tree->displayName = title;
        }
        trees.push_back(tree);
    }
    setRootNode(new RootImportNode(this));

    auto addGrouped = [this](int32_t tag, const char* name) {
        UValue* v = addBoolValue(this, tag, name);
        v->incRef();
        browseGroup->addValue(v, name);
        v->decRef();
        return v;
    };
    addGrouped(kTagBrowseDisc, "browseDisc");
    addGrouped(kTagBrowseFiles1, "browseFiles1");
    addGrouped(kTagBrowseFiles2, "browseFiles2");
    addGrouped(kTagBrowseFiles3, "browseFiles3");
    addBoolValue(this, kTagAutoBrowse, "autoBrowse");
    addBoolValue(this, kTagBrowseSorted, "browseSorted");
    // The result is not used. The call comes before selectTree, which returns at once while there
    // is no tree.
    getInformer();
    selectTree(1, false, false);
    addBoolValue(this, kTagAutoBrowseScan, "autoBrowseScan");
    addBoolValue(this, kTagPlay, "play");
    addBoolValue(this, kTagAutoPlay, "autoPlay");
    addBoolValue(this, kTagLoopPlay, "loopPlay");
    addFloatDefValue(0.0f, 1000.0f, 800.0f, nullptr, kTagVolume, "volume");
    setFloatOf(kTagVolume, 800.0f);
    addFloatDefValue(0.0f, 1000.0f, 0.0f, nullptr, kTagPosition, "position");
    addBoolValue(this, kTagImport, "import");
    categoryMenu = new UMenu("Category");
    importFillCategoryMenu(categoryMenu, false, true, nullptr);
    addValue(new UMenuValue(categoryMenu, true), this, kTagProgCategory, "progCategory");
    subCategoryMenu = new UMenu("Sub Category");
    addValue(new UMenuValue(subCategoryMenu, true), this, kTagProgSubCategory, "progSubCategory");
    setValueOf(kTagProgCategory, 0);
    setValueOf(kTagProgSubCategory, 0);
    // Publishes the tree under the name by which nodes and folder operations look it up. The
    // destructor clears it again.
    if (auto* root = cmCast<RootNode>(rootNode))
        root->setObject("GTree", getTree());

    discImport = new UsfDiscImportController(this);
    // Needs the values and trees made above, since it sets values by tag and restores the state of
    // each tree.
    restoreSettings();

    auto typeNamed = [this](const char* typeName) -> FFileType* {
        for (FFileType* t : allFileTypes)
            if (t->getName() && !std::strcmp(t->getName(), typeName))
                return t;
        return nullptr;
    };
    auto typeWithExtension = [this](const char* extension) -> FFileType* {
        for (FFileType* t : allFileTypes)
            if (t->getExtension() && !std::strcmp(t->getExtension(), extension))
                return t;
        return nullptr;
    };
    // Types that were not found are dropped, and a group is made only if at least two remain. If
    // only "AIFF File" exists, there is no AIFF group.
    auto group = [this](std::initializer_list<FFileType*> members) {
        std::vector<FFileType*> g;
        for (FFileType* t : members)
            if (t)
                g.push_back(t);
        if (g.size() > 1)
            addFileTypeGroup(g);
    };
    group({ typeNamed("ISO Image File"), typeNamed("NRG File"), typeNamed("BIN File"), typeNamed("TOAST File") });
    group({ typeNamed("AIFF File"), typeNamed("AIFC File") });
    group({ typeNamed("REX File"), typeNamed("REX2 File") });
    group({ typeWithExtension("krz"), typeWithExtension("k25"), typeWithExtension("k26") });
    group({ typeWithExtension("nki"), typeWithExtension("nkb") });

    gImportPages.push_back(this);
    // All pages share one poller, made with the first page and released with the last.
    if (!gImportVolumePoller)
        gImportVolumePoller = new ImportVolumePoller;
}

ImportController::~ImportController()
{
    // The page leaves the list first, so that no further volume message is posted to it while it
    // is being taken down.
    gImportPages.erase(std::remove(gImportPages.begin(), gImportPages.end(), this), gImportPages.end());
    if (gImportPages.empty() && gImportVolumePoller) {
        gImportVolumePoller->decRef();
        gImportVolumePoller = nullptr;
    }
    if (gLastImportController == this)
        gLastImportController = nullptr;
    if (sampler)
        sampler->auditionStop();
    // Lets go of the auditioned sample while the sampler is still at hand; releaseSample needs it.
    setAuditionNode(nullptr, nullptr);
    // Reads the values, the filter and the trees, so it must run before the trees are released
    // below.
    saveSettings();
    if (discImport)
        discImport->decRef();
    // Nodes may still reach the root; without this they could find a tree that is gone.
    if (auto* root = cmCast<RootNode>(rootNode))
        root->setObject("GTree", nullptr);
    // The tree's entries go with the informer's tree; the saved ones here.
    for (BrowseTree* t : trees)
        t->decRef();
    if (browseGroup)
        browseGroup->decRef();
    if (favorites)
        favorites->decRef();
    if (sampleInfo)
        sampleInfo->decRef();
    if (categoryMenu)
        categoryMenu->decRef();
    if (subCategoryMenu)
        subCategoryMenu->decRef();
}

BrowseTree* ImportController::getBrowseTree(int32_t index) const
{
    // Also covers the state before the first selection: a negative currentTree gives null, which
    // callers test for.
    return index >= 0 && index < int32_t(trees.size()) ? trees[size_t(index)] : nullptr;
}

ImportNodeFilter* ImportController::getImportFilter() const
{
    // The cast holds because the constructor hands an ImportNodeFilter to the base class.
    return static_cast<ImportNodeFilter*>(filter);
}

RootImportNode* ImportController::getImportRoot() const
{
    return static_cast<RootImportNode*>(rootNode);
}

void ImportController::restoreSettings()
{
    FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(getName(), 0, true) : nullptr;
    if (!group)
        return;
    int32_t v = 0;
    if (group->getInt("autoPlay", v))
        setValueOf(kTagAutoPlay, v);
    if (group->getInt("loopPlay", v))
        setValueOf(kTagLoopPlay, v);
    double volume = 0;
    if (group->getFloat("volume", volume))
        setFloatOf(kTagVolume, float(volume));
    int32_t dropLast = 0;
    // A nonzero setting makes every tree start without its last location. Tree 0 is left out here
    // and in saveSettings, as its nodes come from an opened disc.
    if (!gDefaultPool->getInt("import", "dropLastLocations", dropLast) || dropLast == 0)
        for (int32_t i = 1; i < kTreeCount; ++i)
            trees[size_t(i)]->restoreState();
    const char* stored = group->getString("fileTypes");
    if (stored && *stored) {
        const std::string types = stored;
        // Loops over a copy, so the calls to setFileType cannot disturb the iteration.
        const std::vector<FFileType*> all = allFileTypes;
        for (FFileType* t : all) {
            // The brackets make the search match whole names: a type named "X File" would be found
            // inside "REX File", but "(X File)" is not found in "(REX File)". An empty or missing
            // list changes nothing.
            const std::string key = std::string("(") + (t->getName() ? t->getName() : "") + ")";
            if (types.find(key) == std::string::npos)
                setFileType(t, false);
        }
    }
    if (currentTree >= 0 && getTree())
        getTree()->getRoot()->setFlags(GTreeEntry::kSorted, trees[size_t(currentTree)]->isSorted);
}

void ImportController::saveSettings()
{
    FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(getName(), 0, true) : nullptr;
    if (!group)
        return;
    group->setInt("autoPlay", getValueOf(kTagAutoPlay));
    group->setInt("loopPlay", getValueOf(kTagLoopPlay));
    group->setFloat("volume", getFloatOf(kTagVolume));
    // The visible tree's expansion and scroll state is known only to the views, so it is captured
    // before saveState writes the trees out.
    if (currentTree >= 0)
        trees[size_t(currentTree)]->captureView(getTree(), treeScrollView, folderScrollView);
    for (int32_t i = 1; i < kTreeCount; ++i)
        trees[size_t(i)]->saveState();
    std::string types;
    for (FFileType* t : allFileTypes)
        if (filter && filter->hasFileType(*t))
            types += std::string("(") + (t->getName() ? t->getName() : "") + ")";
    group->setString("fileTypes", types.c_str());
}

bool ImportController::checkCondition(const char* term)
{
    return term && !std::strcmp(term, "importlib");
}

IController* ImportController::getController(const char* controllerName)
{
    // Names that are not known here fall through to the base class.
    if (controllerName) {
        if (!std::strcmp(controllerName, "sampleInfo"))
            return sampleInfo;
        if (!std::strcmp(controllerName, "favorites"))
            return favorites;
        if (!std::strcmp(controllerName, "disc"))
            return discImport;
    }
    return BrowserController::getController(controllerName);
}

void ImportController::stopAudition()
{
    if (sampler)
        sampler->auditionStop();
}

bool ImportController::startAudition()
{
    if (!sampler)
        return false;
    // Stopping comes first, so a call without an audition node still silences what was playing.
    // nodeSelected counts on that when auto play is on.
    sampler->auditionStop();
    if (!auditionNode)
        return false;
    return auditionNode->playPreview(sampler, getNormalizedOf(kTagPosition), getNormalizedOf(kTagVolume),
                                     getValueOf(kTagLoopPlay) ? 1 : 0);
}

// Takes over the caller's reference to the face but adds its own to the node. The old face gives
// its sample back to the sampler before it is released. Passing null for both clears the audition.
void ImportController::setAuditionNode(CmObject* node, ISampleNode* face)
{
    if (auditionNode) {
        auditionNode->releaseSample(sampler);
        auditionNode->release();
    }
    auditionNode = face;
    if (selectedNode)
        selectedNode->decRef();
    selectedNode = node;
    if (selectedNode)
        selectedNode->incRef();
}

void ImportController::showNodeTip(BrowserNode* node)
{
    // The tip passes from the sampler's editor through its "tipDisplay" object to a value. If any
    // link is missing, no tip is shown.
    FTypes::String info;
    if (!node || !node->getInfo(info) || info.isEmpty() || !sampler)
        return;
    auto* editor = dynamic_cast<BriselEditor*>(sampler->getEditor());
    CmObject* tips = editor ? editor->findControllerObject("tipDisplay") : nullptr;
    auto* owner = dynamic_cast<IController*>(tips);
    if (auto* tip = cmCast<UValue>(owner ? owner->findValue("tipValue") : nullptr))
        tip->fromString(info.text());
}

void ImportController::nodeSelected(BrowserNode* node, CmObject* viewer, bool inFolderViewer)
{
    if (node && cmCast<UView>(viewer))
        showNodeTip(node);
    // Taken at every selection, even outside the folder viewer, because update relies on this
    // state when the view is being destroyed.
    if (BrowseTree* shown = getBrowseTree(currentTree))
        shown->captureView(getTree(), treeScrollView, folderScrollView);
    if (!informer || !inFolderViewer)
        return;
    ISampleNode* face = node ? querySampleNode(node) : nullptr;
    // The node already being auditioned was selected again. Only the reference from this query is
    // given back, and playback is not interrupted.
    if (face && face == auditionNode) {
        face->release();
        return;
    }
    // Going from one node without a sample to another only clears the display; the sampler is left
    // alone.
    if (!face && !auditionNode && !selectedNode) {
        sampleInfo->showInfo(nullptr, nullptr);
        return;
    }
    // The node is kept only together with a face, so selectedNode and auditionNode are either both
    // set or both null.
    setAuditionNode(face ? node : nullptr, face);
    if (face) {
        SampleInfo info;
        face->getSampleInfo(info);
        sampleInfo->showInfo(&info, node->getName());
    } else {
        sampleInfo->showInfo(nullptr, nullptr);
        if (sampler)
            sampler->auditionStop();
    }
    if (getValueOf(kTagAutoPlay))
        startAudition();
}

void ImportController::refreshSampleInfo()
{
    if (!auditionNode)
        return;
    SampleInfo info;
    auditionNode->getSampleInfo(info);
    FTypes::String name;
    // The name is read back from the display before showInfo overwrites it, as the sample data
    // alone does not supply it here.
    sampleInfo->toStringOf(SampleInfoController::kName, name);
    sampleInfo->showInfo(&info, name.text() ? name.text() : "");
}

void ImportController::beginRescan()
{
    // Calls may nest. Only the outermost one saves the filter's state; an inner one would save the
    // suspended state and lose the real one.
    if (rescanDepth++ > 0 || !filter)
        return;
    rescanSuspended = filter->suspended;
    rescanGeneration = filter->generation;
    filter->suspended = true;
    filter->generation = -100;
}

void ImportController::endRescan()
{
    // Ignores a call without a matching beginRescan, and restores only when the outermost pair
    // ends. A generation of 6 is set to 4 and is 6 again after the change.
    if (rescanDepth <= 0 || --rescanDepth > 0 || !filter)
        return;
    filter->suspended = rescanSuspended;
    // The change below adds 2: the generation comes back where it was.
    filter->generation = rescanGeneration - 2;
    filter->changed(kChanged);
}

bool ImportController::deleteSelection(BrowserNode* node)
{
    if (!informer || !node)
        return false;
    std::vector<BrowserNode*> selected;
    // If the node is part of the selection, the whole selection goes; otherwise only the node
    // itself, and the selection stays.
    collectSelection(selected);
    CmLinkedList nodes;
    if (std::find(selected.begin(), selected.end(), node) != selected.end())
        for (BrowserNode* n : selected)
            nodes.add(n);
    else
        nodes.add(node);
    // The caller may be one of the nodes: it outlives the removal of its entry.
    node->incRef();
    informer->deleteEntries(nodes);
    node->decRef();
    return true;
}

// Appends borrowed pointers, in the order of the selection, without clearing the vector. Nothing
// is added unless the command view is a tree viewer.
void ImportController::collectSelection(std::vector<BrowserNode*>& out)
{
    auto* viewer = cmCast<GTreeViewerBase>(getCommandView());
    auto* selection = viewer ? cmCast<GTreeSelection>(viewer->getSelection()) : nullptr;
    if (!selection)
        return;
    CmLinkedListIterator it(selection->getEntries());
    while (!it.isDone())
        if (auto* e = cmCast<GTreeEntry>(it.next()))
            if (BrowserNode* n = importNodeOf(e->getObject()))
                out.push_back(n);
}

bool ImportController::importSelection()
{
    if (!informer)
        return false;
    std::vector<BrowserNode*> nodes;
    collectSelection(nodes);
    if (nodes.empty())
        return false;
    CmLinkedList list;
    for (BrowserNode* n : nodes)
        list.add(n);
    ImportOptions options(sampler);
    auto* items = new ImportItems(list);
    // A selection that yields no items posts nothing. Our reference to the items is dropped
    // whether or not the post succeeded.
    const bool posted = items->countItems() > 0 && ImportOptions::post(items, options);
    items->decRef();
    return posted;
}

void ImportController::treeViewCreated()
{
    // Posted instead of called, so the focus is restored after the view has finished being
    // created.
    if (gMessenger)
        gMessenger->post(this, new FMessage("restoreFocusEntry"));
}

// Puts another BrowseTree on show, or handles the current one again. With force the same state is
// saved and rebuilt, which is how a changed sort order takes effect. With reselect alone the shown
// tree is reloaded and focus goes to its root. With neither, choosing the current tree does
// nothing.
void ImportController::selectTree(int32_t index, bool reselect, bool force)
{
    GTree* tree = getTree();
    BrowseTree* next = getBrowseTree(index);
    if (!tree || !next)
        return;
    GTreeEntry* root = tree->getRoot();
    if (index != currentTree || force) {
        setValueOf(kTagBrowseSorted, next->isSorted ? 1 : 0);
        if (root) {
            // The outgoing entries and view must be saved while they still hang under the root and
            // currentTree still names their owner. unloadChildren below takes them away.
            if (BrowseTree* old = getBrowseTree(currentTree)) {
                old->saveRootEntries(root);
                old->captureView(tree, treeScrollView, folderScrollView);
            }
            // Both viewers give up their focus entry first, so that neither points at an entry
            // about to be unloaded.
            if (GTreeViewer* viewer = getTreeViewer())
                viewer->setFocusEntry(nullptr, false, false);
            if (GFolderViewer* folder = getFolderViewer())
                folder->setFocusEntry(nullptr, false, false);
            root->unloadChildren();
            // Set before any entry is restored or reloaded, so the root node already refers to the
            // new state when the tree is filled.
            getImportRoot()->currentTree = next;
            root->setFlags(GTreeEntry::kSorted, next->isSorted);
            next->restoreRootEntries(tree, root);
            setTextOf("treeTitle", next->displayName.text() ? next->displayName.text() : "");
            currentTree = index;
            if (reselect)
                tree->reloadEntry(root);
            tree->expandEntry(root, true);
            next->restoreView(tree, treeScrollView, folderScrollView);
            tree->changed(kChanged);
        } else {
            // Without a root there is nothing to swap, and only the choice is remembered.
            currentTree = index;
        }
        // File and auto browsing share the three numbered buttons: tree 5 lights button 2, tree 2
        // does the same, and tree 0 lights the disc button. The four tags must be consecutive.
        const int32_t number = index > 3 ? index - 3 : index;
        for (int32_t i = 0; i < 4; ++i)
            setValueOf(kTagBrowseDisc + i, i == number ? 1 : 0);
        return;
    }
    if (!reselect || !root)
        return;
    setValueOf(kTagBrowseSorted, next->isSorted ? 1 : 0);
    root->setFlags(GTreeEntry::kSorted, next->isSorted);
    if (GTreeViewer* viewer = getTreeViewer())
        viewer->setFocusEntry(root, false, true);
    tree->reloadEntry(root);
    tree->expandEntry(root, true);
    tree->changed(kChanged);
}

void ImportController::selectBrowseMode(int32_t k, bool automatic)
{
    // Button 2 means tree 2, or tree 5 with auto browsing on. update makes the reverse calculation
    // when the mode is switched.
    const int32_t index = k + (automatic ? 3 : 0);
    if (index == currentTree)
        return;
    selectTree(index, false, false);
    BrowseTree* shown = getBrowseTree(index);
    // Only an auto browse tree without saved root entries is filled here. One visited before got
    // its entries back in selectTree, and filling it again would list them twice.
    if (!automatic || !shown || !shown->getSavedRootEntries().empty() || !getTree())
        return;
    fillAutoBrowseTreeRoot(getTree());
    if (shown->browsePath.text() && *shown->browsePath.text())
        if (GTreeEntry* e = getTree()->findEntryByPath(shown->browsePath.text(), '\\'))
            if (GTreeViewer* viewer = getTreeViewer())
                viewer->setFocusEntry(e, false, true);
}

GTreeEntry* ImportController::findEntryForPath(FPath* path, bool create)
{
    GTree* tree = getTree();
    if (!tree || !path || !tree->getRoot())
        return nullptr;
    auto* native = cmCast<FNPath>(path);
    char buffer[FNPath::kMaxNativePath] = {};
    std::string text = native && native->getNativePath(buffer) ? std::string(buffer) : std::string();
    // Trailing slashes would spoil the text comparison below; a lone "/" is kept as the end mark
    // of the recursion.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // A path that is a listed volume (or the home folder) is found at the root.
    GTreeEntry* root = tree->getRoot();
    // Expanding comes before the walk over the children, so that they are loaded.
    tree->expandEntry(root, true);
    for (GTreeEntry* child = root->firstChild(); child; child = child->nextSibling()) {
        BrowserNode* node = importNodeOf(child->getObject());
        FPath* p = node ? node->getPath() : nullptr;
        if (p && (p->isEqual(path) || (!text.empty() && cmCast<FNPath>(p) && cmCast<FNPath>(p)->getNativePath(buffer)
                                          && text == buffer)))
            return child;
    }
    // Ends the recursion: a path without native text, or the top of the file system, has no parent
    // to look under.
    if (text.empty() || text == "/")
        return nullptr;
    FNPath parent(text.c_str(), FPath::kFolder);
    if (!parent.ascend())
        return nullptr;
    GTreeEntry* parentEntry = findEntryForPath(&parent, create);
    if (!parentEntry)
        return nullptr;
    tree->expandEntry(parentEntry, true);
    const char* wanted = path->getName();
    for (GTreeEntry* child = parentEntry->firstChild(); child; child = child->nextSibling()) {
        BrowserNode* node = importNodeOf(child->getObject());
        FPath* p = node ? node->getPath() : nullptr;
        if (p && wanted && p->getName() && !std::strcmp(p->getName(), wanted))
            return child;
    }
    BrowserNode* parentNode = importNodeOf(parentEntry->getObject());
    if (!create || !parentNode)
        return nullptr;
    BrowserNode* made = nullptr;
    if (path->isFolder()) {
        // FolderNode takes over a reference to its path, and the caller keeps its own, so one is
        // added. createNodeForPath is called without that.
        path->incRef();
        made = new FolderNode(parentNode, path);
    } else {
        made = createNodeForPath(parentNode, path);
    }
    if (!made)
        return nullptr;
    addNode(parentNode, made, true);
    // The entry is looked up through the new node, since addNode gives none back here.
    return findEntry(made);
}

void ImportController::showPath(FPath* path)
{
    if (!treeView || !path)
        return;
    // The disc tree cannot show a disk path, so the first file browser is brought up instead.
    if (currentTree < 1 || currentTree > 6)
        selectTree(1, false, false);
    // Missing nodes are created only in the file browsers, trees 1 to 3. An auto browse tree shows
    // the path only if it already has an entry.
    GTreeEntry* entry = findEntryForPath(path, currentTree < 4);
    if (!entry)
        return;
    if (GTreeViewer* viewer = getTreeViewer())
        viewer->setFocusEntry(entry, false, true);
    getTree()->expandEntry(entry, true);
    getTree()->changed(kChanged);
}

void ImportController::addSelectedFoldersToFavorites()
{
    std::vector<BrowserNode*> nodes;
    collectSelection(nodes);
    for (BrowserNode* n : nodes)
        if (FPath* p = n->getPath(); p && p->isKindOf("FNPath") && n->mayHaveSubNodes())
            favorites->addFavorite(p);
}

// The sampler must not be null here; receiveMessage checks it before calling. The hooks capture
// plain pointers to the sampler and its editor and must not be kept beyond them. Without an editor
// the repair hook returns false.
void ImportController::runProgramFileCommand(bool repair, const std::vector<BrowserNode*>& nodes)
{
    ProgramFileCommands::Hooks hooks;
    VstSampler* instrument = sampler;
    auto* editor = dynamic_cast<BriselEditor*>(instrument->getEditor());
    hooks.repair = [editor](const std::string& path) { return editor && editor->repairProgramFile(path); };
    hooks.save = [instrument](const std::string& path, VstSamplerPatch* program) {
        VstPath file(path.c_str());
        return instrument->saveProgramFile(file, program);
    };
    if (repair) {
        CmLinkedList selection;
        for (BrowserNode* n : nodes)
            selection.add(n);
        ProgramFileCommands::repairProgramFiles(selection, hooks, nullptr);
    } else {
        // Converting does not use the selected nodes; the files are chosen in the called function.
        ProgramFileCommands::chooseAndConvertXmlFiles(instrument, instrument->getSamplePool(), hooks);
    }
    // Files may have changed on disk either way, so the tree is brought up to date.
    refreshTree(false);
}

void ImportController::rebuildSubCategoryMenu(int32_t category)
{
    subCategoryMenu->removeAll();
    // A negative category, such as "All", leaves the menu empty.
    if (category < 0)
        return;
    // Starts at -1, unlike the submenus for assigning, so that this menu can also offer the entry
    // for the whole category.
    for (int32_t s = -1;; ++s) {
        const char* subName = VsPatchCategory::getName({ int16_t(category), int16_t(s) }, false);
        if (!subName)
            break;
        if (s == 2)
            subCategoryMenu->addItem(UMenu::kSeparatorTitle);
        subCategoryMenu->addItem(subName, s);
    }
}

void ImportController::buildContextMenu(UContextMenu& menu, UView* view, GSelection* selection, BrowserNode* node)
{
    BrowserController::buildContextMenu(menu, view, selection, node);
    if (!selection)
        return;
    bool folder = false, paths = false, categorisable = false;
    CmIterator* it = selection->newIterator();
    while (!it->isDone()) {
        BrowserNode* n = importNodeOf(it->next());
        if (!n)
            continue;
        // One native folder settles which items appear, so the search stops here, and the other
        // flags may not reflect the whole selection.
        if (importIsNativeFolder(n)) {
            folder = true;
            break;
        }
        if (FPath* p = n->getPath(); p && p->isKindOf("FNPath"))
            paths = true;
        // The query returns a referenced interface; it is needed only for the test and released at
        // once.
        if (ICategoryNode* c = queryCategoryNode(n)) {
            categorisable = true;
            c->release();
        }
    }
    delete it;
    // With neither a native folder nor a node that takes a category, the menu stays as the base
    // class built it.
    if (!folder && !categorisable)
        return;
    menu.addItem(UMenu::kSeparatorTitle);
    if (folder) {
        menu.addCommandItem("Browser", "Add to Favorites");
        menu.addCommandItem("Browser", "Convert XML Files to FXP Files", "Convert Brisel XML Files to FXP Files");
    }
    if (paths || folder)
        menu.addCommandItem("Browser", "Repair FXP Files");
    // The items target this page, so a choice comes back as a "MenuSelect" message. That handler
    // recognises the menu by this title.
    auto* assign = new UMenu("Assign to Category");
    importFillCategoryMenu(assign, true, false, this);
    menu.getMenu()->appendMenuItem(assign);
}

void ImportController::update(CmObject* sender, int32_t message)
{
    // Senders that are not values are views and other objects; they are handled first, and the
    // switch below sees values only.
    auto* value = cmCast<UValue>(sender);
    if (!value) {
        // The view is half gone: only the model is kept; the view state was
        // taken at the last selection.
        if (sender && sender == treeScrollView && message == kDestroyed && getTree() && getTree()->getRoot())
            if (BrowseTree* shown = getBrowseTree(currentTree))
                shown->saveRootEntries(getTree()->getRoot());
        BrowserController::update(sender, message);
        return;
    }
    // For buttons this is 0 or 1, but for the two category menus it is the chosen index, which may
    // be -1.
    const int32_t on = value->getValue();
    switch (value->getTag()) {
    case kTagPlay:
        if (on) {
            playHeld = true;
            startAudition();
        } else {
            // Releasing the button stops the sound only if the press was seen here and auto play
            // is off. With auto play on, the sample plays on.
            if (!getValueOf(kTagAutoPlay) && playHeld && sampler)
                sampler->auditionStop();
            playHeld = false;
        }
        return;
    case kTagAutoPlay:
        setFloatOf(kTagPosition, 0.0f);
        if (on)
            startAudition();
        else
            stopAudition();
        return;
    case kTagLoopPlay:
        setFloatOf(kTagPosition, 0.0f);
        stopAudition();
        return;
    case kTagImport:
        if (on) {
            // The button works as a trigger. It is reset before the import runs, and a change to 0
            // has no effect in this case.
            setValueOf(kTagImport, 0);
            importSelection();
        }
        return;
    case kTagBrowseDisc:
        // The first press shows the disc tree. If that is already on show, the button is passed on
        // to the disc controller instead.
        if (currentTree != 0) {
            if (on)
                selectTree(0, false, false);
        } else if (discImport) {
            discImport->update(this, 1);
        }
        return;
    case kTagBrowseFiles1:
    case kTagBrowseFiles2:
    case kTagBrowseFiles3:
        if (on)
            selectBrowseMode(value->getTag() - kTagBrowseDisc, getValueOf(kTagAutoBrowse) != 0);
        return;
    case kTagAutoBrowse: {
        // Keeps the browser number across the switch: from tree 5 it is 2, which leads to tree 2
        // when the mode goes off. From the disc, or with no tree, browser 1 is taken.
        const int32_t k = currentTree <= 0 ? 1 : (currentTree > 3 ? currentTree - 3 : currentTree);
        selectBrowseMode(k, on != 0);
        return;
    }
    case kTagAutoBrowseScan: {
        if (!on)
            return;
        auto* scan = new AutoBrowseController(getTree());
        // The filter is suspended while the dialog runs, so the pair must enclose it completely. A
        // return added in between would leave the page suspended.
        beginRescan();
        scan->runDialog();
        endRescan();
        scan->decRef();
        setValueOf(kTagAutoBrowseScan, 0);
        return;
    }
    case kTagProgCategory:
        // The submenu must list the new category before its value is reset to -1. The filter then
        // gets the category with no sub-category chosen.
        rebuildSubCategoryMenu(on);
        setValueOf(kTagProgSubCategory, -1);
        if (ImportNodeFilter* f = getImportFilter())
            f->setCategory(int16_t(on), -1);
        return;
    case kTagProgSubCategory:
        if (ImportNodeFilter* f = getImportFilter())
            f->setSubCategory(int16_t(on));
        return;
    case kTagBrowseSorted:
        if (BrowseTree* shown = getBrowseTree(currentTree)) {
            shown->isSorted = on > 0;
            // Forced, because the index does not change and selectTree would otherwise not rebuild
            // the entries in the new order.
            selectTree(currentTree, true, true);
        }
        return;
    default:
        BrowserController::update(sender, message);
        return;
    }
}

void ImportController::volumeChanged(const char* message, FPath* volume)
{
    const bool mount = !std::strcmp(message, "VolMount");
    // Hidden file browsers change their saved entries themselves. The visible one is skipped,
    // because its entries hang in the live tree and are handled below.
    for (int32_t i = 1; i <= 3; ++i)
        if (i != currentTree)
            trees[size_t(i)]->onVolumeChange(message, volume, rootNode, getTree());
    // The disc and auto browse trees are left as they are when a volume comes or goes.
    if (currentTree < 1 || currentTree > 3 || !getTree() || !getTree()->getRoot())
        return;
    GTreeEntry* root = getTree()->getRoot();
    if (volume) {
        for (GTreeEntry* child = root->firstChild(); child; child = child->nextSibling()) {
            BrowserNode* node = importNodeOf(child->getObject());
            FPath* p = node ? node->getPath() : nullptr;
            if (p && p->isEqual(volume)) {
                // A volume already listed is refreshed instead of being added a second time.
                if (mount)
                    refreshNode(node);
                else
                    removeNode(node, false);
                return;
            }
        }
        if (mount) {
            std::vector<GTreeEntry*> listed;
            for (GTreeEntry* child = root->firstChild(); child; child = child->nextSibling())
                listed.push_back(child);
            // The drive node takes over a reference, while the message keeps the one it came with.
            volume->incRef();
            addNode(rootNode, new DriveNode(rootNode, volume), false, BrowseTree::drivePosition(listed));
            return;
        }
    }
    // Used when an unmounted volume matched no entry: the first folder node whose path no longer
    // exists is removed. The loop has to end there, since the removal takes away the entry it
    // stands on.
    if (!mount)
        for (GTreeEntry* child = root->firstChild(); child; child = child->nextSibling()) {
            BrowserNode* node = importNodeOf(child->getObject());
            auto* native = node && node->isKindOf("FolderNode") ? cmCast<FNPath>(node->getPath()) : nullptr;
            char buffer[FNPath::kMaxNativePath] = {};
            if (native && native->getNativePath(buffer) && access(buffer, F_OK) != 0) {
                removeNode(node, false);
                return;
            }
        }
}

void ImportController::postVolumeChanges(const std::vector<platform::fs::VolumeChange>& changes)
{
    if (!gMessenger)
        return;
    for (const platform::fs::VolumeChange& change : changes)
        for (ImportController* page : gImportPages) {
            auto* message = new FMessage(change.mounted ? "VolMount" : "VolUnmount");
            // Every page gets a message and a path object of its own, so one page's handling
            // cannot affect another's.
            message->setObject("kRootPath", new FNPath(change.volume.root.c_str(), FPath::kFolder), 1);
            gMessenger->post(page, message);
        }
}

void ImportController::pollVolumes()
{
    // The poller may be gone when this is called, as it lives only as long as there are pages.
    if (gImportVolumePoller)
        postVolumeChanges(gImportVolumePoller->watcher.poll());
}

int32_t ImportController::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("On Activate")) {
        // Remembered for lastActivated; the base class still has to see the message.
        gLastImportController = this;
        return BrowserController::receiveMessage(message);
    }
    if (message->isName("favoriteSelected")) {
        showPath(cmCast<FPath>(message->getObject("path")));
        return 1;
    }
    if (message->isName("addToFavorites")) {
        addSelectedFoldersToFavorites();
        if (favorites)
            favorites->rebuildMenu();
        return 1;
    }
    if (message->isName("openDiscNodes")) {
        BrowseTree* disc = getBrowseTree(0);
        auto* nodes = cmCast<CmContainer>(message->getObject("nodes"));
        int32_t count = 0;
        if (disc) {
            // Nodes of the previous disc are dropped first, even if the message brings no new
            // ones. An empty message thus clears the tree.
            disc->reset();
            if (nodes) {
                CmIterator* it = nodes->newIterator();
                while (!it->isDone())
                    if (BrowserNode* n = importNodeOf(it->next())) {
                        // The nodes were made elsewhere and need this page's root as parent,
                        // through which they find the tree.
                        n->setParent(rootNode);
                        disc->addRootNode(n);
                        ++count;
                    }
                delete it;
            }
        }
        // Asks for a reload, so the new nodes also appear if the disc tree was already on show.
        // The title comes afterwards because selectTree sets its own when it switches.
        selectTree(0, true, false);
        if (const char* title = message->getString("treeTitle"))
            setTextOf("treeTitle", title);
        if (count > 0 && getTree() && getTree()->getRoot())
            if (GTreeEntry* first = getTree()->getRoot()->firstChild()) {
                // A single node is opened at once; with several, the first only gets the focus.
                if (count == 1)
                    getTree()->expandEntry(first, true);
                if (GTreeViewer* viewer = getTreeViewer())
                    viewer->setFocusEntry(first, false, true);
                getTree()->changed(kChanged);
            }
        return 1;
    }
    if (message->isName("restoreFocusEntry")) {
        if (BrowseTree* shown = getBrowseTree(currentTree))
            shown->restoreView(getTree(), treeScrollView, folderScrollView);
        return 1;
    }
    if (message->isName("VolMount") || message->isName("VolUnmount")) {
        volumeChanged(message->getName(), cmCast<FPath>(message->getObject("kRootPath")));
        return 1;
    }
    if (message->isName("MenuSelect")) {
        // "Assign to Category": category << 16 | sub-category.
        auto* item = cmCast<UMenuItem>(message->getObject("MenuItem"));
        // Recognised by position: the item's menu is a category, and that menu's parent bears the
        // "Assign to Category" title. Any other menu choice goes to the base class.
        auto* categoryMenu = item ? dynamic_cast<UMenu*>(item->getParentMenu()) : nullptr;
        auto* assignMenu = categoryMenu ? dynamic_cast<UMenu*>(categoryMenu->getParentMenu()) : nullptr;
        if (!assignMenu || std::strcmp(assignMenu->getTitle(), "Assign to Category") != 0)
            return BrowserController::receiveMessage(message);
        const int32_t tag = item->getTag();
        std::vector<BrowserNode*> nodes;
        collectSelection(nodes);
        // A negative tag or an empty selection is treated as handled, with nothing changed.
        if (tag < 0 || nodes.empty())
            return 1;
        CmLinkedList selection;
        for (BrowserNode* n : nodes)
            selection.add(n);
        // Undoes the packing of the menu tags: 196613 gives category 3 and sub-category 5.
        ProgramFileCommands::assignToCategory(selection, int16_t(tag >> 16), int16_t(tag & 0xFFFF), nullptr);
        refreshTree(false);
        return 1;
    }
    const bool interpret = message->isName("Interpret");
    // Both messages take the same way, so a command is reported as possible under the same
    // conditions under which it runs. Only "Interpret" carries it out, and only the current
    // controller answers.
    if ((interpret || message->isName("CanInterpret")) && BrowserController::current() == this) {
        auto* action = cmCast<GAction>(message->getObject("Action"));
        if (action && !std::strcmp(action->getCategory(), "Browser")) {
            const char* name = action->getName();
            auto is = [name](const char* n) { return !std::strcmp(name, n); };
            if (is("Add to Favorites") || is("Import")) {
                if (interpret) {
                    if (is("Import"))
                        importSelection();
                    else
                        addSelectedFoldersToFavorites();
                }
                return 1;
            }
            if ((is("Repair FXP Files") || is("Convert XML Files to FXP Files")) && sampler) {
                std::vector<BrowserNode*> nodes;
                collectSelection(nodes);
                // Without a selection these two commands are not claimed here; the base class
                // decides.
                if (nodes.empty())
                    return BrowserController::receiveMessage(message);
                if (interpret)
                    runProgramFileCommand(is("Repair FXP Files"), nodes);
                return 1;
            }
        }
    }
    return BrowserController::receiveMessage(message);
}
