/*
 * Turns a parsed skin description into a binary cache file and back. Saving loads all resources,
 * then writes the sections in one fixed order, and reading consumes them in that same order, so
 * the two sides must change together. Loading first compares file times, then checks the tag,
 * version and language before it builds anything. For an XML skin the included files' times are
 * compared as well, once the header is read. Any failed check on the way ends in null, with the
 * half-built description released.
 */
#include "framework/gui/description/ucompiledskin.h"

#include "framework/base/cmtime.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"
#include "framework/files/fstream.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/views/uscheme.h"
#include "framework/core/ulanguage.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int32_t tagOf(const char (&text)[5])
{
    // The first letter lands in the lowest byte: "UIDC" gives 0x43444955. The casts through
    // uint8_t keep a character above 127 from spreading its sign into the higher bytes.
    return int32_t(uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16
                   | uint32_t(uint8_t(text[3])) << 24);
}

constexpr int32_t kFileTag = tagOf("UIDC");
constexpr int32_t kHeaderTag = tagOf("SHDR");
constexpr int32_t kResourcesTag = tagOf("RSRC");
constexpr int32_t kSchemeTag = tagOf("SCHM");
constexpr int32_t kTemplatesTag = tagOf("TMPL");
// The least a node record takes: marker, type and child count.
constexpr int64_t kLeastRecord = 12;
// A language name is short; a longer one is damage.
constexpr int32_t kMaxLanguageLength = 256;

// The current translation language, else the system's.
std::string compiledSkinLanguage()
{
    if (gTranslator)
        return gTranslator->getLanguageCode();
    return LanguageSupport::getLanguageName(LanguageSupport::getSystemLanguage());
}

bool writeSection(FStream& stream, int32_t tag, FTagNode* section, bool counted)
{
    // A missing or empty section is a single 0 in place of its tag. The reader takes that 0 as the
    // tag, matches nothing and goes on to the next section.
    if (!section || section->getChildCount() == 0)
        return stream.writeInt32(0);
    if (!stream.writeInt32(tag))
        return false;
    // An uncounted section is one record, the section node itself; a counted one is the number of
    // children followed by a record for each, without the section node.
    if (!counted)
        return writeCompiledSkinNode(stream, section);
    if (!stream.writeInt32(section->getChildCount()))
        return false;
    for (const FTagNode* child : section->children)
        if (!writeCompiledSkinNode(stream, child))
            return false;
    return true;
}

// A count of records that the rest of the stream could hold.
bool readCount(FStream& stream, int32_t& count)
{
    if (!stream.readInt32(count) || count < 0)
        return false;
    // A negative answer skips the size test. Otherwise a count of 5 needs at least 60 bytes left,
    // so a damaged count is refused before the loop starts. The product is taken in 64 bits, where
    // no 32-bit count can overflow it.
    int64_t left = stream.getBytesLeft();
    return left < 0 || int64_t(count) * kLeastRecord <= left;
}

// The record's children move into the section the description keeps.
void adoptChildren(FTagNode* from, FTagNode* into)
{
    // The loop walks a copy, because removeChild() changes the list it would otherwise be walking.
    std::vector<FTagNode*> children = from->children;
    for (FTagNode* child : children) {
        from->removeChild(child);
        into->addChild(child);
    }
    // Only the emptied record is left to delete; its children now belong to the other section.
    delete from;
}

bool readSortedRecords(CompiledSkinReader& reader, FTagNode* section)
{
    int32_t count = 0;
    if (!readCount(*reader.stream, count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        FTagNode* node = readCompiledSkinNode(reader);
        // Records read before a failure stay in the section and go when the caller releases the
        // description.
        if (!node)
            return false;
        // A node the section refuses has no owner, so it is deleted here; the read itself goes on.
        if (!section->addChildSorted(node))
            delete node;
    }
    return true;
}

bool fileTime(FPath* path, CmTime& time)
{
    // False also covers a missing file system, path or file, so callers need no checks of their
    // own before asking.
    return gFileSystem && path && gFileSystem->fileExists(path) && gFileSystem->getTimes(path, &time, nullptr);
}

} // namespace

uint32_t compiledSkinHash(const char* folderText)
{
    // Each step is the character as a signed byte, plus four times the hash so far, plus 5000,
    // wrapping at 32 bits. "A" gives 5065 and "AB" gives 66 + 20260 + 5000 = 25326. A null text
    // hashes like an empty one, to 0. Changing the formula renames every cache file, so existing
    // ones would no longer be found.
    uint32_t hash = 0;
    for (const char* c = folderText ? folderText : ""; *c; ++c)
        hash = uint32_t(int32_t(int8_t(*c))) + hash * 4u + 5000u;
    return hash;
}

FNPath* getCompiledSkinPath(const FPath* skinPath)
{
    char prefix[16];
    // The folder's hash keeps skins of the same name in different folders apart. With a folder
    // text of "AB" and a skin named "x.xml" the name becomes "000062EE_x.xml.compiled".
    std::snprintf(prefix, sizeof(prefix), "%08X_", compiledSkinHash(skinPath ? skinPath->getFolder().text() : ""));
    std::string name = prefix;
    name += skinPath && skinPath->getName() ? skinPath->getName() : "";
    name += ".compiled";
    return new FNPath(name.c_str(), FNPath::kPreferencesFolder, FPath::kFile, "Compiled Skins", false);
}

bool writeCompiledSkinNode(FStream& stream, const FTagNode* node)
{
    return node && UIDescription::writeNodeRecord(stream, node);
}

bool writeCompiledSkin(FStream& stream, UIDescription* description)
{
    if (!description)
        return false;
    description->loadAllResources();
    FSkinNode* root = description->getRoot();
    std::string language = compiledSkinLanguage();
    // The chain stops at the first write that fails. A description without a scheme section passes
    // null and so writes 0, which makes a later read leave the application scheme alone.
    return stream.writeInt32(kFileTag) && stream.writeInt32(kCompiledSkinVersion)
        && stream.writeString(language.c_str()) && writeSection(stream, kHeaderTag, root->peekHeader(), false)
        && writeSection(stream, kResourcesTag, root->getResources(), true)
        && writeSection(stream, kSchemeTag, description->hasSchemeSection() ? root->getScheme() : nullptr, false)
        && writeSection(stream, kTemplatesTag, root->getTemplates(), true);
}

bool saveCompiledSkin(UIDescription* description, const FPath* skinPath)
{
    std::unique_ptr<FNPath, void (*)(FNPath*)> target(getCompiledSkinPath(skinPath), [](FNPath* p) { p->release(); });
    std::string finalPath = target->getNativePath().text();
    if (finalPath.empty())
        return false;
    FNPath* temporary = nullptr;
    FFileStream* stream = openSaveStream(finalPath.c_str(), temporary);
    if (!stream)
        return false;
    bool written = writeCompiledSkin(*stream, description);
    // finishSaveStream() stands first in the condition so that it runs after a failed write too,
    // and it is told of the outcome.
    return finishSaveStream(stream, temporary, finalPath.c_str(), written) && written;
}

FTagNode* readCompiledSkinNode(CompiledSkinReader& reader)
{
    return reader.stream ? UIDescription::readNodeRecord(*reader.stream) : nullptr;
}

bool isIncludeNewer(CompiledSkinReader& reader, const char* includeName)
{
    // Without a skin path and cache time, which loadCompiledSkin() sets for XML skins only, no
    // include counts as newer.
    if (!reader.skinPath || !reader.cacheTime || !includeName || !*includeName)
        return false;
    FPath* include = reader.skinPath->clone();
    // Include names are relative to the skin's folder, so the skin's own file name is dropped
    // first.
    include->ascend();
    // The name may carry folders of its own; none leads out.
    std::string part;
    bool refused = false;
    // Both slashes separate parts, and the closing zero ends the last one. "parts/a.xml" descends
    // into the folder "parts" and then to the file "a.xml"; empty parts and "." are passed over.
    for (const char* c = includeName;; ++c) {
        if (*c == '/' || *c == '\\' || *c == 0) {
            if (part == "..")
                refused = true;
            else if (!part.empty() && part != ".")
                include->descend(part.c_str(), *c ? FPath::kFolder : FPath::kFile);
            part.clear();
            if (!*c)
                break;
        } else {
            part += *c;
        }
    }
    CmTime modified;
    bool newer = !refused && fileTime(include, modified) && modified.compare(reader.cacheTime) > 0;
    include->release();
    return newer;
}

UIDescription* readCompiledSkin(CompiledSkinReader& reader, bool headerOnly)
{
    FStream* stream = reader.stream;
    int32_t tag = 0, version = 0, length = 0;
    // The length is bounded before the string is allocated, so a damaged value cannot ask for a
    // huge buffer.
    if (!stream || !stream->readInt32(tag) || tag != kFileTag || !stream->readInt32(version)
        || version != kCompiledSkinVersion || !stream->readInt32(length) || length < 0
        || length > kMaxLanguageLength)
        return nullptr;
    std::string language(size_t(length), '\0');
    // The stored length counts a closing zero, which must be there and is then dropped: "en" has
    // length 3. Length 0 stands for an empty language.
    if (length > 0 && (stream->readRaw(language.data(), length) != length || language.back() != 0))
        return nullptr;
    if (length > 0)
        language.pop_back();
    if (FTypes::String(language.c_str()).compare(compiledSkinLanguage().c_str(), 0) != 0)
        return nullptr;

    auto* description = new UIDescription;
    FSkinNode* root = description->getRoot();
    // From here on every failure must go through this, since the description would leak on a plain
    // return.
    auto fail = [description]() -> UIDescription* {
        description->release();
        return nullptr;
    };
    if (!stream->readInt32(tag))
        return fail();
    if (tag == kHeaderTag) {
        FTagNode* header = readCompiledSkinNode(reader);
        if (!header)
            return fail();
        adoptChildren(header, root->getHeader());
        // This needs the header's children in place, and it runs before the early return below, so
        // a header-only read also rejects a cache older than an include.
        if (reader.skinPath && reader.cacheTime)
            for (const FTagNode* child : root->getHeader()->children)
                if (child->getType() == FIncludeNode::kType && isIncludeNewer(reader, child->getName()))
                    return fail();
    }
    // A header-only read leaves the remaining sections in the stream and never touches the
    // application scheme.
    if (headerOnly)
        return description;
    if (!stream->readInt32(tag))
        return fail();
    if (tag == kResourcesTag && !readSortedRecords(reader, root->getResources()))
        return fail();
    // The same variable takes each section's tag in turn. The read must happen even when the
    // section before was absent, as its 0 has already been consumed.
    if (!stream->readInt32(tag))
        return fail();
    if (tag == kSchemeTag) {
        FTagNode* scheme = readCompiledSkinNode(reader);
        if (!scheme)
            return fail();
        adoptChildren(scheme, root->getScheme());
        if (UScheme* applicationScheme = UScheme::getApplicationScheme()) {
            applicationScheme->reset();
            description->applyScheme(applicationScheme);
        }
    }
    if (!stream->readInt32(tag))
        return fail();
    if (tag == kTemplatesTag && !readSortedRecords(reader, root->getTemplates()))
        return fail();
    return description;
}

UIDescription* loadCompiledSkin(const FPath* skinPath, bool headerOnly)
{
    if (!skinPath || !gFileSystem)
        return nullptr;
    std::unique_ptr<FNPath, void (*)(FNPath*)> cache(getCompiledSkinPath(skinPath), [](FNPath* p) { p->release(); });
    FPath* skin = skinPath->clone();
    CmTime skinTime, cacheTime;
    // Equal times count as current, so a cache saved within the same clock step as the skin is
    // still used.
    bool current = fileTime(skin, skinTime) && fileTime(cache.get(), cacheTime) && cacheTime.compare(&skinTime) >= 0;
    FStream* stream = current ? gFileSystem->openRead(cache.get(), kFileOpenRead) : nullptr;
    UIDescription* description = nullptr;
    if (stream) {
        FTypes::String extension;
        bool xml = skin->getExtension(extension) && extension.compare("xml", 2) == 0;
        // The reader only borrows the stream, time and path, so all three must stay alive until
        // readCompiledSkin() returns.
        CompiledSkinReader reader { stream, xml ? &cacheTime : nullptr, xml ? skin : nullptr };
        description = readCompiledSkin(reader, headerOnly);
        gFileSystem->closeStream(stream);
    }
    skin->release();
    return description;
}
