#include "sampler/browser/vstfilenodes.h"

#include "framework/base/cmcontainer.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ualert.h"
#include "sampler/browser/autobrowsenode.h"
#include "sampler/browser/programfilewalk.h"
#include "sampler/engine/brisel.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"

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
    for (const BrowserNode* n = node; n; n = n->getParent()) {
        if (const VstFileNode* file = cmCast<VstFileNode>(n))
            return file;
        if (!cmCast<VstPatchNode>(n))
            return nullptr;
    }
    return nullptr;
}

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

VstPatchNode::VstPatchNode(BrowserNode* parent, VstSamplerPatch* program)
    : BrowserNode(parent, program ? program->name() : "")
    , loadedProgram(program)
{
    if (program)
        program->incRef();
}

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

bool VstPatchNode::readFileBytes(std::vector<uint8_t>& out) const
{
    const VstFileNode* file = vstNodeFileOf(this);
    return file && file->readFileBytes(out);
}

const char* VstPatchNode::getReferencePath() const
{
    const VstPatchNode* parentNode = cmCast<VstPatchNode>(getParent());
    return parentNode ? parentNode->getReferencePath() : "";
}

const char* VstPatchNode::getIconName() const
{
    int32_t depth = 0;
    for (const BrowserNode* n = getParent(); n && cmCast<VstPatchNode>(n); n = n->getParent())
        ++depth;
    static const char* const names[] = { "folderIcon5", "folderIcon1", "folderIcon2", "folderIcon3", "folderIcon4" };
    return depth >= 1 && depth <= 4 ? names[depth] : names[0];
}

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

void VstPatchNode::getSubNodes(CmContainer& out)
{
    std::vector<uint8_t> bytes;
    if (readFileBytes(bytes))
        addListed(bytes, chunkOffset, out, false);
}

VstSamplerPatch* VstPatchNode::getLoadedProgram(IVstSamplerHost* host, VstSamplesPool* pool)
{
    if (loadedProgram)
        return loadedProgram;
    const VstFileNode* file = vstNodeFileOf(this);
    std::string text = file ? vstNodeNativeText(file->getPath()) : std::string();
    if (text.empty())
        return nullptr;
    int64_t offset = chunkOffset;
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
    bool ok = stream.seek(offset, 0) >= 0 && program->read(stream);
    stream.close();
    if (!ok) {
        program->decRef();
        return nullptr;
    }
    loadedProgram = program;
    return loadedProgram;
}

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
    bool ok = VstSamplerPatch::accessProgramFileCategory(VstPath(text.c_str()), values, false);
    cachedCategory = pair[0] = values[0];
    cachedSubcategory = pair[1] = values[1];
    return ok;
}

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
    int16_t values[2] = { pair[0], pair[1] };
    return VstSamplerPatch::accessProgramFileCategory(VstPath(text.c_str()), values, true);
}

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
    VstSamplerPatch* parentProgram = target->getParent();
    std::unique_ptr<CmIterator> it(pending.newIterator());
    while (CmObject* o = it->next()) {
        VstPatchNode* node = cmCast<VstPatchNode>(o);
        if (node == nullptr) {
            rest.add(o);
            continue;
        }
        VstSamplerPatch* loaded = node->getLoadedProgram(host, pool);
        if (loaded == nullptr)
            continue;
        VstSamplerPatch* destination = nullptr;
        if (options.intoNewFolder) {
            // A target that already holds every child it can is no place: stop.
            destination = target->newFolder();
            if (destination == nullptr)
                return false;
            char name[32];
            std::snprintf(name, sizeof(name), "Folder %d", int(target->getChildCount()));
            destination->setName(name);
        } else {
            if (target == nullptr) {
                UAlert::show("No more Brisel programs available!");
                return false;
            }
            destination = target;
        }
        if (options.merge)
            destination->mergeFrom(*loaded, -1, true);
        else
            destination->copyFrom(*loaded);
        destination->loadSamples(false, false);
        if (host)
            host->patchChanged(destination, true);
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

VstFileNode::VstFileNode(const VstFileNode& other)
    : VstPatchNode(other)
    , path(other.path)
    , referencePath(other.referencePath)
{
    if (path)
        path->incRef();
}

VstFileNode::~VstFileNode()
{
    if (path)
        path->decRef();
}

const char* VstFileNode::getTypeName() const
{
    if (path == nullptr)
        return "File";
    const char* typeName = path->peekFileType().getName();
    return typeName ? typeName : "";
}

bool VstFileNode::readFileBytes(std::vector<uint8_t>& out) const
{
    std::string text = vstNodeNativeText(path);
    return !text.empty() && ProgramFileWalk::readFile(text, out);
}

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
    ProgramFileWalk::listProgram(bytes.data(), bytes.size(), offset, &end);
    referencePath = end >= 0 ? ProgramFileWalk::readReferenceTrailer(bytes.data(), bytes.size(), end) : std::string();
}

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

bool VstProgramNode::getInfo(FTypes::String& out)
{
    out = getName();
    std::string text = vstNodeNativeText(path);
    std::error_code ec;
    if (!text.empty()) {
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

// VstSampleNode --------------------------------------------------------------

VstSample* VstSampleNode::getZone() const
{
    const VstPatchNode* program = cmCast<VstPatchNode>(getParent());
    VstSamplerPatch* loaded = program ? program->peekLoadedProgram() : nullptr;
    if (loaded == nullptr || zoneIndex < 0 || zoneIndex >= loaded->zoneCount)
        return nullptr;
    return loaded->zones[zoneIndex];
}

VstSampleNode::VstSampleNode(BrowserNode* parent, const char* name, int32_t zoneIndex)
    : BrowserNode(parent, name)
    , zoneIndex(zoneIndex)
{
    subNodeLevel = kLevelNever;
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
    setAutoBrowseCategorySetter([](BrowserNode* node, int32_t categ) {
        if (VstProgramNode* program = cmCast<VstProgramNode>(node))
            program->setCachedCategory(int16_t(categ >> 16), int16_t(categ & 0xFFFF));
    });
}
