#pragma once
#include "framework/core/funknown.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"

#include <cstdint>
#include <string>
#include <vector>

class IVstSamplerHost;
class VstSample;
class VstSampler;
class VstSamplerPatch;
class VstSamplesPool;
class VstPath;

// A program or sub-program inside one of the sampler's program or bank files:
// it lists its zones and sub-programs from the file's chunks without loading
// them, and loads its program into the sampler's program slots.
class VstPatchNode : public BrowserNode, public IImportItem, public ICategoryNode, public IProgramItem
{
public:
    enum : int16_t { kCategoryUnknown = -100 };

    VstPatchNode(BrowserNode* parent, const char* name);
    // A node over a live program (one reference taken).
    VstPatchNode(BrowserNode* parent, VstSamplerPatch* program);
    VstPatchNode(const VstPatchNode& other);
    ~VstPatchNode() override;
    VstPatchNode* clone() const override { return new VstPatchNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    void getSubNodes(CmContainer& out) override;
    const char* getTypeName() const override { return "Program"; }

    // The bytes of the file this node lies in; false when there are none.
    virtual bool readFileBytes(std::vector<uint8_t>& out) const;
    virtual const char* getReferencePath() const;
    // The program, read from its chunk on first use (the host and pool the
    // read program belongs to); null when it cannot be read.
    VstSamplerPatch* getLoadedProgram(IVstSamplerHost* host, VstSamplesPool* pool);
    // The same with the sampler of the page that shows the node.
    VstSamplerPatch* getLoadedProgram();
    VstSamplerPatch* peekLoadedProgram() const { return loadedProgram; }

    bool getCategory(int16_t pair[2]) override;
    bool setCategory(const int16_t pair[2]) override;
    void setCachedCategory(int16_t category, int16_t subcategory)
    {
        cachedCategory = category;
        cachedSubcategory = subcategory;
    }
    // Loads each program node of pending into the target and the slots that
    // follow it; stops with false when no slot is left.
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    int64_t getChunkOffset() const { return chunkOffset; }
    void setChunkOffset(int64_t offset) { chunkOffset = offset; }
    // The skin bitmap's name: by how many program nodes hold this one.
    virtual const char* getIconName() const;
    UBitmap* getIcon() const override;

    CM_DECLARE_IDENTITY(VstPatchNode, BrowserNode)

protected:
    // Nodes for the listed items of a file's bytes.
    void addListed(const std::vector<uint8_t>& bytes, int64_t offset, CmContainer& out, bool programsOfBank);
    virtual FPath* categoryPath() const { return nullptr; }

    VstSamplerPatch* loadedProgram = nullptr;
    int16_t cachedCategory = kCategoryUnknown;
    int16_t cachedSubcategory = 0;
    int64_t chunkOffset = 0;
};

// A program of a bank file.
class VstPatchProgramNode : public VstPatchNode
{
public:
    using VstPatchNode::VstPatchNode;
    VstPatchProgramNode* clone() const override { return new VstPatchProgramNode(*this); }
    const char* getIconName() const override { return "icon.fxp"; }

    CM_DECLARE_IDENTITY(VstPatchProgramNode, VstPatchNode)
};

// The file itself (program or bank): it owns its path.
class VstFileNode : public VstPatchNode
{
public:
    // Takes over the path's reference.
    VstFileNode(BrowserNode* parent, FPath* path);
    VstFileNode(const VstFileNode& other);
    ~VstFileNode() override;
    VstFileNode* clone() const override { return new VstFileNode(*this); }

    FPath* getPath() const override { return path; }
    const char* getTypeName() const override;
    // The named skin bitmap when there is one, else the file's own icon
    // (asked when first needed); without a name, the dictionary's icon.
    const char* getIconName() const override { return ""; }
    UBitmap* getIcon() const override;
    bool readFileBytes(std::vector<uint8_t>& out) const override;
    const char* getReferencePath() const override { return referencePath.c_str(); }
    // For files the chunk walk does not read: the file is loaded into a new
    // program of the page's sampler (its audio let go again), whose child
    // programs and zones become the nodes. Each listing replaces the program
    // of the one before. Nothing without a path or a page.
    void getSubNodes(CmContainer& out) override;
    // Loads the file into the program; this class loads nothing.
    virtual bool loadFileInto(const VstPath& file, VstSamplerPatch* program, VstSampler* sampler);

    CM_DECLARE_IDENTITY(VstFileNode, VstPatchNode)

protected:
    FPath* categoryPath() const override { return path; }

    FPath* path = nullptr;
    mutable UBitmap* icon = nullptr; // counted
    mutable bool iconPending = true;
    std::string referencePath;
};

// A program file ("fxp") of this sampler.
class VstProgramNode : public VstFileNode
{
public:
    using VstFileNode::VstFileNode;
    VstProgramNode* clone() const override { return new VstProgramNode(*this); }

    void getSubNodes(CmContainer& out) override;
    const char* getTypeName() const override { return "Brisel fxp"; }
    // The file's name and size, then "Category: %s - %s" when both names are
    // known; false when the category cannot be read.
    bool getInfo(FTypes::String& out) override;
    const char* getIconName() const override { return "icon.fxp"; }
    bool loadFileInto(const VstPath& file, VstSamplerPatch* program, VstSampler* sampler) override;

    CM_DECLARE_IDENTITY(VstProgramNode, VstFileNode)
};

// A bank file ("fxb") of this sampler.
class VstBankNode : public VstFileNode
{
public:
    using VstFileNode::VstFileNode;
    VstBankNode* clone() const override { return new VstBankNode(*this); }

    void getSubNodes(CmContainer& out) override;
    const char* getTypeName() const override { return "Brisel fxb"; }
    // With a bank node among pending, this node's file is loaded as the
    // sampler's whole bank; nothing is passed on.
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;
    const char* getIconName() const override { return "icon.fxb"; }
    bool loadFileInto(const VstPath& file, VstSamplerPatch* program, VstSampler* sampler) override;

    CM_DECLARE_IDENTITY(VstBankNode, VstFileNode)
};

// One zone of a program node's program.
class VstSampleNode : public BrowserNode, public ISampleNode, public IImportItem
{
public:
    enum : int32_t { kTagLocate = 100, kTagSearch = 101 };

    VstSampleNode(BrowserNode* parent, const char* name, int32_t zoneIndex);
    VstSampleNode(const VstSampleNode& other);
    VstSampleNode* clone() const override { return new VstSampleNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    const char* getTypeName() const override { return "Sample"; }
    const char* getIconName() const { return "sampleIcon"; }
    UBitmap* getIcon() const override;
    int32_t getZoneIndex() const { return zoneIndex; }
    // The zone of the parent's program, read on first use with the page's
    // sampler (or the given one); null beyond its zones.
    VstSample* getZone(VstSampler* sampler = nullptr) const;

    bool getSampleInfo(SampleInfo& info) override;
    bool playPreview(VstSampler* sampler, float start, float volume, int32_t flag) override;
    // Copies the zones of the sample nodes of pending into the target
    // program, selected; the other elements go to rest.
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    // "Locate..." and "Search in Directories..." while the zone's sample is
    // missing.
    void addMenuItems(UContextMenu& menu) override;
    // "MenuSelect" of the two tags: 1 when run, -1 without zone, sampler or
    // editor, 0 for anything else.
    int32_t receiveMessage(FMessage* message) override;

    CM_DECLARE_IDENTITY(VstSampleNode, BrowserNode)

private:
    int32_t zoneIndex;
};

// A zone's sample information: the stream's format, the play range and the
// loop of the zone, or with useFileData the loop the file carries. The zone's
// audio is loaded for the look and let go again when it was not loaded
// before; a sample that cannot be read stays marked missing. False without
// zone.
bool fillSampleInfo(SampleInfo& info, VstSample* zone, bool useFileData);
// Plays a zone through the sampler's audition player from the fraction start
// of its sample, at volume cubed; flag loops the sustain loop. The zone keeps
// its own play range.
bool playZonePreview(VstSample* zone, VstSampler* sampler, float start, float volume, int32_t flag);

// The file-type registry's makers of these nodes.
BrowserNode* makeVstProgramNode(BrowserNode* parent, FPath* path);
BrowserNode* makeVstBankNode(BrowserNode* parent, FPath* path);
// Lets the auto-browse tree hand program nodes the category it stored.
void installVstProgramCategorySetter();
