#pragma once
#include "framework/files/fpath.h"

#include <cstdint>

// The path of the local file system. Name and folder text are held in the
// framework's 8-bit encoding and converted to and from UTF-8 only at the
// operating system; bytes of a file name that do not convert are kept as they
// are, so every existing file can be named. Linux file systems are
// case-sensitive, and so are native path comparisons. One thread at a time.
class FNPath : public FPath
{
public:
    // Size of a caller's buffer for getNativePath, terminating zero included.
    static constexpr int32_t kMaxNativePath = 4096;

    // Well-known folder numbers.
    enum : int32_t {
        kPreferencesFolder = 1, // the application's folder in the preferences folder
        kTempFolder = 2,        // the private temporary-items folder
        kContentsFolder = 3,    // the bundle's Contents folder
        kExtraFolder = 4,       // an empty path
    };

    explicit FNPath(int32_t kind = kFile);
    // The folder text is the parent's folder text, name and '/', whatever the
    // parent's kind.
    FNPath(const char* name, const FNPath& parent, int32_t kind);
    FNPath(const FNPath& other);
    explicit FNPath(const FPath& other);
    // A UTF-8 path text.
    FNPath(const char* nativePath, int32_t kind);
    // A name inside a well-known folder, optionally inside a sub-folder of it;
    // with create set, missing folders are made.
    FNPath(const char* name, int32_t folderNumber, int32_t kind, const char* subFolder = nullptr, bool create = false);
    // The target relative to the base folder.
    FNPath(const FNPath& baseFolder, const FNPath& target);
    FNPath& operator=(const FNPath& other)
    {
        assign(other);
        return *this;
    }

    // Repairs the name and the folder text (0: the file system's default).
    virtual bool makeValid(char replacement = 0);
    virtual int32_t getNativeId() const { return nativeId == -1 ? 0 : nativeId; }
    // The full path in UTF-8 into a buffer of kMaxNativePath bytes; an empty
    // text when it does not fit.
    virtual bool getNativePath(char* buffer) const;
    virtual void setNativePath(const char* utf8);

    // The full path in UTF-8; empty when it does not fit kMaxNativePath.
    FTypes::String getNativePath() const;
    void setNativeId(int32_t id) { nativeId = id; }

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    bool makeUnique() override;
    void adjustExtension(bool replace) override;
    void detectFileType(bool sniffContent) override;
    bool isAbsolute() const override;
    bool getFullPath(FTypes::String& out) const override;
    bool setFullPath(const char* text, int32_t kind) override;
    bool isCaseSensitive() const override { return true; }
    bool isRootText(const char* text) const override;

    // Copies name, kind, type and folder text (not the flags).
    void assign(const FPath& other);
    bool operator==(const FNPath& other) const;
    bool operator!=(const FNPath& other) const { return !(*this == other); }

    bool setWellKnownFolder(int32_t folderNumber, const char* subFolder, bool create);
    // The full path as a text under the key in the defaults group
    // "Default Paths"; nothing for an empty key.
    void storeDefaultPath(const char* key) const;
    // Takes name, kind and folder text from the text under the key; false
    // when there is none.
    bool loadDefaultPath(const char* key);
    // The platform start-up fills the well-known paths; until then they come
    // from the platform's folders (preferences, temporary and the running
    // bundle's Contents folder).
    static void setWellKnownPath(int32_t folderNumber, const FNPath* path);
    static bool getWellKnownPath(int32_t folderNumber, FNPath& out);

    static bool makeRelative(FNPath& result, const FNPath* baseFolder, const FNPath* target);
    bool makeRelativeTo(const FNPath& baseFolder);
    // A new path owned by the caller, or null when the path is absolute.
    static FNPath* resolveRelative(const FNPath& relative, const FNPath& base);
    static bool resolveRelativeInPlace(FNPath& relative, const FNPath& base);
    static int32_t countParentSteps(const FPath& path);

    CM_DECLARE_CLASS(FNPath, FPath)

private:
    // setNativePath's parse of a text already in the 8-bit encoding.
    void parseSystemText(const char* text);

    int32_t nativeId = -1;
};

// UTF-8 to the framework's 8-bit text and back, for names at the operating
// system. A character that has no 8-bit form keeps its UTF-8 bytes, and so do
// bytes that are not UTF-8; the way back passes such bytes through.
FTypes::String nativeToSystemText(const char* utf8);
FTypes::String systemToNativeText(const char* text);
