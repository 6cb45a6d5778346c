#pragma once
#include "sampler/files/vstplugobject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FPath;
class VstFileStream;

// The name of a sample, program or archive entry: one text that is a POSIX
// path or a URL ("archive://token/path"). Foreign texts found in stored
// programs (Windows paths, old binary file records) are converted when set.
// The text (at most 1023 characters) lives in a buffer of its own length,
// allocated on the first store. A text is never cut: an operation whose
// result would not fit in 1023 characters leaves the text as it was and
// answers false (a path made from a longer text is empty). Out buffers hold
// kMaxText bytes. One thread at a time.
class VstPath : public VstPlugObject
{
public:
    static constexpr int32_t kMaxText = 1024;
    // Kinds of text (getKind).
    enum : int32_t {
        kKindNone = 0,
        kKindWindows = 1,
        kKindRecord = 2, // an old binary file record
        kKindPosix = 3, // a POSIX path or a URL
    };
    // The stored file record: volume, folder id, then the name's count byte at
    // offset 6 and at most 63 characters from offset 7.
    static constexpr int32_t kRecordSize = 70;

    explicit VstPath(const char* text = nullptr);
    VstPath(const VstPath& other);
    VstPath& operator=(const VstPath& other);
    ~VstPath() override;

    // Both texts present and byte-equal.
    bool operator==(const VstPath& other) const;
    bool operator!=(const VstPath& other) const { return !(*this == other); }
    bool equals(const VstPath& other) const { return *this == other; }

    // Whether a text of that many characters can be held.
    static bool fits(size_t length) { return length < size_t(kMaxText); }
    static bool fits(const char* text);
    // Why a path of that many characters is not taken: "the path is too
    // long: its full path has N characters; the instrument names a file by
    // at most 1023 characters".
    static std::string tooLong(size_t length);

    // Stores the text as it is; null empties.
    virtual bool setRaw(const char* text);
    virtual void copyText(char* out) const;
    // The text, null when empty.
    virtual const char* getCString() const;
    // Stores the text converted by its kind; null or "" empties.
    virtual bool setPath(const char* text);
    using CmObject::isEqual;
    virtual bool isEqual(const char* text) const;
    virtual bool isEmpty() const;
    // The characters after the last '/'; out untouched for an empty path.
    virtual void getFileName(char* out) const;
    virtual bool setFileName(const char* name);
    virtual void getText(char* out) const;
    // Stores as it is; null empties and answers false.
    virtual bool setText(const char* text);
    virtual bool append(const char* name);
    // '/a/b/' and '/a/b/c.wav' both become '/a/'; texts under 3 characters stay.
    virtual void toParent();
    virtual bool prepend(const char* folder);
    // Appends name and '/' and has the file system make the folder; true when
    // it exists afterwards.
    virtual bool appendFolder(const char* name);
    virtual bool exists() const;
    // Replaces the file name by base, counter and extension until no item of
    // that name exists ("kick2.wav"). False for an empty path.
    virtual bool makeUnique();
    // Bytes writeTo writes: length + 1, or 1024 without a buffer.
    virtual int32_t getStoreSize() const;
    int32_t getStoredLength() const { return getStoreSize(); }
    // Seconds since 1 January 1904; 0 for an empty path or a missing item.
    virtual int64_t getModificationDate() const;
    virtual bool isNewerThan(const VstPath& other) const;
    virtual int32_t getTag() const { return tag; }
    virtual void setTag(int32_t value) { tag = value; }

    // The text and its zero (one 0 byte for an empty path).
    virtual bool writeTo(VstFileStream& stream);
    // A stored text (or an old record followed by a text), leaving the stream
    // just behind it. False when nothing could be read or the text's end is
    // missing from a short stream or the 1024 bytes read; a text without its
    // end is not kept (the path is empty).
    virtual bool readFrom(VstFileStream& stream);
    // A fixed 1024-byte field; the stream is not repositioned. A field
    // without an end leaves the path empty.
    virtual bool readFixed(VstFileStream& stream);

    static int32_t getKind(const char* text);
    virtual bool isUrl() const;
    virtual bool getScheme(char* out) const;
    virtual bool getHost(char* out) const;
    virtual bool setHost(const char* host);
    virtual bool getUrlPath(char* out) const;

    // A framework path of the text, a folder when the text ends with '/'.
    bool toFPath(FPath& fpath) const;
    // From a file the host names by its native path; a folder gets a '/'.
    // False when no such item exists.
    bool setFromHostFile(const char* nativePath);

    static char pathSeparator() { return '/'; }

    // "<folder>Resources", new (the caller releases it); null without folder.
    static VstPath* resourcesPath(const char* applicationFolder);
    // The user's application-data folder with the named folder (or the
    // product name when name is null) appended and made when missing; new,
    // or null when it cannot be had.
    static VstPath* applicationSupportPath(const char* productName, const char* name);
    static VstPath* getPluginResourcesPath(const char* applicationFolder) { return resourcesPath(applicationFolder); }
    static VstPath* getUserSupportPath(const char* productName, const char* name)
    {
        return applicationSupportPath(productName, name);
    }

    // Blanks at the start, the characters / \ : * ? " > < | ' and bytes
    // below 32 or above 127 become '_'; true when anything changed.
    static bool makeValidFileName(char* text);

    CM_DECLARE_IDENTITY(VstPath, VstPlugObject)

protected:
    // Stores bytes of a known extent converted by their kind; false, the
    // text as it was, when they hold no end within kMaxText bytes.
    bool setPathBytes(const char* bytes, size_t available);
    bool ensureBuffer();
    // Replaces the text by n bytes and a zero.
    void storeBytes(const char* bytes, size_t n);
    size_t length() const;
    // Replaces the text by a composed one; false when it does not fit.
    bool storeComposed(const char* composed, size_t length);

    char* text = nullptr;
    int32_t tag = 0;
};

// A text that is always a URL, stored without conversion.
class VstUrl : public VstPath
{
public:
    explicit VstUrl(const char* url = nullptr);
    bool setPath(const char* text) override { return setRaw(text); }
    bool isUrl() const override { return true; }

    CM_DECLARE_IDENTITY(VstUrl, VstPath)
};

// The text of a framework path: a native path's POSIX text, any other path's
// full text, stored as it is.
class VstPathFromFNPath : public VstPath
{
public:
    explicit VstPathFromFNPath(const FPath& path);
    void setFromFPath(const FPath& path);

    CM_DECLARE_IDENTITY(VstPathFromFNPath, VstPath)
};

// Which path was written for which source path while a program is exported
// with its samples. Searched linearly; main thread.
class VstPathMap
{
public:
    VstPathMap() = default;
    VstPathMap(const VstPathMap&) = delete;
    VstPathMap& operator=(const VstPathMap&) = delete;
    ~VstPathMap() { clear(); }

    // The value of the first entry whose key text equals key's (no reference
    // added), or null.
    VstPath* lookup(const VstPath& key) const;
    // Holds a copy of key and a reference of value.
    void add(const VstPath& key, VstPath* value);
    // Holds a copy of key and a new path with value's text.
    void addCopy(const VstPath& key, const VstPath& value);
    void clear();
    size_t size() const { return entries.size(); }

private:
    struct PathEntry
    {
        VstPath key;
        VstPath* value;
    };
    std::vector<PathEntry*> entries;
};
