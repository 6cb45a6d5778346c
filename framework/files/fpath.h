#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"
#include "framework/files/ffiletype.h"

#include <cstdint>

// The path interface of component code: plain character buffers and result
// codes (0 done, 1 false). The buffers must hold the whole text and its zero.
class IPath : public FUnknown
{
public:
    virtual int32_t getPath(char* buffer) = 0;
    virtual int32_t setPath(const char* text, int32_t kind) = 0;
    virtual int32_t setName(const char* text) = 0;
    virtual int32_t getName(char* buffer) = 0;
    virtual int32_t getFolder(char* buffer) = 0;
    virtual int32_t getKind(int32_t* kind) = 0;
    virtual int32_t descend(const char* name, int32_t kind) = 0;
    virtual int32_t ascend() = 0;

    static constexpr FUID iid { 0xA1C994FE, 0x749E4BFD, 0xAE8F5A05, 0x5AFE8B5E };

protected:
    ~IPath() = default;
};

class IPath2 : public IPath
{
public:
    virtual int32_t getFileType(FFileTypeRecord* record) = 0;
    virtual int32_t setFileType(const FFileTypeRecord* record) = 0;
    virtual int32_t makeUnique() = 0;
    virtual int32_t clone(IPath2** copy) = 0;
    virtual int32_t adjustExtension(bool replace) = 0;
    // 1 when there is no extension or it has 32 characters or more.
    virtual int32_t getExtension(char* buffer32) = 0;
    virtual int32_t getBaseName(char* buffer) = 0;

    static constexpr FUID iid { 0x6A5B5808, 0x6DF24D23, 0x9BE7B86E, 0x0540D4BC };

protected:
    ~IPath2() = default;
};

// The framework's path value: a folder text and a name, the kind of item, its
// file type and flags. The folder text ends with '/' whenever a name follows;
// a folder is told by its kind, not by a trailing slash; the root is "/" with
// an empty name. Subclasses (native paths, URLs) replace the virtual rules.
// One thread at a time.
class FPath : public CmObject
{
public:
    enum Kind : int16_t {
        kFile = 0,
        kFolder = 1,
        kLink = 2, // a link, or an alias that was not resolved
        kPackage = 3,
    };
    enum : uint16_t {
        kInvisible = 1 << 0,
    };

    FPath();
    FPath(const char* name, const char* folder, int32_t kind);
    // A folder parent gives a path inside it; any other parent a sibling.
    FPath(const char* name, const FPath& parent, int32_t kind);
    FPath(const char* fullPath, int32_t kind);
    FPath(const FPath& other);
    FPath& operator=(const FPath& other)
    {
        assign(other);
        return *this;
    }
    ~FPath() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }

    // The interface face of this path, for component code.
    IPath2* asIPath2();

    virtual void setName(const char* text);
    virtual const char* getName() const;
    virtual bool getExtension(FTypes::String& out) const;
    // The whole name when there is no extension.
    virtual bool getBaseName(FTypes::String& out, bool checkType) const;
    virtual bool makeUnique();
    virtual void setFileType(const FFileType& type);
    virtual void adjustExtension(bool replace);
    virtual void detectFileType(bool sniffContent);
    virtual bool isFile() const { return kind == kFile; }
    virtual bool isFolder() const { return kind == kFolder; }
    virtual bool isLink() const { return kind == kLink; }
    virtual bool isPackage() const { return kind == kPackage; }
    virtual bool isVisible() const { return (flags & kInvisible) == 0; }
    virtual void descend(const char* name, int32_t kind);
    virtual bool ascend();
    virtual bool isRoot() const;
    virtual bool isAbsolute() const;
    virtual bool isInFolder(const FPath& folderPath) const;
    virtual const FTypes::String& getFolder() const { return folder; }
    virtual bool getFolderText(FTypes::String& out) const;
    virtual void setFolder(const char* text);
    virtual bool getFullPath(FTypes::String& out) const;
    virtual bool setFullPath(const char* text, int32_t kind);
    virtual bool isCaseSensitive() const { return true; }
    virtual bool isRootText(const char* text) const;

    // The type after filling it: a folder gets the name "Directory", a file
    // without a valid type is detected first.
    const FFileType& getFileType();
    const FFileType& peekFileType() const { return fileType; }
    FFileType& fileTypeRef() { return fileType; }

    int32_t getKind() const { return kind; }
    void setKind(int32_t k) { kind = int16_t(k); }
    uint16_t getFlags() const { return flags; }
    void setFlags(uint16_t f) { flags = f; }

    void assign(const FPath& other);
    bool hasSameText(const FPath& other) const;

    bool isEqual(const CmObject* other) const override;
    uint32_t hash(uint32_t size) const override;
    // A generic path is not stored in binary archives.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;

    // Position of the extension's first character in the name, or -1.
    int32_t findExtension(bool checkType) const;

    CM_DECLARE_CLASS(FPath, CmObject)

protected:
    // Maps the interface kinds: 1, 2 and 3 pass, anything else is a file.
    static int32_t interfaceKind(int32_t kind);

    FTypes::String name;
    FFileType fileType;
    uint16_t flags = 0;
    int16_t kind = kFile;
    FTypes::String folder;

private:
    class PathInterface final : public IPath2
    {
    public:
        explicit PathInterface(FPath* owner) : owner(owner) {}
        int32_t queryInterface(const FUID& iid, void** obj) override { return owner->queryInterface(iid, obj); }
        int32_t addRef() override { return owner->incRef(); }
        int32_t release() override { return owner->decRef(); }
        int32_t getPath(char* buffer) override;
        int32_t setPath(const char* text, int32_t kind) override;
        int32_t setName(const char* text) override;
        int32_t getName(char* buffer) override;
        int32_t getFolder(char* buffer) override;
        int32_t getKind(int32_t* kind) override;
        int32_t descend(const char* name, int32_t kind) override;
        int32_t ascend() override;
        int32_t getFileType(FFileTypeRecord* record) override;
        int32_t setFileType(const FFileTypeRecord* record) override;
        int32_t makeUnique() override;
        int32_t clone(IPath2** copy) override;
        int32_t adjustExtension(bool replace) override;
        int32_t getExtension(char* buffer32) override;
        int32_t getBaseName(char* buffer) override;

    private:
        FPath* owner;
    };

    PathInterface pathInterface { this };
};

// The path object behind a path interface, or null (no reference added).
FPath* pathFromInterface(FUnknown* path);
