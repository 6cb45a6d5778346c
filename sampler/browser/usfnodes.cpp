#include "sampler/browser/usfnodes.h"

#include "sampler/browser/browsercontroller.h"
#include "sampler/browser/browsericons.h"
#include "sampler/browser/importpageaccess.h"
#include "sampler/browser/usfimportjob.h"
#include "sampler/browserbase/filenodebase.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/files/ffiletype.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/draw/uicondict.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usflib.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <sys/stat.h>

template class FileNodeBase<UsfBaseNode>;

namespace {

std::string usfNodeNativeText(FPath* path)
{
    auto* native = cmCast<FNPath>(path);
    if (!native) return std::string();
    FTypes::String text = native->getNativePath();
    return text.text() ? text.text() : "";
}

// The kind of a library file from its extension, else from its first bytes.
int32_t usfNodeTypeOf(FPath* path)
{
    FTypes::String extension;
    if (path && path->getExtension(extension) && extension.text()) {
        std::string e = extension.text();
        for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (e == "krz" || e == "k25" || e == "k26") return kUsfFileKurzweil;
        if (e == "gig") return kUsfFileGiga;
        if (e == "sf2") return kUsfFileSoundFont;
        if (e == "nki" || e == "nkb") return kUsfFileKontakt;
        if (e == "exs") return kUsfFileExs;
    }
    const std::string text = usfNodeNativeText(path);
    if (text.empty()) return 0;
    UsfDataFile probe;
    uint8_t header[UsfLib::kFileHeaderLength] = {};
    if (!probe.openSource(text.c_str()) || !probe.readItemsAt(0, header, 1, sizeof header)) return 0;
    return std::max(UsfLib::getFileType(header, sizeof header), 0);
}

int32_t usfNodeDepth(const BrowserNode* node, const char* kind)
{
    int32_t depth = 0;
    for (const BrowserNode* n = node; n && n->isKindOf(kind); n = n->getParent()) ++depth;
    return depth;
}

UBitmap* usfNodeNamedIcon(const char* name)
{
    if (!name || !*name) return nullptr;
    if (strcmp(name, "CD-ROM") == 0) {
        UIconDict* dict = UIconDict::get();
        return dict ? dict->getNamedIcon(name, 0) : nullptr;
    }
    return browserSkinIcon(name);
}

const char* usfNodeFolderIcon(int32_t depth)
{
    static const char* const kIcons[] = {"folderIcon1", "folderIcon2", "folderIcon3", "folderIcon4", "folderIcon5"};
    return kIcons[std::clamp(depth, 1, 5) - 1];
}

void usfNodeAppendFormat(FTypes::String& out, const char* format)
{
    if (!format || !*format) return;
    std::string text = out.text() ? out.text() : "";
    if (!text.empty()) text += " - ";
    text += format;
    out = text.c_str();
}

template <class Face, class Node>
int32_t usfNodeQuery(Node* node, const FUID& id, void** object)
{
    if (id == Face::iid) {
        node->addRef();
        *object = static_cast<Face*>(node);
        return kResultOk;
    }
    return kNoInterface;
}

} // namespace

std::string usfVoiceDisplayName(const UsfVoice& voice)
{
    UsfSamp* first = voice.getSample(0);
    std::string name = first && first->getName() ? first->getName() : "";
    if (voice.getSampleCount() == 2 && voice.isStereoPair()) {
        for (const char* mark : {"(L)", "-L", "_L", " L", "(l)", "-l", "_l"}) {
            const size_t n = std::strlen(mark);
            if (name.size() > n && name.compare(name.size() - n, n, mark) == 0) {
                name.resize(name.size() - n);
                break;
            }
        }
    }
    if (name.size() > 64) name.resize(64);
    return name;
}

FNPath& usfImportTargetFolder()
{
    static FNPath folder(FPath::kFolder);
    return folder;
}

// ---------------------------------------------------------------- UsfBaseNode

UsfBaseNode::UsfBaseNode(BrowserNode* parent, const char* name, UsfBankHolder* bank)
    : BrowserNode(parent, name)
    , bank(bank)
{
    if (bank) bank->incRef();
}

UsfBaseNode::UsfBaseNode(const UsfBaseNode& other)
    : BrowserNode(other)
    , bank(other.bank)
{
    if (bank) bank->incRef();
}

UsfBaseNode::~UsfBaseNode()
{
    if (bank) bank->decRef();
}

UBitmap* UsfBaseNode::getIcon() const
{
    return usfNodeNamedIcon(getIconName());
}

UsfBankHolder* UsfBaseNode::ensureBank()
{
    if (!bank) bank = new UsfBankHolder;
    return bank;
}

UsfImport* UsfBaseNode::getImporter()
{
    auto* p = cmCast<UsfBaseNode>(getParent());
    return p ? p->getImporter() : nullptr;
}

bool UsfBaseNode::openInImporter(UsfImport*)
{
    return true;
}

int32_t UsfBaseNode::getFileTypeCode()
{
    if (auto* p = cmCast<UsfBaseNode>(getParent())) return p->getFileTypeCode();
    UsfImport* importer = getImporter();
    return importer ? importer->getFormatCode() : 0;
}

void UsfBaseNode::getImportPath(std::string& out)
{
    out.clear();
}

void UsfBaseNode::getSubNodes(CmContainer& out)
{
    UsfImport* importer = getImporter();
    if (!importer) return;
    try {
        if (!openInImporter(importer)) return;
        const int32_t folders = importer->UsfGetFolderCount();
        for (int32_t i = 0; i < folders; ++i)
            out.add(new UsfFolderNode(this, importer->UsfGetFolderName(i), bank));
        const int32_t files = importer->UsfGetFileCount();
        for (int32_t i = 0; i < files; ++i)
            out.add(new UsfDiscFileNode(this, importer->UsfGetFileName(i), bank));
    } catch (...) {
        UAlert::show(translateLiteral("getSubNodes: Unhandled exception in USFLIB!"));
    }
}

bool UsfBaseNode::getInfo(FTypes::String& out)
{
    UsfImport* importer = getImporter();
    if (importer) usfNodeAppendFormat(out, importer->getFormatName());
    return true;
}

namespace {

// The program nodes anywhere below the item; the nodes on the way go into
// keep, as the program nodes point to them until the import is done.
void usfNodeCollectPrograms(CmObject* item, CmContainer& programs, CmContainer& keep, int32_t depth)
{
    auto* node = cmCast<BrowserNode>(item);
    if (!node || depth > 64) return;
    CmLinkedList subNodes;
    node->getSubNodes(subNodes);
    for (int32_t i = 0; i < subNodes.getCount(); ++i) {
        CmObject* sub = subNodes.at(i);
        if (cmCast<UsfProgramNode>(sub)) {
            programs.add(sub);
            continue;
        }
        keep.add(sub);
        usfNodeCollectPrograms(sub, programs, keep, depth + 1);
    }
}

// Job set-up of every node's import: the target, the folder and the options.
bool usfNodePrepareJob(UsfImportJob& job, ImportOptions& options, bool forSampleList)
{
    VstSamplerPatch* target = options.getTargetPatch();
    job.setTargetFromPatch(target);
    return job.chooseTargetAndOptions(usfImportTargetFolder(), forSampleList);
}

void usfNodeReleaseAll(CmLinkedList& list)
{
    for (int32_t i = 0; i < list.getCount(); ++i)
        if (auto* n = cmCast<BrowserNode>(list.at(i))) n->release();
}

} // namespace

bool UsfBaseNode::performContainerImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    UsfImport* importer = getImporter();
    if (!importer) return false;
    CmLinkedList programs, keep;
    for (int32_t i = 0; i < pending.getCount(); ++i) {
        CmObject* item = pending.at(i);
        if (auto* program = cmCast<UsfProgramNode>(item)) {
            program->addRef();
            programs.add(program);
            continue;
        }
        const int32_t before = programs.getCount();
        usfNodeCollectPrograms(item, programs, keep, 0);
        if (programs.getCount() == before) rest.add(item);
    }
    UsfImportJob job(importer, options.sampler, getFileTypeCode());
    bool result = false;
    if (usfNodePrepareJob(job, options, false)) result = job.importPrograms(programs, true);
    usfNodeReleaseAll(programs);
    // Children before their parents.
    for (int32_t i = keep.getCount(); i-- > 0;)
        static_cast<BrowserNode*>(keep.at(i))->release();
    keep.removeAll();
    return result;
}

// ---------------------------------------------------------------- UsfFileNode

struct UsfFileNode::SharedImporter
{
    UsfImport* importer = nullptr;
    int32_t count = 1;
};

UsfFileNode::UsfFileNode(BrowserNode* parent, FPath* path)
    : FileNodeBase<UsfBaseNode>(parent, path)
{
    subNodeLevel = kLevelNodes;
}

UsfFileNode::UsfFileNode(const UsfFileNode& other)
    : FileNodeBase<UsfBaseNode>(other)
    , shared(other.shared)
    , typeCode(other.typeCode)
{
    if (shared) ++shared->count;
}

UsfFileNode::~UsfFileNode()
{
    if (shared && --shared->count == 0) {
        delete shared->importer;
        delete shared;
    }
}

int32_t UsfFileNode::queryInterface(const FUID& id, void** object)
{
    if (usfNodeQuery<IImportItem>(this, id, object) == kResultOk) return kResultOk;
    if (usfNodeQuery<IProgramItem>(this, id, object) == kResultOk) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

int32_t UsfFileNode::getFileTypeCode()
{
    if (typeCode < 0) typeCode = usfNodeTypeOf(path);
    return typeCode;
}

UsfImport* UsfFileNode::getImporter()
{
    if (!shared) {
        shared = new SharedImporter;
        const int32_t code = getFileTypeCode();
        if (code != 0) {
            try {
                UsfLib lib;
                shared->importer = lib.newFileImport(code);
            } catch (...) {
                shared->importer = nullptr;
            }
        }
    }
    return shared->importer;
}

bool UsfFileNode::openInImporter(UsfImport* importer)
{
    const std::string text = usfNodeNativeText(path);
    if (!importer || text.empty()) return false;
    try {
        return importer->UsfOpenFile(text.c_str()) >= 0;
    } catch (...) {
        return false;
    }
}

void UsfFileNode::getSubNodes(CmContainer& out)
{
    UsfImport* importer = getImporter();
    if (!importer || !openInImporter(importer)) return;
    const int32_t count = importer->UsfGetProgramCount();
    for (int32_t i = 0; i < count; ++i)
        out.add(new UsfProgramNode(this, importer->UsfGetProgramName(i), i, bank));
}

bool UsfFileNode::getInfo(FTypes::String& out)
{
    getFileInfo(out);
    if (shared && shared->importer) usfNodeAppendFormat(out, shared->importer->getFormatName());
    return true;
}

void UsfFileNode::getImportPath(std::string& out)
{
    out = usfNodeNativeText(path);
}

UBitmap* UsfFileNode::getIcon() const
{
    UBitmap* named = usfNodeNamedIcon(getIconName());
    return named ? named : icon;
}

const char* UsfFileNode::getIconName() const
{
    if (!shared || !shared->importer) return "";
    const int32_t version = shared->importer->getFormatVersion();
    if (typeCode == kUsfFileGiga) {
        if (version < 2000) return "giga1Icon";
        if (version < 3000) return "giga2Icon";
        if (version < 4000) return "giga3Icon";
    }
    if (typeCode == kUsfFileKontakt && version >= 2000 && version < 3000) {
        FTypes::String extension;
        if (path && path->getExtension(extension) && extension.text() && strcasecmp(extension.text(), "nki") == 0)
            return "kontakt2Icon";
    }
    return "";
}

bool UsfFileNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    return performContainerImport(pending, rest, options);
}

// ---------------------------------------------------------------- images

UsfImport* UsfImageFileNode::getImporter()
{
    if (!shared) {
        shared = new SharedImporter;
        const std::string text = usfNodeNativeText(path);
        try {
            UsfLib lib;
            shared->importer = text.empty() ? nullptr : lib.newImageImport(text.c_str());
            if (shared->importer && shared->importer->UsfGetRootCount() > 0 && shared->importer->UsfGetRootName(0))
                formatName = shared->importer->UsfGetRootName(0);
        } catch (...) {
            delete shared->importer;
            shared->importer = nullptr;
        }
    }
    return shared->importer;
}

bool UsfImageFileNode::openInImporter(UsfImport* importer)
{
    if (!importer || formatName.empty()) return false;
    try {
        return importer->UsfOpenFolder(("/" + formatName + "/").c_str()) >= 0;
    } catch (...) {
        return false;
    }
}

bool isSamplerDiscImage(FPath* path)
{
    const std::string text = usfNodeNativeText(path);
    if (text.empty()) return false;
    try {
        UsfLib lib;
        UsfImport* importer = lib.newImageImport(text.c_str());
        const bool ok = importer != nullptr;
        delete importer;
        return ok;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------- devices

UsfDeviceNode::UsfDeviceNode(BrowserNode* parent, UsfImport* importer, const char* deviceName)
    : UsfBaseNode(parent, "", nullptr)
    , importer(importer)
    , deviceName(deviceName ? deviceName : "")
{
    const char* format = importer ? importer->getFormatName() : nullptr;
    setName(format && *format ? format : this->deviceName.c_str());
    ensureBank();
}

int32_t UsfDeviceNode::queryInterface(const FUID& id, void** object)
{
    if (usfNodeQuery<IImportItem>(this, id, object) == kResultOk) return kResultOk;
    if (usfNodeQuery<IProgramItem>(this, id, object) == kResultOk) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

bool UsfDeviceNode::openInImporter(UsfImport* importer)
{
    if (!importer || deviceName.empty()) return false;
    try {
        return importer->UsfOpenFolder(deviceName.c_str()) >= 0;
    } catch (...) {
        return false;
    }
}

void UsfDeviceNode::addMenuItems(UContextMenu& menu)
{
    menu.addItem(translateLiteral("Eject Disc"), kTagEject, this);
    menu.addItem("~-~");
}

int32_t UsfDeviceNode::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("MenuSelect") || message->getInt("Tag") != kTagEject) return 0;
    if (importer) {
        try {
            importer->UsfEject();
        } catch (...) {
        }
        importer.reset();
    }
    // The ejected disc leaves the page.
    if (auto* page = cmCast<BrowserController>(findImportController(this))) {
        incRef();
        page->removeNode(this, false);
        decRef();
    }
    return 1;
}

bool UsfDeviceNode::refresh()
{
    if (!importer) return true;
    try {
        return !importer->UsfScanDisk();
    } catch (...) {
        return true;
    }
}

// ---------------------------------------------------------------- folders

int32_t UsfFolderNode::queryInterface(const FUID& id, void** object)
{
    if (usfNodeQuery<IImportItem>(this, id, object) == kResultOk) return kResultOk;
    if (usfNodeQuery<IProgramItem>(this, id, object) == kResultOk) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

bool UsfFolderNode::getInfo(FTypes::String& out)
{
    UsfImport* importer = getImporter();
    const char* format = importer ? importer->getFormatName() : nullptr;
    if (format && *format) {
        std::string text = std::string(format) + " - " + translateLiteral("Virtual Folder");
        out = text.c_str();
    } else {
        out = "";
    }
    return true;
}

bool UsfFolderNode::openInImporter(UsfImport* importer)
{
    std::string where;
    getImportPath(where);
    if (!importer || where.empty()) return false;
    try {
        return importer->UsfOpenFolder(where.c_str()) >= 0;
    } catch (...) {
        return false;
    }
}

void UsfFolderNode::getImportPath(std::string& out)
{
    out.clear();
    if (auto* p = cmCast<UsfBaseNode>(getParent())) {
        p->getImportPath(out);
        if (out.empty() || out.back() != '/') out += "/";
    }
    out += getName();
}

const char* UsfFolderNode::getIconName() const
{
    return usfNodeFolderIcon(usfNodeDepth(this, "UsfFolderNode"));
}

bool UsfDiscFileNode::openInImporter(UsfImport* importer)
{
    std::string where;
    getImportPath(where);
    if (!importer || where.empty()) return false;
    try {
        return importer->UsfOpenFile(where.c_str()) >= 0;
    } catch (...) {
        return false;
    }
}

void UsfDiscFileNode::getSubNodes(CmContainer& out)
{
    UsfImport* importer = getImporter();
    if (!importer || !openInImporter(importer)) return;
    const int32_t count = importer->UsfGetProgramCount();
    for (int32_t i = 0; i < count; ++i)
        out.add(new UsfProgramNode(this, importer->UsfGetProgramName(i), i, bank));
}

// ---------------------------------------------------------------- programs

UsfProgramNode::UsfProgramNode(BrowserNode* parent, const char* name, int32_t programIndex, UsfBankHolder* bank)
    : UsfBaseNode(parent, name, bank)
    , programIndex(programIndex)
{
    subNodeLevel = kLevelLeaves;
}

int32_t UsfProgramNode::queryInterface(const FUID& id, void** object)
{
    if (usfNodeQuery<IImportItem>(this, id, object) == kResultOk) return kResultOk;
    if (usfNodeQuery<IProgramItem>(this, id, object) == kResultOk) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

bool UsfProgramNode::loadProgram()
{
    if (program) return true;
    auto* p = cmCast<UsfBaseNode>(getParent());
    UsfImport* importer = getImporter();
    if (!p || !importer) return false;
    try {
        if (!p->openInImporter(importer)) return false;
    } catch (...) {
        return false;
    }
    encrypted = false;
    program = ensureBank()->loadProgram(importer, programIndex, encrypted);
    prepared = false;
    return program != nullptr;
}

void UsfProgramNode::listModelNode(UsfProg* node, CmContainer& out)
{
    if (!node) return;
    auto sampleNodes = [&](UsfProg* zone) {
        UsfVoice* voice = zone->getVoice();
        if (!voice) return;
        const std::string name = usfVoiceDisplayName(*voice);
        for (int32_t i = 0; i < voice->getSampleCount() && i < 2; ++i) {
            if (!voice->getSample(i)) continue;
            if (i == 1 && voice->getSampleCount() == 2 && voice->isStereoPair()) continue;
            out.add(new UsfSampleNode(this, name.c_str(), i, zone));
        }
    };
    int32_t position = 0;
    for (UsfNode* c = node->getFirstChild(); c; c = c->getNext()) {
        auto* child = static_cast<UsfProg*>(c);
        ++position;
        if (child->getVoice()) {
            sampleNodes(child);
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "Folder %d", int(position));
            const char* name = child->getName() && *child->getName() ? child->getName() : text;
            out.add(new UsfProgramFolderNode(this, name, child, bank));
        }
    }
    if (node->getVoice()) sampleNodes(node);
}

void prepareUsfProgram(UsfProg* program)
{
    try {
        program->splitStereoPairs();
        program->removeEmptyLeaves();
        if (program->hasDims()) {
            program->flatten();
            program->groupByDimensions();
        }
    } catch (...) {
    }
}

void UsfProgramNode::getSubNodes(CmContainer& out)
{
    if (!loadProgram()) return;
    if (!prepared) {
        prepared = true;
        prepareUsfProgram(program);
    }
    listModelNode(program, out);
}

bool UsfProgramNode::getInfo(FTypes::String& out)
{
    UsfImport* importer = getImporter();
    std::string text = importer && importer->getFormatName() ? importer->getFormatName() : "";
    auto add = [&](const char* part) {
        if (!text.empty()) text += " - ";
        text += translateLiteral(part);
    };
    if (program) {
        if (cmCast<UsfProgramFolderNode>(this)) add("Subfolder");
        if (program->hasDims()) add("Has Plexor");
    }
    if (encrypted) add("Encrypted");
    out = text.c_str();
    return true;
}

bool UsfProgramNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    UsfImport* importer = getImporter();
    if (!importer) return false;
    CmLinkedList programs;
    for (int32_t i = 0; i < pending.getCount(); ++i) {
        CmObject* item = pending.at(i);
        if (cmCast<UsfProgramNode>(item))
            programs.add(item);
        else
            rest.add(item);
    }
    UsfImportJob job(importer, options.sampler, getFileTypeCode());
    if (!usfNodePrepareJob(job, options, false)) return false;
    return job.importPrograms(programs, false);
}

UsfProgramFolderNode::UsfProgramFolderNode(BrowserNode* parent, const char* name, UsfProg* group, UsfBankHolder* bank)
    : UsfProgramNode(parent, name, -1, bank)
{
    program = group;
    prepared = true;
}

void UsfProgramFolderNode::getSubNodes(CmContainer& out)
{
    listModelNode(program, out);
}

void UsfProgramFolderNode::getImportPath(std::string& out)
{
    out.clear();
    if (auto* p = cmCast<UsfBaseNode>(getParent())) p->getImportPath(out);
    out += "/";
    out += getName();
}

const char* UsfProgramFolderNode::getIconName() const
{
    return usfNodeFolderIcon(usfNodeDepth(this, "UsfProgramFolderNode"));
}

// ---------------------------------------------------------------- samples

UsfSampleNode::UsfSampleNode(BrowserNode* parent, const char* name, int32_t channel, UsfProg* zone)
    : UsfBaseNode(parent, name, nullptr)
    , channel(channel)
    , zone(zone)
{
    subNodeLevel = kLevelNever;
}

int32_t UsfSampleNode::queryInterface(const FUID& id, void** object)
{
    if (usfNodeQuery<IImportItem>(this, id, object) == kResultOk) return kResultOk;
    if (usfNodeQuery<ISampleNode>(this, id, object) == kResultOk) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

bool UsfSampleNode::openInImporter(UsfImport* importer)
{
    auto* p = cmCast<UsfBaseNode>(getParent());
    return p ? p->openInImporter(importer) : false;
}

bool UsfSampleNode::getSampleInfo(SampleInfo& info)
{
    UsfVoice* voice = zone ? zone->getVoice() : nullptr;
    if (!getImporter() || !voice) return false;
    info.tune = uint8_t(voice->getFineTune());
    info.loopMode = voice->hasLoop() ? 1 : 0;
    info.loopStart = uint32_t(std::max(voice->getLoopStart(channel), 0));
    info.loopEnd = uint32_t(std::max(voice->getLoopEnd(channel), 0));
    info.rootKey = uint8_t(std::clamp(voice->getRootKey(), 0, 127));
    info.sampleRate = float(voice->getSampleRate());
    info.firstFrame = uint32_t(std::max(voice->getStart(channel), 0));
    info.lastFrame = uint32_t(std::max(voice->getEnd(channel), 0));
    info.bitsPerSample = uint8_t(voice->getBitsPerSample());
    info.channels = uint8_t(voice->getChannelCount());
    const int32_t code = getFileTypeCode();
    if (code != kUsfFileKontakt && code != kUsfFileExs) return true;
    UsfSamp* sample = voice->getSample(channel);
    if (!sample || !sample->isExternal()) return false;
    char text[UsfImport::kPathSize] = {};
    if (sample->getFilePath(text, sizeof text) <= 0) return false;
    std::string file = text;
    std::replace(file.begin(), file.end(), ':', '\\');
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return false;
    VstPath p(file.c_str());
    auto* audio = new AudioFile(&p, 0);
    const bool ok = audio->getHandler() != nullptr;
    if (ok) {
        if (info.lastFrame == 0) info.lastFrame = uint32_t(audio->getFrames());
        info.channels = uint8_t(audio->getChannels());
        info.sampleRate = audio->getSampleRate();
        info.bitsPerSample = uint8_t(audio->getBitsPerSample());
    }
    audio->release();
    return ok;
}

bool UsfSampleNode::playPreview(VstSampler* sampler, float start, float volume, int32_t flag)
{
    UsfImport* importer = getImporter();
    UsfVoice* voice = zone ? zone->getVoice() : nullptr;
    if (!importer || !voice) return false;
    UsfImportJob job(importer, sampler, getFileTypeCode());
    return job.playPreview(voice, start, volume, flag);
}

bool UsfSampleNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    UsfImport* importer = getImporter();
    if (!importer) return false;
    UsfImportJob job(importer, options.sampler, getFileTypeCode());
    if (!usfNodePrepareJob(job, options, true)) return false;
    CmLinkedList samples;
    for (int32_t i = 0; i < pending.getCount(); ++i) {
        CmObject* item = pending.at(i);
        if (cmCast<UsfSampleNode>(item))
            samples.add(item);
        else
            rest.add(item);
    }
    const char* programName = getParent() ? getParent()->getName() : "";
    for (BrowserNode* n = getParent(); n; n = n->getParent())
        if (cmCast<UsfProgramNode>(n) && !cmCast<UsfProgramFolderNode>(n)) {
            programName = n->getName();
            break;
        }
    return job.importSamples(samples, programName);
}

// ---------------------------------------------------------------- file types

namespace {

BrowserNode* usfMakeFileNode(BrowserNode* parent, FPath* path)
{
    return new UsfFileNode(parent, path);
}

BrowserNode* usfMakeImageNode(BrowserNode* parent, FPath* path)
{
    return new UsfImageFileNode(parent, path);
}

} // namespace

void registerUsfFileTypes()
{
    static bool done = false;
    if (done) return;
    done = true;
    struct Entry
    {
        const char* name;
        const char* mac;
        const char* extension;
        bool image;
    };
    static const Entry kEntries[] = {
        {"Kurzweil", "KRZ", "krz", false}, {"Kurzweil", "K25", "k25", false}, {"Kurzweil", "K26", "k26", false},
        {"Soundfont", "SF2 ", "sf2", false}, {"Giga File", "gig", "gig", false}, {"EXS 24 File", "EXS ", "exs", false},
        {"Kontakt File", "NKI ", "nki", false}, {"Kontakt File", "NKB ", "nkb", false},
        {"ISO Image File", ".iso", "iso", true}, {"NRG File", ".nrg", "nrg", true}, {"BIN File", ".bin", "bin", true},
        {"TOAST File", ".toa", "toast", true},
    };
    // Objects, not pointers: the plug-in module's unload frees them with the
    // module. A deque never moves what it holds, so the registered addresses stay.
    static std::deque<FFileType> types;
    for (const Entry& e : kEntries) {
        FFileType* type = &types.emplace_back(e.name, e.mac, e.extension, e.extension);
        FFileType::registerType(type);
        registerFileType(type, e.image ? usfMakeImageNode : usfMakeFileNode, e.image ? isSamplerDiscImage : nullptr);
    }
}
