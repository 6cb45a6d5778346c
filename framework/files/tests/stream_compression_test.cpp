/*
 * Runs data through compressing and decompressing streams and checks the result against zlib's own
 * functions and python3, so that a mistake made alike in both directions still shows. The
 * fixture's two helpers cover the usual path: one packs bytes through a stream and hands back the
 * result, the other opens a stream ready to read packed bytes. Engines come from the component
 * registry that the base fixture provides, and one test drops it to see the streams refuse to
 * begin. Failing data has to give a negative count, which is distinct from the 0 of a normal end.
 */
#include "platform/sys/tests/childwait.h"
#include "framework/files/fcompressionstream.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fstreamcounter.h"
#include "framework/files/pzlibengine.h"
#include "framework/files/tests/archive_test_support.h"
#include "framework/files/tests/stream_test_support.h"
#include "framework/core/iprogresshook.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Both helpers pass a null engine, which makes the stream look one up in the registry; they work
// only while that registry is in place.
class Compression : public ArchiveTest
{
protected:
    // Compresses through a compressing stream that is then released.
    Bytes compress(const Bytes& data, float quality = 0.5f)
    {
        auto* inner = new FMemoryStream;
        {
            auto* cs = new FCompressionStream(inner, static_cast<FCompressionEngine*>(nullptr));
            EXPECT_TRUE(cs->beginCompress(quality));
            EXPECT_EQ(cs->writeRaw(data.data(), int64_t(data.size())), int64_t(data.size()));
            // There is no explicit end call: this last release finishes the packed data, so the
            // inner stream may be read only afterwards. The separate reference to it makes that
            // possible.
            cs->release();
        }
        Bytes out = contentOf(*inner);
        inner->release();
        return out;
    }

    // The caller must release the returned stream, which by then holds the only reference to its
    // inner stream. The expected size need not be exact: one test passes 5000 for 4000 bytes.
    FCompressionStream* decompressing(const Bytes& compressed, int64_t expected = -1)
    {
        auto* inner = new RecordingStream(compressed);
        auto* cs = new FCompressionStream(inner, static_cast<FCompressionEngine*>(nullptr));
        inner->release();
        EXPECT_TRUE(cs->beginDecompress(expected));
        return cs;
    }
};

// Steps of 7 through the 44 characters, shifted by one more after every 13 bytes, give scrambled
// but repetitive text. Index 12 gives 84 % 44 = 40, the d of dog; index 13 gives (91 + 1) % 44 =
// 4, the q of quick.
Bytes textLike(size_t n)
{
    Bytes b(n);
    const char* words = "the quick brown fox jumps over the lazy dog ";
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(words[(i * 7 + i / 13) % 44]);
    return b;
}

// The fixed seed gives the same bytes on each run. They hold next to nothing deflate could
// shorten, so packed sizes stay close to the input size.
Bytes randomBytes(size_t n, uint32_t seed = 7)
{
    std::mt19937 g(seed);
    Bytes b(n);
    for (auto& x : b)
        x = uint8_t(g());
    return b;
}

// Answers an empty vector on failure, which includes a capacity too small for the data. On success
// zlib sets n to the real size, and the result is cut to it.
Bytes zlibInflate(const Bytes& in, size_t capacity)
{
    Bytes out(capacity);
    uLongf n = uLongf(capacity);
    if (uncompress(out.data(), &n, in.data(), uLong(in.size())) != Z_OK)
        return {};
    out.resize(n);
    return out;
}

TEST_F(Compression, TheEngineIsFoundInItsCategory)
{
    FCompressionEngine* engine = FCompressionStream::findEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(FCompressionStream::isEngineClass(engine, PZlibEngine::kClassId));
    EXPECT_FALSE(FCompressionStream::isEngineClass(engine, FUID(1, 2, 3, 4)));
    EXPECT_STREQ(engine->getClassName(), "FCompressionEngine");
    // The lookup hands over a reference, which the caller has to give back.
    engine->release();
    // A second registration adds nothing.
    PZlibEngine::registerComponent();
    EXPECT_EQ(registry->countDescriptions(kCompressionEngineCategory), 1);
}

TEST_F(Compression, WrittenDataIsAStandardZlibStreamAtTheQualitysLevel)
{
    Bytes data = textLike(100000);
    for (float quality : { 0.0f, 0.5f, 1.0f }) {
        Bytes z = compress(data, quality);
        ASSERT_GE(z.size(), 2u);
        // The first byte of a zlib header: method 8 is deflate, and the 7 above it means a window
        // of 32 KB.
        EXPECT_EQ(z[0], 0x78);
        // The level hint of the header: 0 fastest, 1 fast, 2 default, 3 best.
        int hint = z[1] >> 6;
        // The hint is the top two bits of the second byte. Quality 0 must give 0 and quality 1
        // must give 3; the middle quality gives 1, which zlib writes for levels 2 to 5.
        EXPECT_EQ(hint, quality == 0.0f ? 0 : quality == 1.0f ? 3 : 1) << quality;
        EXPECT_EQ(zlibInflate(z, data.size() + 10), data) << quality;
    }
}

TEST_F(Compression, AnEmptyInputMakesACompleteStream)
{
    // A write of zero bytes must answer 0 and still leave a stream with header and checksum, so
    // the packed size is not zero.
    Bytes z = compress({});
    EXPECT_TRUE(zlibInflate(z, 10).empty());
    EXPECT_GT(z.size(), 0u);
}

TEST_F(Compression, ReadingGivesBackWhatZlibMade)
{
    Bytes data = randomBytes(200000);
    // The worst-case size goes in as n and comes back as the real one, to which the buffer is then
    // cut.
    uLongf n = compressBound(uLong(data.size()));
    Bytes z(n);
    ASSERT_EQ(compress2(z.data(), &n, data.data(), uLong(data.size()), 9), Z_OK);
    z.resize(n);
    FCompressionStream* cs = decompressing(z);
    Bytes got(data.size() + 100);
    int64_t total = 0;
    for (;;) {
        int64_t r = cs->readRaw(got.data() + total, 70000);
        ASSERT_GE(r, 0);
        if (r == 0)
            break;
        total += r;
    }
    got.resize(size_t(total));
    EXPECT_EQ(got, data);
    EXPECT_EQ(cs->tell(), int64_t(data.size()));
    // The inner stream is read in blocks of 64 KB.
    auto* inner = static_cast<RecordingStream*>(cs->getInnerStream());
    // The record holds the size asked for, not the size received. Random data packs to slightly
    // more than 200000 bytes, so the fourth block comes back short and still counts as 65536.
    for (int64_t r : inner->reads)
        EXPECT_EQ(r, 65536);
    cs->release();
}

TEST_F(Compression, CutOrCorruptDataFailsTheReadInsteadOfEndingIt)
{
    Bytes data = randomBytes(50000);
    Bytes z = compress(data);
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    Bytes cut(z.begin(), z.begin() + z.size() / 2);
    // A zlib stream ends in a four-byte Adler-32 checksum. Without it the data itself is whole,
    // yet the read must still fail.
    Bytes noTrailer(z.begin(), z.end() - 4);
    Bytes flipped = z;
    flipped[z.size() / 2] ^= 0xFF;
    for (const Case& c : { Case { "cut", cut }, Case { "no checksum", noTrailer }, Case { "flipped", flipped } }) {
        FCompressionStream* cs = decompressing(c.bytes);
        // Ten bytes more than the data holds, so that the single read has to go on to the end of
        // the stream, where a missing or wrong checksum is noticed.
        Bytes got(data.size() + 10);
        int64_t r = cs->readRaw(got.data(), int64_t(got.size()));
        EXPECT_LT(r, 0) << c.what;
        cs->release();
        auto* src = new FMemoryStream(const_cast<uint8_t*>(c.bytes.data()), int32_t(c.bytes.size()));
        FMemoryStream dst;
        EXPECT_FALSE(FCompressionStream::decompressStream(src, &dst, nullptr, nullptr, 0)) << c.what;
        src->release();
    }
}

TEST_F(Compression, AnEmptySourceCannotBeginDecompressing)
{
    auto* inner = new FMemoryStream;
    auto* cs = new FCompressionStream(inner, static_cast<FCompressionEngine*>(nullptr));
    inner->release();
    // With no input at all, beginning fails. The stream then counts as not begun, and a read
    // answers 0 and not a negative value.
    EXPECT_FALSE(cs->beginDecompress(-1));
    char b[4];
    EXPECT_EQ(cs->readRaw(b, 4), 0);
    cs->release();
}

TEST_F(Compression, WithoutAnEngineNothingBegins)
{
    // The registry goes before the streams are made, so neither the lookup by category nor the one
    // by class id can find an engine.
    dropRegistry();
    EXPECT_EQ(FCompressionStream::findEngine(), nullptr);
    auto* inner = new FMemoryStream;
    auto* cs = new FCompressionStream(inner, static_cast<FCompressionEngine*>(nullptr));
    EXPECT_FALSE(cs->beginCompress(0.5f));
    EXPECT_EQ(cs->writeRaw("abc", 3), 0);
    cs->release();
    auto* byId = new FCompressionStream(inner, PZlibEngine::kClassId);
    EXPECT_EQ(byId->getEngine(), nullptr);
    EXPECT_FALSE(byId->beginDecompress(-1));
    byId->release();
    float ratio = FCompressionStream::estimateRatio(inner, nullptr, 0.5f);
    // A ratio of 1 means no gain, which is also the answer when nothing can be measured.
    EXPECT_EQ(ratio, 1.0f);
    inner->release();
}

TEST_F(Compression, AStreamMadeByClassIdUsesThatEngineOnly)
{
    auto* inner = new FMemoryStream;
    auto* good = new FCompressionStream(inner, PZlibEngine::kClassId);
    EXPECT_NE(good->getEngine(), nullptr);
    good->release();
    // An unknown class id leaves the stream without an engine; it does not fall back to the
    // registered one.
    auto* unknown = new FCompressionStream(inner, FUID(1, 2, 3, 4));
    EXPECT_EQ(unknown->getEngine(), nullptr);
    unknown->release();
    inner->release();
}

TEST_F(Compression, SeekingSkipsForwardAndRestartsBackward)
{
    Bytes data = patternBytes(1000);
    FCompressionStream* cs = decompressing(compress(data));
    EXPECT_EQ(cs->seek(10, kSeekCurrent), 10);
    uint8_t b = 0;
    ASSERT_EQ(cs->readRaw(&b, 1), 1);
    EXPECT_EQ(b, data[10]);
    // The position is 11, so 3 lies behind it. Going back restarts the decompression and stops at
    // 0, without skipping on to 3; the caller must use the returned position.
    EXPECT_EQ(cs->seek(3, kSeekSet), 0);
    ASSERT_EQ(cs->readRaw(&b, 1), 1);
    EXPECT_EQ(b, data[0]);
    // A seek from the end and a relative seek backward are both ignored and answer the current
    // position, 1.
    EXPECT_EQ(cs->seek(0, kSeekEnd), 1);
    EXPECT_EQ(cs->seek(-5, kSeekCurrent), 1);
    EXPECT_EQ(cs->seek(500, kSeekSet), 500);
    ASSERT_EQ(cs->readRaw(&b, 1), 1);
    EXPECT_EQ(b, data[500]);
    // Past the end the skip stops where the data does.
    EXPECT_EQ(cs->seek(5000, kSeekSet), 1000);
    cs->release();
}

TEST_F(Compression, HelpersCopyBothWaysWithProgress)
{
    Bytes data = textLike(150000);
    auto* source = new FMemoryStream(data.data(), int32_t(data.size()));
    FMemoryStream packed;
    IProgressHook hook;
    EXPECT_TRUE(FCompressionStream::compressStream(source, &packed, nullptr, 1.0f, &hook));
    EXPECT_LT(packed.getSize(), int64_t(data.size()) / 4);
    // Writing left the position at the end, so unpacking would find nothing without this.
    packed.rewind();
    FMemoryStream unpacked;
    // The last argument is 1000 although 150000 bytes come out: it does not limit the copy.
    EXPECT_TRUE(FCompressionStream::decompressStream(&packed, &unpacked, nullptr, nullptr, 1000));
    EXPECT_EQ(contentOf(unpacked), data);

    // A cancelled hook stops the copy with false.
    bool cancel = true;
    hook.setCancelFlag(&cancel);
    source->rewind();
    FMemoryStream other;
    EXPECT_FALSE(FCompressionStream::compressStream(source, &other, nullptr, 0.5f, &hook));
    // Takes the pointer to the local flag out of the hook again once the cancelled copy is done.
    hook.setCancelFlag(nullptr);
    source->release();
}

TEST_F(Compression, TheRatioEstimateTellsCompressibleData)
{
    Bytes zeros(100, 0);
    auto* z = new FMemoryStream(zeros.data(), 100);
    EXPECT_LT(FCompressionStream::estimateRatio(z, nullptr, 0.5f), 0.5f);
    z->release();
    Bytes noise = randomBytes(20000);
    auto* r = new FMemoryStream(noise.data(), int32_t(noise.size()));
    EXPECT_GE(FCompressionStream::estimateRatio(r, nullptr, 0.5f), 1.0f);
    // Only the start is looked at.
    EXPECT_EQ(r->tell(), 8192);
    r->release();
    auto* empty = new FMemoryStream;
    EXPECT_EQ(FCompressionStream::estimateRatio(empty, nullptr, 0.5f), 1.0f);
    empty->release();
}

TEST_F(Compression, ADecompressedCopyHoldsWhatTheDataYields)
{
    Bytes data = patternBytes(4000);
    FCompressionStream* cs = decompressing(compress(data), 5000);
    {
        // Unpacks the stream into memory. The copy has the 4000 bytes that really came, not the
        // 5000 announced.
        FDecompressedCopy copy(cs);
        auto* m = cmCast<FMemoryStream>(copy.getStream());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(contentOf(*m), data);
        EXPECT_FALSE(copy.hasFailed());
    }
    cs->release();
    FMemoryStream plain;
    FDecompressedCopy same(&plain);
    // A stream that is not compressed is passed through as it is, without a copy.
    EXPECT_EQ(same.getStream(), &plain);

    Bytes z = compress(data);
    z.resize(z.size() / 2);
    FCompressionStream* cut = decompressing(z, 4000);
    FDecompressedCopy broken(cut);
    EXPECT_TRUE(broken.hasFailed());
    // After a failure the copy is empty: the bytes unpacked before the cut are not offered as if
    // they were the whole.
    EXPECT_EQ(cmCast<FMemoryStream>(broken.getStream())->getSize(), 0);
    cut->release();
}

// python3's zlib is another implementation of the format: each side reads
// what the other made.
TEST_F(Compression, PythonsZlibAndOursReadEachOther)
{
    if (childwait::shell("python3 -c 'import zlib' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    Bytes data = textLike(100000);
    writeFile("ours.z", asString(compress(data)));
    writeFile("plain", asString(data));
    // The script checks our packed file against the plain one, then packs the plain one itself for
    // the way back. It uses single quotes only, because the shell command wraps it in double
    // quotes. A failed assert ends python3 with a non-zero status, which the check on the command
    // catches.
    std::string script = "import zlib,sys; d=open(sys.argv[1],'rb').read(); "
                         "assert zlib.decompress(d)==open(sys.argv[2],'rb').read(); "
                         "open(sys.argv[3],'wb').write(zlib.compress(open(sys.argv[2],'rb').read(), 6))";
    std::string command = "python3 -c \"" + script + "\" '" + at("ours.z") + "' '" + at("plain") + "' '"
        + at("theirs.z") + "'";
    ASSERT_EQ(childwait::shell(command), 0);
    std::string theirs = readFile("theirs.z");
    Bytes theirBytes(theirs.begin(), theirs.end());
    auto* src = new FMemoryStream(theirBytes.data(), int32_t(theirBytes.size()));
    FMemoryStream dst;
    EXPECT_TRUE(FCompressionStream::decompressStream(src, &dst, nullptr, nullptr, 0));
    EXPECT_EQ(contentOf(dst), data);
    src->release();
}

} // namespace
