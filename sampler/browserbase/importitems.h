#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"
#include "sampler/browserbase/vskeypitch.h"

#include <cstdint>
#include <vector>

class ImportOptions;
class UConverter;
class UDataPackage;
class VstSample;
class VstSampler;
class VstSamplerPatch;

// What one element of an import can do: import every element of its own kind
// from pending at once, passing the others on to rest.
class IImportItem : public FUnknown
{
public:
    static const FUID iid;
    virtual bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) = 0;
    virtual int32_t getItemCount() { return 1; }
};

// The object's import face with a reference for the caller, or null.
IImportItem* queryImportItem(CmObject* object);

// How an import maps and where it goes.
class ImportOptions : public CmObject
{
public:
    enum : int32_t {
        kMapNone = -1,
        kMapChroma = 0,
        kMapNoteName = 1,
        kMapNoteNumber = 2,
        kMapWhiteKeys = 3,
        kMapBlackKeys = 4,
        kMapStack = 5,
        kMapVelocity = 6,
    };

    explicit ImportOptions(VstSampler* sampler = nullptr);
    ImportOptions(const ImportOptions& other) = default;
    ImportOptions* clone() const override { return new ImportOptions(*this); }

    // Posts "import" with a copy of the options to the target, delivered no
    // earlier than the second delivery pass; false without a messenger. The
    // message holds a reference to the target until it is released.
    static bool post(CmObject* target, const ImportOptions& options);
    // The set target, else the sampler's current program.
    VstSamplerPatch* getTargetPatch() const;
    // The drop's tool tip: key line and mapping name.
    void getDescription(FTypes::String& out) const;

    VstSamplerPatch* targetPatch = nullptr;
    int32_t mappingMode = kMapNone;
    int32_t keysPerSample = 1;
    bool useRootKey = true;
    bool merge = true;
    bool copyZones = true;
    bool mappingChosen = false;
    bool intoNewFolder = false;
    VstKeyRange range {36, 36, 0, 127};
    VstSampler* sampler = nullptr;

    CM_DECLARE_IDENTITY(ImportOptions, CmObject)
};

// The elements of one import, each answering IImportItem.
class ImportItems : public CmObject
{
public:
    // An owning list, empty.
    ImportItems();
    // A new owning list of the one item; takes over the item's reference.
    static ImportItems* holding(CmObject* item);
    // Owning list over browser nodes: import items as they are, folders as
    // path items; anything else is skipped.
    explicit ImportItems(const CmContainer& nodes);
    ImportItems(const ImportItems& other);

    int32_t countItems() const;
    void addItems(const ImportItems& other);
    // Takes over the object's reference.
    void add(CmObject* item) { items.add(item); }
    CmLinkedList& getItems() { return items; }

    // Every entry of the package as import items; null when none.
    static ImportItems* fromDataPackage(UDataPackage& package, VstSampler* sampler);
    bool runImport(ImportOptions& options);
    // "import": runs with the message's options.
    int32_t receiveMessage(FMessage* message) override;

    // The sampler that XML text dropped on the editor is read into.
    static VstSampler* getXmlTargetSampler();
    static void setXmlTargetSampler(VstSampler* sampler);

    CM_DECLARE_CLASS(ImportItems, CmObject)

public:
    CmLinkedList items;
};

// A file or folder (native path or archive URL) to import.
class PathImportItem : public CmObject, public IImportItem
{
public:
    // Takes over the path's reference.
    explicit PathImportItem(CmObject* path);
    PathImportItem(const PathImportItem& other);
    ~PathImportItem() override;
    PathImportItem* clone() const override { return new PathImportItem(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return ++refCount; }
    int32_t release() override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    CmObject* getPath() const { return path; }

    CM_DECLARE_IDENTITY(PathImportItem, CmObject)

private:
    int32_t refCount = 1;
    CmObject* path = nullptr;
};

// Zones dragged from a program, or read from exchange text.
class VstSamplesPack : public CmObject, public IImportItem
{
public:
    VstSamplesPack();
    VstSamplesPack(const VstSamplesPack& other);
    ~VstSamplesPack() override;
    VstSamplesPack* clone() const override { return new VstSamplesPack(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return ++refCount; }
    int32_t release() override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;
    int32_t getItemCount() override { return int32_t(zones.size()); }

    // A pack owning the zones the text describes (they belong to no program);
    // null when the text is no exchange text or reads as nothing.
    static VstSamplesPack* fromXml(const char* text, VstSampler* sampler);

    std::vector<VstSample*> zones;
    bool ownsZones = false;

    CM_DECLARE_IDENTITY(VstSamplesPack, CmObject)

private:
    int32_t refCount = 1;
};

// The number of live implementation objects (import elements and the like)
// that the leak report reads: constructors count up, destructors down. Safe
// from any thread.
void countObjectCreated();
void countObjectDestroyed();
int32_t getLiveObjectCount();

// The drag-payload conversions to "ImportItems": tree selections, paths,
// sample packs and exchange text.
void registerImportConverters(UConverter& converter);
