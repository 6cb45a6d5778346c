#pragma once
#include "sampler/import/core/usflist.h"
#include "sampler/import/core/usflog.h"

#include <cstdint>

class UsfBank;
class UsfData;
class UsfSamp;
class UsfStream;
class UsfVoice;

// The result of every importer operation: 0 no error, 1 a warning that counts
// as success, negative codes the failures.
enum UsfResult : int32_t
{
    kUsfOk = 0,
    kUsfMissingSamples = 1,
    kUsfDiskChanged = -1,
    kUsfNotFound = -2,
    kUsfBadPath = -3,
    kUsfCannotOpen = -4,
    kUsfEncrypted = -5,
    kUsfInvalidFile = -6,
    kUsfUnsupported = -7,
    kUsfNoProgram = -8,
    kUsfNothingToImport = -9,
    kUsfReadError = -10,
    kUsfNotProvided = -11,
};

// The listing of one folder of a source, as UsfReadFolder makes it.
class UsfDirectory
{
public:
    explicit UsfDirectory(const char* folder);
    UsfDirectory(const UsfDirectory&) = delete;
    UsfDirectory& operator=(const UsfDirectory&) = delete;
    virtual ~UsfDirectory();

    UsfList& getFiles() { return files; }
    UsfList& getFolders() { return folders; }
    const char* getPath() const { return path; }

private:
    UsfList files;
    UsfList folders;
    char* path = nullptr;
};

// The base of every reader of another sampler's material: one navigation and
// import protocol the content browser drives without knowing the format. The
// virtual operations are each format's; the Usf… wrappers add path
// bookkeeping, range checks, logging and exception safety. Objects returned
// new belong to the caller. The importer deletes its source when the source is
// marked owned. One thread at a time.
class UsfImport : public UsfLog
{
public:
    // Paths, with their terminating zero, fit this many bytes.
    static constexpr int32_t kPathSize = 1024;
    // Paths of more components are refused.
    static constexpr int32_t kMaxPathComponents = 64;

    UsfImport() = default;
    ~UsfImport() override;

    virtual bool ScanDisk() { return false; }
    virtual int32_t ListFolder(const char* /*path*/, UsfList& /*files*/, UsfList& /*folders*/) { return kUsfNotProvided; }
    virtual int32_t GetRootCount() { return -1; }
    virtual const char* GetRootName(int32_t /*index*/) { return nullptr; }
    virtual int32_t OpenFolder(const char* /*path*/) { return kUsfNotProvided; }
    virtual int32_t GetFolderCount() { return -1; }
    virtual const char* GetFolderName(int32_t /*index*/) { return nullptr; }
    virtual int32_t GetFileCount() { return -1; }
    virtual const char* GetFileName(int32_t /*index*/) { return nullptr; }
    virtual int32_t OpenFile(const char* /*path*/) { return kUsfNotProvided; }
    virtual int32_t GetProgramCount() { return 0; }
    virtual const char* GetProgramName(int32_t /*index*/) { return ""; }
    virtual int32_t LoadProgram(int32_t /*index*/, UsfBank* /*bank*/) { return kUsfNotProvided; }
    virtual int32_t GetVoiceCount() { return 0; }
    virtual const char* GetVoiceName(int32_t /*index*/) { return nullptr; }
    virtual UsfVoice* NewVoice(int32_t /*index*/) { return nullptr; }
    virtual int32_t GetSampleCount() { return -1; }
    virtual const char* GetSampleName(int32_t /*index*/) { return nullptr; }
    virtual UsfSamp* NewSample(int32_t /*index*/) { return nullptr; }
    virtual UsfSamp* NewSampleFromPath(const char* /*path*/) { return nullptr; }
    virtual UsfStream* OpenStream(UsfSamp* /*sample*/) { return nullptr; }

    // Navigation. Paths of kPathSize bytes or more, or of more than
    // kMaxPathComponents components, give -3.
    int32_t UsfOpenFolder(const char* path);
    int32_t UsfOpenSubFolder(const char* name);
    int32_t UsfOpenParentFolder();
    UsfDirectory* UsfReadFolder(const char* path);
    int32_t UsfOpenFile(const char* path);
    int32_t UsfOpenFileByIndex(int32_t index);
    const char* UsfGetFolderPath() const { return folderPath; }
    const char* UsfGetFilePath() const { return filePath; }
    int32_t UsfGetRootCount() { return GetRootCount(); }
    const char* UsfGetRootName(int32_t index) { return GetRootName(index); }
    int32_t UsfGetFolderCount() { return GetFolderCount(); }
    const char* UsfGetFolderName(int32_t index) { return GetFolderName(index); }
    int32_t UsfGetFileCount() { return GetFileCount(); }
    const char* UsfGetFileName(int32_t index) { return GetFileName(index); }
    int32_t UsfGetProgramCount() { return GetProgramCount(); }
    const char* UsfGetProgramName(int32_t index) { return GetProgramName(index); }
    int32_t UsfGetVoiceCount() { return GetVoiceCount(); }
    const char* UsfGetVoiceName(int32_t index) { return GetVoiceName(index); }
    UsfSamp* UsfNewSampleFromPath(const char* path) { return NewSampleFromPath(path); }

    // Import. A failed load takes the programs it added back out of the bank.
    int32_t UsfLoadProgram(int32_t index, UsfBank* bank);
    int32_t UsfLoadProgramByName(const char* name, UsfBank* bank);
    int32_t UsfGetSampleCount();
    const char* UsfGetSampleName(int32_t index);
    UsfSamp* UsfNewSample(int32_t index);
    UsfVoice* UsfNewVoice(int32_t index);
    UsfStream* UsfOpenStream(UsfSamp* sample);

    // Medium and data.
    bool UsfScanDisk() { return ScanDisk(); }
    void UsfEject();
    int64_t UsfGetDataSize();
    bool UsfReadData(int64_t offset, void* buffer, int64_t bytes);
    template <class T>
    static void UsfRelease(T* object) { delete object; }

    static const char* getResultText(int32_t code);

    UsfData* getData() const { return data; }
    // The importer takes the source; it deletes it when the source is marked
    // owned. A previous owned source is deleted.
    void setData(UsfData* source);
    int32_t getFormatCode() const { return formatCode; }
    const char* getFormatName() const { return formatName; }
    int32_t getFormatVersion() const { return formatVersion; }
    int32_t getDiskSignature() const { return diskSignature; }

    // Whether a path fits the buffers and the component limit.
    static bool isAcceptablePath(const char* path);

protected:
    UsfData* data = nullptr;
    char folderPath[kPathSize] = {};
    char filePath[kPathSize] = {};
    int32_t formatCode = 0;
    char formatName[64] = {};
    int32_t formatVersion = 0;
    int32_t diskSignature = 0;
};

// The content browser's holder of one bank (per disk, file or program node).
class UsfBankBase
{
public:
    UsfBankBase() = default;
    UsfBankBase(const UsfBankBase&) = delete;
    UsfBankBase& operator=(const UsfBankBase&) = delete;
    virtual ~UsfBankBase();

    // Made empty on first use.
    UsfBank* getBank();
    // The top-level program the load added, or null; encrypted tells whether
    // the importer found the file encrypted (unchanged when the load threw).
    class UsfProg* loadProgram(UsfImport* importer, int32_t index, bool& encrypted);

protected:
    UsfBank* bank = nullptr;
};
