/*
 * Checks the colour set through its public calls: overriding scheme colours, reads outside the
 * list, resets to the defaults, change notices and the two stored forms. The tests share a fixture
 * that installs a new scheme as the application scheme, and the set draws its overrides from there
 * by a key built from set name, position and entry name. A test that wants an override therefore
 * names the colour in the scheme before it adds or resets entries. Notices are counted by a small
 * dependent attached to the set under test.
 */
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimplearchive.h"
#include "framework/gui/skins/ucolorset.h"
#include "framework/gui/views/uscheme.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

namespace {

class ColorSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scheme = new UScheme;
        UScheme::setApplicationScheme(scheme);
    }
    void TearDown() override
    {
        // Both global settings are cleared before the fixture gives up its own reference, so the
        // next test does not start with this scheme.
        UScheme::setCurrent(nullptr);
        UScheme::setApplicationScheme(nullptr);
        scheme->release();
    }
    UScheme* scheme = nullptr;
};

// Counts the set's notices.
class NoticeCounter : public CmObject
{
public:
    void update(CmObject*, int32_t message) override
    {
        // Other messages are ignored, so the count covers change notices with message 1 alone.
        if (message == 1)
            count++;
    }
    int32_t count = 0;
};

TEST_F(ColorSetTest, TheSchemeColourOfTheEntryKeyWinsOverTheGivenOneAndLeavesTheDefaults)
{
    // The key reads set "Tracks", position 2, name "Lead"; the third add below lands on exactly
    // that position.
    scheme->setNamedColor("ColorSet.Tracks.2.Lead", UColor::fromRGB(0x102030));
    UColorSet set("Tracks");
    set.addColor("Bass", UColor::fromRGB(0xFF0000));
    set.addColor("Drums", UColor::fromRGB(0x00FF00));
    set.takeAsDefaults();
    set.addColor("Lead", UColor::fromRGB(0x0000FF), 2);
    EXPECT_EQ(set.getColor(2).getRGB(), 0x102030u);
    // Another position or name is not overridden.
    set.addColor("Lead", UColor::fromRGB(0x0000FF), 0);
    // At position 0 the key would end in "0.Lead", which the scheme does not name, so the given
    // colour stays.
    EXPECT_EQ(set.getColor(0).getRGB(), 0x0000FFu);
    ASSERT_EQ(set.countDefaults(), 2);
    EXPECT_EQ(set.getDefaultRGB(0), 0xFF0000u);
    EXPECT_EQ(set.getDefaultRGB(1), 0x00FF00u);
}

TEST_F(ColorSetTest, ChannelsKeepOnlyTheirHighBytes)
{
    UColorSet set("S");
    set.addColor("x", UColor(0x1234, 0x5678, 0x9ABC));
    UColor back = set.getColor(0);
    // Of each 16-bit channel the low byte is dropped: 0x1234 comes back as 0x1200.
    EXPECT_EQ(back.red, 0x1200);
    EXPECT_EQ(back.green, 0x5600);
    EXPECT_EQ(back.blue, 0x9A00);
    EXPECT_EQ(back.index, -1);
}

TEST_F(ColorSetTest, ReadsOutsideTheListAndDuplicateNames)
{
    UColorSet set("S");
    set.addColor("a", UColor::fromRGB(0x010101));
    set.addColor("a", UColor::fromRGB(0x020202));
    EXPECT_TRUE(set.getColor(-1).isEqual(UColor(int32_t(1))));
    EXPECT_STREQ(set.getColorName(2), "Index out of range!");
    // Starts at a value neither lookup yields, so both the hit and the miss are seen to write it.
    // With two entries named "a" the later one is found.
    int32_t index = 7;
    EXPECT_TRUE(set.findColorName("a", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(set.findColorName("b", index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(set.indexOfColor(UColor::fromRGB(0x020202)), 1);
}

TEST_F(ColorSetTest, ResetRewritesInPlaceOrRebuildsWithOneNotice)
{
    UColorSet set("S");
    set.addColor("a", UColor::fromRGB(0x111111));
    set.addColor("b", UColor::fromRGB(0x222222));
    set.takeAsDefaults();
    set.setColor(0, UColor::fromRGB(0x999999));
    NoticeCounter counter;
    set.addDependent(&counter);
    // The set still has as many entries as defaults, so they are rewritten in place.
    set.resetToDefaults();
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(set.getColor(0).getRGB(), 0x111111u);

    // One entry now stands against two defaults, which forces the rebuild. Rebuilt entries go
    // through the scheme again, so "b" gets 0xABCDEF and not its default 0x222222.
    set.removeColor(1);
    counter.count = 0;
    scheme->setNamedColor("ColorSet.S.1.b", UColor::fromRGB(0xABCDEF));
    set.resetToDefaults();
    EXPECT_EQ(counter.count, 1);
    ASSERT_EQ(set.countColors(), 2);
    EXPECT_EQ(set.getColor(1).getRGB(), 0xABCDEFu);
    // The counter is declared after the set and so destroyed before it; it has to be detached
    // while both exist.
    set.removeDependent(&counter);
}

TEST_F(ColorSetTest, HeldNoticesComeOutAsOne)
{
    UColorSet set("S");
    NoticeCounter counter;
    set.addDependent(&counter);
    set.holdChanges(true);
    set.addColor("a", UColor::fromRGB(0x808080));
    set.lighten(40);
    set.setName("T");
    EXPECT_EQ(counter.count, 0);
    set.holdChanges(false);
    // Three changes were made while held, and letting go sends a single notice for them. The later
    // removal, no longer held, adds its own.
    EXPECT_EQ(counter.count, 1);
    set.removeAll();
    EXPECT_EQ(counter.count, 2);
    set.removeDependent(&counter);
}

TEST_F(ColorSetTest, AttributeFormRoundTripsAndAMissingFixedSizeClearsTheFlag)
{
    UColorSet set("Tracks");
    set.addColor("Bass", UColor::fromRGB(0xFF0000));
    set.addColor("Lead", UColor::fromRGB(0x00FF80));
    set.takeAsDefaults();
    // Changed after the defaults were taken, so entry 1 is 0x123456 while its default stays
    // 0x00FF80, and a mix-up of the two lists would show.
    set.setColor(1, UColor::fromRGB(0x123456));
    set.setFixedSize(true);
    auto* list = new FAttributes;
    ASSERT_TRUE(set.storeAttributes(*list));

    UColorSet back;
    ASSERT_TRUE(back.loadAttributes(*list));
    EXPECT_STREQ(back.getName(), "Tracks");
    ASSERT_EQ(back.countColors(), 2);
    EXPECT_STREQ(back.getColorName(1), "Lead");
    EXPECT_EQ(back.getColor(1).getRGB(), 0x123456u);
    ASSERT_EQ(back.countDefaults(), 2);
    EXPECT_EQ(back.getDefaultRGB(1), 0x00FF80u);
    EXPECT_TRUE(back.isFixedSize());

    list->remove("FixedSize");
    list->resetIterators();
    // Loads into the set that is already filled and flagged: the count stays 2 because loading
    // replaces the entries, and the absent attribute turns the flag off.
    ASSERT_TRUE(back.loadAttributes(*list));
    EXPECT_FALSE(back.isFixedSize());
    EXPECT_EQ(back.countColors(), 2);
    list->release();
}

TEST_F(ColorSetTest, EntriesWithoutNameOrColourAreSkipped)
{
    auto* list = new FAttributes;
    auto* good = new FAttributes;
    good->setString("Name", "ok", true);
    good->setIntAttribute("Color", 0x010203);
    auto* noColor = new FAttributes;
    noColor->setString("Name", "half", true);
    // The incomplete entry comes first, so skipping it must not end the reading of those behind
    // it.
    list->appendSubAttributes("Set", noColor);
    list->appendSubAttributes("Set", good);
    UColorSet set("keep");
    ASSERT_TRUE(set.loadAttributes(*list));
    // The list carries no set name, so the one given at construction stays.
    EXPECT_STREQ(set.getName(), "keep");
    ASSERT_EQ(set.countColors(), 1);
    EXPECT_STREQ(set.getColorName(0), "ok");
    list->release();
}

TEST_F(ColorSetTest, BinaryFormRoundTripsAndRefusesCountsBeyondTheBytes)
{
    UColorSet set("Tracks");
    set.addColor("Bass", UColor::fromRGB(0xFF0000));
    // Taken after the first entry only, so the stored form holds two colours but one default, and
    // swapped counts would be noticed.
    set.takeAsDefaults();
    set.addColor("Lead", UColor::fromRGB(0x00FF80));
    set.setFixedSize(true);
    auto* stream = new FMemoryStream;
    {
        FSimpleArchive out(stream, true);
        ASSERT_TRUE(set.store(out));
    }
    stream->rewind();
    UColorSet back;
    {
        FSimpleArchive in(stream, false);
        ASSERT_TRUE(back.load(in));
    }
    EXPECT_STREQ(back.getName(), "Tracks");
    ASSERT_EQ(back.countColors(), 2);
    EXPECT_EQ(back.getColor(1).getRGB(), 0x00FF80u);
    EXPECT_EQ(back.countDefaults(), 1);
    EXPECT_TRUE(back.isFixedSize());

    // The first count claims more entries than the bytes that follow.
    stream->rewind();
    FString name;
    {
        FSimpleArchive in(stream, false);
        // The binary form begins with the name; reading it leaves the stream at the colour count,
        // which is then overwritten in place.
        ASSERT_TRUE(name.readFromArchive(in));
    }
    int64_t countAt = stream->tell();
    stream->seek(countAt, kSeekSet);
    stream->writeInt32u(100000);
    stream->rewind();
    UColorSet damaged;
    {
        FSimpleArchive in(stream, false);
        EXPECT_FALSE(damaged.load(in));
    }
    // A refused load leaves no partly read entries behind.
    EXPECT_EQ(damaged.countColors(), 0);
    stream->release();
}

} // namespace
