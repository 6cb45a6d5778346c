#include "framework/files/fnpath.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/zeroxfile.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

struct ZeroXFixture
{
    int32_t headerLength = 51;
    uint32_t key = 3;
    std::vector<uint32_t> positions { 2, 100, 250, 400 };
    std::vector<std::string> names { "a", "", "c", "" };
    bool withNames = true;
    std::string wavePath;
    int32_t baseKey = -1;

    Bytes bytes() const
    {
        AudioBytes b;
        b.le32(uint32_t(headerLength));
        // The 51-byte header grown in place: g++ 12 misreads an insert of it.
        const size_t at = b.b.size();
        b.b.resize(at + 51, 0);
        memcpy(&b.b[at], "Zero-X Grid", 11);
        for (int i = 0; i < 4; ++i)
            b.b[at + size_t(43 + i)] = uint8_t(key >> (8 * i));
        b.b.insert(b.b.end(), { 'P', 'o', 's', 'i', 't', 'i', 'o', 'n', 's' });
        b.le32(uint32_t(positions.size()));
        for (uint32_t p : positions)
            b.le32(p ^ (key * key));
        if (withNames) {
            b.b.insert(b.b.end(), { 'N', 'a', 'm', 'e', 's' });
            b.le32(uint32_t(names.size()));
            for (const std::string& n : names) {
                b.le32(uint32_t(n.size()));
                b.b.insert(b.b.end(), n.begin(), n.end());
            }
        }
        b.b.insert(b.b.end(), { 'P', 'e', 'a', 'k', 's' });
        b.le32(2).le32(0).le32(0);
        if (!wavePath.empty()) {
            std::string section = "Wav Path";
            b.b.insert(b.b.end(), section.begin(), section.end());
            b.le32(uint32_t(wavePath.size()));
            b.b.insert(b.b.end(), wavePath.begin(), wavePath.end());
        }
        if (baseKey >= 0) {
            std::string section = "Extras 1";
            b.b.insert(b.b.end(), section.begin(), section.end());
            b.le32(44).le32(uint32_t(baseKey)).fill(40, 0);
        }
        return b.b;
    }
};

// The alerts the scripted dialogs were asked to show.
std::vector<std::string> zeroXAlerts()
{
    std::vector<std::string> texts;
    for (const auto& a : platform::dialogs::script::asked())
        if (a.what == platform::dialogs::script::Asked::What::Alert)
            texts.push_back(a.alert.message);
    return texts;
}

bool zeroXRead(ZeroXFile& z, const std::string& path)
{
    auto* p = new FNPath(path.c_str(), FPath::kFile);
    bool ok = z.read(p);
    p->release();
    return ok;
}

} // namespace

class ZeroXFiles : public ::testing::Test
{
protected:
    void SetUp() override { platform::dialogs::script::reset(); }
    void TearDown() override { platform::dialogs::script::reset(); }
    FilesTempFolder dir;
};

TEST_F(ZeroXFiles, PositionsNamesAndBaseKey)
{
    ZeroXFixture fixture;
    fixture.positions[0] = 2;
    fixture.baseKey = 48;
    Bytes raw = fixture.bytes();
    // K = 3: the stored value of position 2 is 11.
    EXPECT_EQ(audioLe32(raw, 4 + 51 + 9 + 4), 11u);
    filesWriteBytes(dir.file("Groove.zgr"), raw);
    ZeroXFile z;
    ASSERT_TRUE(zeroXRead(z, dir.file("Groove.zgr")));
    ASSERT_EQ(z.getMarkers().size(), 4u);
    EXPECT_EQ(z.getMarkers()[0].position, 2);
    EXPECT_EQ(z.getMarkers()[3].position, 400);
    EXPECT_EQ(z.getMarkers()[0].name, "a");
    EXPECT_EQ(z.getMarkers()[1].name, "Groove 2");
    EXPECT_EQ(z.getMarkers()[2].name, "c");
    EXPECT_EQ(z.getMarkers()[3].name, "");
    EXPECT_EQ(z.getBaseKey(), 48);
    EXPECT_NE(z.getGroovePath(), nullptr);
}

TEST_F(ZeroXFiles, MalformedFilesAreRefused)
{
    ZeroXFixture longHeader;
    longHeader.headerLength = 52;
    ZeroXFixture noNames;
    noNames.withNames = false;
    ZeroXFixture zeroKey;
    zeroKey.key = 0;
    ZeroXFixture hugeCount;
    Bytes huge = hugeCount.bytes();
    huge[4 + 51 + 9] = 0xFF;
    huge[4 + 51 + 9 + 1] = 0xFF;
    huge[4 + 51 + 9 + 2] = 0xFF;
    ZeroXFixture longName;
    longName.names = { "a" };
    Bytes name = longName.bytes();
    // The name's count claims far more bytes than the file holds.
    size_t at = 4 + 51 + 9 + 4 + 16 + 5 + 4;
    name[at + 2] = 0x7F;
    const struct
    {
        const char* what;
        Bytes file;
    } cases[] = {
        { "header 52", longHeader.bytes() },
        { "no names", noNames.bytes() },
        { "key 0", zeroKey.bytes() },
        { "huge count", huge },
        { "long name", name },
        { "empty", {} },
    };
    for (const auto& c : cases) {
        filesWriteBytes(dir.file("bad.zgr"), c.file);
        ZeroXFile z;
        EXPECT_FALSE(zeroXRead(z, dir.file("bad.zgr"))) << c.what;
        EXPECT_EQ(z.getGroovePath(), nullptr) << c.what;
    }
}

TEST_F(ZeroXFiles, TheWaveFileIsFoundOrReported)
{
    ZeroXFixture none;
    filesWriteBytes(dir.file("none.zgr"), none.bytes());
    ZeroXFile z;
    ASSERT_TRUE(zeroXRead(z, dir.file("none.zgr")));
    platform::dialogs::script::reset();
    EXPECT_EQ(z.findWaveFile(false), nullptr);
    EXPECT_TRUE(zeroXAlerts().empty());
    EXPECT_EQ(z.findWaveFile(true), nullptr);
    ASSERT_EQ(zeroXAlerts().size(), 1u);
    EXPECT_EQ(zeroXAlerts()[0], "The Zero-X Groove file does not contain a reference to a wave file.");

    ZeroXFixture moved;
    moved.wavePath = "/elsewhere/old/beat.wav";
    filesWriteBytes(dir.file("moved.zgr"), moved.bytes());
    ZeroXFile m;
    ASSERT_TRUE(zeroXRead(m, dir.file("moved.zgr")));
    platform::dialogs::script::reset();
    EXPECT_EQ(m.findWaveFile(true), nullptr);
    ASSERT_EQ(zeroXAlerts().size(), 1u);
    EXPECT_EQ(zeroXAlerts()[0], "The file " + dir.file("beat.wav") + " was not found!");
    filesWriteBytes(dir.file("beat.wav"), { 1 });
    FNPath* found = m.findWaveFile(true);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->getNativePath().text(), dir.file("beat.wav").c_str());
    found->release();

    ZeroXFixture direct;
    direct.wavePath = dir.file("beat.wav");
    filesWriteBytes(dir.file("direct.zgr"), direct.bytes());
    ZeroXFile d;
    ASSERT_TRUE(zeroXRead(d, dir.file("direct.zgr")));
    FNPath* same = d.findWaveFile(false);
    ASSERT_NE(same, nullptr);
    same->release();
    ZeroXFile copy(d);
    EXPECT_EQ(copy.getMarkers().size(), 4u);
    EXPECT_EQ(copy.getGroovePath(), d.getGroovePath());
}
