#pragma once
#include "framework/files/ffilearchive.h"
#include "framework/files/fresourceentry.h"

#include <cstdint>

class FCompressionEngine;
class FFileType;
class FResourceArchive;
class FResourceEntry;

// Decides what a build takes and is told what a build or a re-pack meets.
// Not reference counted; the archive does not own it.
class IResourceArchivePathFilter
{
public:
    virtual ~IResourceArchivePathFilter() = default;
    // Items refused are left out of a build.
    virtual bool accept(FPath* /*path*/) { return true; }
    // Before an entry's data is written.
    virtual void prepareEntry(FResourceArchive* /*archive*/, FResourceEntry* /*entry*/) {}
    // A re-pack found no data for the entry; clearing abort leaves the entry
    // out and goes on.
    virtual void onMissingFile(FFileArchive* /*archive*/, FFileArchiveNode* /*entry*/, bool& /*abort*/) {}
};

// The framework's container file: the header line "Korvelund Resource File"
// with CR LF, the data of every file one after another, the directory of the
// folder tree and a footer whose last four bytes are the version tag. All
// numbers are little-endian. Data may be compressed by the engine whose
// component class id the footer names. One thread at a time.
//
// Everything read from the file is checked before use: the directory and the
// footer must lie inside the file, the entry count and the nesting depth are
// bounded by the directory's size, entry data must lie before the directory,
// and names must end inside the directory.
class FResourceArchive : public FFileArchive
{
public:
    static constexpr const char* kHeaderLine = "Korvelund Resource File\r\n";
    static constexpr int32_t kHeaderSize = 25;
    static constexpr int32_t kEngineIdSize = 32;
    static constexpr int32_t kNameCapacity = 256; // name and its zero
    // Folders deeper than this are refused, in files and in builds.
    static constexpr int32_t kMaxNesting = 256;
    // More than deflate can expand (1032:1): a larger content size is a lie.
    static constexpr int64_t kMaxExpansion = 1032;
    static constexpr int32_t kCopyBlockSize = 65536;

    explicit FResourceArchive(FPath* path = nullptr);
    explicit FResourceArchive(FStream* stream);
    ~FResourceArchive() override;

    FStream* openRead(FPath* path, int32_t mode, int32_t* error = nullptr) override;
    int64_t getStreamSize(FStream* stream) override;
    bool buildFromFolder(FPath* folder, int32_t flags, IProgressHook* hook, const FUID* engineClassId) override;
    bool open() override;
    bool save(int32_t flags, FPath* destination, IProgressHook* hook) override;
    bool close() override;
    FFileArchiveNode* newNode(bool folder) override;

    // Starts a new archive file: the header line and an empty root. Files
    // are then added with writeEntryData and ended with writeDirectory.
    virtual bool createEmpty(int32_t flags, const FUID* engineClassId);
    virtual void setPathFilter(IResourceArchivePathFilter* filter) { pathFilter = filter; }
    // The engine of that class id, or the first of the category without one.
    virtual bool setEngine(const FUID* classId);
    // Appends directory and footer at the stream's position.
    virtual bool writeDirectory();

    // Writes one file's data at the stream's position and fills in the
    // entry's offset, sizes and compressed flag. False when the data could
    // not all be read or written, or the hook cancelled.
    bool writeEntryData(FStream* source, FResourceEntry* entry, IProgressHook* hook);

    FCompressionEngine* getEngine() const { return engine; }
    IResourceArchivePathFilter* getPathFilter() const { return pathFilter; }
    // The version of the file last read (0 before).
    int32_t getVersion() const { return version; }

    // Build flags.
    enum : int32_t {
        kIncludeSubFolders = 1,
        kUseEngine = 2,
        kSkipEmptyFolders = 4,
    };

    // The opener registered with the virtual file system for the resource
    // file type: an opened archive for a copy of the path, or null.
    static FFileArchive* openArchive(FPath* path);
    // The content detector of the resource file type.
    static FFileType* isResourceFile(const uint8_t* bytes, int32_t count);
    static FFileType* getResourceFileType();

    static int32_t versionOfTag(const char* tag4);
    // Four characters, no zero.
    static void tagOfVersion(int32_t version, char* tag4);
    static int32_t footerSizeOf(int32_t version) { return version < 2 ? 16 : 48; }
    static void registerFooterTag(const char* tag4, int16_t version, bool write);

    // Process-wide settings: the version written (greater than 2 forces it),
    // the compression quality and whether open failures are shown.
    static void setResourceVersion(int16_t v);
    static int16_t getResourceVersion();
    static void setCompressionQuality(float q);
    static float getCompressionQuality();
    static void setReportErrors(bool report);
    static bool getReportErrors();

    // The start-up work: file type, detector and handler. Runs once.
    static bool registerResourceFileType();

    CM_DECLARE_IDENTITY(FResourceArchive, FFileArchive)
    FClassRegistry::FClassWrapper* getClass() const override { return &classInfo; }
    static FClassRegistry::FClassWrapper classInfo;

private:
    struct Footer
    {
        char engineId[kEngineIdSize];
        int32_t directorySize;
        int32_t entryCount;
        int32_t footerSize;
        char tag[4];
    };

    bool readFooter(FStream* s, int64_t fileSize);
    bool writeFooter(FStream* s);
    bool readDirectory(const uint8_t* bytes, int64_t size, int64_t dataEnd);
    void writeEntries(FResourceEntry* folder, FStream& out, int32_t& count, bool wide);
    bool needsWideFields(FResourceEntry* folder) const;
    bool addFolderContents(FResourceEntry* parent, FPath* folder, int32_t flags, IProgressHook* hook, bool* cancel,
                           int32_t depth);
    static bool copyEntries(FResourceArchive* source, FResourceArchive* destination, FFileArchiveNode* folder,
                            IProgressHook* hook);
    void reportError(const char* text) const;
    bool includeInDirectory(FResourceEntry* entry) const;

    FCompressionEngine* engine = nullptr;
    IResourceArchivePathFilter* pathFilter = nullptr;
    Footer footer {};
    int32_t version = 0;
    // While a re-pack writes the directory: only entries whose data went
    // into the new file, and no deleted ones.
    bool repacking = false;
};
