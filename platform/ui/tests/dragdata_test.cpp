/*
 * Checks how dropped URI text becomes paths and drag items, and which input is refused. Single
 * URLs are decoded first, then whole lists with their limits. Last, paths run through
 * fileUriFromPath, parseUriList and pathFromFileUri in turn and must come back unchanged.
 */
#include "platform/ui/dragdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ui::DragItem;
using platform::ui::DragItemKind;

TEST(DragData, FileUrlsGiveAbsolutePathsAndEverythingElseIsRefused)
{
    struct Case
    {
        const char* uri;
        bool ok;
        const char* path;
    };
    // The host may be absent, empty or localhost. Escapes are decoded, so %2f becomes a slash, but
    // a cut-off, non-hex or zero escape refuses the whole URL.
    const Case cases[] = {
        { "file:///tmp/a.wav", true, "/tmp/a.wav" },
        { "FILE:///tmp/a.wav", true, "/tmp/a.wav" },
        { "file://localhost/tmp/two%20b.wav", true, "/tmp/two b.wav" },
        { "file:/tmp/x%2fy", true, "/tmp/x/y" },
        { "file:///tmp/a.wav#frag", true, "/tmp/a.wav" },
        { "file://otherhost/tmp/a", false, "" },
        { "file:relative/a", false, "" },
        { "file:///tmp/%4", false, "" },
        { "file:///tmp/%zz", false, "" },
        { "file:///tmp/%00", false, "" },
        { "http://h/tmp/a", false, "" },
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(platform::ui::pathFromFileUri(c.uri, path), c.ok) << c.uri;
        // What a refused call leaves in path is not pinned down.
        if (c.ok) {
            EXPECT_EQ(path, c.path) << c.uri;
        }
    }
}

TEST(DragData, AUriListKeepsItsFileEntriesAndIsRefusedWholeBeyondItsBounds)
{
    std::vector<DragItem> items;
    // The last entry has no line end and still counts.
    ASSERT_TRUE(platform::ui::dragItemsFromUriList(
        "# comment\r\nfile:///tmp/one.wav\r\nhttp://h/x\r\n\r\nfile:///tmp/two.wav", items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, DragItemKind::fileUrl);
    EXPECT_EQ(items[1].data, "file:///tmp/two.wav");

    std::string many;
    // The <= builds one entry more than the limit.
    for (size_t i = 0; i <= platform::ui::kMaxUriListEntries; ++i)
        many += "file:///a\n";
    // items still holds two entries from the call above, so this also shows that a refusal empties
    // it.
    EXPECT_FALSE(platform::ui::dragItemsFromUriList(many, items));
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(platform::ui::dragItemsFromUriList("file:///a\x01" "b\n", items));
    // The eight characters of the prefix push the entry past the length limit.
    EXPECT_FALSE(platform::ui::dragItemsFromUriList("file:///" + std::string(platform::ui::kMaxUriLength, 'a'), items));
}

TEST(DragData, APathsUrlReadsBackAsThePath)
{
    // The CR and LF in the third path must be escaped, or the list parser would split the entry
    // there.
    const char* paths[] = { "/tmp/a.wav", "/home/u/Kits/snare 100%, #2?.wav", "/tmp/\xC3\xA4\r\n", "/" };
    for (const char* path : paths) {
        const std::string uri = platform::ui::fileUriFromPath(path);
        std::vector<std::string> uris;
        ASSERT_TRUE(platform::ui::parseUriList(uri + "\r\n", uris)) << uri;
        ASSERT_EQ(uris.size(), 1u);
        std::string back;
        EXPECT_TRUE(platform::ui::pathFromFileUri(uris[0], back)) << uri;
        EXPECT_EQ(back, path);
    }
    EXPECT_EQ(platform::ui::fileUriFromPath("/tmp/two b.wav"), "file:///tmp/two%20b.wav");
    EXPECT_EQ(platform::ui::fileUriFromPath("relative/a.wav"), "");
}

} // namespace
