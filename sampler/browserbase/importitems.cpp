/*
 * Brings files, folders, zones and XML text into a sampler program. Converters wrap each kind of
 * source in an ImportItems list; ImportOptions::post sends that list to itself as an "import"
 * message, and runImport then lets the items do the work through IImportItem. A path item expands
 * folders into files, makes browser nodes of them and runs a nested import over those, while a
 * zone pack copies or moves its zones into the target patch. References are counted by hand
 * throughout, and the sampler used for XML text is shared state that must be set before
 * converting.
 */
#include "sampler/browserbase/importitems.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gmodel.h"
#include "framework/files/ffilearchive.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/files/uobjectfilter.h"
#include "framework/gui/app/uconverter.h"
#include "framework/gui/app/udatapackage.h"
#include "platform/fs/metadata.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/platformutils.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/model/vstsamplerxml.h"
#include "sampler/pluginui/vstplugineditor.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <strings.h>
#include <utility>
#include <vector>

const FUID IImportItem::iid(0x2E6F4A90, 0x1C3B47D5, 0xA8E21F06, 0x93D45C7B);

CM_IMPLEMENT_CLASS(ImportItems, CmObject)

namespace {

// Set by fromDataPackage or setXmlTargetSampler and read by XMLToImportItems, whose convert call
// has no parameter for a sampler. It is a plain pointer that holds no reference, and it keeps its
// value until the next call sets it.
VstSampler* gXmlImportSampler = nullptr;
std::atomic<int32_t> gLiveImplementationObjects {0};

// Only the first five characters count, in upper or lower case: "<?XML version" passes, but the
// same text after a leading space does not.
bool importIsXmlText(const char* text)
{
    return text != nullptr && strncasecmp(text, "<?xml", 5) == 0;
}

// Elements of a container in their order, so that the walk may change it.
std::vector<CmObject*> importElements(const CmContainer& container)
{
    std::vector<CmObject*> out;
    for (int32_t i = 0; i < container.getCount(); ++i)
        out.push_back(container.at(i));
    return out;
}

// Every file below a folder of a file system, with the paths as that file
// system names them. A folder on disk is walked once, however many links
// lead to it: a link back into its own ancestry would never end.
void importCollectFiles(FFileSystem& fileSystem, FPath* folder, std::vector<FPath*>& out, int32_t depth,
    std::set<std::pair<uint64_t, uint64_t>>& walked)
{
    // The start folder has depth 0. This limit also ends a walk where the check below does not
    // apply, since that needs an FNPath whose disk information can be read.
    if (depth > 64)
        return;
    platform::fs::ItemInfo info;
    // emplace reports false for a device and inode pair already in the set, which is how a second
    // link to the same folder is noticed. If getInfo fails, the folder is walked all the same.
    if (auto* native = cmCast<FNPath>(folder);
        native && platform::fs::getInfo(native->getNativePath().text(), info, true)
        && !walked.emplace(info.device, info.inode).second)
        return;
    std::unique_ptr<FFileIterator> it(fileSystem.newIterator(folder, true));
    if (!it)
        return;
    it->reset();
    for (FPath* item = it->next(); item; item = it->next()) {
        if (item->isFolder()) {
            FPath* sub = item->clone();
            importCollectFiles(fileSystem, sub, out, depth + 1, walked);
            sub->decRef();
        } else {
            out.push_back(item->clone());
        }
    }
}

} // namespace

// A non-null result carries a reference that the caller must give back with release(). Null stands
// for a null object as well as for one that does not offer the interface.
IImportItem* queryImportItem(CmObject* object)
{
    void* face = nullptr;
    if (object == nullptr || object->queryInterface(IImportItem::iid, &face) != kResultOk)
        return nullptr;
    return static_cast<IImportItem*>(face);
}

// ImportOptions -------------------------------------------------------------

ImportOptions::ImportOptions(VstSampler* sampler)
    : sampler(sampler)
{
}

// Queues the import instead of running it; the target's receiveMessage takes it up later. False
// means that nothing was posted, for want of a messenger or a target.
bool ImportOptions::post(CmObject* target, const ImportOptions& options)
{
    FMessenger* messenger = gMessenger;
    if (messenger == nullptr || target == nullptr)
        return false;
    // The message holds the items: one that is never delivered (cancelled,
    // or still waiting at the quit) lets go of them with it.
    auto* message = new FMessage("import");
    message->setObject("items", target, 2);
    // A copy, because the caller's options may be gone by the time the message arrives.
    message->setObject("options", new ImportOptions(options), 1);
    messenger->post(target, message, false);
    messenger->skipNextDelivery();
    return true;
}

// An explicit targetPatch wins over the focus program. The result is null when there is neither,
// so callers have to test it.
VstSamplerPatch* ImportOptions::getTargetPatch() const
{
    if (targetPatch)
        return targetPatch;
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    // A folder selected in the program list takes the import, unless the
    // program itself is selected.
    if (program && !program->isMarked())
        if (VstSamplerPatch* folder = program->findMarkedChild())
            return folder;
    return program;
}

void ImportOptions::getDescription(FTypes::String& out) const
{
    const char* mapping = "";
    switch (mappingMode) {
    case kMapChroma: mapping = "Map chromatic"; break;
    case kMapWhiteKeys: mapping = "Map on white keys"; break;
    case kMapBlackKeys: mapping = "Map on black keys"; break;
    case kMapStack: mapping = "Map overlapping"; break;
    case kMapVelocity: mapping = "Map velocity"; break;
    default: break;
    }
    char note[16];
    getNoteName(range.keyLow, note, sizeof(note));
    out.printf("Key: %s (%d)\n%s", note, range.keyLow, *mapping ? translateLiteral(mapping) : "");
    // 0 or 1 key per sample adds nothing; with 3 in chromatic mode the second line reads,
    // untranslated, "Map chromatic, 3 keys per sample".
    if (keysPerSample >= 2) {
        FTypes::String more;
        more.printf(", %d keys per sample", keysPerSample);
        out.append(more);
    }
}

// ImportItems ---------------------------------------------------------------

ImportItems::ImportItems()
{
    // From here on add() consumes the caller's reference, so whoever adds a borrowed object has to
    // incRef it first.
    items.ownership = CmContainer::kTakesOver;
}

ImportItems* ImportItems::holding(CmObject* item)
{
    auto* list = new ImportItems;
    list->add(item);
    return list;
}

ImportItems::ImportItems(const CmContainer& nodes)
    : ImportItems()
{
    for (CmObject* o : importElements(nodes)) {
        if (IImportItem* face = queryImportItem(o)) {
            face->release();
            o->incRef();
            items.add(o);
        } else if (o && o->isKindOf("FolderNode")) {
            // A folder node without the import interface goes in as its path, to be expanded when
            // the import runs. One without a path is left out.
            FPath* path = static_cast<BrowserNode*>(o)->getPath();
            if (path) {
                path->incRef();
                items.add(new PathImportItem(path));
            }
        }
    }
}

ImportItems::ImportItems(const ImportItems& other)
    : CmObject()
{
    // The items are shared, not cloned. Ownership is set before addAll so that the list takes
    // references of its own.
    items.ownership = CmContainer::kRetains;
    items.addAll(other.items);
}

int32_t ImportItems::countItems() const
{
    int32_t count = 0;
    for (CmObject* o : importElements(items)) {
        if (IImportItem* face = queryImportItem(o)) {
            count += face->getItemCount();
            face->release();
        }
    }
    return count;
}

void ImportItems::addItems(const ImportItems& other)
{
    // An owning list will release its references itself, so this one needs its own; otherwise both
    // would give back the same reference.
    bool otherOwns = other.items.ownership != CmContainer::kNotOwned;
    for (CmObject* o : importElements(other.items)) {
        if (otherOwns)
            o->incRef();
        items.add(o);
    }
}

ImportItems* ImportItems::fromDataPackage(UDataPackage& package, VstSampler* sampler)
{
    // Must come before the first getItemAs, since XMLToImportItems refuses text while no sampler
    // is set.
    gXmlImportSampler = sampler;
    auto* list = new ImportItems;
    for (int32_t i = 0; i < package.getCount(); ++i) {
        CmObject* converted = package.getItemAs(i, "ImportItems");
        if (ImportItems* part = cmCast<ImportItems>(converted))
            list->addItems(*part);
        // addItems took references of its own, so the converted list can go at once.
        if (converted)
            converted->decRef();
    }
    if (list->items.isEmpty()) {
        list->decRef();
        return nullptr;
    }
    return list;
}

// A path item or zone pack handles all pending items of its kind in one call and puts the others
// into rest. With path A, pack B and path C, the call on A imports A and C and leaves B in rest;
// pending becomes {B}, the call on B leaves rest empty, and the loop stops without a separate turn
// for C. The return value is true whatever came in.
bool ImportItems::runImport(ImportOptions& options)
{
    VstSamplerPatch* patch = options.getTargetPatch();
    // The old selection is dropped first, because zones from a pack are selected as they arrive
    // and would otherwise mix with it.
    if (patch)
        patch->deselectAllSamples();
    CmLinkedList pending;
    CmLinkedList rest;
    for (CmObject* o : importElements(items))
        pending.add(o);
    bool result = false;
    for (CmObject* o : importElements(items)) {
        if (!pending.containsPointer(o))
            continue;
        IImportItem* face = queryImportItem(o);
        if (face == nullptr)
            continue;
        result = face->performImport(pending, rest, options);
        face->release();
        if (rest.isEmpty())
            break;
        // After a failure pending stays as it was, so the items of other kinds still get their
        // turn.
        if (result) {
            pending.removeAll();
            pending.addAll(rest);
        }
        rest.removeAll();
    }
    if (result && patch) {
        VstZoneRanges ranges = options.range;
        switch (options.mappingMode) {
        case ImportOptions::kMapChroma:
            patch->mapChromatic(options.range.keyLow, options.keysPerSample, true);
            patch->fillGaps(1, true);
            break;
        case ImportOptions::kMapWhiteKeys:
            patch->mapOnWhiteKeys(options.range.keyLow, true);
            patch->fillGaps(1, true);
            break;
        case ImportOptions::kMapBlackKeys:
            patch->mapOnBlackKeys(options.range.keyLow, true);
            patch->fillGaps(1, true);
            break;
        case ImportOptions::kMapStack:
            patch->setZoneRanges(ranges, true);
            break;
        case ImportOptions::kMapVelocity:
            patch->mapVelocity(ranges, true);
            break;
        default:
            break;
        }
        if (!options.useRootKey)
            patch->setRootKeys(0, true);
    }
    if (options.sampler)
        if (IVsEditor* editor = options.sampler->getEditor())
            editor->notify(IVsEditor::kNotifyProgramChanged);
    return true;
}

// Takes up what post() sent. An "import" message counts as handled (1) even if it carries no
// options, in which case nothing is imported.
int32_t ImportItems::receiveMessage(FMessage* message)
{
    if (message == nullptr || std::strcmp(message->getName(), "import") != 0)
        return 0;
    if (ImportOptions* options = cmCast<ImportOptions>(message->getObject("options")))
        runImport(*options);
    return 1;
}

VstSampler* ImportItems::getXmlTargetSampler()
{
    return gXmlImportSampler;
}

void ImportItems::setXmlTargetSampler(VstSampler* sampler)
{
    gXmlImportSampler = sampler;
}

// The constructors, copy constructors and destructors of PathImportItem and VstSamplesPack keep
// this count in balance. Relaxed order is enough, as the number guards no other data.
void countObjectCreated()
{
    gLiveImplementationObjects.fetch_add(1, std::memory_order_relaxed);
}

void countObjectDestroyed()
{
    gLiveImplementationObjects.fetch_sub(1, std::memory_order_relaxed);
}

int32_t getLiveObjectCount()
{
    return gLiveImplementationObjects.load(std::memory_order_relaxed);
}

// PathImportItem ------------------------------------------------------------

PathImportItem::PathImportItem(CmObject* path)
    : path(path)
{
    countObjectCreated();
}

PathImportItem::PathImportItem(const PathImportItem& other)
    : CmObject()
    , IImportItem()
    , refCount(other.refCount)
    , path(other.path)
{
    countObjectCreated();
    if (path)
        path->incRef();
}

PathImportItem::~PathImportItem()
{
    countObjectDestroyed();
    // Matches the reference that the constructor took over without an incRef, or the one that the
    // copy constructor added.
    if (path)
        path->decRef();
}

int32_t PathImportItem::queryInterface(const FUID& id, void** object)
{
    if (id == IImportItem::iid) {
        addRef();
        *object = static_cast<IImportItem*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, object);
}

int32_t PathImportItem::release()
{
    // Kept in a local variable, since refCount no longer exists after the delete.
    int32_t left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

// Gathers the files of all pending path items, makes nodes of them and imports those through a
// second ImportItems. Items of other kinds go to rest, and pending is not changed. Folders in
// unmounted archives and files for which no node can be made contribute nothing; if no node
// results at all, the answer is false.
bool PathImportItem::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    std::vector<FPath*> files;
    for (CmObject* o : importElements(pending)) {
        if (!o->isKindOf("PathImportItem")) {
            rest.add(o);
            continue;
        }
        FPath* p = cmCast<FPath>(static_cast<PathImportItem*>(o)->path);
        if (p == nullptr)
            continue;
        if (!p->isFolder()) {
            // files holds a reference to each entry. Clones and new URLs already come with one,
            // and the loop that makes the nodes releases them all.
            p->incRef();
            files.push_back(p);
        } else if (FUrl* url = cmCast<FUrl>(p)) {
            FVstFileSystem* vst = getFileSystem();
            FFileArchive* archive = vst ? vst->getMountedArchive(url->getHost().text()) : nullptr;
            if (archive == nullptr)
                continue;
            FTypes::String inner("/");
            inner.append(url->getFile());
            FPath folder(inner.text(), FPath::kFolder);
            std::vector<FPath*> entries;
            std::set<std::pair<uint64_t, uint64_t>> walked;
            importCollectFiles(*archive, &folder, entries, 0, walked);
            for (FPath* entry : entries) {
                // Back to URL form, which has no leading slash: folder text "/Drums/" and name
                // "kick.wav" give "/Drums/kick.wav", and the new URL gets "Drums/kick.wav" under
                // the same host.
                FTypes::String text;
                entry->getFolderText(text);
                text.append(entry->getName());
                const char* file = text.text() ? text.text() : "";
                while (*file == '/')
                    ++file;
                files.push_back(new FUrl("archive", url->getHost().text(), uint16_t(0), file));
                entry->decRef();
            }
        } else if (gFileSystem) {
            std::set<std::pair<uint64_t, uint64_t>> walked;
            importCollectFiles(*gFileSystem, p, files, 0, walked);
        }
    }
    CmLinkedList nodes;
    nodes.ownership = CmContainer::kTakesOver;
    for (FPath* file : files) {
        if (BrowserNode* node = createNodeForPath(nullptr, file))
            nodes.add(node);
        file->decRef();
    }
    if (nodes.isEmpty())
        return false;
    ImportItems found(nodes);
    return found.runImport(options);
}

// VstSamplesPack ------------------------------------------------------------

VstSamplesPack::VstSamplesPack()
{
    countObjectCreated();
}

// ownsZones is not taken from other: both packs point to the same zones, and two owners would
// delete them twice.
VstSamplesPack::VstSamplesPack(const VstSamplesPack& other)
    : CmObject()
    , IImportItem()
    , zones(other.zones)
    , refCount(other.refCount)
{
    countObjectCreated();
}

VstSamplesPack::~VstSamplesPack()
{
    countObjectDestroyed();
    // fromXml sets this for the zones it has detached from their patch. Without it the pack merely
    // refers to zones and must leave them alone.
    if (!ownsZones)
        return;
    for (VstSample* zone : zones) {
        if (zone->getPool())
            zone->getPool()->deleteSample(zone);
        else
            zone->decRef();
    }
}

int32_t VstSamplesPack::queryInterface(const FUID& id, void** object)
{
    if (id == IImportItem::iid) {
        addRef();
        *object = static_cast<IImportItem*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, object);
}

int32_t VstSamplesPack::release()
{
    int32_t left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

// Puts the zones of all pending packs into the target patch and selects them. A zone that is
// already there is just selected, not doubled.
bool VstSamplesPack::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    VstSamplerPatch* patch = options.getTargetPatch();
    if (patch == nullptr)
        return false;
    for (CmObject* o : importElements(pending)) {
        if (!o->isKindOf("VstSamplesPack")) {
            rest.add(o);
            continue;
        }
        for (VstSample* zone : static_cast<VstSamplesPack*>(o)->zones) {
            if (zone->getPatch() == patch) {
                if (options.sampler)
                    options.sampler->setSampleSelected(zone, true, true);
                else
                    zone->setSelected(true);
                continue;
            }
            // The target's own pool comes first, the source zone's is the fallback; with neither,
            // the zone is skipped.
            VstSamplesPool* pool = patch->getPool() ? patch->getPool() : zone->getPool();
            VstSample* copy = pool ? pool->newSample(patch) : nullptr;
            if (copy == nullptr)
                continue;
            copy->copyFrom(*zone, false);
            copy->state &= ~uint32_t(VstSample::kStateUnloaded);
            // Read before addSample, so the copy gets position 3 when the patch already holds 3
            // samples.
            copy->position = patch->getSampleCount();
            patch->addSample(copy);
            if (options.sampler)
                options.sampler->setSampleSelected(copy, true, true);
            else
                copy->setSelected(true);
            // Without copyZones this is a move, and the original leaves its patch only once the
            // copy is in. Zones from fromXml have no patch, so there is nothing to remove them
            // from.
            if (!options.copyZones && zone->getPatch())
                zone->getPatch()->removeSample(zone, true);
        }
    }
    if (options.sampler)
        options.sampler->patchChanged(patch, true);
    return true;
}

// Reads the text into a temporary patch and moves the zones from there into a new pack that owns
// them. The result is null if the text does not start as XML, there is no sampler or the parser
// imported nothing; otherwise the caller owns the pack.
VstSamplesPack* VstSamplesPack::fromXml(const char* text, VstSampler* sampler)
{
    if (!importIsXmlText(text) || sampler == nullptr)
        return nullptr;
    auto* temp = new VstSamplerPatch(sampler, sampler->getSamplePool(), nullptr, "");
    bool read = false;
    {
        VstSamplerXMLParser parser(temp, text, int32_t(std::strlen(text)), nullptr, false);
        parser.parseContent(nullptr);
        read = parser.importedAnything();
    }
    VstSamplesPack* pack = nullptr;
    if (read) {
        // Sorted while the zones are still in the patch, because performImport later adds them in
        // pack order.
        temp->sortByPitch();
        pack = new VstSamplesPack;
        pack->ownsZones = true;
        // A zone may name another patch than temp as its own, so it is removed from that one. Each
        // round has to take one zone out for the loop to end, and index 0 is then the next zone.
        while (temp->getTotalSampleCount() > 0) {
            VstSample* zone = temp->getSampleAt(0);
            VstSamplerPatch* owner = zone->getPatch() ? zone->getPatch() : temp;
            owner->removeSample(zone, false);
            // temp is released below, so the zone must not go on pointing to it or to a patch
            // under it. The null also keeps performImport from trying to remove the zone from a
            // patch.
            zone->setPatch(nullptr);
            pack->zones.push_back(zone);
        }
    }
    temp->decRef();
    return pack;
}

// Converters ----------------------------------------------------------------

namespace {

class PSelectionToImportItems : public UObjectFilter
{
public:
    PSelectionToImportItems() : UObjectFilter("GTreeSelection", "ImportItems") {}
    // One suitable element is enough for a yes; the ImportItems constructor leaves out those that
    // do not fit.
    bool canConvert(CmObject* object) const override
    {
        if (object == nullptr || !object->isKindOf("GSelection"))
            return false;
        for (CmObject* o : importElements(*static_cast<CmContainer*>(object))) {
            if (o && o->isKindOf("FolderNode"))
                return true;
            if (IImportItem* face = queryImportItem(o)) {
                face->release();
                return true;
            }
        }
        return false;
    }
    CmObject* convert(CmObject* object) const override
    {
        if (!canConvert(object))
            return nullptr;
        auto* list = new ImportItems(*static_cast<CmContainer*>(object));
        // canConvert also accepts folder nodes without a path, so the list can still turn out
        // empty.
        if (list->items.isEmpty()) {
            list->decRef();
            return nullptr;
        }
        return list;
    }
};

class PathToImportItems : public UObjectFilter
{
public:
    PathToImportItems() : UObjectFilter("FNPath", "ImportItems") {}
    bool canConvert(CmObject* object) const override { return object && object->isKindOf("FNPath"); }
    CmObject* convert(CmObject* object) const override
    {
        if (!canConvert(object))
            return nullptr;
        // The clone makes the import independent of the caller's path object. Its reference passes
        // to the PathImportItem, and that item's reference to the list.
        return ImportItems::holding(new PathImportItem(static_cast<FPath*>(object)->clone()));
    }
};

class SamplesPackToImportItems : public UObjectFilter
{
public:
    SamplesPackToImportItems() : UObjectFilter("VstSamplesPack", "ImportItems") {}
    bool canConvert(CmObject* object) const override { return object && object->isKindOf("VstSamplesPack"); }
    CmObject* convert(CmObject* object) const override
    {
        if (!canConvert(object))
            return nullptr;
        object->incRef();
        return ImportItems::holding(object);
    }
};

class XMLToImportItems : public UObjectFilter
{
public:
    XMLToImportItems() : UObjectFilter("CmString", "ImportItems") {}
    bool canConvert(CmObject* object) const override
    {
        // Tests just the start of the text. What passes here can still yield no zones, and convert
        // then returns null.
        return gXmlImportSampler && object && object->isKindOf("CmString")
            && importIsXmlText(static_cast<CmString*>(object)->text());
    }
    CmObject* convert(CmObject* object) const override
    {
        if (!canConvert(object))
            return nullptr;
        VstSamplesPack* pack = VstSamplesPack::fromXml(static_cast<CmString*>(object)->text(), gXmlImportSampler);
        if (pack == nullptr)
            return nullptr;
        return ImportItems::holding(pack);
    }
};

} // namespace

void registerImportConverters(UConverter& converter)
{
    converter.addObjectFilter(new PSelectionToImportItems);
    converter.addObjectFilter(new PathToImportItems);
    converter.addObjectFilter(new SamplesPackToImportItems);
    converter.addObjectFilter(new XMLToImportItems);
}

namespace {

bool registerImportConvertersAtStart()
{
    // With no global converter nothing is registered here, and the result is true all the same.
    if (gConverter)
        registerImportConverters(*gConverter);
    return true;
}

const FInitializer gImportConvertersInitializer(&registerImportConvertersAtStart, "PSelectionToImportItems");

} // namespace
