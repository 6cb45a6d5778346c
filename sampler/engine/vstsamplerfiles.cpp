#include "platform/fs/regularfile.h"
#include "platform/sys/byteorder.h"
#include "platform/sys/groupednumber.h"
#include "platform/sys/printablename.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/chunkversions.h"
#include "sampler/files/folderscanner.h"
#include "sampler/files/loadfileinfo.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstsamplememory.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::sys::fourCharCode;

namespace {

constexpr int32_t kFilesCcnK = int32_t(fourCharCode("CcnK"));
constexpr int32_t kFilesFPCh = int32_t(fourCharCode("FPCh"));
constexpr int32_t kFilesFBCh = int32_t(fourCharCode("FBCh"));
constexpr int32_t kFilesBris = int32_t(fourCharCode("Bris"));
constexpr int32_t kFilesBrrp = int32_t(fourCharCode("Brrp"));
constexpr int32_t kFilesAFxP = int32_t(fourCharCode("AFxP"));
constexpr int32_t kFilesAFxB = int32_t(fourCharCode("AFxB"));
constexpr int32_t kFilesCreator = int32_t(fourCharCode("kvCA"));
constexpr int64_t kFilesChunkReserve = 1048576;
// Banks up to this size are read whole into memory (a zone takes some 2 KB).
constexpr int64_t kFilesWholeBankLimit = int64_t(64) << 20;

// Holds the streaming's load count while programs are read.
class FilesLoadGuard
{
public:
    FilesLoadGuard() { } // the streaming manager's load count joins with the live pool
};

// A flag set for the life of the object.
class FilesHold
{
public:
    explicit FilesHold(bool& flag)
        : flag(flag)
        , was(flag)
    {
        flag = true;
    }
    ~FilesHold() { flag = was; }

private:
    bool& flag;
    bool was;
};

// The file a load reads, named for the time of the read.
class FilesLoading
{
public:
    FilesLoading(VstPath& loading, const VstPath& file)
        : loading(loading)
        , kept(loading)
    {
        loading = file;
    }
    ~FilesLoading() { loading = kept; }
    FilesLoading(const FilesLoading&) = delete;
    FilesLoading& operator=(const FilesLoading&) = delete;

private:
    VstPath& loading;
    VstPath kept;
};

std::string filesFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool filesSkip(VstFileStream& s, int64_t count)
{
    const int64_t to = s.tell() + count;
    return count >= 0 && to <= s.getSize() && s.seek(to, 0) == to;
}

// The file's name without its extension, at most 63 characters.
void filesBaseName(const VstPath& path, char* out, size_t room)
{
    char file[VstPath::kMaxText] = {};
    path.getFileName(file);
    std::string name(file);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    std::snprintf(out, room, "%.63s", name.c_str());
}

// Why a sample file that did not load stays silent; empty when it would
// load (a zone that did not try it reads its header). A file whose data is
// shorter than its header says does not load. Opened without
// blocking and only when it is a regular file: a FIFO or a device in its
// place would hold the load.
std::string filesSampleFault(const std::string& text, bool tried)
{
    const VstPath path(text.c_str());
    if (text.empty() || !path.exists())
        return "missing";
    if (!path.isUrl()) {
        const int fd = platform::fs::openRegularFile(text.c_str(), O_RDONLY);
        if (fd < 0 && errno != EISDIR && errno != EINVAL)
            return std::string("not readable (") + std::strerror(errno) + ")";
        if (fd < 0)
            return "not a sound file we can read";
        ::close(fd);
    }
    auto* audio = new AudioFile(&path, 0);
    const bool plays = audio->getFileType() != AudioFile::kTypeUnknown && audio->getFrames() > 0;
    // A copy that was interrupted: its header is whole, its data is not.
    std::string fault = !plays || tried ? "not a sound file we can read" : "";
    if (audio->isCutShort())
        fault = "cut short: its data needs " + platform::sys::groupedNumber(audio->getAnnouncedDataBytes())
            + " bytes, the file has " + platform::sys::groupedNumber(audio->getHeldDataBytes());
    audio->release();
    return fault;
}

// The programs a bank's record counts: a bank holds at most the program
// slots (those past them are read and dropped only where the bank chunk
// counts them itself).
bool filesBankCountFits(int32_t count, std::string& refusal)
{
    if (count >= 0 && count <= VstSampler::kProgramSlots)
        return true;
    refusal = "its bank record counts " + patchCountText(count, "program", "programs");
    refusal += count > 0 ? ", more than a bank holds (" + std::to_string(VstSampler::kProgramSlots) + ")" : ", below 0";
    return false;
}

} // namespace

int32_t VstSampler::getUsedProgramCount(bool trim)
{
    if (!trim)
        return kProgramSlots;
    int32_t used = 0;
    for (int32_t s = 0; s < kProgramSlots; ++s)
        if (programs[s] && (programs[s]->getSampleCount() > 0 || programs[s]->getChildCount() > 0))
            used = s + 1;
    return used;
}

void VstSampler::clearProgramsFrom(int32_t first)
{
    for (int32_t s = std::max(first, 0); s < kProgramSlots; ++s)
        if (programs[s])
            programs[s]->clearPatch(false);
}

bool VstSampler::writeProgramChunk(VstFileStream& s, VstSamplerPatch* patch)
{
    if (!patch)
        return true;
    if (!patch->write(s))
        return false;
    if (programPath.isEmpty())
        return true;
    return s.writeTag(kFilesBrrp) && s.writeInt32(programPath.getStoreSize()) && programPath.writeTo(s);
}

bool VstSampler::readProgramChunk(VstFileStream& s, VstSamplerPatch* patch, bool asChild)
{
    FilesLoadGuard guard;
    if (!patch)
        return true;
    // A patch chunk the reader refuses leaves what it read so far; the
    // follow-ups still run for it, and the refusal is told.
    bool read = false;
    {
        FilesHold followUp(followUpHold);
        FilesHold loaded(loadedProgramsHold);
        FilesHold chunk(programChunkFlag);
        // What the read and the relocation learn of the sample files (no
        // question to the user comes in between).
        const VstLoadFileInfo::Scope files;
        VstSamplerPatch* reader = patch;
        if (asChild && (patch->getSampleCount() > 0 || patch->getChildCount() > 0)) {
            // A program loaded into a filled one joins it as its last folder.
            reader = patch->newFolder();
            read = reader && reader->read(s);
        } else {
            // Its channels play from no key map until patchChanged below.
            FilesHold maps(keyMapsHold);
            dropKeyMapsBeforeRead(patch->getProgramPatch());
            read = patch->read(s);
        }
        if (!read && reader && !reader->getReadFault().empty())
            refusal = "the program" + patchFaultJoint(reader->getReadFault());
        programChunkFlag = false;
        programPath.setRaw(nullptr);
        int32_t tag = 0, n = 0;
        if (s.readInt32(tag) && tag == kFilesBrrp && s.readInt32(n) && n > 0 && n <= VstPath::kMaxText
            && int64_t(n) <= s.getSize() - s.tell()) {
            std::vector<char> text(size_t(n) + 1, 0);
            if (s.readBytes(text.data(), n))
                programPath.setPath(text.data());
        }
        placeSamplesRelative(patch);
    }
    patchChanged(patch, true);
    if (rootPatch && patch->getProgramPatch() && findInTree(patch->getProgramPatch(), rootPatch)) {
        // The program's current sample as a program switch gives it: the
        // first selected zone, else the first, also inside its folders.
        VstSample* zone = findFirstSelectedZone(patch);
        if (!zone)
            zone = findFirstZone(patch);
        if (zone)
            changeCurrentSample(zone);
        updateGlobalEffectFlag();
        updateProgramEffectFlags();
    }
    return read;
}

bool VstSampler::writeBankChunk(VstFileStream& s, VstSamplerPatch* const* patches)
{
    std::vector<VstSamplerPatch*> written;
    if (patches) {
        for (int32_t i = 0; i < kProgramSlots; ++i)
            if (patches[i])
                written.push_back(patches[i]);
    } else {
        const int32_t used = getUsedProgramCount(true);
        for (int32_t i = 0; i < used; ++i)
            written.push_back(programs[i]);
    }
    if (!s.writeTag(kFilesBris))
        return false;
    VstChunk chunk(s);
    bool ok = chunk.beginWrite();
    const int32_t header[] = { kChunkVersion, 0, kBankHeaderSize - 8, kGlobalsSize - 8, 2040, -1, 4, 12, 35, 22, 1024,
        64, int32_t(written.size()), getOutputCount(0), 0, 2048, 128, 512, 16, 128,
        samplePool ? samplePool->getZoneCount() : 0 };
    for (int32_t v : header)
        ok = ok && s.writeInt32(v);
    uint8_t filler[kBankHeaderSize - 92] = {};
    filler[0] = 0xFF;
    ok = ok && s.writeBytes(filler, sizeof filler);
    ok = ok && writeGlobals(s);
    for (VstSamplerPatch* patch : written)
        ok = ok && patch && patch->write(s);
    ok = ok && writeDrumKits(s, written.data(), int32_t(written.size()));
    return ok && chunk.endWrite() > 0;
}

bool VstSampler::readBankChunk(VstFileStream& s, VstSamplerPatch* targetFolder)
{
    FilesLoadGuard guard;
    const int64_t start = s.tell();
    int32_t tag = 0, size = 0, version = 0, headerLength = 0, count = 0, records = 0;
    if (!s.readInt32(tag) || !isAcceptedChunkId(tag)) {
        refusal = "its bank chunk has a wrong tag";
        return false;
    }
    if (!s.readInt32(size) || !s.readInt32(version) || !filesSkip(s, 4) || !s.readInt32(headerLength)
        || !filesSkip(s, 36) || !s.readInt32(count) || !filesSkip(s, 20) || !s.readInt32(records)) {
        refusal = "its bank chunk is cut short in its header";
        return false;
    }
    // A field out of range is refused before anything changes: an old
    // version, a header that ends before its own fields or past the chunk,
    // a negative count.
    if (version < kOldestChunkVersion) {
        refusal = "its bank chunk " + oldChunkVersionText(version);
        return false;
    }
    if (headerLength < 84 || start + 8 + int64_t(headerLength) > s.getSize()) {
        refusal = "its bank chunk gives its header " + std::to_string(headerLength) + " bytes, "
            + (headerLength < 84 ? "fewer than its fields take (84)" : "more than it holds");
        return false;
    }
    if (count < 0) {
        refusal = "its bank chunk counts " + patchCountText(count, "program", "programs") + ", below 0";
        return false;
    }
    // Each program takes at least a patch header: a count the chunk cannot
    // hold is refused before anything changes.
    if (int64_t(count) * VstSamplerPatch::kHeaderSize > s.getSize() - (start + 8 + int64_t(headerLength))) {
        refusal = "its bank chunk counts " + patchCountText(count, "program", "programs") + ", more than it holds";
        return false;
    }
    s.seek(start + 8 + int64_t(headerLength), 0);
    if (!readGlobals(s, targetFolder != nullptr)) {
        refusal = "its global settings cannot be read";
        return false;
    }
    // What the programs' reads, relocations and loads learn of the sample
    // files, from here (past the global chunk's question about outputs).
    const VstLoadFileInfo::Scope files;
    channelRecordCount = records;
    if (samplePool) {
        samplePool->setSampleRate(getStoredSampleRate());
        samplePool->setBlockSize(getBlockSize());
    }
    // The drum kits belong to the bank read whole: one without them has none.
    const int64_t chunkEnd = std::min(s.getSize(), start + 8 + int64_t(uint32_t(size)));
    bool programsRead = true;
    // A program that cannot be read refuses the bank: the programs read
    // before it stay, the rest is not read.
    auto readProgram = [&](VstSamplerPatch& patch, int32_t index) {
        if (patch.read(s))
            return true;
        refusal = "program " + std::to_string(index + 1)
            + (patch.getReadFault().empty() ? std::string(" cannot be read") : patchFaultJoint(patch.getReadFault()));
        return false;
    };
    if (!targetFolder)
        clearDrumKits();
    {
        FilesHold loaded(loadedProgramsHold);
        // A bank read whole replaces every program: no channel plays from a
        // key map until rebindAllChannels below.
        bool intoFolder = false;
        FilesHold maps(targetFolder ? intoFolder : keyMapsHold);
        if (!targetFolder)
            dropKeyMapsBeforeRead(nullptr);
        if (targetFolder) {
            for (int32_t i = 0; i < count; ++i) {
                VstSamplerPatch* folder = targetFolder->newFolder();
                if (!folder)
                    break;
                FilesHold followUp(followUpHold);
                if (!(programsRead = readProgram(*folder, i)))
                    break;
            }
        } else if (count > kProgramSlots) {
            int32_t read = 0;
            for (; read < kProgramSlots && programsRead; ++read) {
                {
                    FilesHold followUp(followUpHold);
                    programsRead = readProgram(*programs[read], read);
                    placeSamplesRelative(programs[read]);
                }
                patchChanged(programs[read], true);
            }
            if (!programsRead) {
                FilesHold followUp(followUpHold);
                clearProgramsFrom(read - 1);
            }
            VstSamplerPatch scratch(this, samplePool, nullptr, nullptr);
            for (int32_t i = kProgramSlots; i < count && programsRead; ++i) {
                FilesHold followUp(followUpHold);
                programsRead = readProgram(scratch, i);
            }
        } else {
            // The programs after the last one read are empty, the one that
            // could not be read among them.
            int32_t read = 0;
            for (; read < count && programsRead; ++read) {
                FilesHold followUp(followUpHold);
                programsRead = readProgram(*programs[read], read);
            }
            const int32_t filled = programsRead ? count : read - 1;
            {
                // rebindAllChannels below binds every channel once; the
                // programs emptied here need no binding of their own first.
                FilesHold followUp(followUpHold);
                clearProgramsFrom(filled);
                // Every program read is placed in one walk: the programs
                // share their samples, whose new places are found once.
                placeSamplesRelative(rootPatch);
            }
            for (int32_t i = filled; i < kProgramSlots; ++i) {
                char text[kNameSize];
                std::snprintf(text, sizeof text, "Program %d", int(i + 1));
                programs[i]->setName(text);
            }
        }
        if (!targetFolder && programsRead)
            programsRead = readDrumKits(s, chunkEnd);
    }
    if (!targetFolder) {
        focusPatch = getChannelPatch(focusChannel);
        currentSample = focusPatch ? focusPatch->getFirstSelectedSample(true) : nullptr;
        rebindAllChannels();
        // The programs the bank replaced were freed here all at once.
        VstSampleMemory::releaseFreePages();
    }
    return programsRead;
}

int32_t VstSampler::getChunk(void** data, bool isProgram)
{
    // The host's parameter calls on other threads meet no state half saved
    // or replaced: while this holds the lock, theirs are due.
    const std::lock_guard<std::recursive_mutex> switching(programSwitchLock);
    if (!data)
        return 0;
    *data = nullptr;
    if (!samplePool)
        return 0;
    // The file the host saves the chunk to is its stored place (the
    // trailer): moved with its samples, they are found relative to it.
    char file[VstPath::kMaxText] = {};
    programPath.setRaw(getChunkFile(file) ? file : nullptr);
    chunkMemory.reset();
    try {
        chunkMemory = std::make_unique<VstMemoryStream>(kFilesChunkReserve);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    VstMemoryStream& s = *chunkMemory;
    s.setBigEndian(true);
    const bool ok = isProgram ? writeProgramChunk(s, getChannelPatch(focusChannel)) : writeBankChunk(s, nullptr);
    if (!ok || s.hasFailed()) {
        chunkMemory.reset();
        samplePool->setPreloadTime(samplePool->getPreloadTime() * 0.5, false);
        return 0;
    }
    *data = s.getData();
    return int32_t(s.getSize());
}

int32_t VstSampler::setChunk(void* data, int32_t size, bool isProgram)
{
    const std::lock_guard<std::recursive_mutex> switching(programSwitchLock);
    // The chunk the host was given last goes with this call, once read: the
    // host may be handing those very bytes back.
    const std::unique_ptr<VstMemoryStream> given = std::move(chunkMemory);
    refusal.clear();
    if (!rootPatch)
        return 1;
    VsEditorUpdateLock lock(getEditor());
    char file[VstPath::kMaxText] = {};
    const bool named = getChunkFile(file);
    char keptName[kNameSize];
    std::memcpy(keptName, bankName, sizeof keptName);
    const VstPath keptPath(programPath);
    if (!isProgram)
        bankName[0] = 0;
    if (named) {
        programPath.setRaw(file);
        const char* dot = std::strrchr(file, '.');
        if (!isProgram && dot && (dot[1] == 'f' || dot[1] == 'F'))
            filesBaseName(programPath, bankName, sizeof bankName);
    } else {
        programPath.setRaw(nullptr);
    }
    const VstPath path(programPath);
    FilesLoading loading(loadingFile, path);
    VstMemoryStream s(static_cast<const void*>(data), data ? int64_t(std::max(size, 0)) : 0);
    s.setBigEndian(true);
    // A refused chunk is answered 0: the host must not take it as loaded.
    if (isProgram) {
        if (!readProgramChunk(s, getChannelPatch(focusChannel), false)) {
            programPath = keptPath;
            return 0;
        }
    } else if (!readBankChunk(s, nullptr)) {
        // A refused bank leaves the instrument as it was.
        std::memcpy(bankName, keptName, sizeof bankName);
        programPath = keptPath;
        return 0;
    } else if (!bankName[0]) {
        setBankName("Brisel");
    }
    if (named)
        findSamplesBesideBank(path, !isProgram);
    IVsEditor* editor = getEditor();
    if (!editor) {
        programPath = path;
        return 1;
    }
    editor->notify(IVsEditor::kNotifyProgramChanged);
    const bool answered = editor->fileLoaded(path, !isProgram);
    programPath = path;
    if (answered) {
        editor->notify(IVsEditor::kNotifyProgramChanged);
        editor->notify(IVsEditor::kNotifySampleChanged);
    }
    return 1;
}

int32_t VstSampler::beginLoadProgram(VstPatchChunkInfo* info)
{
    refusal.clear();
    if (!info)
        return 0;
    return isAcceptedPluginId(info->pluginUniqueID) ? 1 : -1;
}

int32_t VstSampler::beginLoadBank(VstPatchChunkInfo* info)
{
    const int32_t answer = beginLoadProgram(info);
    if (answer <= 0 || !filesBankCountFits(info->numElements, refusal))
        return answer <= 0 ? answer : -1;
    return answer;
}

bool VstSampler::saveProgramFile(const VstPath& path, VstSamplerPatch* patch)
{
    const std::lock_guard<std::recursive_mutex> switching(programSwitchLock);
    VstFileStream s(&path);
    s.setFileType(kFilesAFxP);
    s.setCreator(kFilesCreator);
    if (!s.open(kVstOpenWrite))
        return false;
    s.setBigEndian(true);
    programPath = path;
    char patchName[VstSamplerPatch::kNameSize] = {};
    if (patch)
        patch->getName(patchName);
    char fxName[28] = {};
    std::memcpy(fxName, patchName, strnlen(patchName, sizeof fxName - 1));
    bool ok = s.writeTag(kFilesCcnK) && s.writeInt32(0) && s.writeTag(kFilesFPCh) && s.writeInt32(1)
        && s.writeInt32(getUniqueID() ? getUniqueID() : kUniqueID) && s.writeInt32(kVendorVersion)
        && s.writeInt32(kParameterCount) && s.writeBytes(fxName, sizeof fxName) && s.writeInt32(0);
    const int64_t chunkStart = s.tell();
    bool chunkOk = false;
    try {
        chunkOk = ok && writeProgramChunk(s, patch);
    } catch (const std::bad_alloc&) {
        chunkOk = false;
    }
    if (!chunkOk) {
        s.discard();
        return false; // "not enough memory" is the alert the editor shows
    }
    const int64_t end = s.tell();
    ok = s.seek(4, 0) == 4 && s.writeInt32(int32_t(end - 8)) && s.seek(56, 0) == 56
        && s.writeInt32(int32_t(end - chunkStart)) && s.seek(end, 0) == end;
    if (!ok) {
        s.discard();
        return false;
    }
    return s.close();
}

bool VstSampler::saveBankFile(const VstPath& path, VstSamplerPatch* const* patches)
{
    const std::lock_guard<std::recursive_mutex> switching(programSwitchLock);
    VstFileStream s(&path);
    s.setFileType(kFilesAFxB);
    s.setCreator(kFilesCreator);
    if (!s.open(kVstOpenWrite))
        return false;
    s.setBigEndian(true);
    uint8_t reserved[128] = {};
    bool ok = s.writeTag(kFilesCcnK) && s.writeInt32(0) && s.writeTag(kFilesFBCh) && s.writeInt32(1)
        && s.writeInt32(getUniqueID() ? getUniqueID() : kUniqueID) && s.writeInt32(kVendorVersion)
        && s.writeInt32(1) && s.writeBytes(reserved, sizeof reserved) && s.writeInt32(0);
    const int64_t chunkStart = s.tell();
    bool chunkOk = false;
    try {
        chunkOk = ok && writeBankChunk(s, patches);
    } catch (const std::bad_alloc&) {
        chunkOk = false;
    }
    if (!chunkOk) {
        s.discard();
        return false;
    }
    const int64_t end = s.tell();
    ok = s.seek(4, 0) == 4 && s.writeInt32(int32_t(end - 8)) && s.seek(156, 0) == 156
        && s.writeInt32(int32_t(end - chunkStart)) && s.seek(end, 0) == end;
    if (!ok) {
        s.discard();
        return false;
    }
    return s.close();
}

bool VstSampler::saveDefaultBank()
{
    const char* dir = getDirectory();
    if (!dir)
        return false;
    VstPath path((std::string(dir) + kDefaultBankName).c_str());
    return saveBankFile(path, nullptr);
}

bool VstSampler::loadProgramFile(const VstPath& path, VstSamplerPatch* patch, bool asChild)
{
    const std::lock_guard<std::recursive_mutex> switching(programSwitchLock);
    refusal.clear();
    if (!patch)
        return false;
    VsEditorUpdateLock lock(getEditor());
    FilesLoading loading(loadingFile, path);
    VstFileStream s(&path);
    if (!s.open(kVstOpenRead))
        return false;
    s.setBigEndian(true);
    int32_t magic = 0, kind = 0, id = 0, chunkSize = 0;
    if (!s.readInt32(magic) || magic != kFilesCcnK || !filesSkip(s, 4) || !s.readInt32(kind) || kind != kFilesFPCh
        || !filesSkip(s, 4) || !s.readInt32(id) || !isAcceptedPluginId(id) || !filesSkip(s, 8 + 28)
        || !s.readInt32(chunkSize)) {
        s.close();
        return false;
    }
    if (chunkSize >= 1 && !readProgramChunk(s, patch, asChild)) {
        s.close();
        return false;
    }
    s.close();
    findSamplesBesideBank(path, false);
    if (IVsEditor* editor = getEditor())
        editor->fileLoaded(path, true);
    programPath = path;
    return true;
}

bool VstSampler::loadBankFile(const VstPath& path, VstSamplerPatch* targetFolder, bool installed)
{
    const std::lock_guard<std::recursive_mutex> switching(programSwitchLock);
    FilesLoadGuard guard;
    FilesLoading loading(loadingFile, path);
    refusal.clear();
    // The search for samples missing after the read asks of the files the
    // read has looked at already (nothing is looked at before the bank's
    // question about outputs).
    const VstLoadFileInfo::Scope files;
    VstFileStream s(&path);
    if (!s.open(kVstOpenRead))
        return false;
    s.setBigEndian(true);
    s.setBuffered(true);
    int32_t magic = 0, kind = 0, id = 0, count = 0;
    if (!s.readInt32(magic) || magic != kFilesCcnK || !filesSkip(s, 4) || !s.readInt32(kind) || kind != kFilesFBCh
        || !filesSkip(s, 4) || !s.readInt32(id) || !isAcceptedPluginId(id) || !filesSkip(s, 4)
        || !s.readInt32(count) || count < 0 || !filesSkip(s, 128 + 4)) {
        s.close();
        return false;
    }
    if (!filesBankCountFits(count, refusal)) {
        s.close();
        return false;
    }
    // Unlike a refused chunk, a bank that was read is applied whole. It is
    // read from one copy of the file, at the file's offsets: the programs'
    // chunks are then parsed where they lie instead of each being copied out
    // of the read buffer.
    const int64_t at = s.tell(), size = s.getSize();
    // A bank installed with the program is read where the system caches it:
    // no copy, and none of the fresh pages a copy would fault in.
    platform::fs::MappedFile mapped;
    std::unique_ptr<uint8_t[]> whole;
    if (installed && at >= 0 && size > 0 && path.getCString() && mapped.map(path.getCString(), kFilesWholeBankLimit)
        && mapped.size() != size)
        mapped.unmap();
    if (!mapped.data() && at >= 0 && size > 0 && size <= kFilesWholeBankLimit)
        whole.reset(new (std::nothrow) uint8_t[size_t(size)]);
    bool read;
    if (mapped.data()) {
        s.close();
        VstMemoryStream memory(static_cast<const void*>(mapped.data()), size);
        memory.setBigEndian(true);
        memory.seek(at, 0);
        read = readBankChunk(memory, targetFolder);
    } else if (whole && s.seek(0, 0) == 0 && s.read(whole.get(), size) == size) {
        s.close();
        VstMemoryStream memory(static_cast<const void*>(whole.get()), size);
        memory.setBigEndian(true);
        memory.seek(at, 0);
        read = readBankChunk(memory, targetFolder);
    } else {
        read = s.seek(at, 0) == at && readBankChunk(s, targetFolder);
        s.close();
    }
    if (!read)
        return false;
    if (targetFolder) {
        const VstLoadFileInfo::Scope files;
        targetFolder->loadSamples(false, false);
    }
    else
        filesBaseName(path, bankName, sizeof bankName);
    findSamplesBesideBank(path);
    if (IVsEditor* editor = getEditor())
        editor->fileLoaded(path, true);
    programPath = path;
    return true;
}

void VstSampler::placeSamplesRelative(VstSamplerPatch* patch)
{
    if (!loadingFile.isEmpty()) {
        storedPlace = programPath.isEmpty() ? "" : programPath.getCString();
        readPlace = loadingFile.getCString();
    }
    if (!samplePool || !patch || loadingFile.isEmpty() || programPath.isEmpty()
        || std::strcmp(programPath.getCString(), loadingFile.getCString()) == 0)
        return;
    VstSamplerPatch* kept = samplePool->getScope();
    samplePool->setScope(patch);
    samplePool->relocateSamples(&programPath, &loadingFile, nullptr, nullptr, 0, true, nullptr);
    samplePool->setScope(kept);
}

void VstSampler::findSamplesBesideBank(const VstPath& bank, bool everyUnloaded)
{
    // A bank or program travels with its samples in the folder named like
    // it, or beside it: look there before anyone is asked, wherever the file
    // names them. The folder of another bank or program beside it holds that
    // one's samples, never ours.
    loadedFile = bank;
    loadedBank = everyUnloaded;
    takenFromFolders.clear();
    const VstLoadFileInfo::Scope files;
    if (!samplePool || !samplePool->anySampleMissing(everyUnloaded) || !bank.getCString())
        return;
    const std::string file = bank.getCString();
    const size_t slash = file.find_last_of('/');
    if (slash == std::string::npos)
        return;
    std::string named = file;
    const size_t dot = named.find_last_of('.');
    if (dot != std::string::npos && dot > slash)
        named.erase(dot);
    std::map<VstSample*, std::string> before;
    {
        VstPatchSampleIterator walk(rootPatch);
        while (VstSample* zone = walk.next())
            if (!zone->isLoaded())
                before.emplace(zone, zone->getSamplePath() && zone->getSamplePath()->getCString()
                                   ? zone->getSamplePath()->getCString()
                                   : "");
    }
    const std::string beside = file.substr(0, slash + 1);
    std::vector<std::string> folders { beside };
    const VstPath besideFolder(beside.c_str());
    FolderScanner scanner(&besideFolder, FolderScanner::kFolders);
    for (VstPath sub; scanner.next(sub);) {
        std::string below = sub.getCString() ? sub.getCString() : "";
        while (below.size() > 1 && below.back() == '/')
            below.pop_back();
        if (below.empty() || below == named)
            continue;
        bool sibling = false;
        for (const char* kind : { ".fxb", ".fxp", ".FXB", ".FXP" })
            sibling = sibling || VstPath((below + kind).c_str()).exists();
        if (!sibling)
            folders.push_back(below);
    }
    bool found = samplePool->searchFrom(VstPath(named.c_str()), &sampleSearchCancel, 0, everyUnloaded, nullptr)
        || !samplePool->anySampleMissing(everyUnloaded);
    for (size_t i = 0; i < folders.size() && !found && !sampleSearchCancel; ++i) {
        // The bank's own folder alone, then each folder in it that is no
        // other file's, with what is below it.
        found = (i == 0 ? samplePool->searchInFolder(VstPath((folders[0] + "filename").c_str()), 0, everyUnloaded,
                                                     nullptr)
                        : samplePool->searchFrom(VstPath(folders[i].c_str()), &sampleSearchCancel, 0, everyUnloaded,
                                                 nullptr))
            || !samplePool->anySampleMissing(everyUnloaded);
    }
    samplePool->setMissingSamplesFlag(!found);
    std::set<std::string> taken;
    for (const auto& [zone, was] : before) {
        const VstPath* now = zone->getSamplePath();
        const std::string path = now && now->getCString() ? now->getCString() : "";
        if (path.empty() || path == was || path.rfind(named + "/", 0) == 0 || !taken.insert(path).second)
            continue;
        ++takenFromFolders[filesFolderOf(path)];
    }
}

std::string VstSampler::placedBesideFile(const std::string& sample) const
{
    if (storedPlace.empty() || !loadedFile.getCString() || readPlace != loadedFile.getCString()
        || storedPlace == readPlace)
        return std::string();
    const std::string from = filesFolderOf(storedPlace) + "/";
    if (sample.rfind(from, 0) != 0)
        return std::string();
    return filesFolderOf(readPlace) + "/" + sample.substr(from.size());
}

std::string VstSampler::describeMissingSamples()
{
    if (!samplePool || loadedFile.isEmpty() || !rootPatch)
        return {};
    // The names as lines print them: one with a newline in it keeps its line.
    const std::string bank = platform::sys::printableName(loadedFile.getCString());
    std::string lines;
    for (const auto& [folder, count] : takenFromFolders)
        lines += bank + ": " + std::to_string(count) + (count == 1 ? " sample" : " samples") + " taken from "
            + platform::sys::printableName(folder) + "\n";
    // Each sample file once, in program order. A file plays when a zone of
    // it loaded; one that no zone tried to load counts while it is there.
    struct File
    {
        bool loaded = false;
        bool tried = false;
    };
    std::map<std::string, File> files;
    std::vector<std::string> order;
    VstPatchSampleIterator walk(rootPatch);
    while (VstSample* zone = walk.next()) {
        const VstPath* path = zone->getSamplePath();
        const std::string text = path && path->getCString() ? path->getCString() : "";
        auto known = files.find(text);
        if (known == files.end()) {
            known = files.emplace(text, File()).first;
            order.push_back(text);
        }
        known->second.loaded = known->second.loaded || zone->isLoaded() || zone->isUnloadedOnRequest();
        known->second.tried = known->second.tried || zone->isMissing();
    }
    int32_t silent = 0;
    std::string first;
    for (const std::string& text : order) {
        const File& file = files[text];
        if (file.loaded || (!file.tried && !loadedBank && !text.empty() && VstPath(text.c_str()).exists()))
            continue;
        const std::string reason = filesSampleFault(text, file.tried);
        if (reason.empty())
            continue;
        if (silent++ > 0)
            continue;
        // Where the file's move took the sample when that place cannot be
        // named whole: the search found nothing there for that reason.
        const std::string placed = reason == "missing" ? placedBesideFile(text) : std::string();
        if (!placed.empty() && !VstPath::fits(placed.size()))
            first = platform::sys::printableName(placed) + ": " + VstPath::tooLong(placed.size());
        else
            first = (text.empty() ? "(no file named)" : platform::sys::printableName(text)) + ": " + reason;
    }
    if (silent > 0)
        lines = bank + ": " + std::to_string(silent) + " of " + std::to_string(order.size())
            + " samples did not load (the first: " + first + "); their zones stay silent\n" + lines;
    return lines;
}

int32_t VstSampler::readsFile(const char* path, std::string& name)
{
    struct stat target {};
    if (!path || !*path || ::stat(path, &target) != 0)
        return 0;
    auto same = [&](const VstPath* file) {
        struct stat st {};
        return file && !file->isEmpty() && !file->isUrl() && file->getCString()
            && ::stat(file->getCString(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino;
    };
    if (rootPatch) {
        // The zones of a sample share its pooled path: each is asked once.
        std::set<const VstPath*> asked;
        VstPatchSampleIterator walk(rootPatch);
        while (VstSample* zone = walk.next()) {
            const VstPath* file = zone->getSamplePath();
            if (!asked.insert(file).second || !same(file))
                continue;
            name = file->getCString();
            return 1;
        }
    }
    if (same(&loadedFile)) {
        name = loadedFile.getCString();
        return 2;
    }
    return 0;
}

bool VstSampler::loadDefaultBank()
{
    const char* dir = getDirectory();
    if (!dir)
        return false;
    const std::string folder(dir);
    int32_t userChange = 0;
    if (VstSettingsGroup configuration("configuration"); configuration.getInt("OutputsUserChange", userChange))
        outputsChangedByUser = userChange == 1;
    VstPath path((folder + kDefaultBankName).c_str());
    // The bank's load has searched its folder for missing samples already.
    const bool loaded = path.exists() && loadBankFile(path, nullptr, true);
    sampleSearchCancel = 0;
    outputsChangedByUser = false;
    return loaded;
}

bool VstSampler::searchMissingSamples(const VstPath& loadedFile, int32_t flag)
{
    if (!samplePool)
        return false;
    if (!samplePool->anySampleMissing(flag != 0)) {
        samplePool->setMissingSamplesFlag(false);
        return true;
    }
    // The flag tells which zones count as missing, not how names are
    // changed: the relative and database searches look for the stored names.
    if (loadedFile.isEmpty()) {
        const bool found = samplePool->searchInDatabase(0, true, nullptr);
        samplePool->setMissingSamplesFlag(!found);
        return found;
    }
    const std::string file = loadedFile.getCString();
    bool found = false;
    if (!programPath.isEmpty() && std::strcmp(programPath.getCString(), file.c_str()) != 0)
        found = samplePool->relocateSamples(&programPath, &loadedFile, nullptr, nullptr, 0, true, nullptr);
    const size_t slash = file.find_last_of('/');
    if (!found && slash != std::string::npos) {
        const std::string folder = file.substr(0, slash);
        std::string named = file;
        const size_t dot = named.find_last_of('.');
        if (dot != std::string::npos && dot > slash)
            named.erase(dot);
        auto search = [&](const std::string& where, int32_t mode) {
            return !found && (found = samplePool->searchFrom(VstPath(where.c_str()), nullptr, mode, true, nullptr));
        };
        search(named, 0);
        search(folder + "/Samples", 0);
        search(folder + "/Samples", 1);
        const size_t up = folder.find_last_of('/');
        if (up != std::string::npos) {
            const std::string parent = folder.substr(0, up);
            search(parent + "/Samples", 0);
            search(parent + "/Samples", 1);
            if (!found)
                found = samplePool->searchInDatabase(0, true, nullptr);
        }
    }
    samplePool->setMissingSamplesFlag(samplePool->anySampleMissing(flag != 0));
    return found;
}
