#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

class FNPath;
class UsfProg;
class UsfVoice;

// The counted holder of the model bank that the programs of one file, image
// or disc load into. Its samples' exported WAVE paths live as long as it.
class UsfBankHolder : public CmObject, public UsfBankBase
{
public:
    UsfBankHolder() = default;
    UsfBankHolder(const UsfBankHolder&) = delete;
    UsfBankHolder* clone() const override { return nullptr; }

    CM_DECLARE_IDENTITY(UsfBankHolder, CmObject)
};

// The base of the nodes that show another sampler's library, disc image or
// disc through the import library. Every node of one file shares its bank
// holder; the importer lives with the file, image or device node.
class UsfBaseNode : public BrowserNode
{
public:
    // Takes one reference of the holder (null allowed).
    UsfBaseNode(BrowserNode* parent, const char* name, UsfBankHolder* bank = nullptr);
    UsfBaseNode(const UsfBaseNode& other);
    ~UsfBaseNode() override;
    UsfBaseNode* clone() const override { return new UsfBaseNode(*this); }

    // Folders and files of the importer's current place.
    void getSubNodes(CmContainer& out) override;
    // Appends the importer's format name.
    bool getInfo(FTypes::String& out) override;
    bool refresh() override { return bank != nullptr; }

    // The parent's importer, else null.
    virtual UsfImport* getImporter();
    // Puts the importer at this node's place.
    virtual bool openInImporter(UsfImport* importer);
    // The source's kind: 4 Kurzweil, 12 Giga, 13 SoundFont, 15 Kontakt, 17 EXS, 0 disc or image.
    virtual int32_t getFileTypeCode();
    virtual void getImportPath(std::string& out);
    // The skin bitmap's name; empty when the node uses its file icon.
    virtual const char* getIconName() const { return ""; }
    // The bitmap of getIconName ("CD-ROM": the icon dictionary's drive icon).
    UBitmap* getIcon() const override;

    UsfBankHolder* getBank() const { return bank; }
    // The holder, made when the node has none.
    UsfBankHolder* ensureBank();
    // Imports the programs found anywhere below the pending containers.
    bool performContainerImport(CmContainer& pending, CmContainer& rest, ImportOptions& options);

    CM_DECLARE_IDENTITY(UsfBaseNode, BrowserNode)

protected:
    UsfBankHolder* bank = nullptr;
};

// A library file (Kurzweil, SoundFont, Giga, EXS, Kontakt).
class UsfFileNode : public FileNodeBase<UsfBaseNode>, public IImportItem, public IProgramItem
{
public:
    // Takes over the path's reference.
    UsfFileNode(BrowserNode* parent, FPath* path);
    UsfFileNode(const UsfFileNode& other);
    ~UsfFileNode() override;
    UsfFileNode* clone() const override { return new UsfFileNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    void getSubNodes(CmContainer& out) override;
    bool getInfo(FTypes::String& out) override;
    UsfImport* getImporter() override;
    bool openInImporter(UsfImport* importer) override;
    int32_t getFileTypeCode() override;
    void getImportPath(std::string& out) override;
    const char* getIconName() const override;
    // The named icon, else the file's.
    UBitmap* getIcon() const override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    CM_DECLARE_IDENTITY(UsfFileNode, UsfBaseNode)

protected:
    // Shared between copies; the last one deletes it.
    struct SharedImporter;
    SharedImporter* shared = nullptr;
    int32_t typeCode = -1;
};

// A disc image file (ISO, NRG, BIN, TOAST) holding a sampler disc.
class UsfImageFileNode : public UsfFileNode
{
public:
    using UsfFileNode::UsfFileNode;
    UsfImageFileNode* clone() const override { return new UsfImageFileNode(*this); }

    void getSubNodes(CmContainer& out) override { UsfBaseNode::getSubNodes(out); }
    UsfImport* getImporter() override;
    bool openInImporter(UsfImport* importer) override;
    int32_t getFileTypeCode() override { return 0; }
    void getImportPath(std::string& out) override { out = formatName; }
    const char* getIconName() const override { return "CD-ROM"; }

    CM_DECLARE_IDENTITY(UsfImageFileNode, UsfFileNode)

private:
    std::string formatName;
};

// A sampler disc in a drive, found by the disc search; owns the disc's
// importer (copies share it).
class UsfDeviceNode : public UsfBaseNode, public IImportItem, public IProgramItem
{
public:
    enum : int32_t { kTagEject = 100 };

    // Takes over the importer; named after its format, else the device.
    UsfDeviceNode(BrowserNode* parent, UsfImport* importer, const char* deviceName);
    UsfDeviceNode* clone() const override { return new UsfDeviceNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    UsfImport* getImporter() override { return importer.get(); }
    bool openInImporter(UsfImport* importer) override;
    void getImportPath(std::string& out) override { out = deviceName; }
    const char* getIconName() const override { return "CD-ROM"; }
    void addMenuItems(UContextMenu& menu) override;
    // "Eject Disc" ejects and forgets the importer.
    int32_t receiveMessage(FMessage* message) override;
    // Re-reads the disc; false when it found volumes (the tree rebuilds them).
    bool refresh() override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override
    {
        return performContainerImport(pending, rest, options);
    }

    CM_DECLARE_IDENTITY(UsfDeviceNode, UsfBaseNode)

private:
    std::shared_ptr<UsfImport> importer;
    std::string deviceName;
};

// A folder or volume inside a disc, image or file.
class UsfFolderNode : public UsfBaseNode, public IImportItem, public IProgramItem
{
public:
    using UsfBaseNode::UsfBaseNode;
    UsfFolderNode* clone() const override { return new UsfFolderNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    bool getInfo(FTypes::String& out) override;
    bool openInImporter(UsfImport* importer) override;
    void getImportPath(std::string& out) override;
    const char* getIconName() const override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override
    {
        return performContainerImport(pending, rest, options);
    }

    CM_DECLARE_IDENTITY(UsfFolderNode, UsfBaseNode)
};

// A file inside a disc or image: lists its programs.
class UsfDiscFileNode : public UsfFolderNode
{
public:
    using UsfFolderNode::UsfFolderNode;
    UsfDiscFileNode* clone() const override { return new UsfDiscFileNode(*this); }

    void getSubNodes(CmContainer& out) override;
    bool openInImporter(UsfImport* importer) override;

    CM_DECLARE_IDENTITY(UsfDiscFileNode, UsfFolderNode)
};

// One program of the importer's current place; loaded when first opened.
class UsfProgramNode : public UsfBaseNode, public IImportItem, public IProgramItem
{
public:
    UsfProgramNode(BrowserNode* parent, const char* name, int32_t programIndex, UsfBankHolder* bank);
    UsfProgramNode* clone() const override { return new UsfProgramNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    // Groups and samples of the program.
    void getSubNodes(CmContainer& out) override;
    const char* getTypeName() const override { return "Program"; }
    bool getInfo(FTypes::String& out) override;
    bool openInImporter(UsfImport* importer) override { (void)importer; return loadProgram(); }
    const char* getIconName() const override { return encrypted ? "protectedProgramIcon" : "programIcon"; }
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    // Loads the program into the shared bank once; false when it fails.
    bool loadProgram();
    UsfProg* getProgram() const { return program; }
    bool isLoaded() const { return program != nullptr; }
    bool isEncrypted() const { return encrypted; }
    int32_t getProgramIndex() const { return programIndex; }

    CM_DECLARE_IDENTITY(UsfProgramNode, UsfBaseNode)

protected:
    // Sample nodes of the zones, folder nodes of the groups below the model node.
    void listModelNode(UsfProg* node, CmContainer& out);

    int32_t programIndex = 0;
    UsfProg* program = nullptr;
    bool encrypted = false;
    bool prepared = false;
};

// A group inside a program (a model node without samples).
class UsfProgramFolderNode : public UsfProgramNode
{
public:
    UsfProgramFolderNode(BrowserNode* parent, const char* name, UsfProg* group, UsfBankHolder* bank);
    UsfProgramFolderNode* clone() const override { return new UsfProgramFolderNode(*this); }

    void getSubNodes(CmContainer& out) override;
    bool openInImporter(UsfImport* importer) override { (void)importer; return true; }
    void getImportPath(std::string& out) override;
    const char* getIconName() const override;

    CM_DECLARE_IDENTITY(UsfProgramFolderNode, UsfProgramNode)
};

// One sample (channel) of a model zone.
class UsfSampleNode : public UsfBaseNode, public ISampleNode, public IImportItem
{
public:
    UsfSampleNode(BrowserNode* parent, const char* name, int32_t channel, UsfProg* zone);
    UsfSampleNode* clone() const override { return new UsfSampleNode(*this); }

    int32_t queryInterface(const FUID& id, void** object) override;
    int32_t addRef() override { return BrowserNode::addRef(); }
    int32_t release() override { return BrowserNode::release(); }

    const char* getTypeName() const override { return "Sample"; }
    const char* getIconName() const override { return "sampleIcon"; }
    bool openInImporter(UsfImport* importer) override;

    bool getSampleInfo(SampleInfo& info) override;
    bool playPreview(VstSampler* sampler, float start, float volume, int32_t flag) override;
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;

    UsfProg* getZone() const { return zone; }
    int32_t getChannel() const { return channel; }

    CM_DECLARE_IDENTITY(UsfSampleNode, UsfBaseNode)

private:
    int32_t channel = 0;
    UsfProg* zone = nullptr;
};

// The name of a zone's sound as the browser shows it: the first sample's
// name, without the left-channel mark of a stereo pair; at most 64 characters.
std::string usfVoiceDisplayName(const UsfVoice& voice);

// A loaded program made ready for listing and conversion: stereo pairs split,
// empty leaves dropped, and a program with dimensions flattened and grouped by
// them. A reader's fault on the way leaves the program as far as it got.
void prepareUsfProgram(UsfProg* program);

// Whether the import library opens the file as a sampler disc image.
bool isSamplerDiscImage(FPath* path);
// The library and image file types with their nodes; once per process.
void registerUsfFileTypes();
// The folder the last import chose (the import page's remembered target).
FNPath& usfImportTargetFolder();
