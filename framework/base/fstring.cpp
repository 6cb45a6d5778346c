/*
 * Picks the default text encoding from the system language, hashes texts into buckets, and reads
 * and writes the length-prefixed stored form. The archive methods only fetch the archive's stream
 * and pass it to the stream methods, which do the work.
 */
#include "framework/base/fstring.h"

#include "framework/core/ulanguage.h"
#include "framework/files/farchive.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "platform/text/language.h"

int32_t getSystemLanguage()
{
    return LanguageSupport::computeSystemLanguage();
}

void recomputeSystemLanguage()
{
    LanguageSupport::reset();
}

uint32_t hashStringKey(const char* text, uint32_t size)
{
    if (!text || size == 0)
        return 0;
    bool fold = !FTypes::getCaseSensitiveCompare();
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        uint32_t b = *p;
        if (fold && b >= 'A' && b <= 'Z')
            b += 'a' - 'A';
        // Reducing at each step keeps h below size. For "ab" and size 10: 97 mod 10 is 7, then 7 *
        // 64 + 98 = 546 gives bucket 6; with folding on, "AB" lands there too.
        h = (h * 64 + b) % size;
    }
    return h;
}

// constinit: it exists before any unit's start-up code runs.
constinit FString FString::emptyString;

uint32_t FString::defaultEncoding()
{
    return getSystemLanguage() == platform::text::kLanguageJapanese ? FTypes::kEncodingShiftJISX0213
                                                                     : FTypes::kEncodingMacRoman;
}

bool FString::setFromSystemString(const platform::text::SystemString* s, uint32_t encoding)
{
    return FTypes::String::setFromSystemString(s, encoding == FTypes::kDefaultEncoding ? defaultEncoding() : encoding);
}

platform::text::SystemString* FString::createSystemString(uint32_t encoding) const
{
    return FTypes::String::createSystemString(encoding == FTypes::kDefaultEncoding ? defaultEncoding() : encoding);
}

bool FString::readFromStream(FStream& stream)
{
    int32_t length = 0;
    bool readable = stream.readInt32(length);
    if (!readable || length > kMaxStoredStringLength) {
        // Step over the refused text so a record reader can go on with its
        // next field; after a failed read length is 0.
        stream.seek(length, kSeekCurrent);
        return false;
    }
    // Unlike a length that is too large, a negative one empties the text before failing, and
    // nothing is skipped.
    if (length < 0) {
        resize(0);
        return false;
    }
    resize(0);
    if (length == 0)
        return true;
    // Only the terminator is stored. It is still consumed, into a local, so that the stream stands
    // at the next field.
    if (length == 1) {
        char terminator = 0;
        return stream.readRaw(&terminator, 1) == 1;
    }
    // The length counts the terminator: for "hello" it is 6, so five characters are requested and
    // six bytes read. The read relies on resize leaving room for the final zero.
    if (!resize(length - 1))
        return false;
    int64_t got = stream.readRaw(buffer, length);
    // The last byte is the terminator whatever the stream held there; after
    // a short read the text is what arrived.
    buffer[length - 1] = 0;
    if (got < length) {
        // If 3 of 6 bytes arrived, the zero goes to index 3 and three characters remain; a
        // negative count is treated as 0.
        buffer[got > 0 ? got : 0] = 0;
        return false;
    }
    return true;
}

bool FString::writeToStream(FStream& stream) const
{
    return stream.writeString(buffer);
}

bool FString::readFromArchive(FArchive& archive)
{
    FStream* stream = archive.getStream();
    // Without a stream this fails and the text keeps its old value.
    return stream && readFromStream(*stream);
}

bool FString::writeToArchive(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    return stream && writeToStream(*stream);
}

FFullPathString::FFullPathString(const FPath& path)
{
    path.getFullPath(*this);
}
