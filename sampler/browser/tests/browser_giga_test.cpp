// Multi-part Giga sets merged into one file.
#include "platform/sys/tests/childwait.h"
#include "sampler/browser/multigiganode.h"
#include "sampler/browser/usfimportjob.h"

#include "browser_test_support.h"

#include "framework/core/iprogresshook.h"
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace dialogs = platform::dialogs::script;

// Exercises the merge of split Giga parts through scripted dialogs and real files in a temporary
// tree. A helper builds a RIFF image and cuts it into parts, the tests write those as files, and
// mergeGigaParts or GigaPartMerger then reads them. The fixture replaces the free space query, and
// one test also replaces the progress factory, so both are put back after each test. Dialog
// answers must be queued before the merge starts, in the order it asks: target folder, button,
// second part.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A RIFF file of the given length cut at the given offsets.
std::vector<std::string> gigaParts(uint32_t length, const std::vector<uint32_t>& cuts)
{
    // The RIFF size field counts what follows the first 8 bytes. For length 100000 it is 99992, or
    // 0x18698, stored low byte first as 98 86 01 00. The length must be at least 12, the size of
    // the header written here.
    std::string whole = "RIFF";
    browsertest::put32(whole, 0);
    const uint32_t size = length - 8;
    whole[4] = char(size & 0xFF), whole[5] = char((size >> 8) & 0xFF), whole[6] = char((size >> 16) & 0xFF),
    whole[7] = char(size >> 24);
    whole += "DLS ";
    while (whole.size() < length) whole += char((whole.size() * 7) & 0xFF);
    std::vector<std::string> parts;
    uint32_t from = 0;
    // Cuts are absolute offsets in rising order, not part lengths: 100000 with {70000} gives parts
    // of 70000 and 30000 bytes. With no cuts the one part is the whole file.
    for (uint32_t cut : cuts) {
        parts.push_back(whole.substr(from, cut - from));
        from = cut;
    }
    parts.push_back(whole.substr(from));
    return parts;
}

bool gigaTestSpace(const std::string&, uint64_t& freeBytes)
{
    // Reports 8 GiB for whatever path is asked, so the results don't depend on the disk the tests
    // run on. The cast comes before the shift because the value doesn't fit in 32 bits.
    freeBytes = uint64_t(1) << 33;
    return true;
}

// Cancels once the first block was copied.
class CancelAfterFirstBlock : public IProgressHook
{
public:
    void setValue(int32_t) override { ++blocks; }
    bool isCanceled() const override { return blocks > 0; }
    int32_t blocks = 0;
};

// Makes a new hook per call, so its block count starts at 0 for each merge.
IProgressHook* makeCancelling()
{
    return new CancelAfterFirstBlock;
}

class GigaMerge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs::reset();
        UsfImportJob::setSpaceQuery(gigaTestSpace);
        target = tree.folder("target");
    }
    void TearDown() override
    {
        // The space query and the progress factory are set outside the fixture object and would
        // carry over into later tests. The factory is cleared here too, so a test that stops early
        // can't leave cancelling switched on.
        UsfImportJob::setSpaceQuery(nullptr);
        setGigaProgressFactory(nullptr);
        dialogs::reset();
    }
    std::vector<std::string> alerts()
    {
        std::vector<std::string> out;
        // The script also records other requests, so only alerts of kind Note are kept, in the
        // order they were shown.
        for (const auto& a : dialogs::asked())
            if (a.what == dialogs::Asked::What::Alert && a.alert.kind == platform::dialogs::AlertKind::Note)
                out.push_back(a.alert.message);
        return out;
    }
    browsertest::TempTree tree;
    std::string target;
};

TEST_F(GigaMerge, TwoPartsMergeIntoTheGigFileByteForByte)
{
    std::vector<std::string> parts = gigaParts(100000, {70000});
    const std::string first = tree.file("parts/Piano_H1.gi!", parts[0]);
    const std::string second = tree.file("parts/Piano_H2.gi!", parts[1]);
    dialogs::answerFiles({target});
    dialogs::answerButton(0); // Continue
    dialogs::answerFiles({second});
    GigaMergeState state;
    const std::string result = mergeGigaParts(state, first.c_str());
    EXPECT_EQ(result, target + "/Piano.gig");
    EXPECT_EQ(readAll(target + "/Piano.gig"), parts[0] + parts[1]);
    // Compares again with cat and cmp, independently of readAll and of the string concatenation
    // above.
    EXPECT_EQ(childwait::shell("cat '" + first + "' '" + second + "' | cmp -s - '" + target + "/Piano.gig'"), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), {}), 1) << "no temporary file is left";
    EXPECT_EQ(std::string(state.sourceFolder.getNativePath().text()), std::string(state.targetFolder.getNativePath().text()))
        << "the next chooser opens in the target folder";
    EXPECT_TRUE(alerts().empty());
}

TEST_F(GigaMerge, ASecondPartChosenFirstIsRefused)
{
    std::vector<std::string> parts = gigaParts(5000, {3000});
    const std::string second = tree.file("parts/Piano_H2.gi!", parts[1]);
    // The three names have the wrong part number, no part suffix, and nothing before the suffix.
    // Each file gets the bytes of a proper first part, so only the name can cause the refusal.
    for (const char* name : {"Piano_H2.gi!", "Piano.gi!", "_H1.gi!"}) {
        // Clears the alert of the previous name; otherwise the count of one below would fail on
        // the second pass.
        dialogs::reset();
        const std::string path = tree.file(std::string("parts/") + name, parts[0]);
        GigaMergeState state;
        EXPECT_TRUE(mergeGigaParts(state, path.c_str()).empty()) << name;
        ASSERT_EQ(alerts().size(), 1u) << name;
        EXPECT_EQ(alerts()[0], "This is not the correct file, its name should be like this XXXX_H1.gi!");
    }
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

TEST_F(GigaMerge, ACancelledMergeLeavesNoFile)
{
    std::vector<std::string> parts = gigaParts(200000, {100000});
    const std::string first = tree.file("parts/Piano_H1.gi!", parts[0]);
    // The hook cancels while the first part is being copied, so no answer for a second part is
    // queued.
    setGigaProgressFactory(makeCancelling);
    dialogs::answerFiles({target});
    dialogs::answerButton(0);
    GigaMergeState state;
    EXPECT_TRUE(mergeGigaParts(state, first.c_str()).empty());
    EXPECT_TRUE(std::filesystem::is_empty(target)) << "neither Piano.gig nor a partial file";
    EXPECT_TRUE(alerts().empty()) << "a cancel ends silently";

    // Cancelling the second part's chooser ends the same way.
    setGigaProgressFactory(nullptr);
    // With the cancelling hook gone the first part is copied in full and the third request is
    // reached, which answerCancel then refuses.
    dialogs::reset();
    dialogs::answerFiles({target});
    dialogs::answerButton(0);
    dialogs::answerCancel();
    EXPECT_TRUE(mergeGigaParts(state, first.c_str()).empty());
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

TEST_F(GigaMerge, AFirstPartHoldingEverythingIsAWritingError)
{
    // The header announces 3992 + 8 = 4000 bytes and the part already holds them all, so nothing
    // remains for a second part.
    std::vector<std::string> parts = gigaParts(4000, {});
    const std::string first = tree.file("parts/Drum_H1.gi!", parts[0]);
    dialogs::answerFiles({target});
    dialogs::answerButton(0);
    GigaMergeState state;
    EXPECT_TRUE(mergeGigaParts(state, first.c_str()).empty());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "Error during writing: the merged file \"Drum.gig\" could not be written!");
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

TEST_F(GigaMerge, AHeaderAnnouncingLessThanThePartHoldsIsRefused)
{
    std::vector<std::string> parts = gigaParts(4000, {});
    std::string shortHeader = parts[0];
    // A size of 10 announces a file of 18 bytes, while the part holds 4000.
    shortHeader[4] = 10, shortHeader[5] = 0, shortHeader[6] = 0, shortHeader[7] = 0;
    const std::string first = tree.file("parts/Bad_H1.gi!", shortHeader);
    GigaPartMerger merger;
    EXPECT_EQ(merger.openFirstPart(first.c_str()), -1);
    // Three bytes are too few for the 8 bytes of tag and size. The same merger is used again, so a
    // refused open must not spoil the next one.
    const std::string tiny = tree.file("parts/Tiny_H1.gi!", "RIF");
    EXPECT_EQ(merger.openFirstPart(tiny.c_str()), -1);
}

} // namespace
