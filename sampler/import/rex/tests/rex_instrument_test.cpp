// The instrument's file adding reaches the slice and sample-list imports.
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vstpath.h"
#include "sampler/import/rex/rexlibrary.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginshell/tests/plugin_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the 24 bytes the decoder module reads: a four-byte mark, then five 32-bit numbers, low
// byte first. They stand in the order of RexTestProgram::sliced: channels, slices, tempo, frames
// per slice, failing slice. 120000 becomes C0 D4 01 00, and the -1 for no failing slice becomes
// four FF bytes.
std::vector<unsigned char> rexInstrumentSliced(int32_t slices)
{
    std::vector<unsigned char> b = {'F', 'K', 'S', 'L'};
    for (int32_t v : {1, slices, 120000, 40, -1})
        for (int32_t k = 0; k < 4; ++k)
            b.push_back(static_cast<unsigned char>(uint32_t(v) >> (8 * k)));
    return b;
}

TEST(RexInstrument, AddingFilesToAProgramImportsLoopsAndSampleLists)
{
    plugintest::Bundle bundle;
    RexLibraryScope::setSearchFolder((std::string(brisel_binary_dir()) + "/testmodules/slicedecoder").c_str());
    FilesTempFolder folder;
    platform::aukit::TestHost host(&VstSamplerEditEntry, plugintest::description());
    ASSERT_EQ(host.open(), 0);
    VstSamplerEdit* s = plugintest::instrumentOf(host);
    VstSamplerPatch* program = s->getProgramSlot(4);
    ASSERT_NE(program, nullptr);

    const std::string loop = folder.file("Loop.RX2");
    filesWriteBytes(loop, rexInstrumentSliced(5));
    VstPath loopPath(loop.c_str());
    // Key 48 for low and high: the first slice goes there.
    VstZoneRanges ranges {48, 48, 0, 127};
    int32_t count = 0;
    // Null means success; the number of zones made comes back in count.
    EXPECT_EQ(program->importFile(loopPath, ranges, false, count, false), nullptr);
    EXPECT_EQ(count, 5);
    ASSERT_EQ(program->getSampleCount(), 5);
    EXPECT_EQ(program->zones[0]->keyLow, 48);
    EXPECT_STREQ(program->name(), "Loop");

    // Four head fields and one entry of fourteen. No a.wav is written: the entry counts without
    // its sample file.
    const std::string listText = "vst samples,default,s,x,1,0,0,60,A,a.wav,0,0,0,0,1,1,0,0,";
    const std::string list = folder.file("kit.txt");
    filesWriteBytes(list, std::vector<unsigned char>(listText.begin(), listText.end()));
    VstPath listPath(list.c_str());
    EXPECT_EQ(program->importFile(listPath, ranges, false, count, true), nullptr);
    EXPECT_EQ(count, 1);
    // The last argument was true this time, so the five slices stay and the list adds one zone.
    EXPECT_EQ(program->getSampleCount(), 6);
    // The folder is a static setting and would outlast this test.
    RexLibraryScope::setSearchFolder(nullptr);
}

} // namespace
