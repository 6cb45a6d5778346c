/*
 * Turns a comma-separated text list into zones of a program. readSampleList checks the head
 * fields, prepares the program, then calls readSampleListEntry until it answers null. The entry
 * reader pulls its values one by one through the three field readers, and these share nothing but
 * the stream's position, so the order of the calls is the file format. A zone comes from the pool
 * and must end in a program or go back to the pool.
 */
#include "sampler/import/rex/samplelist.h"

#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Ten digits can exceed 32 bits (up to 9999999999), which is why whole numbers are read as int64_t
// and checked before narrowing.
constexpr int32_t kSampleListMaxDigits = 10;
constexpr int64_t kSampleListLargestEnd = 1999999999;
// Zone parameters the entries set.
constexpr int32_t kSampleListVolume = 0;
constexpr int32_t kSampleListPan = 1;
constexpr int32_t kSampleListVoiceGroup = 20;
constexpr int32_t kSampleListVoices = 21;
constexpr int32_t kSampleListVelocityLow = 74;
constexpr int32_t kSampleListVelocityHigh = 75;

bool sampleListTextChar(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == ':'
        || c == '\\';
}

// Maps lo..hi to the 0..1 a zone parameter takes and clamps outside it. A voice count of 16 in
// 1..128 gives 15/127; a missing number, read as -1, gives 0.
float sampleListNorm(int64_t value, int32_t lo, int32_t hi)
{
    if (value < lo) return 0.0f;
    if (value >= hi) return 1.0f;
    return float(double(value - lo) / double(hi - lo));
}

// A field that would lead out of the list's folder.
bool sampleListClimbs(const char* field)
{
    // The text reader drops "/", so a field is a single path component and comparing the whole of
    // it is enough.
    return std::strcmp(field, "..") == 0;
}

// Gains outside the open range 0..8 count as 1, which also covers the -1 of a missing or malformed
// field.
double sampleListGain(double g)
{
    return g > 0.0 && g < 8.0 ? g : 1.0;
}

} // namespace

bool readListText(VstFileStream& stream, char* text, int32_t capacity)
{
    if (text == nullptr || capacity < 2) return false;
    int32_t n = 0;
    text[0] = 0;
    uint8_t c = 0;
    // A full buffer ends the loop before another byte is read, so the rest of a long field, its
    // comma included, is left for the next reader.
    while (n < capacity - 1) {
        if (!stream.readUInt8(c)) {
            text[n] = 0;
            return false;
        }
        if (c == ',') break;
        if (sampleListTextChar(c) || (c == ' ' && n > 0)) text[n++] = char(c);
    }
    text[n] = 0;
    return n > 0;
}

int64_t readListInt(VstFileStream& stream)
{
    char digits[kSampleListMaxDigits + 1] = {};
    int32_t n = 0;
    uint8_t c = 0;
    for (;;) {
        // Returns at the sign itself, leaving the remainder of the field in the stream: "-4,"
        // reads as -1 and the next call answers 4.
        if (!stream.readUInt8(c) || c == '-') return -1;
        if (c == ',') break;
        if (c < '0' || c > '9') continue;
        if (n == kSampleListMaxDigits) return -1;
        digits[n++] = char(c);
    }
    if (n == 0) return -1;
    return std::strtoll(digits, nullptr, 10);
}

double readListFloat(VstFileStream& stream)
{
    char text[kSampleListMaxDigits + 1] = {};
    int32_t n = 0;
    uint8_t c = 0;
    for (;;) {
        if (!stream.readUInt8(c) || c == '-') return -1;
        if (c == ',') break;
        // Takes a "." anywhere and leaves the parsing to strtod, so a lone "." counts as a value
        // and gives 0 rather than -1.
        if ((c < '0' || c > '9') && c != '.') continue;
        if (n == kSampleListMaxDigits) return -1;
        text[n++] = char(c);
    }
    if (n == 0) return -1;
    return std::strtod(text, nullptr);
}

VstSample* readSampleListEntry(VstFileStream& stream, const char* folderPath, VstSamplesPool* pool,
                               VstSamplerPatch* program, int32_t& number)
{
    const int64_t entry = readListInt(stream);
    // The usual end of a list: at the end of the file the number reads as -1. No zone exists yet,
    // so nothing has to be given back.
    if (entry < 1 || entry > INT32_MAX) return nullptr;
    number = int32_t(entry);
    const int64_t start = readListInt(stream);
    if (start < 0 || pool == nullptr) return nullptr;
    VstSample* zone = pool->newSample(program);
    if (zone == nullptr) return nullptr;
    // Once the zone exists, a refusal has to pass through here, or the zone would stay in the pool
    // without an owner.
    auto fail = [&]() -> VstSample* {
        pool->deleteSample(zone);
        return nullptr;
    };

    zone->setStartOffset(double(start));
    int64_t end = readListInt(stream);
    if (end < 0) return fail();
    // The end is counted from the start, so 500 is set as 500 + sampleStart; the start offset must
    // therefore be set first. 0 or a value above the largest end takes the zone's own sampleEnd
    // instead.
    const double endOffset = end == 0 || end > kSampleListLargestEnd ? zone->sampleEnd : double(end);
    zone->setEndOffset(endOffset + zone->sampleStart);
    zone->setLoopMode(0, 3);
    zone->setOneShot(true);

    const int64_t root = readListInt(stream);
    if (root < 1 || root > 127) return fail();
    zone->setKeyRange(int32_t(root), int32_t(root));
    zone->rootKey = int32_t(root);

    char name[64];
    char file[128];
    if (!readListText(stream, name, sizeof name)) return fail();
    zone->setName(name);
    if (!readListText(stream, file, sizeof file) || sampleListClimbs(file)) return fail();
    std::string path = std::string(folderPath != nullptr ? folderPath : "") + "/" + file;

    // From here on no field refuses the entry; a bad or missing value falls back to a default.
    int64_t velocityLow = readListInt(stream);
    int64_t velocityHigh = readListInt(stream);
    // Must come before the range check: "90,0" means 90..127, whereas "100,50" is out of order and
    // opens the full range.
    if (velocityHigh == 0) velocityHigh = 127;
    if (velocityLow < 0 || velocityLow > 127 || velocityHigh < 0 || velocityHigh > 127 || velocityHigh < velocityLow) {
        velocityLow = 0;
        velocityHigh = 127;
    }
    zone->setParameter(kSampleListVelocityLow, sampleListNorm(velocityLow, 0, 127));
    zone->setParameter(kSampleListVelocityHigh, sampleListNorm(velocityHigh, 0, 127));

    const int64_t keyLow = readListInt(stream);
    const int64_t keyHigh = readListInt(stream);
    // The range is taken when it holds the root key. Root 60 with 70..80 is left on key 60 alone.
    if (keyLow >= 0 && keyHigh >= 0 && keyLow <= root && root <= keyHigh && keyHigh <= 127)
        zone->setKeyRange(int32_t(keyLow), int32_t(keyHigh));
    else
        zone->setKeyRange(int32_t(root), int32_t(root));

    const double a = sampleListGain(readListFloat(stream));
    const double b = sampleListGain(readListFloat(stream));
    // Half the mean of the two gains: 1 and 1 give 0.5, 2 and 1 give 0.75.
    zone->setParameter(kSampleListVolume, float((a + b) * 0.25));
    // The louder side as pan, kept within the parameter's range.
    zone->setParameter(kSampleListPan, a == b ? 0.5f : float(std::min(std::max(a, b), 1.0)));

    const int64_t group = readListInt(stream);
    zone->setParameter(kSampleListVoiceGroup, sampleListNorm(group, 0, 15));
    int64_t voices = readListInt(stream);
    if (voices <= 0) voices = 16;
    zone->setParameter(kSampleListVoices, sampleListNorm(voices, 1, 128));

    VstPath samplePath(path.c_str());
    zone->setSamplePath(&samplePath);
    return zone;
}

int32_t readSampleList(const VstPath& path, VstSamplerPatch* program, bool append, bool perEntryTarget)
{
    if (program == nullptr || path.isEmpty()) return 0;
    VstFileStream stream(&path);
    if (!stream.open(kVstOpenRead)) return 0;
    stream.seek(0, 0);
    char field[256];
    // The failing returns down to the folder check come before the program is touched, so a list
    // with a bad head leaves its zones and name as they were.
    if (!readListText(stream, field, 128) || std::strcmp(field, "vst samples") != 0) {
        stream.close();
        return 0;
    }
    char name[256];
    if (!readListText(stream, name, sizeof name)) {
        stream.close();
        return 0;
    }
    if (std::strcmp(name, "default") == 0) {
        char fileName[VstPath::kMaxText] = {};
        path.getFileName(fileName);
        // Cuts at the last dot: "my.kit.txt" names the program "my.kit".
        if (char* dot = std::strrchr(fileName, '.')) *dot = 0;
        std::memcpy(name, fileName, std::min(std::strlen(fileName), sizeof name - 1));
        name[std::min(std::strlen(fileName), sizeof name - 1)] = 0;
    }
    char folder[256];
    char unused[256];
    // The fourth field is read and dropped, but it must not be empty.
    if (!readListText(stream, folder, sizeof folder) || sampleListClimbs(folder)
        || !readListText(stream, unused, sizeof unused)) {
        stream.close();
        return 0;
    }
    std::string listPath = path.getCString();
    size_t slash = listPath.rfind('/');
    std::string samplesFolder = (slash == std::string::npos ? std::string() : listPath.substr(0, slash)) + "/" + folder;

    if (!append) {
        program->clearPatch(false);
        program->setName(name);
    } else if (program->getTotalSampleCount() == 0) {
        program->setName(name);
    }

    VstSamplesPool* pool = program->getPool();
    int32_t entries = 0;
    for (;;) {
        int32_t number = 0;
        VstSample* zone = readSampleListEntry(stream, samplesFolder.c_str(), pool, program, number);
        if (zone == nullptr) break;
        VstSamplerPatch* target = program;
        if (perEntryTarget) {
            // Numbers start at 1 and children at 0. An entry without a matching child lands in the
            // program itself.
            if (VstSamplerPatch* child = program->getChild(number - 1)) target = child;
        }
        // A full target ends the whole list, even when later entries would go to another child.
        if (target->getSampleCount() >= VstSamplerPatch::kMaxZones) {
            pool->deleteSample(zone);
            break;
        }
        // Taken before the zone is added, so the count is the index of the new last place.
        zone->position = target->getSampleCount();
        target->addSample(zone);
        ++entries;
    }
    stream.close();
    return entries;
}
