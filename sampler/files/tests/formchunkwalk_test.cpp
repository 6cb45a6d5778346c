/*
 * Builds small chunked files in memory and checks which chunks FormChunkWalk reports and where it
 * stops. A walk starts with readForm, and then each successful next leaves the current chunk in
 * id, size and position. Most tests go through walkAll, which copies that state after every step;
 * the last one drives the walk by hand because it changes the size between two steps.
 */
#include "platform/sys/byteorder.h"
#include "sampler/files/formchunkwalk.h"
#include "sampler/files/vstmemorystream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::sys::fourCharCode;
using platform::sys::fourCharCodeLittleEndian;

// A form file as bytes: tags as their letters, sizes in the file's order.
struct FormBytes
{
    // Affects the size fields only, as tags are stored letter by letter. Set it before the first
    // size() call, or the file mixes byte orders.
    bool bigEndian = false;
    std::vector<uint8_t> bytes;

    // The array reference takes exactly four letters and their terminator, so a tag of another
    // length does not compile.
    FormBytes& tag(const char (&t)[5])
    {
        for (int32_t i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(t[i]));
        return *this;
    }
    // For example, 3 becomes 03 00 00 00 in little-endian order and 00 00 00 03 in big-endian
    // order.
    FormBytes& size(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
        return *this;
    }
    // Adds no padding by itself: the caller counts the pad byte of an odd-sized chunk.
    FormBytes& fill(size_t count)
    {
        bytes.insert(bytes.end(), count, 0xAB);
        return *this;
    }
};

struct Step
{
    std::string id;
    uint32_t size;
    int64_t position;
};

// Undoes the reading of the tag as a number: the first letter sits in the lowest byte for
// little-endian files and in the highest for big-endian ones.
std::string tagText(int32_t id, bool bigEndian)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[i] = char(uint32_t(id) >> (bigEndian ? 24 - 8 * i : 8 * i));
    return text;
}

// If readForm fails, next is never called and the list stays empty; formRead tells this from a
// form without chunks.
std::vector<Step> walkAll(FormBytes& file, int32_t formTag, int32_t& formType, bool& formRead)
{
    VstMemoryStream stream(file.bytes.data(), int64_t(file.bytes.size()));
    stream.setBigEndian(file.bigEndian);
    FormChunkWalk walk(stream, formTag);
    std::vector<Step> steps;
    formRead = walk.readForm(formType);
    while (formRead && walk.next())
        steps.push_back({ tagText(walk.id, file.bigEndian), walk.size, walk.position });
    return steps;
}

TEST(FormChunkWalk, StepsOverPaddedChunksAndStopsAtASecondFormHeader)
{
    FormBytes file;
    // The form size is 0, yet the chunks after it must be found, so it does not bound the walk.
    file.tag("RIFF").size(0).tag("WAVE");
    file.tag("fmt ").size(3).fill(4); // odd size: one pad byte
    file.tag("data").size(2).fill(2);
    file.tag("RIFF").size(4).tag("WAVE");
    file.tag("junk").size(0);
    int32_t type = 0;
    bool read = false;
    const std::vector<Step> steps = walkAll(file, int32_t(fourCharCodeLittleEndian("RIFF")), type, read);
    ASSERT_TRUE(read);
    EXPECT_EQ(type, int32_t(fourCharCodeLittleEndian("WAVE")));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].id, "fmt ");
    EXPECT_EQ(steps[0].size, 3u);
    EXPECT_EQ(steps[0].position, 12);
    EXPECT_EQ(steps[1].id, "data");
    // The second header follows the first one at 12, its 8 header bytes, 3 data bytes and 1 pad
    // byte: 12 + 8 + 3 + 1 = 24.
    EXPECT_EQ(steps[1].position, 24);
}

TEST(FormChunkWalk, AChunkHeaderCutShortEndsTheWalk)
{
    FormBytes file;
    file.bigEndian = true;
    file.tag("FORM").size(0).tag("AIFF");
    file.tag("COMM").size(2).fill(2);
    // Only seven of the eight header bytes exist, so this chunk must not be reported.
    file.tag("SSND").fill(3); // four bytes short of a size field
    int32_t type = 0;
    bool read = false;
    const std::vector<Step> steps = walkAll(file, int32_t(fourCharCode("FORM")), type, read);
    ASSERT_TRUE(read);
    EXPECT_EQ(type, int32_t(fourCharCode("AIFF")));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].id, "COMM");
}

TEST(FormChunkWalk, RefusesAnotherFormOrAFileTooShortForOne)
{
    struct Case
    {
        const char* what;
        FormBytes file;
    };
    Case cases[] = {
        { "another form tag", FormBytes {} },
        { "shorter than a chunk header", FormBytes {} },
        { "no form type", FormBytes {} },
    };
    cases[0].file.tag("RIFX").size(4).tag("WAVE");
    cases[1].file.tag("RIFF").fill(2);
    // The eight header bytes are complete here, but the file ends before the form type.
    cases[2].file.tag("RIFF").size(4);
    for (Case& c : cases) {
        int32_t type = 0;
        bool read = true;
        walkAll(c.file, int32_t(fourCharCodeLittleEndian("RIFF")), type, read);
        EXPECT_FALSE(read) << c.what;
    }
}

TEST(FormChunkWalk, ASizeRewrittenDuringAStepMovesTheNextStep)
{
    FormBytes file;
    file.tag("RIFF").size(0).tag("WAVE");
    file.tag("data").size(0).fill(6);
    file.tag("smpl").size(0);
    VstMemoryStream stream(file.bytes.data(), int64_t(file.bytes.size()));
    FormChunkWalk walk(stream, int32_t(fourCharCodeLittleEndian("RIFF")));
    int32_t type = 0;
    ASSERT_TRUE(walk.readForm(type));
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(walk.position, 12);
    // An updater that writes the data size it knows steps over that many bytes.
    walk.size = 6;
    ASSERT_TRUE(walk.next());
    // 12 + 8 header bytes + the new size 6 = 26. With the stored size 0 the walk would look for a
    // header at 20, inside the filler.
    EXPECT_EQ(walk.position, 26);
    EXPECT_EQ(walk.id, int32_t(fourCharCodeLittleEndian("smpl")));
    EXPECT_FALSE(walk.next());
}

} // namespace
