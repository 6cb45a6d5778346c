// The zone chunk's bytes against digests recorded from the code when the
// test was written: the chunks of a few hundred seeded random zones, and what
// reading the fixtures (the fuzz corpus, legacy chunks, chunks relabelled as
// every older version, chunks cut at every length) leaves in a zone. A
// chunk whose count passes what its body holds, as a cut one can, is refused.
#include "cmake/testpaths.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// The same seed gives the same sequence, and a value depends on how many draws came before it. One
// draw added, dropped or moved in a fill therefore shifts the values behind it and changes the
// recorded digests.
class ZoneBytesRandom
{
public:
    explicit ZoneBytesRandom(uint64_t seed)
        : s(seed)
    {
    }
    uint64_t next()
    {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // n must be above 0, as it is the divisor; the result runs from 0 to n - 1.
    int32_t below(int32_t n) { return int32_t(next() % uint64_t(n)); }
    int32_t between(int32_t lo, int32_t hi) { return lo + below(hi - lo + 1); }
    // Keeps the top 24 bits, which a float holds exactly, so the result goes from 0 up to 1 -
    // 2^-24 and never rounds up to 1.
    float unit() { return float(next() >> 40) / float(1 << 24); }
    bool chance(int32_t percent) { return below(100) < percent; }
    // Mostly values in range, now and then one a setter would not give.
    float anyFloat()
    {
        switch (below(20)) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return -unit() * 1000.0f;
        case 2: return std::numeric_limits<float>::infinity();
        default: return unit();
        }
    }

private:
    uint64_t s;
};

// Pieces run into one digest in the order they are added, with no length or mark between them:
// "ab" then "c" digests like "a" then "bc".
struct ZoneBytesDigest
{
    uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* data, size_t n)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    void add(const std::vector<uint8_t>& bytes) { add(bytes.data(), bytes.size()); }
    // Digests the object's bytes as they lie in memory, so the width of the type counts: an
    // int32_t adds four bytes, an int64_t eight. A type with padding would bring in bytes of no
    // fixed value.
    template <class T> void value(T v) { add(&v, sizeof v); }
};

void zoneBytesFill(VstSample& zone, ZoneBytesRandom& rnd)
{
    // The parameters go first because the direct writes below touch some of the same fields:
    // parameter 7 sets cutoff, which may get a NaN further down. In the other order that NaN could
    // be overwritten.
    for (int32_t index = 0; index <= 256; ++index)
        if (rnd.chance(70)) zone.setParameter(index, rnd.unit());
    static const char* const kPaths[] = { "/a/b.wav", "/samples/strings/violin A3.wav", "C:/x.aif", "/" };
    if (rnd.chance(80)) {
        VstPath path(kPaths[rnd.below(4)]);
        zone.setSamplePath(&path);
    }
    char name[80];
    // At most 69 characters plus the terminator, which fits the 80 of name. A length of 0 gives an
    // empty name.
    const int32_t length = rnd.below(70);
    for (int32_t i = 0; i < length; ++i)
        name[i] = char(rnd.between(32, 126));
    name[length] = 0;
    zone.setName(name);
    for (VstSampleLoop& loop : zone.loops) {
        loop = modelLoop(rnd.between(0, 5000), rnd.between(0, 90000), rnd.unit() - 0.5, rnd.unit(),
            rnd.between(-3, 3), rnd.between(0, 9), rnd.between(0, 500), rnd.between(0, 4));
    }
    zone.sampleStart = rnd.chance(30) ? 0 : rnd.between(0, 3000);
    zone.sampleEnd = rnd.chance(20) ? 0 : rnd.between(0, 100000);
    zone.startRange = rnd.chance(50) ? 0 : rnd.between(-2000, 2000);
    zone.keyLow = rnd.between(-5, 130);
    zone.keyHigh = rnd.between(-5, 130);
    zone.velocityLow = rnd.between(0, 127);
    zone.velocityHigh = rnd.between(0, 127);
    zone.rootKey = rnd.between(0, 127);
    zone.channelCount = rnd.between(1, 8);
    zone.octave = rnd.between(-2, 12);
    zone.coarse = rnd.between(-14, 14);
    zone.filterType = rnd.between(-1, 4);
    zone.filterVendor = rnd.between(-1, 3);
    zone.lfo1Waveform = rnd.between(-1, 11);
    zone.lfo2Waveform = rnd.between(-1, 11);
    zone.releaseMode = rnd.between(-1, 7);
    zone.output = rnd.between(-12, 40);
    // On reading, a group of 2000000 ends the body early and the fields behind it are skipped, so
    // about one zone in twenty takes that way out.
    zone.voiceGroup = rnd.chance(5) ? 2000000 : rnd.between(-2, 17);
    zone.keyCrossFadeLow = uint8_t(rnd.between(0, 140));
    zone.keyCrossFadeHigh = uint8_t(rnd.between(0, 140));
    zone.velocityCrossFadeLow = uint8_t(rnd.between(0, 140));
    zone.velocityCrossFadeHigh = uint8_t(rnd.between(0, 140));
    for (float* f : { &zone.cutoff, &zone.resonance, &zone.spread, &zone.tuneFine, &zone.glide, &zone.lfo1Sync,
             &zone.triggerLow[1], &zone.modValueLow[3], &zone.shaping[4].range, &zone.keyOffDecay })
        if (rnd.chance(30)) *f = rnd.anyFloat();
    if (rnd.chance(10)) zone.volume = std::numeric_limits<double>::quiet_NaN();
    for (int32_t r = 0; r < VstSample::kModRows; ++r) {
        if (rnd.chance(40)) zone.modSource[r] = uint8_t(rnd.between(0, 40));
        if (rnd.chance(40)) zone.modAmountSource[r] = uint8_t(rnd.between(0, 40));
        if (rnd.chance(40)) zone.modDestination[r] = uint8_t(rnd.between(0, 25));
        if (rnd.chance(20)) zone.modValueHigh[r] = zone.modValueLow[r];
    }
    for (int32_t row = 0; row < VstSample::kCurveRows; ++row) {
        if (!rnd.chance(15)) continue;
        XFadeEnvelope* curve = zone.getModCurve(row, true);
        curve->setPoint(1, rnd.between(0, 127), rnd.between(0, 65535), true);
        zone.setModCurveTable(row, rnd.chance(50));
    }
    for (MultiPointEnvelope* env : { zone.getFilterEnvelope(), zone.getAmpEnvelope() }) {
        const int32_t extra = rnd.below(6);
        for (int32_t i = 0; i < extra; ++i)
            env->insertPoint(1);
        // The count is read after the insertions. Both -1 and the count itself can come up, one
        // step outside the indices 0 to count - 1 on either side.
        env->setSustainPoint(rnd.between(-1, env->getCount()));
    }
    for (int32_t i = 0; i < VstSample::kSends; ++i)
        if (rnd.chance(50)) zone.setSend(i, rnd.unit());
    for (uint8_t& c : zone.triggerCondition)
        c = uint8_t(rnd.between(0, 9));
    for (uint8_t& b : zone.triggerBool)
        b = uint8_t(rnd.between(0, 3));
    zone.triggerLogic = uint8_t(rnd.between(0, 6));
    zone.voiceMode = rnd.between(-3, 40000);
    zone.mode2 = rnd.between(-2, 12);
    zone.flags = uint32_t(rnd.next());
    zone.state ^= uint32_t(rnd.next()) & (VstSample::kStateUnloaded | VstSample::kStateLfoBypass);
    zone.setLegatoMode(rnd.between(-1, 3));
    zone.setOverlapCount(rnd.between(-1, 20));
    zone.muteWord = uint32_t(rnd.next());
}

// Only the version in bytes 8 to 11 changes, behind the tag and the size; the body keeps the
// layout it was written in. 4112 is 0x1010, so it becomes 10 10 00 00 in little-endian order and
// 00 00 10 10 in big-endian. There must be at least 12 bytes.
std::vector<uint8_t> zoneBytesSetVersion(std::vector<uint8_t> bytes, int32_t version, bool big)
{
    for (int i = 0; i < 4; ++i)
        bytes[8 + size_t(i)] = uint8_t(uint32_t(version) >> (big ? 24 - 8 * i : 8 * i));
    return bytes;
}

// The first n bytes, the frame's size field saying so.
std::vector<uint8_t> zoneBytesCut(const std::vector<uint8_t>& bytes, size_t n, bool big)
{
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    // The size counts the bytes after its own field, so a cut to 12 bytes says 4, just the
    // version. n must be at least 8, or the subtraction wraps.
    const uint32_t size = uint32_t(n - 8);
    for (int i = 0; i < 4; ++i)
        cut[4 + size_t(i)] = uint8_t(size >> (big ? 24 - 8 * i : 8 * i));
    return cut;
}

struct ZoneBytesFixture : ::testing::Test
{
    // Reads bytes into a fresh and into a filled zone, both with and without
    // parametersOnly, and digests the answer, where the stream stopped, the
    // chunk the zone writes then and the derived state the chunk leaves out.
    void readInto(ZoneBytesDigest& d, const std::vector<uint8_t>& bytes, bool big)
    {
        // Bit 0 of form is parametersOnly, bit 1 a filled zone: 0 is fresh and full, 1 fresh with
        // parameters only, 2 filled and full, 3 filled with parameters only.
        for (int32_t form = 0; form < 4; ++form) {
            const bool parametersOnly = form & 1;
            VstSample* zone = pool.newSample(nullptr);
            if (form & 2) {
                // The old contents depend on the length and the form alone, not on the caller's
                // generator, so reading here does not shift the zones a caller fills next.
                ZoneBytesRandom rnd(uint64_t(bytes.size()) * 7919u + uint64_t(form));
                zoneBytesFill(*zone, rnd);
            }
            VstMemoryStream s(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
            s.setBigEndian(big);
            // A refusal is digested like any other answer, and the zone is written out after it
            // too, so a failed read that changes what the zone writes shows in the digest.
            d.value(zone->read(s, parametersOnly));
            d.value(s.tell());
            d.add(modelZoneChunk(*zone, big));
            d.value(zone->effectiveGain);
            d.value(zone->modulationMask);
            d.value(zone->modulationMaskCopy);
            d.value(zone->activeRowCount);
            d.value(zone->kernelGroup);
            d.value(zone->state);
            // A zone without a path writes "/", and "/" is also one of the paths the fill sets, so
            // the chunk alone need not tell them apart.
            d.value(zone->getSamplePath() != nullptr);
            pool.deleteSample(zone);
        }
    }

    ModelTestPool pool;
};

using ZoneChunkBytes = ZoneBytesFixture;

// A file that cannot be opened gives an empty vector and no error, which the caller has to check.
// Binary mode and istreambuf_iterator keep every byte, line ends and blanks included.
std::vector<uint8_t> zoneBytesCorpusFile(const char* name)
{
    const std::string path = std::string(brisel_source_dir()) + "/sampler/model/fuzz/corpus/zone_chunk/" + name;
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(ZoneChunkBytes, SeededRandomZonesWriteTheRecordedBytes)
{
    ZoneBytesDigest d;
    ZoneBytesRandom rnd(20240611);
    for (int32_t n = 0; n < 300; ++n) {
        VstSample* zone = pool.newSample(nullptr);
        zoneBytesFill(*zone, rnd);
        for (bool big : { false, true })
            d.add(modelZoneChunk(*zone, big));
        pool.deleteSample(zone);
    }
    EXPECT_EQ(d.h, 0x516633a48bde2fe1ull);
}

TEST_F(ZoneChunkBytes, TheCorpusReadsAsRecorded)
{
    static const struct
    {
        const char* name;
        uint64_t digest;
    } kFiles[] = {
        { "cut_after_loops", 0xd9bc613391809bc0ull },
        { "cut_le", 0x74a490c047453bb2ull },
        { "default_le", 0x4c15083e0508bc60ull },
        { "filled_be", 0xbbb0ad2816227f49ull },
        { "filled_be_params_only", 0xbbb0ad2816227f49ull },
        { "legacy4107_le", 0xff1284e460b1005bull },
        { "legacy4110_be", 0x06cb2945d8cf6157ull },
        { "v4112_be", 0x6ff2c7c9a6b9ac42ull },
    };
    for (const auto& [name, digest] : kFiles) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> file = zoneBytesCorpusFile(name);
        ASSERT_GT(file.size(), 1u);
        // The first byte is not part of the chunk; only its lowest bit is used, for the byte
        // order. readInto runs both parametersOnly forms by itself, so filled_be and
        // filled_be_params_only can share one digest.
        const bool big = file[0] & 1;
        const std::vector<uint8_t> bytes(file.begin() + 1, file.end());
        ZoneBytesDigest d;
        readInto(d, bytes, big);
        EXPECT_EQ(d.h, digest);
    }
}

TEST_F(ZoneChunkBytes, LegacyChunksReadAsRecorded)
{
    // 4105 is built with the 4106 layout and relabelled. Two byte orders, six versions and four
    // revisions make 48 chunks, and readInto reads each four times.
    ZoneBytesDigest d;
    for (bool big : { false, true })
        for (int32_t version : { 4105, 4106, 4107, 4108, 4109, 4110 })
            for (int32_t revision : { 8000, 8225, 8226, 9000 })
                readInto(d, zoneBytesSetVersion(modelLegacyChunk(big, version == 4105 ? 4106 : version, revision),
                                version, big),
                    big);
    EXPECT_EQ(d.h, 0xcaf24fdd1b70d0c5ull);
}

TEST_F(ZoneChunkBytes, ChunksOfEveryVersionReadAsRecorded)
{
    ZoneBytesDigest d;
    ZoneBytesRandom rnd(77);
    for (int32_t n = 0; n < 40; ++n) {
        VstSample* zone = pool.newSample(nullptr);
        zoneBytesFill(*zone, rnd);
        const bool big = n & 1;
        const std::vector<uint8_t> bytes = modelZoneChunk(*zone, big);
        pool.deleteSample(zone);
        // The body stays in the layout the zone writes, 4128, whatever the label says, so an older
        // label can make the reader look for other fields in it. 4129 lies above the written
        // version.
        for (int32_t version : { 4105, 4108, 4110, 4111, 4112, 4113, 4114, 4116, 4117, 4127, 4128, 4129 })
            readInto(d, zoneBytesSetVersion(bytes, version, big), big);
    }
    EXPECT_EQ(d.h, 0x9633871137714938ull);
}

TEST_F(ZoneChunkBytes, ChunksCutAtEveryLengthReadAsRecorded)
{
    ZoneBytesDigest d;
    ZoneBytesRandom rnd(5);
    // Each chunk keeps its byte order beside it, since cutting, relabelling and reading must all
    // use the same one. The cuts below go from 12 bytes, which is tag, size and version, up to and
    // including the whole chunk.
    std::vector<std::pair<std::vector<uint8_t>, bool>> whole;
    VstSample* zone = pool.newSample(nullptr);
    zoneBytesFill(*zone, rnd);
    whole.emplace_back(modelZoneChunk(*zone, false), false);
    whole.emplace_back(zoneBytesSetVersion(modelZoneChunk(*zone, true), 4112, true), true);
    pool.deleteSample(zone);
    whole.emplace_back(modelLegacyChunk(false, 4110, 8000), false);
    whole.emplace_back(zoneBytesSetVersion(modelLegacyChunk(true, 4106, 9000), 4105, true), true);
    for (const auto& [bytes, big] : whole)
        for (size_t n = 12; n <= bytes.size(); ++n)
            readInto(d, zoneBytesCut(bytes, n, big), big);
    EXPECT_EQ(d.h, 0x578ef1e103ab2c9eull);
}
