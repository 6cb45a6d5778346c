/*
 * Loads and saves the record that describes a plug-in, as an XML attribute archive. loadFromPath
 * opens a folder or archive as a file system, loadFrom finds the file in it, and loadFromBytes
 * parses the content and hands the attributes to loadAttributes. saveTo goes the other way through
 * storeAttributes. The record owns one reference to each link, and getPluginInfo hands out the one
 * shared instance.
 */
#include "sampler/pluginui/vstpluginfo.h"

#include "framework/files/ffilesystem.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlarchive.h"
#include "framework/xml/fxmlobject.h"

#include <cstring>
#include <memory>
#include <vector>

CM_IMPLEMENT_CLASS(VSTPluginInfo, CmObject)

FClassRegistry::FClassWrapper VSTPluginInfo::WebLink::classInfo;

namespace {

// The nested class is registered by hand under its qualified name. The comma expression turns the
// call into a value, so that initialising this constant runs the registration.
[[maybe_unused]] const bool pluginInfoWebLinkRegistered
    = (FClassRegistry::registerClass(&VSTPluginInfo::WebLink::classInfo, "VSTPluginInfo::WebLink",
                                     &CmObject::classInfo,
                                     []() -> CmObject* { return new VSTPluginInfo::WebLink; },
                                     sizeof(VSTPluginInfo::WebLink), 0),
       true);

void pluginInfoSetText(FAttributes& list, const char* key, const FString& text)
{
    list.setString(key, text.text(), true);
}

void pluginInfoGetText(FAttributes& list, const char* key, FString& out)
{
    const char* text = list.getString(key);
    out = text ? text : "";
}

void pluginInfoSetNames(FAttributes& list, const char* key, const std::vector<FString>& names)
{
    // Each name becomes one more entry under the same key. An empty list writes no entry and is
    // read back as empty, since the reader clears its vector first.
    for (const FString& name : names)
        list.appendString(key, name.text(), true);
}

void pluginInfoGetNames(FAttributes& list, const char* key, std::vector<FString>& names)
{
    names.clear();
    FTypes::String text;
    list.resetList(key);
    // The size is tested before the next entry is fetched, so a long list in the file stops at
    // kMaxListEntries.
    while (int32_t(names.size()) < VSTPluginInfo::kMaxListEntries && list.getNextString(key, text))
        names.emplace_back(text);
}

void pluginInfoGetId(FAttributes& list, const char* key, FUID& out)
{
    const char* text = list.getString(key);
    FUID id;
    // Parsing goes into a local id, so a missing or malformed text yields the default id and
    // neither the old one nor a half-read one.
    if (!text || !id.fromRegistryString(text))
        id = FUID();
    out = id;
}

} // namespace

VSTPluginInfo::WebLink::WebLink(const char* title, const char* url)
    : title(title ? title : "")
    , url(url ? url : "")
{
}

bool VSTPluginInfo::WebLink::isTypeOf(const char* name) const
{
    return cmNameEquals(name, "VSTPluginInfo::WebLink");
}

bool VSTPluginInfo::WebLink::isKindOf(const char* name) const
{
    // The short name is accepted too; loadAttributes of the outer class asks for it before it
    // casts an object to WebLink.
    return cmNameEquals(name, "VSTPluginInfo::WebLink") || cmNameEquals(name, "WebLink") || CmObject::isKindOf(name);
}

bool VSTPluginInfo::WebLink::storeAttributes(FAttributes& list) const
{
    pluginInfoSetText(list, "title", title);
    pluginInfoSetText(list, "url", url);
    return true;
}

bool VSTPluginInfo::WebLink::loadAttributes(FAttributes& list)
{
    pluginInfoGetText(list, "title", title);
    pluginInfoGetText(list, "url", url);
    return true;
}

VSTPluginInfo::VSTPluginInfo(const VSTPluginInfo& other)
    : CmObject(other)
    , uniqueID(other.uniqueID)
    , effectName(other.effectName)
    , effectAppName(other.effectAppName)
    , skinDefine(other.skinDefine)
    , helpFileName(other.helpFileName)
    , classId(other.classId)
    , editorClassId(other.editorClassId)
    , menuTitle(other.menuTitle)
    , numMonoOutputs(other.numMonoOutputs)
    , numStereoOutputs(other.numStereoOutputs)
    , num51Outputs(other.num51Outputs)
    , monoOutputNames(other.monoOutputNames)
    , stereoOutputNames(other.stereoOutputNames)
    , surroundOutputNames(other.surroundOutputNames)
    , masterTuneCenterHz(other.masterTuneCenterHz)
    , defaultCategory(other.defaultCategory)
    , receiveMidiCC(other.receiveMidiCC)
{
    // Links are cloned because each record releases its own; shared pointers would be released
    // once by each record.
    for (const WebLink* link : other.links)
        links.push_back(new WebLink(*link));
}

VSTPluginInfo::~VSTPluginInfo()
{
    clearLinks();
}

void VSTPluginInfo::clearLinks()
{
    for (WebLink* link : links)
        link->release();
    links.clear();
}

void VSTPluginInfo::addLink(WebLink* link)
{
    // Null is dropped here, so the loops over links can use every entry without a test.
    if (link)
        links.push_back(link);
}

bool VSTPluginInfo::storeAttributes(FAttributes& list) const
{
    // The highest byte comes first: 0x41424344 is stored as "ABCD". The fifth element ends the
    // string.
    char id[5] = { char(uniqueID >> 24), char(uniqueID >> 16), char(uniqueID >> 8), char(uniqueID), 0 };
    list.setString("uniqueID", id, true);
    pluginInfoSetText(list, "effectName", effectName);
    pluginInfoSetText(list, "effectAppName", effectAppName);
    pluginInfoSetText(list, "skinDefine", skinDefine);
    pluginInfoSetText(list, "helpFileName", helpFileName);
    // The registry form of an id, with braces and hyphens, has 38 characters; the last place is
    // for the terminator.
    char text[39];
    classId.toRegistryString(text);
    list.setString("CLSID", text, true);
    editorClassId.toRegistryString(text);
    list.setString("CLSID_Editor", text, true);
    pluginInfoSetText(list, "menuTitle", menuTitle);
    // The list gets a clone, so it never shares an object with this record.
    for (WebLink* link : links)
        list.appendObject("links", link->clone(), true);
    list.setIntAttribute("numMonoOutputs", numMonoOutputs);
    list.setIntAttribute("numStereoOutputs", numStereoOutputs);
    list.setIntAttribute("num51Outputs", num51Outputs);
    pluginInfoSetNames(list, "monoOutputNames", monoOutputNames);
    pluginInfoSetNames(list, "stereoOutputNames", stereoOutputNames);
    pluginInfoSetNames(list, "surroundOutputNames", surroundOutputNames);
    list.setFloat("masterTuneCenterHz", masterTuneCenterHz);
    list.setIntAttribute("defaultCategory", defaultCategory);
    list.setIntAttribute("receiveMidiCC", receiveMidiCC);
    return true;
}

bool VSTPluginInfo::loadAttributes(FAttributes& list)
{
    // Four characters are needed and further ones are ignored; a shorter text keeps the present
    // id. The casts to uint8_t stop a character above 127 from being sign-extended over the higher
    // bytes.
    if (const char* id = list.getString("uniqueID"); id && std::strlen(id) > 3)
        uniqueID = uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 | uint32_t(uint8_t(id[2])) << 8
                 | uint32_t(uint8_t(id[3]));
    pluginInfoGetText(list, "effectName", effectName);
    pluginInfoGetText(list, "effectAppName", effectAppName);
    pluginInfoGetText(list, "skinDefine", skinDefine);
    pluginInfoGetText(list, "helpFileName", helpFileName);
    pluginInfoGetId(list, "CLSID", classId);
    pluginInfoGetId(list, "CLSID_Editor", editorClassId);
    pluginInfoGetText(list, "menuTitle", menuTitle);

    // Emptied before the refill, so loading a second time replaces the links and does not add to
    // them.
    clearLinks();
    const int32_t count = list.getListCount("links");
    list.resetList("links");
    // Runs by count and not until the first null, so an entry that yields no object is skipped
    // without losing those after it.
    for (int32_t i = 0; i < count; ++i) {
        CmObject* object = list.getNextObject("links");
        if (!object)
            continue;
        // The kind test is what makes the cast valid. An accepted object stays in links with its
        // reference; one of another kind or beyond the limit is released at once.
        if (object->isKindOf("WebLink") && int32_t(links.size()) < kMaxListEntries)
            links.push_back(static_cast<WebLink*>(object));
        else
            object->release();
    }

    list.getInt("numMonoOutputs", numMonoOutputs);
    list.getInt("numStereoOutputs", numStereoOutputs);
    list.getInt("num51Outputs", num51Outputs);
    pluginInfoGetNames(list, "monoOutputNames", monoOutputNames);
    pluginInfoGetNames(list, "stereoOutputNames", stereoOutputNames);
    pluginInfoGetNames(list, "surroundOutputNames", surroundOutputNames);
    list.getFloat("masterTuneCenterHz", masterTuneCenterHz);
    list.getInt("defaultCategory", defaultCategory);
    list.getInt("receiveMidiCC", receiveMidiCC);
    return true;
}

bool VSTPluginInfo::loadFromBytes(const void* bytes, size_t size)
{
    // The bound is checked before anything is copied into the stream.
    if (!bytes || size == 0 || size > size_t(kMaxFileSize))
        return false;
    auto* stream = new FMemoryStream;
    stream->writeRaw(bytes, int64_t(size));
    // Writing leaves the position at the end, and the archive has to read from the start.
    stream->rewind();
    auto* list = new FAttributes;
    bool read;
    {
        // The inner scope destroys the archive before the stream it works on is released.
        FXmlArchive archive(stream, false);
        read = archive.read(kRootTag, *list);
    }
    stream->release();
    // Attributes are applied only after a successful read, so a malformed archive leaves the
    // fields as they were.
    const bool loaded = read && loadAttributes(*list);
    releaseArchiveRecords(list);
    return loaded;
}

namespace {

// The file's bytes read whole from the file system, within the bound.
bool pluginInfoReadFile(FFileSystem* system, FPath* path, std::vector<uint8_t>& bytes)
{
    FStream* stream = system->openRead(path, kFileOpenRead);
    if (!stream)
        return false;
    // One byte more than the limit, 1048577 in all, tells a file of exactly the permitted size
    // from a larger one without asking for its length.
    bytes.assign(size_t(VSTPluginInfo::kMaxFileSize) + 1, 0);
    int64_t total = 0;
    // A read may return fewer bytes than requested, so it is repeated until the buffer is full or
    // nothing more comes.
    while (total < int64_t(bytes.size())) {
        const int64_t n = stream->readRaw(bytes.data() + total, int64_t(bytes.size()) - total);
        if (n <= 0)
            break;
        total += n;
    }
    system->closeStream(stream);
    if (total > VSTPluginInfo::kMaxFileSize)
        return false;
    bytes.resize(size_t(total));
    return true;
}

} // namespace

bool VSTPluginInfo::loadFrom(FFileSystem* system, const char* folderName)
{
    if (!system)
        return false;
    // Paths are reference counted, so the deleter calls release; every return below then drops the
    // chosen path.
    std::unique_ptr<FPath, void (*)(FPath*)> found(nullptr, [](FPath* p) { p->release(); });
    auto* top = new FPath("/vstpluginfo.xml", FPath::kFile);
    if (system->fileExists(top)) {
        found.reset(top);
    } else {
        top->release();
        if (folderName && *folderName) {
            FTypes::String text("/");
            // Slashes are evened out: "skins", "/skins" and "skins/" all lead to
            // "/skins/vstpluginfo.xml".
            text.append(folderName[0] == '/' ? folderName + 1 : folderName);
            if (text.length() == 0 || text.text()[text.length() - 1] != '/')
                text.append("/");
            text.append(kFileName);
            // This path is not tested for existence. If there is no such file, opening it fails
            // later and the top-level folders are not searched.
            found.reset(new FPath(text.text(), FPath::kFile));
        } else {
            auto* root = new FPath("/", FPath::kFolder);
            if (FFileIterator* entries = system->newIterator(root, false)) {
                entries->reset();
                while (FPath* entry = entries->next()) {
                    if (!entry->isFolder())
                        continue;
                    auto* candidate = new FPath(kFileName, *entry, FPath::kFile);
                    if (system->fileExists(candidate)) {
                        // The candidate's reference passes to found, and the break skips the
                        // release meant for rejected candidates.
                        found.reset(candidate);
                        break;
                    }
                    candidate->release();
                }
                delete entries;
            }
            root->release();
        }
    }
    if (!found)
        return false;
    std::vector<uint8_t> bytes;
    return pluginInfoReadFile(system, found.get(), bytes) && loadFromBytes(bytes.data(), bytes.size());
}

bool VSTPluginInfo::loadFromPath(FPath* path, const char* folderName)
{
    if (!path)
        return false;
    FPath inner;
    FFileSystem* system = UIWizard::getInstance()->openSkinFileSystem(path, inner);
    if (!system)
        return false;
    const bool loaded = loadFrom(system, folderName);
    // Released only after loadFrom has read the file, since that call works on this file system
    // throughout.
    system->release();
    return loaded;
}

bool VSTPluginInfo::saveTo(FPath* path) const
{
    if (!path || !gFileSystem)
        return false;
    FStream* stream = gFileSystem->openWrite(path, kFileOpenWrite);
    if (!stream)
        return false;
    auto* list = new FAttributes;
    storeAttributes(*list);
    bool written;
    {
        // The archive ends with this scope, before the stream under it is closed.
        FXmlArchive archive(stream, true);
        written = archive.write(kRootTag, *list);
    }
    list->release();
    // Closing stands on the left of && so that it happens even when writing failed; a failed close
    // also makes the save fail.
    return gFileSystem->closeStream(stream) && written;
}

VSTPluginInfo& getPluginInfo()
{
    // The object is made on the first call and never deleted, so the reference stays valid while
    // other statics are destroyed at exit.
    static VSTPluginInfo* info = new VSTPluginInfo;
    return *info;
}
