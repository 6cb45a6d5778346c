#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmtime.h"
#include "framework/base/cmuid.h"
#include "framework/base/fstring.h"
#include "framework/xml/fxmlparser.h"
#include "sampler/files/vspatchcategory.h"

#include <cstdint>
#include <vector>

class FFileArchive;
class FMemoryStream;
class FPath;
class FStream;

// One named picture of a content archive's description ("archive-image",
// "archive-icon"). The bitmap belongs to the drawing subsystem, which
// installs the picture decoder and encoder; without them a picture read from
// the archive list is kept as the stored stream and written back unchanged.
// Main thread.
class ArchiveResource : public CmObject
{
public:
    ArchiveResource() = default;
    // Copies the name and shares the bitmap and the stored picture.
    ArchiveResource(const ArchiveResource& other);
    ArchiveResource& operator=(const ArchiveResource&) = delete;
    ~ArchiveResource() override;

    const char* getName() const { return name.text(); }
    void setName(const char* text) { name = text ? text : ""; }
    // Replaces the bitmap reference (null clears it).
    void setBitmap(CmObject* bitmap);
    CmObject* getBitmap() const { return bitmap; }
    FMemoryStream* getStoredPicture() const { return stored; }

    // The picture entry decoded as a bitmap, named after the entry without
    // its extension; null when it has no pixels. Pictures are decoded by the
    // drawing subsystem: until it installs a decoder nothing results.
    using PictureDecoder = CmObject* (*)(FStream* stream);
    static void setPictureDecoder(PictureDecoder decoder);
    // Writes a bitmap into the stream as a PNG file; false for an object
    // that is no such bitmap or a failed write.
    using PictureEncoder = bool (*)(CmObject* bitmap, FStream* stream);
    static void setPictureEncoder(PictureEncoder encoder);
    static PictureEncoder getPictureEncoder();
    // The bitmap as PNG bytes in a new stream (rewound) for the caller; null
    // without a bitmap or an encoder that takes it.
    FMemoryStream* encodePicture() const;
    static ArchiveResource* readFromArchive(const char* entryPath, FFileArchive* archive);

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    CM_DECLARE_CLASS(ArchiveResource, CmObject)

public:
    FString name;
    CmObject* bitmap = nullptr;
    FMemoryStream* stored = nullptr;
};

// The description of one content archive: friendly and short name,
// manufacturer, comment, website, the GUID that identifies the content (and
// names the mounted archive), the archive file's path and its pictures. Read
// from the archive's "archive.xml", cached in the archive list between runs.
// Main thread.
class ArchiveInfo : public CmObject
{
public:
    // Keeps a reference on the path.
    explicit ArchiveInfo(FPath* path = nullptr);
    // Copies the texts, time and GUID; shares the path and the resources;
    // copies the category pairs.
    ArchiveInfo(const ArchiveInfo& other);
    ArchiveInfo& operator=(const ArchiveInfo&) = delete;
    ~ArchiveInfo() override;

    // A GUID that is not all zero and both names present.
    virtual bool isValid() const;
    // Keys "FriendlyName", "ShortName", "Manufacturer", "Comment", "Website"
    // and "GUID" (braced form; a text that does not parse is ignored); others
    // are ignored.
    virtual void setValue(const char* key, const char* text);
    // The same keys and "Path" (the full text); others give an empty text.
    virtual FTypes::String& getValue(FTypes::String& out, const char* key) const;

    void setPath(FPath* path);
    FPath* getPath() const { return path; }
    // 32 upper-case hexadecimal digits, or the 38-character braced form.
    FTypes::String& getGuidText(FTypes::String& out, bool braced) const;
    const CmUID& getGuid() const { return guid; }
    void setGuid(const FUID& id) { static_cast<FUID&>(guid) = id; }
    uint32_t getModifiedTime() const { return modifiedTime.getSeconds(); }
    void setModifiedTime(uint32_t seconds) { modifiedTime.setSeconds(seconds); }

    // A description for a new archive: names from the path (set before), a
    // new GUID, the rest from the manufacturer or the current user.
    void initNew(const ArchiveInfo* manufacturer);

    // "archive.xml" of the archive and its pictures; null when there is no
    // valid description.
    static ArchiveInfo* readFromArchive(FFileArchive* archive);
    // Writes "archive.xml" and the pictures into the archive.
    bool writeToArchive(FFileArchive* archive) const;
    // A description parsed from "archive.xml" text; null unless valid.
    static ArchiveInfo* readFromStream(FStream* stream);

    ArchiveResource* findResource(const char* name) const;
    CmObject* getBitmap(const char* name) const;
    // The list takes the caller's reference.
    void addResource(ArchiveResource* resource, bool replace);
    const CmLinkedList& getResources() const { return resources; }

    // Whether a program of the archive has the category and (when the asked
    // subcategory is not negative) the subcategory. The pairs are collected
    // once, from the archive mounted under this GUID.
    bool hasCategory(VsPatchCategory pair);
    bool hasCategoryList() const { return hasCategories; }
    const std::vector<VsPatchCategory>& getCategories() const { return categories; }
    void setCategories(const std::vector<VsPatchCategory>& pairs);

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // The braced form: exactly 38 characters, each byte read as two
    // hexadecimal digits at its place; the separators are not checked.
    static bool parseBracedGuid(FUID& out, const char* text);
    static void formatBracedGuid(const FUID& id, FTypes::String& out);

    CM_DECLARE_CLASS(ArchiveInfo, CmObject)

protected:
    CmTime modifiedTime;
    CmUID guid;
    FString friendlyName;
    FString shortName;
    FString manufacturer;
    FString comment;
    FString website;
    FPath* path = nullptr;
    CmLinkedList resources; // of ArchiveResource, takes over references
    bool hasCategories = false;
    std::vector<VsPatchCategory> categories;
};

// A description of the content's maker, read from a file: the defaults of
// descriptions made for new archives. Every description read is valid.
class ManufacturerInfo : public ArchiveInfo
{
public:
    ManufacturerInfo() = default;
    ManufacturerInfo(const ManufacturerInfo& other) = default;

    bool isValid() const override { return true; }
    // Null when the file cannot be opened or parsed.
    static ManufacturerInfo* load(FPath* path);

    CM_DECLARE_CLASS(ManufacturerInfo, ArchiveInfo)
};

// Reads "archive.xml": an "ArchiveInfo" element holding empty "info"
// elements with a "name" key and a "value" text each.
class ArchiveInfoParser : public FXmlParser
{
public:
    // Elements nested deeper than this fail the parse.
    static constexpr int32_t kMaxDepth = 64;

    // Keeps a reference on the description; a new empty one without.
    ArchiveInfoParser(FStream* stream, ArchiveInfo* description = nullptr);
    ~ArchiveInfoParser() override;

    ArchiveInfo* getDescription() const { return description; }

protected:
    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override;
    bool endElement(const char* name, void* userData) override;

private:
    ArchiveInfo* description;
    bool inside = false;
};
