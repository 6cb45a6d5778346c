/*
 * Turns the "archive.xml" entry of a content archive into an ArchiveInfo and back, and stores the
 * same description in attribute lists. Reading runs from readFromArchive through readFromStream to
 * an ArchiveInfoParser, which passes keys and values to setValue; writing goes the other way
 * through getValue. Pictures take a separate path through two process-wide function pointers, and
 * none are read from an archive while no decoder is set. References are counted by hand, so code
 * that keeps a picture, path or description holds a reference to it. Category pairs are gathered
 * late, by the first hasCategory call that finds the archive mounted.
 */
#include "sampler/files/archiveinfo.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmref.h"
#include "framework/files/ffilearchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlwriter.h"
#include "platform/sys/user.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vstpath.h"

#include <atomic>
#include <cstring>

CM_IMPLEMENT_CLASS(ArchiveResource, CmObject)
CM_IMPLEMENT_CLASS(ArchiveInfo, CmObject)
CM_IMPLEMENT_CLASS(ManufacturerInfo, ArchiveInfo)

namespace {

constexpr const char* kArchiveInfoXmlEntry = "archive.xml";
// Only these two names are looked up when an archive is read, with ".png" added. Writing is not
// limited to them: a resource under another name is written but not picked up by readFromArchive.
constexpr const char* kArchiveInfoPictures[] = { "archive-image", "archive-icon" };
// The keys of "archive.xml", in the order they are written.
constexpr const char* kArchiveInfoKeys[] = { "FriendlyName", "ShortName", "Manufacturer", "Comment", "Website", "GUID" };

// Null until installed. Users load the pointer once into a local, so that the null test and the
// call see the same value even if it is replaced in between.
std::atomic<ArchiveResource::PictureDecoder> archiveInfoDecoder { nullptr };
std::atomic<ArchiveResource::PictureEncoder> archiveInfoEncoder { nullptr };

int archiveInfoHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Where each byte's two digits start in the braced form.
constexpr int32_t kArchiveInfoBytePositions[16] = { 1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35 };

FPath archiveInfoEntryPath(const char* name)
{
    return FPath(name, "/", FPath::kFile);
}

// The first exact, case-sensitive match wins. The text still belongs to the attribute, so it must
// not be kept beyond the array. Null covers both a missing array and a missing attribute.
const char* archiveInfoAttribute(CmArray* attributes, const char* name)
{
    if (!attributes)
        return nullptr;
    for (int32_t i = 0; i < attributes->getCount(); ++i) {
        auto* a = cmCast<FXmlAttribute>(attributes->at(i));
        if (a && strcmp(a->getName(), name) == 0)
            return a->getValue();
    }
    return nullptr;
}

} // namespace

// ArchiveResource

ArchiveResource::ArchiveResource(const ArchiveResource& other)
    : CmObject(other)
    , name(other.name)
    , bitmap(other.bitmap)
    , stored(other.stored)
{
    if (bitmap)
        bitmap->incRef();
    if (stored)
        stored->incRef();
}

ArchiveResource::~ArchiveResource()
{
    if (bitmap)
        bitmap->release();
    if (stored)
        stored->release();
}

void ArchiveResource::setBitmap(CmObject* b)
{
    // The new reference is taken before the old one is dropped; otherwise setting the bitmap
    // already held could delete it between the two calls.
    if (b)
        b->incRef();
    if (bitmap)
        bitmap->release();
    bitmap = b;
}

void ArchiveResource::setPictureDecoder(PictureDecoder decoder)
{
    archiveInfoDecoder.store(decoder);
}

void ArchiveResource::setPictureEncoder(PictureEncoder encoder)
{
    archiveInfoEncoder.store(encoder);
}

ArchiveResource::PictureEncoder ArchiveResource::getPictureEncoder()
{
    return archiveInfoEncoder.load();
}

// Returns a new resource whose reference is the caller's, or null if the entry cannot be opened,
// no decoder is set or the decoder yields nothing. The stream is closed before the picture is
// tested, so no return leaves it open.
ArchiveResource* ArchiveResource::readFromArchive(const char* entryPath, FFileArchive* archive)
{
    if (!entryPath || !archive)
        return nullptr;
    FPath p = archiveInfoEntryPath(entryPath);
    FStream* s = archive->openRead(&p, kFileOpenRead);
    if (!s)
        return nullptr;
    PictureDecoder decoder = archiveInfoDecoder.load();
    CmObject* picture = decoder ? decoder(s) : nullptr;
    archive->closeStream(s);
    if (!picture)
        return nullptr;
    auto* resource = new ArchiveResource;
    // The name loses its extension here, "archive-image.png" becoming "archive-image";
    // findResource is asked for that form, and writeToArchive adds ".png" again.
    FTypes::String base;
    p.getBaseName(base, false);
    resource->setName(base.text());
    resource->bitmap = picture; // takes over the decoder's reference
    return resource;
}

FMemoryStream* ArchiveResource::encodePicture() const
{
    PictureEncoder encoder = archiveInfoEncoder.load();
    if (!encoder || !bitmap)
        return nullptr;
    auto* png = new FMemoryStream;
    // An encoder that reports success but writes nothing counts as failed, so callers never get an
    // empty stream.
    if (!encoder(bitmap, png) || png->getSize() <= 0) {
        png->release();
        return nullptr;
    }
    png->rewind();
    return png;
}

bool ArchiveResource::storeAttributes(FAttributes& list) const
{
    list.setString("name", name, true);
    if (FMemoryStream* png = encodePicture())
        list.setObject("object", png, FAttributes::kOwned);
    // Without the drawing subsystem a picture travels as the stream it was read as.
    else if (stored)
        list.setObject("object", stored, FAttributes::kShared);
    return true;
}

// Takes the stream out of the list and so must pass on or release its reference. If it decodes,
// the bitmap is kept and the stream released; if not, the stream itself becomes the stored
// picture, which storeAttributes can write again. An object of another class is dropped.
bool ArchiveResource::loadAttributes(FAttributes& list)
{
    name = list.getString("name") ? list.getString("name") : "";
    if (CmObject* o = list.takeObject("object")) {
        if (auto* s = cmCast<FMemoryStream>(o)) {
            s->rewind();
            PictureDecoder decoder = archiveInfoDecoder.load();
            if (CmObject* picture = decoder ? decoder(s) : nullptr) {
                setBitmap(picture);
                // setBitmap took its own reference, so the decoder's is given back;
                // readFromArchive stores the pointer directly and keeps that reference instead.
                picture->release();
                s->release();
            } else {
                if (stored)
                    stored->release();
                stored = s;
            }
        } else {
            o->release();
        }
    }
    return true;
}

// ArchiveInfo

ArchiveInfo::ArchiveInfo(FPath* p)
{
    // Set before anything is appended: in this mode the list releases entries it removes, and
    // addResource relies on that when it hands over the caller's reference.
    resources.ownership = CmContainer::kTakesOver;
    setPath(p);
}

ArchiveInfo::ArchiveInfo(const ArchiveInfo& other)
    : CmObject(other)
    , modifiedTime(other.modifiedTime)
    , guid(other.guid)
    , friendlyName(other.friendlyName)
    , shortName(other.shortName)
    , manufacturer(other.manufacturer)
    , comment(other.comment)
    , website(other.website)
    , hasCategories(other.hasCategories)
    , categories(other.categories)
{
    resources.ownership = CmContainer::kTakesOver;
    setPath(other.path);
    CmLinkedListIterator it(other.resources);
    while (!it.isDone()) {
        CmObject* r = it.next();
        r->incRef();
        resources.append(r);
    }
}

ArchiveInfo::~ArchiveInfo()
{
    resources.removeAll();
    if (path)
        path->release();
}

bool ArchiveInfo::isValid() const
{
    return guid.isValid() && !friendlyName.isEmpty() && !shortName.isEmpty();
}

void ArchiveInfo::setValue(const char* key, const char* text)
{
    if (!key)
        return;
    FTypes::String k(key);
    // A null text clears a field just as an empty one does. For the GUID neither parses, so the
    // old one stays.
    const char* value = text ? text : "";
    if (k.compare("FriendlyName") == 0)
        friendlyName = value;
    else if (k.compare("ShortName") == 0)
        shortName = value;
    else if (k.compare("Manufacturer") == 0)
        manufacturer = value;
    else if (k.compare("Comment") == 0)
        comment = value;
    else if (k.compare("Website") == 0)
        website = value;
    else if (k.compare("GUID") == 0) {
        FUID id;
        if (parseBracedGuid(id, value))
            setGuid(id);
    }
}

FTypes::String& ArchiveInfo::getValue(FTypes::String& out, const char* key) const
{
    out = "";
    if (!key)
        return out;
    FTypes::String k(key);
    if (k.compare("FriendlyName") == 0)
        out = friendlyName;
    else if (k.compare("ShortName") == 0)
        out = shortName;
    else if (k.compare("Manufacturer") == 0)
        out = manufacturer;
    else if (k.compare("Comment") == 0)
        out = comment;
    else if (k.compare("Website") == 0)
        out = website;
    else if (k.compare("GUID") == 0)
        formatBracedGuid(guid, out);
    else if (k.compare("Path") == 0 && path)
        path->getFullPath(out);
    return out;
}

// Takes its own reference, and does so before releasing the old path so that passing the current
// path again works. The caller still has to release its own.
void ArchiveInfo::setPath(FPath* p)
{
    if (p)
        p->incRef();
    if (path)
        path->release();
    path = p;
}

FTypes::String& ArchiveInfo::getGuidText(FTypes::String& out, bool braced) const
{
    if (braced) {
        formatBracedGuid(guid, out);
    } else {
        char hex[33];
        guid.toString(hex);
        out = hex;
    }
    return out;
}

// The path must be set first, because the friendly name is its base name without the extension.
// With a maker whose short name is "Abc" and a file named "Piano", the short name becomes
// "AbcPiano"; without a maker it is just "Piano", and comment and website stay as they were.
void ArchiveInfo::initNew(const ArchiveInfo* maker)
{
    if (path) {
        FTypes::String base;
        path->getBaseName(base, false);
        friendlyName = base;
    } else {
        friendlyName = "Noname";
    }
    FUID id;
    if (id.generate())
        setGuid(id);
    if (maker) {
        shortName = maker->shortName;
        shortName.append(friendlyName);
        manufacturer = maker->manufacturer;
        comment = maker->comment;
        website = maker->website;
    } else {
        shortName = friendlyName;
        manufacturer = nativeToSystemText(platform::sys::userFullName().c_str());
    }
}

ArchiveInfo* ArchiveInfo::readFromStream(FStream* stream)
{
    if (!stream)
        return nullptr;
    ArchiveInfoParser parser(stream);
    bool ok = parser.parse(nullptr);
    ArchiveInfo* description = parser.getDescription();
    if (!ok || !description || !description->isValid())
        return nullptr;
    // The parser releases the description when it goes out of scope, so the caller needs a
    // reference taken here.
    description->incRef();
    return description;
}

ArchiveInfo* ArchiveInfo::readFromArchive(FFileArchive* archive)
{
    if (!archive)
        return nullptr;
    FPath xml = archiveInfoEntryPath(kArchiveInfoXmlEntry);
    FStream* s = archive->openRead(&xml, kFileOpenRead);
    if (!s)
        return nullptr;
    ArchiveInfo* description = readFromStream(s);
    archive->closeStream(s);
    if (!description)
        return nullptr;
    CmTime modified;
    if (archive->getTimes(&xml, &modified, nullptr))
        description->modifiedTime = modified;
    for (const char* name : kArchiveInfoPictures) {
        FTypes::String entry(name);
        entry.append(".png");
        // Hands over the new resource's reference. A picture that is missing or does not decode is
        // skipped and does not fail the read.
        if (ArchiveResource* r = ArchiveResource::readFromArchive(entry.text(), archive))
            description->addResource(r, true);
    }
    return description;
}

bool ArchiveInfo::writeToArchive(FFileArchive* archive) const
{
    if (!archive)
        return false;
    FPath xml = archiveInfoEntryPath(kArchiveInfoXmlEntry);
    FStream* s = archive->openWrite(&xml, kFileOpenWrite);
    if (!s)
        return false;
    // The description is read on every mount: it stays uncompressed.
    if (FFileArchiveNode* node = archive->findNode(&xml))
        node->setState(node->getState() | FFileArchiveNode::kStoreAsIs);
    bool ok = true;
    {
        FXmlWriter writer(s, FXmlWriter::kEscapeValues);
        ok = writer.startElement("ArchiveInfo", 0, nullptr, nullptr, false) == kResultOk;
        for (const char* key : kArchiveInfoKeys) {
            FTypes::String value;
            getValue(value, key);
            // Empty values are left out, and the parser ignores them as well, so an absent key and
            // an empty text mean the same.
            if (value.isEmpty())
                continue;
            const char* names[] = { "name", "value" };
            const char* values[] = { key, value.text() };
            // The call stands before ok so that it is made even after an earlier failure. The same
            // order at closeStream below makes sure the stream is closed.
            ok = writer.startElement("info", 2, names, values, true) == kResultOk && ok;
        }
        ok = writer.endElement("ArchiveInfo") == kResultOk && ok;
    }
    ok = archive->closeStream(s) && ok;
    // A picture that cannot be written does not fail the description; one
    // that cannot be encoded leaves no entry behind.
    CmLinkedListIterator it(resources);
    while (!it.isDone()) {
        auto* r = cmCast<ArchiveResource>(it.next());
        // Only a resource with a bitmap and an encoder that takes it gives a stream here. A
        // picture held just as its stored stream is not written to the archive.
        FMemoryStream* png = r ? r->encodePicture() : nullptr;
        if (!png)
            continue;
        FTypes::String entry(r->getName());
        entry.append(".png");
        FPath picture = archiveInfoEntryPath(entry.text());
        if (FStream* out = archive->openWrite(&picture, kFileOpenWrite)) {
            out->writeRaw(png->getData(), png->getSize());
            archive->closeStream(out);
        }
        png->release();
    }
    return ok;
}

ArchiveResource* ArchiveInfo::findResource(const char* name) const
{
    if (!name)
        return nullptr;
    CmLinkedListIterator it(resources);
    while (!it.isDone()) {
        auto* r = cmCast<ArchiveResource>(it.next());
        if (r && r->name.compare(name) == 0)
            return r;
    }
    return nullptr;
}

CmObject* ArchiveInfo::getBitmap(const char* name) const
{
    ArchiveResource* r = findResource(name);
    return r ? r->getBitmap() : nullptr;
}

void ArchiveInfo::addResource(ArchiveResource* resource, bool replace)
{
    if (!resource)
        return;
    if (replace) {
        // The test against resource itself avoids removing, and perhaps deleting, the object that
        // is about to be appended.
        if (ArchiveResource* old = findResource(resource->getName()); old && old != resource)
            resources.remove(old);
    }
    resources.append(resource);
}

void ArchiveInfo::setCategories(const std::vector<VsPatchCategory>& pairs)
{
    categories = pairs;
    hasCategories = true;
}

// Once the pairs are collected, calls only search the list. A negative subcategory matches on the
// category alone, so asking for {3, -1} finds {3, 5}, while {3, 2} does not.
bool ArchiveInfo::hasCategory(VsPatchCategory pair)
{
    if (!hasCategories) {
        FTypes::String token;
        getGuidText(token, false);
        auto* fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
        // Streams may open on the archive from other threads meanwhile.
        FVstFileSystem::lockArchives();
        // The archive is a bare pointer here, so it is looked up and used under the same lock. The
        // flag is set even when no program is found, so an empty archive is not scanned on every
        // call.
        FFileArchive* archive = fileSystem ? fileSystem->getMountedArchive(token.text()) : nullptr;
        // An archive not mounted yet is asked again once it is.
        if (archive) {
            hasCategories = true;
            forEachArchiveProgram(archive, [&](const char* inside) {
                FTypes::String url;
                url.printf("archive://%s/%s", token.text(), inside);
                VsPatchCategory found;
                if (!accessProgramFileCategory(VstUrl(url.text()), found))
                    found = {};
                bool known = false;
                for (const VsPatchCategory& c : categories)
                    known = known || c == found;
                if (!known)
                    categories.push_back(found);
            });
        }
        FVstFileSystem::unlockArchives();
    }
    for (const VsPatchCategory& c : categories) {
        if (c.category == pair.category && (pair.subcategory < 0 || pair.subcategory == c.subcategory))
            return true;
    }
    return false;
}

bool ArchiveInfo::storeAttributes(FAttributes& list) const
{
    // Each store call stands before ok, so one failure does not keep the remaining values from
    // being stored.
    bool ok = list.storeObject("modifiedTime", &modifiedTime);
    ok = list.setString("FriendlyName", friendlyName, true) && ok;
    ok = list.setString("ShortName", shortName, true) && ok;
    ok = list.setString("Manufacturer", manufacturer, true) && ok;
    ok = list.setString("Comment", comment, true) && ok;
    ok = list.setString("Website", website, true) && ok;
    FTypes::String braced;
    formatBracedGuid(guid, braced);
    ok = list.setString("GUID", braced, true) && ok;
    if (path)
        ok = list.setObject("Path", path, FAttributes::kShared) && ok;
    // Nothing is written for an empty list, so a description whose scan found no pairs loads as
    // not yet collected.
    if (hasCategories) {
        for (const VsPatchCategory& c : categories)
            ok = list.appendInt("categories", int64_t(c.category) * 65536 + c.subcategory) && ok;
    }
    CmLinkedListIterator it(resources);
    while (!it.isDone()) {
        CmObject* r = it.next();
        r->incRef();
        ok = list.appendObject("resources", r, true) && ok;
    }
    return ok;
}

// Replaces the texts and the category pairs, but leaves time, GUID and path alone when their
// entries are missing.
bool ArchiveInfo::loadAttributes(FAttributes& list)
{
    if (FAttributes* time = list.getAttributes("modifiedTime"))
        modifiedTime.loadAttributes(*time);
    struct Text
    {
        const char* key;
        FString* field;
    };
    const Text texts[] = { { "FriendlyName", &friendlyName },
                           { "ShortName", &shortName },
                           { "Manufacturer", &manufacturer },
                           { "Comment", &comment },
                           { "Website", &website } };
    for (const Text& t : texts) {
        const char* value = list.getString(t.key);
        *t.field = value ? value : "";
    }
    if (const char* g = list.getString("GUID"))
        setValue("GUID", g);
    // The reference taken out of the list is released when o goes out of scope, also when the
    // object is no path; setPath has taken its own by then.
    if (const CmRef<CmObject> o = CmRef<CmObject>::adopt(list.takeObject("Path")))
        if (auto* p = cmCast<FPath>(o.get()))
            setPath(p);
    if (list.contains("categories")) {
        categories.clear();
        hasCategories = true;
        list.resetList("categories");
        int32_t count = list.getListCount("categories");
        for (int32_t i = 0; i < count; ++i) {
            int64_t value = 0;
            if (!list.getNextInt("categories", value))
                break;
            VsPatchCategory pair;
            pair.category = int16_t(value >> 16);
            pair.subcategory = int16_t(uint16_t(value & 0xFFFF));
            categories.push_back(pair);
        }
    } else {
        categories.clear();
        hasCategories = false;
    }
    int32_t count = list.getListCount("resources");
    list.resetList("resources");
    for (int32_t i = 0; i < count; ++i) {
        CmObject* o = list.getNextObject("resources");
        if (!o)
            continue;
        // addResource takes over the reference and replaces a resource of the same name; an object
        // of another class has to be released here.
        if (auto* r = cmCast<ArchiveResource>(o))
            addResource(r, true);
        else
            o->release();
    }
    return true;
}

bool ArchiveInfo::parseBracedGuid(FUID& out, const char* text)
{
    if (!text || strlen(text) != 38)
        return false;
    uint8_t bytes[16];
    // The length test keeps the indexes inside the text: the last byte's digits are at 35 and 36,
    // before the closing brace at 37. Byte 4 starts at 10, past the separator at 9, and the digits
    // 'A' and '7' there give 10 * 16 + 7 = 167.
    for (int32_t i = 0; i < 16; ++i) {
        int hi = archiveInfoHexDigit(text[kArchiveInfoBytePositions[i]]);
        int lo = archiveInfoHexDigit(text[kArchiveInfoBytePositions[i] + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[i] = uint8_t(hi * 16 + lo);
    }
    // Assigned only after all 16 bytes have parsed, so a bad text leaves the caller's GUID
    // unchanged.
    out = bytes;
    return true;
}

void ArchiveInfo::formatBracedGuid(const FUID& id, FTypes::String& out)
{
    const uint8_t* b = id.getBytes();
    out.printf("{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1], b[2], b[3], b[4],
               b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

// ManufacturerInfo

ManufacturerInfo* ManufacturerInfo::load(FPath* p)
{
    if (!p || !gFileSystem)
        return nullptr;
    FStream* s = gFileSystem->openRead(p, kFileOpenRead);
    if (!s)
        return nullptr;
    // The parser fills this object through setValue and holds a second reference to it. Its block
    // ends before the stream is closed and before the release below, so after a failed parse that
    // release drops the last reference. Keys absent from the file leave their fields empty.
    auto* maker = new ManufacturerInfo;
    bool ok;
    {
        ArchiveInfoParser parser(s, maker);
        ok = parser.parse(nullptr);
    }
    gFileSystem->closeStream(s);
    if (!ok) {
        maker->release();
        return nullptr;
    }
    return maker;
}

// ArchiveInfoParser

ArchiveInfoParser::ArchiveInfoParser(FStream* stream, ArchiveInfo* d)
    : FXmlParser(stream)
    , description(d)
{
    if (description)
        description->incRef();
    else
        description = new ArchiveInfo;
}

ArchiveInfoParser::~ArchiveInfoParser()
{
    description->release();
}

bool ArchiveInfoParser::startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData)
{
    // The call to parse below goes one level deeper for each open element, so this limit also
    // bounds the stack a deeply nested file can use.
    if (getDepth() > kMaxDepth)
        return false;
    // An "info" element counts only after "ArchiveInfo" has been opened. A repeated key overwrites
    // the earlier value.
    if (!inside) {
        if (strcmp(name, "ArchiveInfo") == 0)
            inside = true;
    } else if (strcmp(name, "info") == 0) {
        const char* key = archiveInfoAttribute(attributes, "name");
        const char* value = archiveInfoAttribute(attributes, "value");
        if (key && *key && value && *value)
            description->setValue(key, value);
    }
    return isEmpty ? true : parse(userData);
}

bool ArchiveInfoParser::endElement(const char* name, void* /*userData*/)
{
    if (strcmp(name, "ArchiveInfo") == 0)
        inside = false;
    return true;
}
