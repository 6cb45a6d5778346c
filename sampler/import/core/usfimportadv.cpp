/*
 * Shared tools for readers of sample formats: guarded access to the source, a walker for nested
 * chunks, a pull parser for XML that may be deflated, path and file-name helpers, folder browsing,
 * sample-file search and log dumps. Chunk and XML reading both move the position of the one
 * source, data, so their state holds only while nobody else moves it. For deflated XML, bytes go
 * from the source through inflateMore and readXmlByte to readTag, and readElement turns tags into
 * elements with attributes. Browsing fills the files and folders lists in OpenFolder, filtered by
 * the extensions registered before it.
 */
#include "sampler/import/core/usfimportadv.h"

#include "platform/fs/folders.h"
#include "platform/fs/metadata.h"
#include "platform/fs/volumes.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Characters 0 to 127 of imported names as file names may hold them: controls
// become spaces, characters that separate or quote paths become "_", angle
// brackets parentheses, DEL a dash.
struct UsfAdvNameMap
{
    // Indexed by character code, so callers must test for codes below 128 first, as cleanName
    // does.
    char map[128];
    UsfAdvNameMap()
    {
        // The identity mapping comes first; the assignments after it replace single entries and
        // would be lost if they ran earlier.
        for (int c = 0; c < 128; ++c)
            map[c] = c < 32 ? ' ' : static_cast<char>(c);
        for (char c : {'"', '\'', '*', '/', ':', '?', '\\', '|', '~'})
            map[static_cast<int>(c)] = '_';
        map[static_cast<int>('<')] = '(';
        map[static_cast<int>('>')] = ')';
        map[127] = '-';
    }
};

// Built during static initialization, so cleanName must not be called from static constructors in
// other source files.
const UsfAdvNameMap kUsfAdvNameMap;

// ASCII only and independent of the locale. Bytes of 128 and above come back unchanged, so
// comparisons take accented letters byte for byte.
char usfAdvUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool usfAdvIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The nodes below node, depth first, each with its depth from 0.
template <class Visit>
void usfAdvWalkBelow(UsfNode* node, Visit visit)
{
    // A null node is an empty tree. The walk needs no stack: it relies on the first-child, next
    // and parent links, so visit must not unlink or delete the node it is given.
    if (node == nullptr)
        return;
    UsfNode* n = node->getFirstChild();
    int32_t depth = 0;
    while (n != nullptr) {
        visit(n, depth);
        if (n->getFirstChild() != nullptr) {
            n = n->getFirstChild();
            ++depth;
            continue;
        }
        // Climbs from a last sibling to the nearest ancestor that has a next one. With children A
        // and C below node and B below A, the depths are A 0, B 1, C 0; after C the climb reaches
        // node itself and the walk ends, leaving node's own siblings out.
        while (n != nullptr && n->getNext() == nullptr) {
            n = n->getParent();
            --depth;
            if (n == node || depth < 0)
                n = nullptr;
        }
        if (n != nullptr)
            n = n->getNext();
    }
}

// A name taken from a file that names a file of ours: no absolute path, no
// ".." component.
bool usfAdvIsContainedName(const char* name)
{
    // Null and empty names are refused along with absolute ones.
    if (name == nullptr || name[0] == 0 || name[0] == '/')
        return false;
    const char* part = name;
    while (true) {
        const char* slash = std::strchr(part, '/');
        size_t length = slash == nullptr ? std::strlen(part) : static_cast<size_t>(slash - part);
        // Only a component that is exactly two dots is refused: "drums/../kick.wav" fails, while
        // "..kick.wav" passes. Only "/" separates components here.
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (slash == nullptr)
            return true;
        part = slash + 1;
    }
}

} // namespace

// Decompression state for one deflated document. ready means inflateInit succeeded and inflateEnd
// is due, ended that no more output will come, cut that the size limit stopped it. Bytes of output
// from readIndex up to produced are still to be delivered. It must stay at one address, as the
// zlib stream points into input and output.
struct UsfImportAdv::Inflater
{
    z_stream stream{};
    bool ready = false;
    bool ended = false;
    bool cut = false;
    int32_t readIndex = 0;
    int32_t produced = 0;
    int64_t total = 0;
    unsigned char input[kInflateBlock];
    unsigned char output[kInflateBlock];
};

UsfImportAdv::UsfImportAdv()
    : tagText(std::make_unique<char[]>(kTagSize + 1))
{
}

UsfImportAdv::~UsfImportAdv()
{
    if (inflater && inflater->ready)
        inflateEnd(&inflater->stream);
}

// With no source set, a read fails, tellSource gives 0 and the moves do nothing, so format code
// can call these helpers without testing data.
bool UsfImportAdv::readSource(void* buffer, int32_t itemSize, int64_t count)
{
    return data != nullptr && data->readItems(buffer, itemSize, count);
}

bool UsfImportAdv::readSourceAt(int64_t position, void* buffer, int32_t itemSize, int64_t count)
{
    return data != nullptr && data->readItemsAt(position, buffer, itemSize, count);
}

bool UsfImportAdv::readSourceText(char* buffer, int32_t length, int32_t capacity)
{
    return data != nullptr && data->readString(buffer, length, capacity);
}

void UsfImportAdv::skipSource(int64_t bytes)
{
    if (data == nullptr)
        return;
    data->addToPosition(bytes);
    data->Skip(bytes);
}

int64_t UsfImportAdv::tellSource() const
{
    return data == nullptr ? 0 : data->getPosition();
}

// The position is kept in the source object, not here, so a save does not carry over when setData
// brings another source.
void UsfImportAdv::savePosition()
{
    if (data != nullptr)
        data->setSavedPosition(data->getPosition());
}

void UsfImportAdv::restorePosition()
{
    if (data != nullptr)
        data->seekAbsolute(data->getSavedPosition());
}

void UsfImportAdv::setSourceSwap(bool on)
{
    if (data != nullptr)
        data->setSwap(on);
}

// Reads a fixed field of fieldSize bytes: a length byte, then fieldSize - 1 characters. buffer
// must hold fieldSize bytes, and its text counts only when the result is true.
bool UsfImportAdv::readLengthText(char* buffer, int32_t fieldSize)
{
    if (buffer == nullptr || fieldSize <= 0)
        return false;
    buffer[0] = 0;
    uint8_t length = 0;
    if (!readSource(&length, 1, 1))
        return false;
    if (fieldSize > 1 && !readSource(buffer, 1, fieldSize - 1))
        return false;
    // The whole field has been consumed whatever the length says, so the next field starts in the
    // right place. With fieldSize 16, a length of 4 ends the text at index 4, and a length of 200
    // is held to index 15.
    buffer[std::min<int32_t>(length, fieldSize - 1)] = 0;
    return true;
}

void UsfImportAdv::swapItems(void* bytes, int32_t itemSize, int64_t count)
{
    UsfData::swapItems(bytes, itemSize, count);
}

void UsfImportAdv::setFormat(int32_t code, const char* name, int32_t version)
{
    formatCode = code;
    // A name longer than the field is cut and still terminated; null becomes an empty name.
    std::snprintf(formatName, sizeof formatName, "%s", name == nullptr ? "" : name);
    formatVersion = version;
}

void UsfImportAdv::resetChunks(bool padToEven)
{
    padChunks = padToEven;
    if (data != nullptr)
        data->seekTo(0);
    // Depth -1 means no chunk is open, so only a depth of 0 can be read next.
    chunkDepth = -1;
    std::fill(std::begin(chunkEnds), std::end(chunkEnds), 0);
}

bool UsfImportAdv::openChunks(const char* path, bool swap)
{
    if (data == nullptr || !data->openSource(path))
        return false;
    data->setSwap(swap);
    // Padding starts switched off. A format whose chunks are padded to even sizes calls
    // resetChunks(true) after this.
    resetChunks(false);
    return true;
}

// Opens the next chunk at the given depth and closes any deeper ones. Depth may be at most one
// more than the current one. False means the parent is exhausted, a read failed or the size does
// not fit, so callers can loop on it to visit siblings.
bool UsfImportAdv::readChunk(int32_t depth)
{
    if (data == nullptr || depth < 0 || depth >= kMaxChunkDepth || depth > chunkDepth + 1)
        return false;
    // When a chunk of this depth is open, its recorded end is the start of the next one, so the
    // caller may have stopped anywhere inside it. Going one level deeper does not seek: reading
    // goes on from the current position, which must then be at the first child's header.
    if (chunkDepth >= depth)
        data->seekAbsolute(chunkEnds[depth]);
    int64_t limit = depth > 0 ? chunkEnds[depth - 1] : data->GetSize();
    int64_t at = data->getPosition();
    // Room for a header is left in the parent, or it is exhausted.
    if (at < 0 || at > limit || limit - at < 8)
        return false;
    char id[4];
    uint32_t size = 0;
    if (!data->readItems(id, 1, 4) || !data->readItems(&size, 4, 1))
        return false;
    int64_t start = data->getPosition();
    // A chunk may not reach past its parent, or past the source at depth 0. This keeps the
    // recorded ends nested.
    if (int64_t(size) > limit - start)
        return false;
    // The pad byte counts as part of the chunk only if the parent has room for it. Size 5 starting
    // at 100 ends at 106, but at 105 when the parent ends there.
    int64_t padded = size;
    if (padChunks && (size & 1) != 0)
        padded = std::min<int64_t>(padded + 1, limit - start);
    chunkDepth = depth;
    chunkEnds[depth] = start + padded;
    chunkStart = start;
    chunkSize = padded;
    std::memcpy(chunkId, id, 4);
    chunkId[4] = 0;
    // Emptied for each chunk, so isChunk cannot match the form type of an earlier container.
    chunkForm[0] = 0;
    if ((std::memcmp(id, "FORM", 4) == 0 || std::memcmp(id, "LIST", 4) == 0 || std::memcmp(id, "RIFF", 4) == 0) &&
        size >= 4) {
        // Reading the form type leaves the position at the first child's header. A FORM at 0 with
        // size 20 has its data from 8 to 28, its type at 8 and its first child at 12.
        if (!data->readItems(chunkForm, 1, 4))
            return false;
        chunkForm[4] = 0;
    }
    return true;
}

// A null argument matches anything. Otherwise only as many characters are compared as the argument
// has, so "IN" also matches "INST".
bool UsfImportAdv::isChunk(const char* id, const char* form) const
{
    if (id != nullptr && std::strncmp(chunkId, id, std::strlen(id)) != 0)
        return false;
    if (form != nullptr && std::strncmp(chunkForm, form, std::strlen(form)) != 0)
        return false;
    return true;
}

// For a container this goes back to the form type, not to the first child, so those four bytes
// have to be passed over before child chunks are read.
void UsfImportAdv::seekChunkStart()
{
    if (data != nullptr)
        data->seekAbsolute(chunkStart);
}

// Turns inflating off, so for a compressed document startInflate has to be called after this, with
// the source standing at the first compressed byte.
void UsfImportAdv::beginXml(int64_t position)
{
    if (data != nullptr)
        data->seekTo(position);
    xmlDepth = -1;
    tagPending = false;
    inflating = false;
}

// Forgets the element depth and any held tag but keeps the source position and the inflating
// state, so a further document can be read from where the last one stopped.
void UsfImportAdv::resetXml()
{
    xmlDepth = -1;
    tagPending = false;
}

// The zlib state is allocated once and reset for later documents. If inflateInit failed, ended is
// set at once and the document reads as empty; the next call tries again.
void UsfImportAdv::startInflate()
{
    if (!inflater)
        inflater = std::make_unique<Inflater>();
    Inflater& z = *inflater;
    if (!z.ready) {
        z.stream = z_stream{};
        z.ready = inflateInit(&z.stream) == Z_OK;
    } else {
        inflateReset(&z.stream);
    }
    z.stream.next_in = z.input;
    // No input is held yet, which makes the first inflateMore read from the source's current
    // position.
    z.stream.avail_in = 0;
    z.ended = !z.ready;
    z.cut = false;
    z.readIndex = 0;
    z.produced = 0;
    z.total = 0;
    inflating = true;
}

bool UsfImportAdv::inflateCut() const
{
    return inflater && inflater->cut;
}

void UsfImportAdv::setInflateLimit(int64_t bytes)
{
    // The limit is at least one block, so the first block of output can never exceed it.
    inflateLimit = std::max<int64_t>(bytes, kInflateBlock);
}

// Replaces the output buffer with the next decompressed bytes; call it only when the old ones are
// used up. False means there are none left, because of the stream's end, corrupt data, a failed
// read or the limit.
bool UsfImportAdv::inflateMore()
{
    Inflater& z = *inflater;
    z.readIndex = 0;
    z.produced = 0;
    while (!z.ended) {
        if (z.stream.avail_in == 0) {
            // Input is taken in whole blocks up to the source's end, so the source may stand
            // beyond the end of the compressed stream afterwards. Code that goes on reading has to
            // seek first.
            int64_t left = data == nullptr ? 0 : data->GetSize() - data->getPosition();
            int64_t n = std::min<int64_t>(kInflateBlock, left);
            if (n <= 0 || !data->readItems(z.input, 1, n)) {
                z.ended = true;
                break;
            }
            z.stream.next_in = z.input;
            z.stream.avail_in = static_cast<uInt>(n);
        }
        z.stream.next_out = z.output;
        z.stream.avail_out = kInflateBlock;
        int rc = inflate(&z.stream, Z_NO_FLUSH);
        z.produced = kInflateBlock - static_cast<int32_t>(z.stream.avail_out);
        // The stream's end or a corrupt stream ends the document.
        if (rc != Z_OK)
            z.ended = true;
        z.total += z.produced;
        // The limit counts decompressed bytes over the whole document. The block that crosses it
        // is dropped entirely, and cut lets inflateCut tell this from a normal end.
        if (z.total > inflateLimit) {
            z.produced = 0;
            z.ended = true;
            z.cut = true;
            break;
        }
        // A call may use up input without producing output; the loop then goes on. Output that
        // came together with the stream's end is still delivered, and the next call returns false.
        if (z.produced > 0)
            return true;
    }
    return false;
}

int32_t UsfImportAdv::readXmlByte()
{
    if (data == nullptr)
        return -1;
    if (!inflating) {
        int8_t value = 0;
        // The cast through uint8_t keeps the byte 0xFF at 255, apart from the -1 that marks the
        // end.
        return data->readByteChecked(value) ? static_cast<uint8_t>(value) : -1;
    }
    Inflater& z = *inflater;
    if (z.readIndex >= z.produced && !inflateMore())
        return -1;
    return z.output[z.readIndex++];
}

// Reads the next tag into tagText without its angle brackets, skipping text between tags. The tag
// stays pending, and further calls return the same one, until the caller clears tagPending.
bool UsfImportAdv::readTag()
{
    if (tagPending)
        return true;
    int32_t c;
    do {
        c = readXmlByte();
        if (c < 0)
            return false;
    } while (c != '<');
    // A ">" inside double quotes belongs to an attribute value and must not end the tag.
    bool quoted = false;
    int32_t length = 0;
    while (true) {
        c = readXmlByte();
        if (c < 0)
            return false;
        if (c == '"')
            quoted = !quoted;
        else if (c == '>' && !quoted)
            break;
        // Characters that do not fit are dropped, but reading goes on to the closing bracket so
        // that the next tag is found properly.
        if (length < kTagSize)
            tagText[length++] = static_cast<char>(c);
    }
    // An over-long tag is cut and counts as self-closing.
    if (length == kTagSize) {
        length = kTagSize - 1;
        tagText[length - 1] = '/';
    }
    tagText[length] = 0;
    tagLength = length;
    tagPending = true;
    return true;
}

void UsfImportAdv::parseAttributes(const char* text, int32_t length)
{
    static const struct
    {
        const char* entity;
        char c;
    } entities[] = {{"&amp;", '&'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
    attributeCount = 0;
    int32_t i = 0;
    // Fewer than two characters cannot hold an attribute. This also stops at the closing "/" of a
    // self-closing tag.
    while (length - i >= 2 && attributeCount < kMaxAttributes) {
        while (i < length && usfAdvIsSpace(text[i]))
            ++i;
        if (length - i < 2)
            break;
        char* name = attributeNames[attributeCount];
        int32_t n = 0;
        while (i < length && text[i] != '=') {
            if (!usfAdvIsSpace(text[i]) && n < kAttributeNameSize - 1)
                name[n++] = text[i];
            ++i;
        }
        name[n] = 0;
        // The count goes up only once a value has been read, so a name without "=" or an opening
        // quote leaves no attribute behind.
        if (i >= length)
            break;
        ++i;
        while (i < length && text[i] != '"')
            ++i;
        if (i >= length)
            break;
        ++i;
        char* value = attributeValues[attributeCount];
        int32_t v = 0;
        while (i < length && text[i] != '"') {
            char c = text[i];
            int32_t step = 1;
            if (c == '&') {
                // Each entity is decoded once, since the scan moves past all of it: "&amp;lt;"
                // gives the text "&lt;", not "<".
                for (const auto& e : entities) {
                    auto len = static_cast<int32_t>(std::strlen(e.entity));
                    if (length - i >= len && std::strncmp(text + i, e.entity, static_cast<size_t>(len)) == 0) {
                        c = e.c;
                        step = len;
                        break;
                    }
                }
            }
            // An over-long value is cut, but the scan still runs to its closing quote so that the
            // next attribute starts in the right place.
            if (v < kAttributeValueSize - 1)
                value[v++] = c;
            i += step;
        }
        value[v] = 0;
        attributeLengths[attributeCount] = v;
        if (i < length)
            ++i;
        ++attributeCount;
    }
}

// Finds the next element at the given depth, the root being 0, skipping deeper ones. It returns
// false once the parent closes. For a root with two empty children, depth 0 gives the root, depth
// 1 gives each child in turn, and a third call at depth 1 meets the root's closing tag and fails.
// Attributes belong to the latest element only.
bool UsfImportAdv::readElement(int32_t depth, char* nameOut, int32_t nameSize)
{
    // The parent has to be open. Without this check, elements nearer the root would be taken for
    // the wanted depth.
    if (xmlDepth + 1 < depth)
        return false;
    while (true) {
        if (!readTag())
            return false;
        const char* text = tagText.get();
        bool selfClosing = tagLength > 0 && text[tagLength - 1] == '/';
        if (text[0] == '?') {
            tagPending = false;
            continue;
        }
        if (text[0] == '/') {
            tagPending = false;
            --xmlDepth;
            // Below depth - 1 the parent itself has closed. Its closing tag is already consumed,
            // so the caller can go straight on to the parent's next sibling.
            if (xmlDepth < depth - 1)
                return false;
            continue;
        }
        ++xmlDepth;
        if (xmlDepth > depth) {
            tagPending = false;
            if (selfClosing)
                --xmlDepth;
            continue;
        }
        break;
    }
    const char* text = tagText.get();
    int32_t end = 0;
    // The name ends at white space or at the final "/", so "br/" gives "br", while a "/" elsewhere
    // stays in the name.
    while (end < tagLength && !usfAdvIsSpace(text[end]) && !(text[end] == '/' && end == tagLength - 1))
        ++end;
    if (nameOut != nullptr && nameSize > 0) {
        int32_t n = std::min(end, nameSize - 1);
        std::memcpy(nameOut, text, static_cast<size_t>(n));
        nameOut[n] = 0;
    }
    parseAttributes(text + end, tagLength - end);
    // A self-closing element has no closing tag to lower the depth later, so it is closed here.
    if (tagLength > 0 && text[tagLength - 1] == '/')
        --xmlDepth;
    tagPending = false;
    return true;
}

const char* UsfImportAdv::getAttributeName(int32_t i) const
{
    return i >= 0 && i < attributeCount ? attributeNames[i] : "";
}

const char* UsfImportAdv::getAttributeValue(int32_t i) const
{
    return i >= 0 && i < attributeCount ? attributeValues[i] : "";
}

int32_t UsfImportAdv::getAttributeLength(int32_t i) const
{
    return i >= 0 && i < attributeCount ? attributeLengths[i] : 0;
}

bool UsfImportAdv::isAttributeName(int32_t i, const char* text) const
{
    return text != nullptr && i >= 0 && i < attributeCount && std::strcmp(attributeNames[i], text) == 0;
}

bool UsfImportAdv::isAttributeValue(int32_t i, const char* text) const
{
    return text != nullptr && i >= 0 && i < attributeCount && std::strcmp(attributeValues[i], text) == 0;
}

int32_t UsfImportAdv::findAttribute(const char* name) const
{
    for (int32_t i = 0; i < attributeCount; ++i) {
        if (isAttributeName(i, name))
            return i;
    }
    return -1;
}

// Reads a number up to the first other character, whatever the locale: "-12.5dB" gives -12.5. A
// minus counts only as the first character, and null or text without a leading number gives 0.
float UsfImportAdv::parseLeadingFloat(const char* text)
{
    float x = 0.0f;
    float f = 0.1f;
    bool fraction = false;
    bool negative = false;
    for (int32_t i = 0; text != nullptr && text[i] != 0; ++i) {
        char c = text[i];
        if (c == '-' && i == 0) {
            negative = true;
        } else if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            if (fraction) {
                x += static_cast<float>(c - '0') * f;
                f /= 10.0f;
            } else {
                x = x * 10.0f + static_cast<float>(c - '0');
            }
        } else {
            break;
        }
    }
    return negative ? -x : x;
}

float UsfImportAdv::getAttributeFloat(int32_t i) const
{
    return parseLeadingFloat(getAttributeValue(i));
}

int32_t UsfImportAdv::getAttributeInt(int32_t i) const
{
    float x = getAttributeFloat(i);
    // Beyond the int range the value saturates.
    if (!(x > -2147483648.0f))
        return std::numeric_limits<int32_t>::min();
    if (x >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(x);
}

// Cuts a copy of the path at its slashes. "/a/b" and "a/b/" both give 2 parts, "/" gives 0; null,
// too long a path or too many components give -1. The parts point into the copy and hold until the
// next call.
int32_t UsfImportAdv::splitPath(const char* path)
{
    pathPartCount = 0;
    if (path == nullptr || std::strlen(path) >= sizeof splitCopy)
        return -1;
    std::strcpy(splitCopy, path);
    char* s = splitCopy[0] == '/' ? splitCopy + 1 : splitCopy;
    if (*s == 0)
        return 0;
    char* start = s;
    for (char* c = s;; ++c) {
        if (*c == '/' || *c == 0) {
            bool last = *c == 0;
            // Nothing follows a trailing slash, so no part is added for it. An empty part in the
            // middle, as in "a//b", is counted.
            if (last && *start == 0)
                break;
            if (pathPartCount == kMaxPathComponents) {
                pathPartCount = 0;
                return -1;
            }
            pathParts[pathPartCount++] = start;
            if (last)
                break;
            *c = 0;
            start = c + 1;
        }
    }
    return pathPartCount;
}

const char* UsfImportAdv::getPathPart(int32_t i) const
{
    return i >= 0 && i < pathPartCount ? pathParts[i] : "";
}

UsfSamp* UsfImportAdv::NewSample(int32_t index)
{
    auto sample = std::make_unique<UsfSamp>();
    // FillSample reports failure with 0; the unfinished sample is then freed here. Otherwise the
    // caller owns the result.
    if (FillSample(index, sample.get()) == 0)
        return nullptr;
    if (const char* name = UsfGetSampleName(index))
        sample->setName(name);
    return sample.release();
}

// Splits "folder/bank/sample" at its last slash, opens the part before it as a file and returns
// the rest. The result points into path and lives only as long as that string. A warning from the
// open counts as success.
const char* UsfImportAdv::openFileOfSample(const char* path)
{
    const char* slash = path == nullptr ? nullptr : std::strrchr(path, '/');
    if (slash == nullptr)
        return nullptr;
    char file[kPathSize];
    const auto length = static_cast<size_t>(slash - path);
    if (length >= sizeof file)
        return nullptr;
    std::memcpy(file, path, length);
    file[length] = 0;
    return UsfOpenFile(file) >= 0 ? slash + 1 : nullptr;
}

const char* UsfImportAdv::fileNameOfPath(const char* path)
{
    if (path == nullptr)
        return "";
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? path : slash + 1;
}

void UsfImportAdv::toForwardSlashes(char* text)
{
    for (; text != nullptr && *text != 0; ++text) {
        if (*text == '\\')
            *text = '/';
    }
}

// True for folders as well, which initSearchFolders relies on. Paths of one character, such as
// "/", count as missing.
bool UsfImportAdv::fileExists(const char* path)
{
    return path != nullptr && std::strlen(path) > 1 && platform::fs::exists(path);
}

// Derives the search folders from filePath, so that has to be set first. "/a/b.x" gives "/a/",
// plus "/a/samples/" if it exists.
void UsfImportAdv::initSearchFolders()
{
    searchFolderCount = 0;
    const char* slash = std::strrchr(filePath, '/');
    size_t length = slash == nullptr ? 0 : static_cast<size_t>(slash - filePath) + 1;
    // Room for the longer of the two entries is checked once, with its terminating zero, so both
    // copies below fit.
    if (length + sizeof "samples/" > static_cast<size_t>(kSearchFolderSize))
        return;
    std::memcpy(searchFolders[0], filePath, length);
    searchFolders[0][length] = 0;
    searchFolderCount = 1;
    std::string candidate = std::string(searchFolders[0]) + "samples/";
    if (fileExists(candidate.c_str()))
        std::memcpy(searchFolders[searchFolderCount++], candidate.c_str(), candidate.size() + 1);
}

// On success the full path is in scratchPath. folderRef is both input and output and must hold
// kSearchFolderSize bytes. Folder and name are joined as they are, so folders need their trailing
// slash.
bool UsfImportAdv::findSampleFile(char* folderRef, const char* fileName)
{
    scratchPath[0] = 0;
    if (folderRef == nullptr || !usfAdvIsContainedName(fileName))
        return false;
    auto tryPath = [this](const char* folder, const char* name) {
        int n = std::snprintf(scratchPath, sizeof scratchPath, "%s%s", folder, name);
        // A path that was cut to fit is not looked up, as it would name something else.
        return n > 0 && n < static_cast<int>(sizeof scratchPath) && fileExists(scratchPath);
    };
    if (folderRef[0] != 0 && platform::fs::isFolder(folderRef) && tryPath(folderRef, fileName))
        return true;
    for (int32_t i = 0; i < searchFolderCount; ++i) {
        if (tryPath(searchFolders[i], fileName)) {
            // Remembers where the file was found, so the next sample with the same folderRef is
            // looked for there first.
            std::snprintf(folderRef, kSearchFolderSize, "%s", searchFolders[i]);
            return true;
        }
    }
    return false;
}

// Order matters: lookups take the first filter that matches. Extensions that are too long, or come
// after the table is full, are ignored.
void UsfImportAdv::addExtension(const char* extension, int32_t code)
{
    if (extension == nullptr || filterCount >= kMaxFilters || std::strlen(extension) >= sizeof Filter::extension)
        return;
    Filter& f = filters[filterCount++];
    std::memset(f.extension, 0, sizeof f.extension);
    std::strcpy(f.extension, extension);
    f.length = static_cast<int32_t>(std::strlen(extension));
    f.code = code;
}

// Gives -1 when no filters are set and 0 when none matches. Only filters of exactly four
// characters, such as ".wav", take part, and the name must be longer than that.
int32_t UsfImportAdv::findCodeByExtension(const char* fileName) const
{
    if (filterCount == 0)
        return -1;
    size_t length = fileName == nullptr ? 0 : std::strlen(fileName);
    if (length <= 4)
        return 0;
    for (int32_t i = 0; i < filterCount; ++i) {
        if (filters[i].length == 4 && equalsNoCaseN(filters[i].extension, fileName + length - 4, 4))
            return filters[i].code;
    }
    return 0;
}

void UsfImportAdv::addFileIfMatching(const char* fileName)
{
    if (fileName == nullptr)
        return;
    // Without filters every file is listed.
    if (filterCount == 0) {
        files.add(fileName);
        return;
    }
    size_t length = std::strlen(fileName);
    for (int32_t i = 0; i < filterCount; ++i) {
        auto e = static_cast<size_t>(filters[i].length);
        if (length > e && equalsNoCase(fileName + length - e, filters[i].extension)) {
            files.add(fileName);
            // Stops at the first match, so a file that fits several filters is listed once.
            return;
        }
    }
}

int32_t UsfImportAdv::GetRootCount()
{
    // The list is built on first use and kept while it has entries. GetRootName reads the same
    // list and does not build it, so the count has to be asked for first.
    if (volumes.getCount() == 0) {
        for (const auto& volume : platform::fs::listVolumes()) {
            if (volume.kind != platform::fs::VolumeKind::Virtual && volumes.find(volume.root.c_str(), -1) < 0)
                volumes.add(volume.root.c_str());
        }
        std::string home = platform::fs::homeFolder();
        // The home folder is a root of its own, unless a volume already has that path.
        if (!home.empty() && volumes.find(home.c_str(), -1) < 0)
            volumes.add(home.c_str());
    }
    return volumes.getCount();
}

const char* UsfImportAdv::GetRootName(int32_t index)
{
    return index >= 0 && index < volumes.getCount() ? volumes.get(index) : "";
}

int32_t UsfImportAdv::OpenFolder(const char* path)
{
    // Both lists are emptied before any check, so a failed call leaves no names of the former
    // folder behind.
    folders.clear();
    files.clear();
    if (path == nullptr || !isAcceptablePath(path))
        return kUsfBadPath;
    // Compares addresses, not text: the caller may pass folderPath itself, and snprintf must not
    // copy a buffer onto itself.
    if (path != folderPath)
        std::snprintf(folderPath, sizeof folderPath, "%s", path);
    std::vector<platform::fs::FolderEntry> entries;
    if (!platform::fs::listFolder(path, entries))
        return kUsfNotFound;
    std::string base = path;
    if (base.empty() || base.back() != '/')
        base += '/';
    for (const auto& entry : entries) {
        // Names that start with a dot are left out.
        if (entry.name.empty() || entry.name[0] == '.')
            continue;
        platform::fs::ItemKind kind = entry.kind;
        if (!entry.kindKnown || kind == platform::fs::ItemKind::Link) {
            // Links are taken as what they lead to; dangling ones are left out.
            platform::fs::ItemInfo info;
            if (!platform::fs::getInfo(base + entry.name, info, true))
                continue;
            kind = info.kind;
        }
        if (kind == platform::fs::ItemKind::File)
            addFileIfMatching(entry.name.c_str());
        else if (kind == platform::fs::ItemKind::Folder)
            folders.add(entry.name.c_str());
    }
    return kUsfOk;
}

const char* UsfImportAdv::GetFolderName(int32_t index)
{
    return index >= 0 && index < folders.getCount() ? folders.get(index) : nullptr;
}

const char* UsfImportAdv::GetFileName(int32_t index)
{
    return index >= 0 && index < files.getCount() ? files.get(index) : nullptr;
}

void UsfImportAdv::trimRight(char* text)
{
    if (text == nullptr)
        return;
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ')
        text[--length] = 0;
}

void UsfImportAdv::cleanName(char* text)
{
    if (text == nullptr)
        return;
    size_t skip = 0;
    while (text[skip] == ' ')
        ++skip;
    size_t length = std::strlen(text + skip);
    // The two ranges overlap, hence memmove; the extra byte carries the terminating zero.
    std::memmove(text, text + skip, length + 1);
    // Bytes of 128 and above are kept: they belong to the name's encoding.
    for (char* c = text; *c != 0; ++c) {
        auto u = static_cast<unsigned char>(*c);
        if (u < 128)
            *c = kUsfAdvNameMap.map[u];
    }
    // Trimming comes after the mapping because control characters have become spaces by then:
    // "Kick" followed by a carriage return ends up as "Kick".
    trimRight(text);
}

bool UsfImportAdv::equalsNoCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (usfAdvUpper(*a) != usfAdvUpper(*b))
            return false;
    }
    // Equal only if both strings ended together, so a mere prefix does not match.
    return *a == *b;
}

bool UsfImportAdv::equalsNoCaseN(const char* a, const char* b, int32_t n)
{
    if (a == nullptr || b == nullptr)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        if (usfAdvUpper(a[i]) != usfAdvUpper(b[i]))
            return false;
        // Both ended together: nothing further to compare.
        if (a[i] == 0)
            return true;
    }
    return true;
}

// buffer needs five bytes with the terminating zero. Key 60 gives 60 / 12 - 2 = 3, so "C3"; key 0
// gives "C-2" and key 127 "G8".
const char* UsfImportAdv::noteName(int32_t key, char* buffer)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Clamping keeps the table index valid and the octave between -2 and 8, a single digit.
    key = std::clamp(key, 0, 127);
    // At most "C#-2": four characters.
    const char* note = names[key % 12];
    int32_t octave = key / 12 - 2;
    char* p = buffer;
    for (; *note != 0; ++note)
        *p++ = *note;
    if (octave < 0)
        *p++ = '-';
    *p++ = static_cast<char>('0' + (octave < 0 ? -octave : octave));
    *p = 0;
    return buffer;
}

float UsfImportAdv::dbToGain(float db)
{
    // Amplitude ratio: 0 dB gives 1, -20 dB gives 0.1.
    return static_cast<float>(std::pow(10.0, static_cast<double>(db) / 20.0));
}

// Note the argument order: the upper bound comes first. The lower bound wins if the two are
// crossed, and a NaN value gives the lower bound.
float UsfImportAdv::clampValue(float high, float low, float value)
{
    return std::max(low, std::min(value, high));
}

int32_t UsfImportAdv::roundToInt(double x)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. NaN fails both comparisons and
    // gives 0. The range is tested after rounding, since that can carry a value past the limit.
    double r = x > 0 ? x + 0.5 : (x < 0 ? x - 0.5 : 0.0);
    if (!(r > -2147483648.0))
        return std::numeric_limits<int32_t>::min();
    if (r >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

void UsfImportAdv::logTree(UsfNode* node, const char* title)
{
    if (!isOpen())
        return;
    setIndent(0);
    print("**************************************************");
    print("* %s", title == nullptr ? "" : title);
    print("**************************************************");
    usfAdvWalkBelow(node, [](UsfNode* n, int32_t depth) {
        setIndent(4 * depth);
        // Names go in as arguments, never as the format, so a "%" in an imported name is printed
        // as it is.
        print("[%s]", n->getName() != nullptr ? n->getName() : "No name");
    });
    // The indent is shared by all log output, so it goes back to 0 for whatever prints next.
    setIndent(0);
}

// Returns the bank's folder count whether or not the log is open, and 0 without a bank.
int32_t UsfImportAdv::logBank(UsfBank* bank)
{
    if (bank == nullptr)
        return 0;
    if (!isOpen())
        return bank->getFolderCount();
    setIndent(0);
    print("****************************************");
    if (bank->getName() != nullptr)
        print("* UsfBank: %s", bank->getName());
    else
        print("* UsfBank");
    print("****************************************");
    auto line = [](UsfNode* n, int32_t depth) {
        setIndent(4 * depth);
        print("[%s]", n->getName() != nullptr ? n->getName() : "No name");
        // The cast is unchecked: every node below a program must itself be a UsfProg. Folder trees
        // go through logTree instead, which uses only what UsfNode offers.
        UsfVoice* voice = static_cast<UsfProg*>(n)->getVoice();
        if (voice != nullptr) {
            char name[256];
            voice->makeSampleName(-1, name, sizeof name - 1);
            setIndent(4 * depth + 2);
            print("Voice: %s", name);
        }
    };
    for (int32_t i = 0; i < bank->getProgramCount(); ++i) {
        UsfProg* program = bank->getProgram(i);
        line(program, 0);
        // The walk counts from 0 below the program, which itself was printed at depth 0, hence the
        // added level.
        usfAdvWalkBelow(program, [&line](UsfNode* n, int32_t depth) { line(n, depth + 1); });
    }
    setIndent(0);
    for (int32_t i = 0; i < bank->getFolderCount(); ++i) {
        UsfFolder* folder = bank->getFolder(i);
        logTree(folder, folder->getName());
    }
    return bank->getFolderCount();
}
