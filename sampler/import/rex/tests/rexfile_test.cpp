/*
 * Checks the loop import from end to end: naming the rendering, writing it as AIFF, laying its
 * slices out as zones, and choosing where it is stored. The tests write small sources through the
 * fixture, import or render them, then compare zones, file contents and folder listings. The
 * listings matter as much as the zones, since a failed or redirected rendering must leave nothing
 * behind beside the user's files.
 */
#include "platform/sys/tests/childwait.h"
#include "sampler/import/rex/rexfile.h"

#include "sampler/files/aifffilehandler.h"
#include "sampler/files/audiofile.h"
#include "sampler/import/rex/tests/rex_testsupport.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

using RexImport = RexTestProgram;

// Answers a sorted set, so comparisons do not depend on the order readdir gives. A folder that
// cannot be opened looks the same as an empty one.
std::set<std::string> rexFilesIn(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        ::closedir(d);
    }
    return names;
}

std::string rexZoneName(const VstSample* zone)
{
    char text[256] = {};
    zone->getName(text);
    return text;
}

TEST(RexRenderedName, TheFirstRx2BecomesRexOrRexIsAppended)
{
    // ".rx2" is matched in either case and the name is cut at its first occurrence, so
    // "a.rx2.b.rx2" loses everything after "a". ".rex" is recognised in lower case alone:
    // "LOOP.REX" gets a second ending.
    const struct
    {
        const char* source;
        const char* rendered;
    } cases[] = {
        {"loop.rx2", "loop.rex"},
        {"LOOP.RX2", "LOOP.rex"},
        {"a.rx2.b.rx2", "a.rex"},
        {"LOOP.REX", "LOOP.REX.rex"},
        {"loop.rex", "loop.rex"},
        {"beat", "beat.rex"},
    };
    for (const auto& c : cases) {
        char out[64];
        rexRenderedName(c.source, out, sizeof out);
        EXPECT_STREQ(out, c.rendered) << c.source;
    }
}

TEST_F(RexImport, SixteenSlicesWithoutAKeyStartAtKey36)
{
    VstPath source(write("groove.rx2", sliced(2, 16, 100)).c_str());
    // -1 asks the import to choose the key. It writes its choice, 36, back into keys.
    VstZoneRanges keys {-1, -1, 0, 127};
    ASSERT_EQ(importRexFile(source, program, &pool, keys, false), 16);
    EXPECT_EQ(keys.keyLow, 36);
    EXPECT_EQ(keys.keyHigh, 36);
    EXPECT_STREQ(program->name(), "groove");
    ASSERT_EQ(program->getSampleCount(), 16);
    for (int32_t i = 0; i < 16; ++i) {
        const VstSample* z = zone(i);
        EXPECT_EQ(z->keyLow, 36 + i);
        EXPECT_EQ(z->keyHigh, 36 + i);
        EXPECT_EQ(z->rootKey, 36 + i);
        EXPECT_EQ(z->velocityLow, 0);
        EXPECT_EQ(z->velocityHigh, 127);
        EXPECT_EQ(rexZoneName(z), "groove " + std::to_string(i + 1));
        // Slices lie end to end in one file and the end is the last frame itself: zone 2 plays
        // 200..299.
        EXPECT_DOUBLE_EQ(z->sampleStart, 100.0 * i) << i;
        EXPECT_DOUBLE_EQ(z->sampleEnd, 100.0 * i + 99) << i;
        // Zones refer to the rendering beside the source, not to the .rx2.
        EXPECT_EQ(std::string(z->getSamplePath()->getCString()), folder.file("groove.rex"));
    }
    // A second import of the rendering reads it directly and appends.
    VstPath rendered(folder.file("groove.rex").c_str());
    // With append set the first 16 zones stay, which makes 32.
    VstZoneRanges from {60, 60, 0, 127};
    ASSERT_EQ(importRexFile(rendered, program, &pool, from, true), 16);
    EXPECT_EQ(program->getSampleCount(), 32);
}

TEST_F(RexImport, TwoHundredSlicesWrapTheKeysIntoTwoVelocityLayers)
{
    VstPath source(write("long.rx2", sliced(1, 200, 8)).c_str());
    VstZoneRanges keys {36, 36, 0, 127};
    ASSERT_EQ(importRexFile(source, program, &pool, keys, false), 200);
    for (int32_t i = 0; i < 200; ++i) {
        const VstSample* z = zone(i);
        // The first 128 slices use up the keys once: slice 91 is on 127, slice 92 wraps to 0 and
        // slice 127 is on 35. Slice 128 starts the second round at 36 again, and slice 199 ends on
        // 107.
        const int32_t key = i < 128 ? (36 + i) % 128 : 36 + (i - 128);
        EXPECT_EQ(z->keyLow, key) << i;
        // Two rounds share the keys, so velocity is split at 64 to keep them apart.
        EXPECT_EQ(z->velocityLow, i < 128 ? 0 : 64) << i;
        EXPECT_EQ(z->velocityHigh, i < 128 ? 63 : 127) << i;
    }
}

TEST_F(RexImport, TheRenderingIsA16BitAiffWithItsSlices)
{
    VstPath source(write("beat.rx2", sliced(2, 3, 50, -1, 98765)).c_str());
    VstPath target(folder.file("beat.rex").c_str());
    ASSERT_TRUE(renderRexFile(source, target));
    // The exact listing also shows that no temporary file remains.
    EXPECT_EQ(rexFilesIn(folder.path), (std::set<std::string> {"beat.rex", "beat.rx2"}));

    AudioFile* file = new AudioFile(&target, 1);
    ASSERT_NE(file->getHandler(), nullptr);
    EXPECT_EQ(file->getFileType(), AudioFile::kTypeAiffSlices);
    EXPECT_EQ(file->getChannels(), 2);
    EXPECT_EQ(file->getBitsPerSample(), 16);
    EXPECT_FLOAT_EQ(file->getSampleRate(), 44100.0f);
    EXPECT_EQ(file->getFrames(), 150);
    auto* aiff = dynamic_cast<AIFFFileHandler*>(file->getHandler());
    ASSERT_NE(aiff, nullptr);
    const AudioFileSliceInfo& info = aiff->getSliceInfo();
    // The tempo comes back as the plain number put into the source, without scaling.
    EXPECT_DOUBLE_EQ(info.tempo, 98765.0);
    ASSERT_EQ(info.slices.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info.slices[size_t(i)].start, 50 * i);
        EXPECT_EQ(info.slices[size_t(i)].length, 50);
        // Positions step by 960 whatever the slice length: 0, 960, 1920 against starts of 0, 50,
        // 100.
        EXPECT_EQ(info.slices[size_t(i)].position, 960 * i);
    }
    // Interleaved stereo, so frame f of channel c is at 2 * f + c. 55 frames cover the first slice
    // and five frames of the second.
    int16_t frames[2 * 55] = {};
    ASSERT_EQ(file->readFrames(55, frames), 55);
    file->release();
    // Values at and beyond full scale clip; others are truncated.
    EXPECT_EQ(frames[0], 32767);
    EXPECT_EQ(frames[1], -32768);
    EXPECT_EQ(frames[2], -32768);
    EXPECT_EQ(frames[3], 32767);
    EXPECT_EQ(frames[4], 32767);
    EXPECT_EQ(frames[6], -32768);
    // Frame 4 is the first one checked below full scale: 0.00104 * 32767 is 34.08, stored as 34 on
    // the left and -34 on the right.
    EXPECT_EQ(frames[8], int16_t((1.0f / 1000.0f + 4.0f / 100000.0f) * 32767.0f));
    EXPECT_EQ(frames[9], int16_t(-(1.0f / 1000.0f + 4.0f / 100000.0f) * 32767.0f));
    // The second slice follows the first.
    EXPECT_EQ(frames[2 * 50], 32767);
    // Frame 4 of the second slice tells truncating from rounding: 0.00204 * 32767 is 66.84 and
    // must be stored as 66.
    EXPECT_EQ(frames[2 * 54], int16_t((2.0f / 1000.0f + 4.0f / 100000.0f) * 32767.0f));

    // A second opinion on the header from another program, taken where sox is installed. Its error
    // output is folded in so that a failure shows it.
    if (::access("/usr/bin/sox", X_OK) == 0) {
        std::string command = "sox --i '" + folder.file("beat.rex") + "' 2>&1";
        const std::string text = childwait::shellOutput(command);
        EXPECT_NE(text.find("Sample Rate    : 44100"), std::string::npos) << text;
        EXPECT_NE(text.find("Precision      : 16-bit"), std::string::npos) << text;
        EXPECT_NE(text.find("Channels       : 2"), std::string::npos) << text;
    }
}

// The rendering is made as the user's new files are: 0666 less the umask.
TEST_F(RexImport, TheRenderingTakesTheUmasksMode)
{
    VstPath source(write("beat.rx2", sliced(1, 2, 20, -1, 120000)).c_str());
    // 0666 gives 0644 under 022 and 0640 under 027.
    for (const mode_t mask : {mode_t(022), mode_t(027)}) {
        SCOPED_TRACE(mask);
        // The target is removed first, so the second round creates a new file instead of meeting
        // the first one's mode.
        VstPath target(folder.file("beat.rex").c_str());
        ::unlink(target.getCString());
        // The umask belongs to the whole process; it is put back before an assertion can leave the
        // test.
        const mode_t before = ::umask(mask);
        const bool rendered = renderRexFile(source, target);
        ::umask(before);
        ASSERT_TRUE(rendered);
        struct stat st {};
        ASSERT_EQ(::stat(target.getCString(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    }
}

TEST_F(RexImport, WithoutTheDecoderOrWithAFailingSliceNothingIsMade)
{
    // Slice 2 of 4 fails, so two good slices come before it and must not survive as a partial
    // import.
    VstPath failing(write("bad.rx2", sliced(1, 4, 20, 2)).c_str());
    VstZoneRanges keys {-1, -1, 0, 127};
    EXPECT_EQ(importRexFile(failing, program, &pool, keys, false), 0);
    VstPath garbage(write("noise.rx2", {'n', 'o', 'i', 's', 'e'}).c_str());
    EXPECT_EQ(importRexFile(garbage, program, &pool, keys, false), 0);

    FilesTempFolder empty;
    // An empty folder takes the decoder away; the source itself is valid.
    RexLibraryScope::setSearchFolder(empty.path.c_str());
    VstPath fine(write("fine.rx2", sliced(1, 4, 20)).c_str());
    EXPECT_EQ(importRexFile(fine, program, &pool, keys, false), 0);
    {
        RexLibraryScope scope;
        EXPECT_FALSE(scope.isLoaded());
    }

    EXPECT_EQ(program->getSampleCount(), 0);
    // The pool is checked besides the program, since a zone could be made and never added.
    EXPECT_EQ(pool.getZoneCount(), 0);
    EXPECT_EQ(rexFilesIn(folder.path), (std::set<std::string> {"bad.rx2", "noise.rx2", "fine.rx2"}));
    // The cache may gain its "brisel" folder, but nothing inside it.
    EXPECT_TRUE(rexFilesIn(cache.path).empty() || rexFilesIn(cache.path + "/brisel").empty());
}

TEST_F(RexImport, AFileThatIsNotOursIsNeverReplaced)
{
    const std::vector<unsigned char> foreign = {'n', 'o', 't', ' ', 'a', 'i', 'f', 'f'};
    // Occupies the name the rendering would take, with bytes that are not AIFF.
    write("loop.rex", foreign);
    VstPath source(write("loop.rx2", sliced(1, 2, 10)).c_str());
    VstZoneRanges keys {-1, -1, 0, 127};
    ASSERT_EQ(importRexFile(source, program, &pool, keys, false), 2);
    EXPECT_EQ(filesReadBytes(folder.file("loop.rex")), foreign);
    EXPECT_EQ(rexFilesIn(folder.path), (std::set<std::string> {"loop.rex", "loop.rx2"}));
    // The rendering went to the cache, under the same name.
    const std::string used = zone(0)->getSamplePath()->getCString();
    // rfind at position 0 tests for a prefix: the path must begin with the cache folder.
    EXPECT_EQ(used.rfind(cache.path, 0), 0u) << used;
    EXPECT_EQ(used.substr(used.rfind('/')), "/loop.rex");
    EXPECT_STREQ(program->name(), "loop");

    // A ".rex" source that is not AIFF renders to the cache too.
    VstPath rex(write("solo.rex", sliced(2, 3, 10)).c_str());
    program->clearPatch(false);
    ASSERT_EQ(importRexFile(rex, program, &pool, keys, false), 3);
    EXPECT_EQ(filesReadBytes(folder.file("solo.rex")), sliced(2, 3, 10));
}

} // namespace
