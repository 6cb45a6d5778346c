/*
 * Shows the sampler's own program and bank files as trees and imports programs and zones from
 * them. Listing walks the raw file bytes and makes nodes that remember just a chunk offset or a
 * zone index. A program is read into an object when first needed, and its node keeps a counted
 * reference to it. Sample nodes hold no zone but look it up by index in the parent's loaded
 * program. The pool's scope is shared state: code here that moves it to a browsed program puts the
 * previous one back afterwards.
 */
#include "sampler/browser/vstfilenodes.h"

#include "framework/base/cmcontainer.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/uicondict.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "sampler/browser/autobrowsenode.h"
#include "sampler/browser/browsericons.h"
#include "sampler/browser/importpageaccess.h"
#include "sampler/browser/programfilewalk.h"
#include "sampler/pluginshell/brisel.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/uplugineditor.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

bool vstNodeAcceptsPluginId(int32_t id)
{
    return BriselSamplerID().isPluginId(id);
}

bool vstNodeAcceptsChunkId(int32_t id)
{
    return BriselSamplerID().isChunkId(id);
}

// The file node a program node lies in.
const VstFileNode* vstNodeFileOf(const BrowserNode* node)
{
    // The search starts at the node itself, so a file node finds itself.
    for (const BrowserNode* n = node; n; n = n->getParent()) {
        if (const VstFileNode* file = cmCast<VstFileNode>(n))
            return file;
        // The way up may lead through program nodes only. Another kind of parent ends it with
        // null, so a node outside a file has no file.
        if (!cmCast<VstPatchNode>(n))
            return nullptr;
    }
    return nullptr;
}

// An empty text stands for a missing path or one of another kind, and callers take it as "no
// file".
std::string vstNodeNativeText(const FPath* path)
{
    const FNPath* native = cmCast<FNPath>(path);
    return native ? std::string(native->getNativePath().text()) : std::string();
}

} // namespace

// VstPatchNode ---------------------------------------------------------------

VstPatchNode::VstPatchNode(BrowserNode* parent, const char* name)
    : BrowserNode(parent, name)
{
}

// The node adds its own reference, so the caller keeps the one it has.
VstPatchNode::VstPatchNode(BrowserNode* parent, VstSamplerPatch* program)
    : BrowserNode(parent, program ? program->name() : "")
    , loadedProgram(program)
{
    if (program)
        program->incRef();
}

// A copy shares the loaded program instead of reading the file again, and adds a reference that
// its own destructor gives back.
VstPatchNode::VstPatchNode(const VstPatchNode& other)
    : BrowserNode(other)
    , IImportItem()
    , ICategoryNode()
    , IProgramItem()
    , loadedProgram(other.loadedProgram)
    , cachedCategory(other.cachedCategory)
    , cachedSubcategory(other.cachedSubcategory)
    , chunkOffset(other.chunkOffset)
{
    if (loadedProgram)
        loadedProgram->incRef();
}

VstPatchNode::~VstPatchNode()
{
    if (loadedProgram)
        loadedProgram->decRef();
}

// Each interface is a separate base with its own address within the object, so the pointer must be
// cast to exactly the type asked for. The reference added here is the caller's to release.
int32_t VstPatchNode::queryInterface(const FUID& id, void** object)
{
    if (id == IImportItem::iid) {
        addRef();
        *object = static_cast<IImportItem*>(this);
        return kResultOk;
    }
    if (id == ICategoryNode::iid) {
        addRef();
        *object = static_cast<ICategoryNode*>(this);
        return kResultOk;
    }
    if (id == IProgramItem::iid) {
        addRef();
        *object = static_cast<IProgramItem*>(this);
        return kResultOk;
    }
    return BrowserNode::queryInterface(id, object);
}

// The file is read anew on each call; no bytes are kept in the node.
bool VstPatchNode::readFileBytes(std::vector<uint8_t>& out) const
{
    const VstFileNode* file = vstNodeFileOf(this);
    return file && file->readFileBytes(out);
}

// The question climbs from parent to parent. A chain that ends without an answer gives an empty
// string, not null.
const char* VstPatchNode::getReferencePath() const
{
    const VstPatchNode* parentNode = cmCast<VstPatchNode>(getParent());
    return parentNode ? parentNode->getReferencePath() : "";
}

// Depth counts the program nodes above this one. Depths 1 to 4 give "folderIcon1" to
// "folderIcon4", while 0 and anything deeper share "folderIcon5" at index 0.
const char* VstPatchNode::getIconName() const
{
    int32_t depth = 0;
    for (const BrowserNode* n = getParent(); n && cmCast<VstPatchNode>(n); n = n->getParent())
        ++depth;
    static const char* const names[] = { "folderIcon5", "folderIcon1", "folderIcon2", "folderIcon3", "folderIcon4" };
    return depth >= 1 && depth <= 4 ? names[depth] : names[0];
}

UBitmap* VstPatchNode::getIcon() const
{
    return browserSkinIcon(getIconName());
}

// Turns one level of the program chunk at offset into nodes. A zone is remembered by its index in
// the program, a child program by the place of its chunk in the file, which later lets it be
// listed or read on its own.
void VstPatchNode::addListed(const std::vector<uint8_t>& bytes, int64_t offset, CmContainer& out, bool programsOfBank)
{
    for (const ProgramFileWalk::Item& item : ProgramFileWalk::listProgram(bytes.data(), bytes.size(), offset)) {
        if (item.isZone) {
            out.add(new VstSampleNode(this, item.name.c_str(), item.zoneIndex));
            continue;
        }
        VstPatchNode* program = programsOfBank ? new VstPatchProgramNode(this, item.name.c_str())
                                               : new VstPatchNode(this, item.name.c_str());
        program->setChunkOffset(item.chunkOffset);
        out.add(program);
    }
}

// An unreadable file leaves the list empty.
void VstPatchNode::getSubNodes(CmContainer& out)
{
    std::vector<uint8_t> bytes;
    if (readFileBytes(bytes))
        addListed(bytes, chunkOffset, out, false);
}

// The first successful load settles the host and the pool. Later calls get the same object
// whatever they pass, and it stays owned by the node.
VstSamplerPatch* VstPatchNode::getLoadedProgram(IVstSamplerHost* host, VstSamplesPool* pool)
{
    if (loadedProgram)
        return loadedProgram;
    const VstFileNode* file = vstNodeFileOf(this);
    std::string text = file ? vstNodeNativeText(file->getPath()) : std::string();
    if (text.empty())
        return nullptr;
    int64_t offset = chunkOffset;
    // A child node got its offset from the listing, but a file node may not have been listed yet,
    // so its offset is worked out from the file. A bank holds many programs and has no single one
    // to answer with.
    if (file == this) {
        // The file's own program: its chunk follows the file's head.
        std::vector<uint8_t> bytes;
        if (!ProgramFileWalk::readFile(text, bytes) || cmCast<VstBankNode>(this))
            return nullptr;
        offset = ProgramFileWalk::programChunkOffset(bytes.data(), bytes.size(), &vstNodeAcceptsPluginId);
        if (offset < 0)
            return nullptr;
    }
    VstPath path(text.c_str());
    VstFileStream stream(&path);
    if (!stream.open(kVstOpenRead))
        return nullptr;
    auto* program = new VstSamplerPatch(host, pool, nullptr, nullptr);
    // The read must begin exactly at the program's chunk, so a failed seek counts as a failed
    // load.
    bool ok = stream.seek(offset, 0) >= 0 && program->read(stream);
    stream.close();
    if (!ok) {
        // Drops the sole reference, which frees the half-read program. On success that same
        // reference passes to the node.
        program->decRef();
        return nullptr;
    }
    loadedProgram = program;
    // With an editor open, the user hears of samples the program misses at once.
    auto* sampler = dynamic_cast<VstSampler*>(host);
    // A host of another class or a sampler without an open editor gives null here, and the check
    // is left out.
    if (BriselEditor* editor = sampler ? dynamic_cast<BriselEditor*>(sampler->getEditor()) : nullptr) {
        // The scope is narrowed for the length of the check and then put back, so later walks of
        // the pool are not confined to a program that was merely browsed.
        VstSamplerPatch* previous = pool ? pool->getScope() : nullptr;
        if (pool)
            pool->setScope(program);
        editor->checkMissingSamples(text, true);
        if (pool)
            pool->setScope(previous);
    }
    return loadedProgram;
}

// Finds the sampler through the node's place in the tree. Outside such a tree the answer is null
// unless the program is already loaded.
VstSamplerPatch* VstPatchNode::getLoadedProgram()
{
    if (loadedProgram)
        return loadedProgram;
    VstSampler* sampler = importSamplerOf(this);
    return sampler ? getLoadedProgram(sampler, sampler->getSamplePool()) : nullptr;
}

// Asks the cheapest source first: the remembered pair, then the loaded program, and the file last.
bool VstPatchNode::getCategory(int16_t pair[2])
{
    if (cachedCategory != kCategoryUnknown) {
        pair[0] = cachedCategory;
        pair[1] = cachedSubcategory;
        return true;
    }
    if (loadedProgram) {
        cachedCategory = pair[0] = loadedProgram->category;
        cachedSubcategory = pair[1] = loadedProgram->subCategory;
        return true;
    }
    std::string text = vstNodeNativeText(categoryPath());
    if (text.empty())
        return false;
    int16_t values[2] = { 0, 0 };
    // The last argument chooses the direction: false reads the pair from the file, true in
    // setCategory writes it.
    bool ok = VstSamplerPatch::accessProgramFileCategory(VstPath(text.c_str()), values, false);
    cachedCategory = pair[0] = values[0];
    cachedSubcategory = pair[1] = values[1];
    return ok;
}

// The remembered pair and the loaded program take the new values even when there is no file to
// write. The answer speaks for the file alone.
bool VstPatchNode::setCategory(const int16_t pair[2])
{
    cachedCategory = pair[0];
    cachedSubcategory = pair[1];
    if (loadedProgram) {
        loadedProgram->category = pair[0];
        loadedProgram->subCategory = pair[1];
    }
    std::string text = vstNodeNativeText(categoryPath());
    if (text.empty())
        return false;
    // The call fills the same array when reading, so it needs a writable copy of the constant
    // pair.
    int16_t values[2] = { pair[0], pair[1] };
    return VstSamplerPatch::accessProgramFileCategory(VstPath(text.c_str()), values, true);
}

// Imports the program nodes of the selection one after another. Without new folders they fill the
// target and the siblings after it: three programs dropped on the fifth child of a parent go into
// the fifth, sixth and seventh.
bool VstPatchNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    IVstSamplerHost* host = options.sampler;
    VstSamplerPatch* target = options.targetPatch;
    if (target == nullptr && host)
        target = host->getCurrentProgram();
    if (target == nullptr)
        return false;
    if (host == nullptr)
        host = target->getSampler();
    VstSamplesPool* pool = target->getPool();
    // Taken before the loop, because target moves on and may become null.
    VstSamplerPatch* parentProgram = target->getParent();
    std::unique_ptr<CmIterator> it(pending.newIterator());
    while (CmObject* o = it->next()) {
        VstPatchNode* node = cmCast<VstPatchNode>(o);
        if (node == nullptr) {
            rest.add(o);
            continue;
        }
        VstSamplerPatch* loaded = node->getLoadedProgram(host, pool);
        // A program that cannot be read is passed over without using up a place, since target has
        // not moved.
        if (loaded == nullptr)
            continue;
        VstSamplerPatch* destination = nullptr;
        if (options.intoNewFolder) {
            // A target that already holds every child it can is no place: stop.
            destination = target->newFolder();
            if (destination == nullptr)
                return false;
            char name[32];
            // The new folder is already counted, so the first one in an empty target is "Folder
            // 1".
            std::snprintf(name, sizeof(name), "Folder %d", int(target->getChildCount()));
            destination->setName(name);
        } else {
            // Reached when the siblings have run out. Programs imported before this point stay
            // where they are.
            if (target == nullptr) {
                UAlert::show("No more Brisel programs available!");
                return false;
            }
            destination = target;
        }
        // Merging adds to what the destination holds, copying replaces it.
        if (options.merge)
            destination->mergeFrom(*loaded, -1, true);
        else
            destination->copyFrom(*loaded);
        // The samples are loaded before the host hears of the change.
        destination->loadSamples(false, false);
        if (host)
            host->patchChanged(destination, true);
        // A target without a parent has no sibling to move on to, so it takes one program and the
        // next one ends in the alert. With new folders the target stays and gets one child for
        // each program.
        if (!options.intoNewFolder)
            target = parentProgram ? parentProgram->getChildAfter(destination) : nullptr;
    }
    return true;
}

// VstFileNode ----------------------------------------------------------------

VstFileNode::VstFileNode(BrowserNode* parent, FPath* path)
    : VstPatchNode(parent, path ? path->getName() : "")
    , path(path)
{
}

// The copy adds references to path and icon to match its destructor. The other constructor adds
// none and so takes over the caller's reference to the path.
VstFileNode::VstFileNode(const VstFileNode& other)
    : VstPatchNode(other)
    , path(other.path)
    , icon(other.icon)
    , iconPending(other.iconPending)
    , referencePath(other.referencePath)
{
    if (path)
        path->incRef();
    if (icon)
        icon->incRef();
}

VstFileNode::~VstFileNode()
{
    if (path)
        path->decRef();
    if (icon)
        icon->decRef();
}

// The skin's icon is looked up on each call and wins when there is one.
UBitmap* VstFileNode::getIcon() const
{
    const char* name = getIconName();
    if (UBitmap* named = browserSkinIcon(name))
        return named;
    // The lookup by file is made once, and its result is kept even when it is null, so a list
    // being redrawn does not repeat it.
    if (iconPending) {
        iconPending = false;
        UIconDict* dict = UIconDict::get();
        // The skin's icon registered for the type is the one just missed, so
        // a node with a named icon falls back to the file's own.
        if (dict && path && name && *name)
            icon = dict->getFileIcon(path, 0);
        // Second choice, for a node without an icon name or a file that gave no icon.
        if (dict && path && !icon)
            icon = dict->getIconForPath(path, 0);
    }
    return icon;
}

// Never answers null: a node without a path is a "File", and a type without a name gives an empty
// text.
const char* VstFileNode::getTypeName() const
{
    if (path == nullptr)
        return "File";
    const char* typeName = path->peekFileType().getName();
    return typeName ? typeName : "";
}

// Ends the search begun in VstPatchNode. The version there would find this very node as its file
// and call itself without end.
bool VstFileNode::readFileBytes(std::vector<uint8_t>& out) const
{
    std::string text = vstNodeNativeText(path);
    return !text.empty() && ProgramFileWalk::readFile(text, out);
}

// The general listing loads the whole file through loadFileInto and makes nodes for the result.
// Program and bank files replace it with one that walks the bytes instead.
void VstFileNode::getSubNodes(CmContainer& out)
{
    const std::string text = vstNodeNativeText(path);
    VstSampler* sampler = importSamplerOf(this);
    if (text.empty() || sampler == nullptr)
        return;
    VstSamplesPool* pool = sampler->getSamplePool();
    // Nodes from an earlier listing hold their own references, so the old program lives on for as
    // long as they need it.
    if (loadedProgram)
        loadedProgram->decRef();
    loadedProgram = new VstSamplerPatch(sampler, pool, nullptr, nullptr);
    // The pool's walks stay inside the new program while the file loads.
    VstSamplerPatch* previous = pool ? pool->getScope() : nullptr;
    if (pool)
        pool->setScope(loadedProgram);
    loadFileInto(VstPath(text.c_str()), loadedProgram, sampler);
    // The listing needs the structure, not the audio, so the samples are let go again.
    loadedProgram->unloadAllSamples(false, true);
    if (pool)
        pool->setScope(previous);
    // Children of a bank are full programs, those of any other file are folders inside a program.
    const bool bank = isTypeOf("VstBankNode");
    for (int32_t i = 0; i < loadedProgram->getChildCount(); ++i) {
        VstSamplerPatch* child = loadedProgram->getChild(i);
        if (child)
            out.add(bank ? new VstPatchProgramNode(this, child) : new VstPatchNode(this, child));
    }
    for (int32_t i = 0; i < loadedProgram->getSampleCount(); ++i) {
        char name[80] = {};
        loadedProgram->getSample(i)->getName(name);
        out.add(new VstSampleNode(this, name, i));
    }
}

// With nothing loaded the new program stays empty, and so does the listing.
bool VstFileNode::loadFileInto(const VstPath&, VstSamplerPatch*, VstSampler*)
{
    return false;
}

bool VstProgramNode::loadFileInto(const VstPath& file, VstSamplerPatch* program, VstSampler* sampler)
{
    return sampler && sampler->loadProgramFile(file, program, false);
}

bool VstBankNode::loadFileInto(const VstPath& file, VstSamplerPatch* program, VstSampler* sampler)
{
    return sampler && sampler->loadBankFile(file, program);
}

// Lists from the bytes without building a program object, and records the offset and the reference
// path for later use.
void VstProgramNode::getSubNodes(CmContainer& out)
{
    std::vector<uint8_t> bytes;
    if (!readFileBytes(bytes))
        return;
    int64_t offset = ProgramFileWalk::programChunkOffset(bytes.data(), bytes.size(), &vstNodeAcceptsPluginId);
    if (offset < 0)
        return;
    chunkOffset = offset;
    addListed(bytes, offset, out, false);
    int64_t end = -1;
    // This second walk is made for the position where the program ends, because the reference path
    // is read from there. Without a valid end the path is emptied, so none remains from an earlier
    // listing.
    ProgramFileWalk::listProgram(bytes.data(), bytes.size(), offset, &end);
    referencePath = end >= 0 ? ProgramFileWalk::readReferenceTrailer(bytes.data(), bytes.size(), end) : std::string();
}

// The children are the bank's programs, each with the offset from which it can later be read
// alone. The walk stores the reference path in the node as it goes.
void VstBankNode::getSubNodes(CmContainer& out)
{
    std::vector<uint8_t> bytes;
    if (!readFileBytes(bytes))
        return;
    int64_t offset = ProgramFileWalk::bankChunkOffset(bytes.data(), bytes.size(), &vstNodeAcceptsPluginId);
    if (offset < 0)
        return;
    for (const ProgramFileWalk::Item& item :
        ProgramFileWalk::listBank(bytes.data(), bytes.size(), offset, &vstNodeAcceptsChunkId, &referencePath)) {
        auto* program = new VstPatchProgramNode(this, item.name.c_str());
        program->setChunkOffset(item.chunkOffset);
        out.add(program);
    }
}

// Builds the text line by line: name, file size, category. When the category cannot be read the
// answer is false, though the first lines are already in place.
bool VstProgramNode::getInfo(FTypes::String& out)
{
    out = getName();
    std::string text = vstNodeNativeText(path);
    std::error_code ec;
    if (!text.empty()) {
        // This form reports failure through ec instead of throwing, and the size line is then left
        // out.
        uintmax_t size = std::filesystem::file_size(text, ec);
        if (!ec) {
            FTypes::String sizeText;
            formatSizeText(sizeText, int64_t(size));
            out.append('\n');
            out.append(sizeText);
        }
    }
    int16_t pair[2] = { 0, 0 };
    if (!getCategory(pair))
        return false;
    VsPatchCategory category;
    category.category = pair[0];
    category.subcategory = pair[1];
    const char* main = VsPatchCategory::getCategoryName(category, false);
    const char* sub = VsPatchCategory::getName(category, false);
    if (main && sub) {
        FTypes::String line;
        line.printf("Category: %s - %s", main, sub);
        out.append('\n');
        out.append(line);
    }
    return true;
}

// Loads the file of this node, once, however many banks are selected. The selection merely has to
// contain a bank; its other items are neither imported nor handed back.
bool VstBankNode::performImport(CmContainer& pending, CmContainer&, ImportOptions& options)
{
    bool bank = false;
    std::unique_ptr<CmIterator> it(pending.newIterator());
    while (CmObject* o = it->next())
        bank = bank || cmCast<VstBankNode>(o) != nullptr;
    std::string text = vstNodeNativeText(path);
    if (!bank || options.sampler == nullptr || text.empty())
        return false;
    options.sampler->loadBankFile(VstPath(text.c_str()), nullptr);
    return true;
}

// Zone helpers ---------------------------------------------------------------

namespace {

// Loads a zone's audio for a look at its stream. A zone that was not loaded
// is let go again, marked as unloaded on request; one whose sample cannot be
// read keeps its failed load, so it shows as missing.
class ZoneAudioLook
{
public:
    // The earlier state must be noted before the load, or the destructor could not tell whether
    // the zone was loaded by this look.
    explicit ZoneAudioLook(VstSample* zone)
        : zone(zone)
        , wasLoaded(zone->isLoaded())
    {
        zone->loadAudio(false);
    }
    ~ZoneAudioLook()
    {
        if (!wasLoaded && zone->isLoaded())
            zone->unloadAudio(true);
    }
    // A copy would let the zone go a second time, perhaps while the first look still uses it.
    ZoneAudioLook(const ZoneAudioLook&) = delete;
    ZoneAudioLook& operator=(const ZoneAudioLook&) = delete;

private:
    VstSample* zone;
    bool wasLoaded;
};

// The test is written so that a NaN also gives 0. Values too large are capped, since converting
// them would be undefined: -3 gives 0, 12.7 gives 12, 5000000000 gives 4294967295.
uint32_t zoneInfoFrame(double frame)
{
    if (!(frame > 0.0))
        return 0;
    return frame >= 4294967295.0 ? 4294967295u : uint32_t(frame);
}

// The program a zone lies in, up to its top.
VstSamplerPatch* zoneTopProgram(VstSample* zone)
{
    VstSamplerPatch* program = zone ? zone->getPatch() : nullptr;
    while (program && program->getParent())
        program = program->getParent();
    return program;
}

} // namespace

// Describes the zone by its own settings or, when useFileData is set and the audio file carries
// instrument data, takes root key, loop and tune from the file.
bool fillSampleInfo(SampleInfo& info, VstSample* zone, bool useFileData)
{
    if (zone == nullptr)
        return false;
    // Must stay in place until the end: the stream and its instrument data are used up to the last
    // lines.
    ZoneAudioLook look(zone);
    SampleAudioFileNewDs* stream = zone->getStream();
    if (stream) {
        info.channels = uint8_t(std::clamp(stream->getChannels(), 0, 255));
        info.bitsPerSample = uint8_t(std::clamp(stream->getBitsPerSample(), 0, 255));
        info.sampleRate = stream->getSampleRate();
    } else {
        // Zero channels tell the caller that there is no audio. Bit depth and rate keep the values
        // they came with.
        info.channels = 0;
    }
    info.firstFrame = zoneInfoFrame(zone->sampleStart);
    // The zone's end is its last played frame already (a loop's end is one past).
    info.lastFrame = zoneInfoFrame(zone->sampleEnd);
    AudioFileInstrument* file = stream && useFileData ? stream->getInstrument() : nullptr;
    if (file && file->hasInstrument) {
        info.rootKey = file->rootKey;
        info.loopMode = file->sustainLoopMode == 1 ? 1 : 0;
        // The file's loop end is one past its last frame.
        info.loopStart = zoneInfoFrame(file->sustainLoopStart);
        // Working in double lets an end of 0 become -1, which is then raised to 0 instead of
        // wrapping round. An end of 1000 gives 999.
        info.loopEnd = zoneInfoFrame(double(file->sustainLoopEnd) - 1.0);
        info.tune = uint8_t(file->detune);
    } else {
        const VstSampleLoop& loop = zone->loops[0];
        info.rootKey = uint8_t(std::clamp(zone->rootKey, 0, 127));
        info.loopMode = loop.mode == 1 ? 1 : 0;
        info.loopStart = zoneInfoFrame(loop.start);
        // A zone's loop end is also one past the last frame, so 1 is taken off here too.
        info.loopEnd = zoneInfoFrame(loop.end - 1.0);
        info.tune = 0;
    }
    return true;
}

bool playZonePreview(VstSample* zone, VstSampler* sampler, float start, float volume, int32_t flag)
{
    if (zone == nullptr || sampler == nullptr)
        return false;
    ZoneAudioLook look(zone);
    // The preview starts where it was asked to; the zone's own range is put
    // back afterwards, so a later import takes the zone as it was.
    const double keptStart = zone->sampleStart;
    const double keptEnd = zone->sampleEnd;
    if (SampleAudioFileNewDs* stream = zone->getStream()) {
        const double frames = double(stream->getFrames());
        // The start is a fraction of the file: 0.25 of 48000 frames begins at 12000. A start of
        // 1.0 would lie past the last frame and falls back to 0.
        const double s = std::floor(frames * double(start));
        zone->sampleStart = s >= 0.0 && s < frames ? s : 0.0;
        // A start at or behind the zone's end would leave nothing to play, so the preview then
        // runs to the end of the file.
        if (zone->sampleStart >= zone->sampleEnd)
            zone->sampleEnd = frames;
    }
    // The cube makes the lower part of the volume range finer: 0.5 plays at 0.125.
    const bool played = sampler->auditionZone(zone, volume * volume * volume, flag != 0);
    zone->sampleStart = keptStart;
    zone->sampleEnd = keptEnd;
    return played;
}

// VstSampleNode --------------------------------------------------------------

VstSampleNode::VstSampleNode(BrowserNode* parent, const char* name, int32_t zoneIndex)
    : BrowserNode(parent, name)
    , zoneIndex(zoneIndex)
{
    // A zone is a leaf and has nothing to open.
    subNodeLevel = kLevelNever;
}

VstSampleNode::VstSampleNode(const VstSampleNode& other)
    : BrowserNode(other)
    , ISampleNode()
    , IImportItem()
    , zoneIndex(other.zoneIndex)
{
}

UBitmap* VstSampleNode::getIcon() const
{
    return browserSkinIcon(getIconName());
}

int32_t VstSampleNode::queryInterface(const FUID& id, void** object)
{
    if (id == ISampleNode::iid) {
        addRef();
        *object = static_cast<ISampleNode*>(this);
        return kResultOk;
    }
    if (id == IImportItem::iid) {
        addRef();
        *object = static_cast<IImportItem*>(this);
        return kResultOk;
    }
    return BrowserNode::queryInterface(id, object);
}

// The zone belongs to the parent's loaded program and must not be kept longer than that. The
// sampler passed in is used when the node cannot find one through its tree.
VstSample* VstSampleNode::getZone(VstSampler* sampler) const
{
    auto* program = cmCast<VstPatchNode>(getParent());
    if (program == nullptr)
        return nullptr;
    VstSamplerPatch* loaded = program->getLoadedProgram();
    if (loaded == nullptr && sampler)
        loaded = program->getLoadedProgram(sampler, sampler->getSamplePool());
    // The index came from a listing of the file, so it is checked against the zones actually
    // loaded.
    if (loaded == nullptr || zoneIndex < 0 || zoneIndex >= loaded->zoneCount)
        return nullptr;
    return loaded->zones[zoneIndex];
}

// Passes false, so the zone's settings are shown and not those stored in its audio file.
bool VstSampleNode::getSampleInfo(SampleInfo& info)
{
    return fillSampleInfo(info, getZone(), false);
}

bool VstSampleNode::playPreview(VstSampler* sampler, float start, float volume, int32_t flag)
{
    VstSample* zone = getZone(sampler);
    return zone && playZonePreview(zone, sampler, start, volume, flag);
}

// Copies the selected zones into the target and hands other nodes back through rest, which is
// filled before the target is checked.
bool VstSampleNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    std::vector<VstSampleNode*> nodes;
    std::unique_ptr<CmIterator> it(pending.newIterator());
    while (CmObject* o = it->next()) {
        if (auto* node = cmCast<VstSampleNode>(o))
            nodes.push_back(node);
        else
            rest.add(o);
    }
    VstSamplerPatch* target = options.getTargetPatch();
    VstSamplesPool* pool = target ? target->getPool() : nullptr;
    if (target == nullptr || pool == nullptr)
        return false;
    // Without a sampler in the options the target's own is tried. It may still be null, and the
    // steps below allow for that.
    VstSampler* sampler = options.sampler ? options.sampler : dynamic_cast<VstSampler*>(target->getSampler());
    for (VstSampleNode* node : nodes) {
        VstSample* zone = node->getZone(sampler);
        if (zone == nullptr)
            continue;
        // The copy belongs to the target's pool, whichever pool read the file.
        VstSample* copy = pool->newSample(nullptr);
        if (copy == nullptr)
            continue;
        copy->copyFrom(*zone, false);
        // Browsing unloads a zone after looking at it and marks it so. The copy must not carry
        // that mark into the target.
        copy->state &= ~uint32_t(VstSample::kStateUnloaded);
        // Counted before the copy is added, so in a patch with four zones the first one gets
        // position 4, behind the existing ones.
        copy->position = target->getSampleCount();
        if (sampler)
            sampler->setSampleSelected(copy, true, true);
        else
            copy->setSelected(true);
        target->addSample(copy);
        if (target->indexOfSample(copy) < 0)
            pool->deleteSample(copy); // the program holds no more zones
    }
    // One load and one message to the host cover all the copies, after the last has been added.
    target->loadSamples(false, false);
    if (IVstSamplerHost* host = sampler ? sampler : target->getSampler())
        host->patchChanged(target, true);
    return true;
}

// The entries are meant for a zone without its audio, so nothing is added while the zone is loaded
// or its file can still be found.
void VstSampleNode::addMenuItems(UContextMenu& menu)
{
    VstSample* zone = getZone();
    if (zone == nullptr || zone->isLoaded())
        return;
    // Missing: its load failed, or it was never tried and its file is gone.
    const VstPath* file = zone->getSamplePath();
    const bool missing = zone->isMissing()
        || (!(zone->state & VstSample::kStateLoadTried) && (file == nullptr || file->isEmpty() || !file->exists()));
    if (!missing)
        return;
    menu.addItem(translateLiteral("Locate..."), kTagLocate, this);
    menu.addItem(translateLiteral("Search in Directories..."), kTagSearch, this);
}

// Answers 0 for a message or tag that is not its own, -1 when no editor is open for the zone's
// sampler, and 1 when the command was carried out.
int32_t VstSampleNode::receiveMessage(FMessage* message)
{
    if (message == nullptr || !message->isName("MenuSelect"))
        return 0;
    VstSample* zone = getZone();
    VstSamplerPatch* program = zoneTopProgram(zone);
    auto* sampler = program ? dynamic_cast<VstSampler*>(program->getSampler()) : nullptr;
    auto* editor = sampler ? dynamic_cast<BriselEditor*>(sampler->getEditor()) : nullptr;
    if (editor == nullptr)
        return -1;
    int64_t tag = 0;
    message->getInt("Tag", tag);
    // Foreign tags leave before the scope is changed. Past that point there is a single way out,
    // which restores it.
    if (tag != kTagLocate && tag != kTagSearch)
        return 0;
    // The editor's walks over "the other missing zones" stay inside this
    // node's program while it runs; the pool's scope is put back afterwards,
    // since the node's program goes with the node.
    VstSamplesPool* pool = sampler->getSamplePool();
    VstSamplerPatch* previous = pool ? pool->getScope() : nullptr;
    if (pool)
        pool->setScope(program);
    CmObject* controller = findImportController(this);
    const ImportPageAccess& access = getImportPageAccess();
    if (tag == kTagLocate) {
        editor->replaceSampleFile(zone, true, true, false);
        if (controller && access.refreshSampleInfo)
            access.refreshSampleInfo(controller);
        editor->notify(IVsEditor::kNotifySampleChanged);
    } else {
        editor->searchMissingSamples(zone, true);
        static_cast<UPluginEditor*>(editor)->changed(IVsEditor::kNotifySampleChanged);
        if (controller && access.refreshSampleInfo)
            access.refreshSampleInfo(controller);
    }
    if (pool)
        pool->setScope(previous);
    return 1;
}

// Factories ------------------------------------------------------------------

BrowserNode* makeVstProgramNode(BrowserNode* parent, FPath* path)
{
    return new VstProgramNode(parent, path);
}

BrowserNode* makeVstBankNode(BrowserNode* parent, FPath* path)
{
    return new VstBankNode(parent, path);
}

void installVstProgramCategorySetter()
{
    // The number carries both parts: 0x00030005 stands for category 3 and subcategory 5. Nodes
    // other than program files are passed over.
    setAutoBrowseCategorySetter([](BrowserNode* node, int32_t categ) {
        if (VstProgramNode* program = cmCast<VstProgramNode>(node))
            program->setCachedCategory(int16_t(categ >> 16), int16_t(categ & 0xFFFF));
    });
}
