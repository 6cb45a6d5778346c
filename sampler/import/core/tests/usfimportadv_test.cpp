/*
 * Checks the toolkit that concrete importers build on: the chunk walker, the XML reader with its
 * optional zlib stage, path and folder handling, sample search and small text and number helpers.
 * Most tests build their input in memory and wrap it in UsfAdvOver, which hands an owned source to
 * the toolkit. The two readers keep a state that must be started first: resetChunks before
 * readChunk, and beginXml, then startInflate for packed data, before readElement. Both are driven
 * by depth: the caller asks for the next item at a level, and a false answer means that the level
 * is exhausted.
 */
#include "sampler/import/core/usfimportadv.h"

#include "sampler/import/core/tests/usftesthelp.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The toolkit over bytes in memory.
class UsfAdvOver : public UsfImportAdv
{
public:
    // The source is marked as owned before it is set, so it goes with the toolkit and a test has
    // nothing to delete.
    explicit UsfAdvOver(const std::string& bytes = std::string())
    {
        auto* source = new UsfDataMemory(bytes.data(), bytes.size());
        source->markOwned();
        setData(source);
    }
};

// Builds one chunk: id, size with the low byte first, then the content. A form type is part of the
// content and counts towards the size, so "INFO" with a body of 12 bytes gives 16. No padding is
// added after an odd size; a caller that wants it appends it.
std::string usfAdvChunk(const char* id, const std::string& body, const char* form = nullptr)
{
    std::string content = form != nullptr ? std::string(form, 4) + body : body;
    auto size = static_cast<uint32_t>(content.size());
    std::string out(id, 4);
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((size >> (8 * i)) & 0xFF);
    return out + content;
}

TEST(UsfChunks, WalksSiblingsAndEntersLists)
{
    // The "fmt " body has 5 bytes, so a zero byte follows to make it even. Passing true to
    // resetChunks makes the walker step over it; otherwise the next header would be read one byte
    // too early.
    std::string file = usfAdvChunk(
        "RIFF", usfAdvChunk("fmt ", "12345") + std::string(1, 0) + usfAdvChunk("LIST", usfAdvChunk("INAM", "name"), "INFO") +
                    usfAdvChunk("data", "xy"),
        "WAVE");
    UsfAdvOver walker(file);
    walker.resetChunks(true);
    ASSERT_TRUE(walker.readChunk(0));
    EXPECT_TRUE(walker.isChunk("RIFF", "WAVE"));
    std::vector<std::string> seen;
    // Asking at depth 1 again moves past the current chunk as a whole, wherever the read inside it
    // stopped. The visit to depth 2 therefore does not disturb the walk of the siblings.
    while (walker.readChunk(1)) {
        seen.emplace_back(walker.getChunkId());
        if (walker.isChunk("LIST", "INFO")) {
            ASSERT_TRUE(walker.readChunk(2));
            EXPECT_TRUE(walker.isChunk("INAM", nullptr));
            char name[5] = {};
            // The body has to be sought before it is read; isChunk and the read share one source
            // position.
            walker.seekChunkStart();
            ASSERT_TRUE(walker.readSource(name, 1, 4));
            EXPECT_STREQ(name, "name");
            EXPECT_FALSE(walker.readChunk(2));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"fmt ", "LIST", "data"}));
    EXPECT_FALSE(walker.readChunk(0));
}

TEST(UsfChunks, SizesPastTheParentOrFileAreRefused)
{
    std::string inner = usfAdvChunk("abcd", "1234");
    inner[4] = 8; // ends where its parent ends
    std::string file = usfAdvChunk("RIFF", inner + "pad!", "TEST");
    UsfAdvOver walker(file);
    walker.resetChunks(false);
    ASSERT_TRUE(walker.readChunk(0));
    EXPECT_TRUE(walker.readChunk(1));
    // Behind the inner header 8 bytes are left in the parent, so a size of 20 runs past it and the
    // chunk is refused.
    inner[4] = 20;
    UsfAdvOver past(usfAdvChunk("RIFF", inner + "pad!", "TEST"));
    past.resetChunks(false);
    ASSERT_TRUE(past.readChunk(0));
    EXPECT_FALSE(past.readChunk(1));
    std::string huge = usfAdvChunk("RIFF", "TEST");
    // The last size byte is the highest one, which makes the size 0x7F000004: still positive as a
    // signed number, but far beyond the 12 bytes of the file.
    huge[7] = 0x7F;
    UsfAdvOver file2(huge);
    file2.resetChunks(false);
    EXPECT_FALSE(file2.readChunk(0));
}

TEST(UsfChunks, DepthIsBoundedAndLevelsCannotBeSkipped)
{
    std::string nested = usfAdvChunk("leaf", "x");
    // 45 lists around one leaf give 46 levels, so the walk ends at the depth limit and not for
    // want of chunks.
    for (int i = 0; i < 45; ++i)
        nested = usfAdvChunk("LIST", nested, "deep");
    UsfAdvOver walker(nested);
    walker.resetChunks(false);
    // Level 2 needs a current chunk at level 1, and none has been read yet. The refusal leaves the
    // walker usable, as the loop from 0 shows.
    EXPECT_FALSE(walker.readChunk(2));
    int32_t depth = 0;
    while (walker.readChunk(depth))
        ++depth;
    EXPECT_EQ(depth, UsfImportAdv::kMaxChunkDepth);
    EXPECT_FALSE(walker.readChunk(-1));
}

TEST(UsfChunks, BigEndianSizesWithTheSwapFlag)
{
    // The explicit length is needed because the text contains zeros. The literal is split after
    // \x0C since the 'A' of "AIFF" would otherwise be taken as another hex digit. The size 12
    // covers the form type and the header of the empty COMM chunk.
    std::string file = std::string("FORM\0\0\0\x0C" "AIFF" "COMM\0\0\0\0", 20);
    UsfAdvOver walker(file);
    walker.setSourceSwap(true);
    walker.resetChunks(false);
    ASSERT_TRUE(walker.readChunk(0));
    EXPECT_EQ(walker.getChunkSize(), 12);
    EXPECT_TRUE(walker.isChunk("FORM", "AIFF"));
    // A chunk of size 0 that ends exactly with its parent is valid; only the next request finds
    // nothing.
    ASSERT_TRUE(walker.readChunk(1));
    EXPECT_TRUE(walker.isChunk("COMM", nullptr));
    EXPECT_FALSE(walker.readChunk(1));
}

// Collects the names of the elements at one depth until their parent ends. Deeper elements are
// left to readElement, which skips them.
std::vector<std::string> usfAdvElements(UsfImportAdv& reader, int32_t depth)
{
    std::vector<std::string> names;
    char name[64];
    while (reader.readElement(depth, name, sizeof name))
        names.emplace_back(name);
    return names;
}

TEST(UsfXml, ChildrenAreReadAndDeeperElementsSkipped)
{
    // The declaration in front is not an element. C lies below A and is skipped on the way to B,
    // since only depth 1 is asked for.
    UsfAdvOver reader("<?xml version=\"1.0\"?><Doc><A><C/></A><B x=\"1\"/></Doc><Next/>");
    reader.beginXml(0);
    char name[64];
    ASSERT_TRUE(reader.readElement(0, name, sizeof name));
    EXPECT_STREQ(name, "Doc");
    EXPECT_EQ(usfAdvElements(reader, 1), (std::vector<std::string>{"A", "B"}));
    // The depth is the level of the innermost open element, and -1 means that none is open. The
    // failed request for another child has consumed the end tag of Doc, but not yet Next.
    EXPECT_EQ(reader.getXmlDepth(), -1);
}

TEST(UsfXml, AttributesWithEntitiesAndQuotedBrackets)
{
    // The tag has blanks around one equals sign and a '>' inside quotes, which must not end the
    // tag.
    UsfAdvOver reader("<Zone name = \"a&amp;b\" q=\"&quot;x&lt;&gt;&apos;\" path=\"a>b\" empty=\"\"/>");
    reader.beginXml(0);
    char name[64];
    ASSERT_TRUE(reader.readElement(0, name, sizeof name));
    EXPECT_STREQ(name, "Zone");
    ASSERT_EQ(reader.getAttributeCount(), 4);
    EXPECT_STREQ(reader.getAttributeName(0), "name");
    EXPECT_STREQ(reader.getAttributeValue(0), "a&b");
    // The entities for <, > and the apostrophe are replaced, while &quot; stays as it is written.
    EXPECT_STREQ(reader.getAttributeValue(1), "&quot;x<>'");
    EXPECT_STREQ(reader.getAttributeValue(2), "a>b");
    EXPECT_EQ(reader.findAttribute("empty"), 3);
    EXPECT_EQ(reader.findAttribute("missing"), -1);
    // A self-closing element leaves nothing open, so its depth is not entered. A walker can
    // compare this value with its own depth to see whether children can follow.
    EXPECT_EQ(reader.getXmlDepth(), -1);
}

TEST(UsfXml, OverLongTagsAreCutAndSelfClosing)
{
    // The opening part takes 8 characters, so with 8992 v's and the closing two the tag has 9002.
    // The kept text ends at 8191 characters and the value at 299.
    std::string tag = "<Big a=\"" + std::string(9000 - 8, 'v') + "\">";
    UsfAdvOver reader("<Doc>" + tag + "<After/></Doc>");
    reader.beginXml(0);
    char name[64];
    ASSERT_TRUE(reader.readElement(0, name, sizeof name));
    ASSERT_TRUE(reader.readElement(1, name, sizeof name));
    EXPECT_STREQ(name, "Big");
    EXPECT_EQ(std::strlen(reader.getTagText()), 8191u);
    EXPECT_EQ(std::strlen(reader.getAttributeValue(0)), 299u);
    // Big was never closed, yet After is found beside it and not below it: a tag that was cut
    // counts as an element without children.
    ASSERT_TRUE(reader.readElement(1, name, sizeof name));
    EXPECT_STREQ(name, "After");
}

TEST(UsfXml, ManyAttributesAndLongNamesStayInTheirBuffers)
{
    // Sixteen attributes are written, the last with a name of 150 characters. Those beyond
    // kMaxAttributes are dropped, and the ones kept are still in order, as index 9 shows.
    std::string tag = "<E";
    for (int i = 0; i < 15; ++i)
        tag += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    tag += " " + std::string(150, 'n') + "=\"v\"/>";
    UsfAdvOver reader(tag);
    reader.beginXml(0);
    // Two bytes are just enough for "E" and its terminator.
    char name[2];
    ASSERT_TRUE(reader.readElement(0, name, sizeof name));
    EXPECT_STREQ(name, "E");
    EXPECT_EQ(reader.getAttributeCount(), UsfImportAdv::kMaxAttributes);
    EXPECT_STREQ(reader.getAttributeValue(9), "9");
}

TEST(UsfXml, UnfinishedInputEnds)
{
    // The inputs stop before a tag, inside a tag, inside a tag whose quoted value holds a '>', and
    // with elements still open. At most Doc and A can be found.
    for (const char* text : {"", "no tags", "<Doc", "<Doc a=\">\"", "<Doc><A>"}) {
        UsfAdvOver reader(text);
        reader.beginXml(0);
        char name[16];
        int32_t found = 0;
        for (int32_t depth = 0; depth < 3 && reader.readElement(depth, name, sizeof name); ++depth)
            ++found;
        EXPECT_LE(found, 2) << text;
    }
}

std::string usfAdvDeflate(const std::string& text)
{
    // compressBound gives the largest size the result can have. compress2 then stores the real
    // size in the same variable, and the string is cut to it.
    uLongf size = compressBound(text.size());
    std::string out(size, 0);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
    out.resize(size);
    return out;
}

TEST(UsfXml, ReadsThroughAZlibStreamAndStopsAtItsEnd)
{
    std::string xml = "<Doc>";
    for (int i = 0; i < 2000; ++i)
        xml += "<Z n=\"" + std::to_string(i) + "\"/>";
    xml += "</Doc>";
    std::string packed = "HEAD" + usfAdvDeflate(xml) + "<Trailing/>";
    UsfAdvOver reader(packed);
    // The stream starts behind the four bytes of "HEAD", so the position is set first and
    // inflating begins from there.
    reader.beginXml(4);
    reader.startInflate();
    char name[16];
    ASSERT_TRUE(reader.readElement(0, name, sizeof name));
    int32_t count = 0;
    int32_t last = -1;
    while (reader.readElement(1, name, sizeof name)) {
        ++count;
        last = reader.getAttributeInt(0);
    }
    EXPECT_EQ(count, 2000);
    // The count alone would not notice an element that was lost and another read twice; the last
    // number shows that the sequence ran through to its end.
    EXPECT_EQ(last, 1999);
    // Bytes after the stream's end are not part of the document.
    EXPECT_FALSE(reader.readElement(0, name, sizeof name));
    EXPECT_EQ(reader.readXmlByte(), -1);
}

TEST(UsfXml, TruncatedOrCorruptStreamsEnd)
{
    std::string packed = usfAdvDeflate("<Doc><A/><B/><C/></Doc>");
    std::string corrupt = packed;
    // The first two bytes are the zlib header, so this damage falls into the packed data.
    // "garbage" already fails at the header.
    corrupt[3] = static_cast<char>(corrupt[3] ^ 0x55);
    for (const std::string& bytes : {packed.substr(0, packed.size() / 2), corrupt, std::string("garbage")}) {
        UsfAdvOver reader(bytes);
        reader.beginXml(0);
        reader.startInflate();
        char name[16];
        int32_t steps = 0;
        // The valid document has four elements to find. The bound of 10 turns a reader that never
        // ends into a failed test instead of a hang.
        while (reader.readElement(steps == 0 ? 0 : 1, name, sizeof name) && steps < 10)
            ++steps;
        EXPECT_LT(steps, 10);
        EXPECT_EQ(reader.readXmlByte(), -1);
    }
}

TEST(UsfXml, InflatedBytesStopAtTheLimit)
{
    // Whole blocks up to the limit are read; the block that passes it is not,
    // and the document reports the cut.
    constexpr int64_t limit = 4 * UsfImportAdv::kInflateBlock;
    // With four blocks as the limit, limit - 1 ends in a partial block that is still read. At
    // limit + 1 the fifth block holds a single byte and is left out whole, so exactly the limit is
    // read.
    const struct
    {
        int64_t size;
        int64_t read;
        bool cut;
    } rows[] = {
        { limit - 1, limit - 1, false },
        { limit, limit, false },
        { limit + 1, limit, true },
        { 1000 * limit, limit, true },
    };
    for (const auto& r : rows) {
        // The text is one repeated letter, so it packs very small and even the largest row needs
        // little input. It has no tags and is therefore counted byte by byte.
        UsfAdvOver reader(usfAdvDeflate(std::string(size_t(r.size), 'x')));
        reader.setInflateLimit(limit);
        reader.beginXml(0);
        reader.startInflate();
        int64_t read = 0;
        while (reader.readXmlByte() >= 0)
            ++read;
        EXPECT_EQ(read, r.read) << r.size;
        EXPECT_EQ(reader.inflateCut(), r.cut) << r.size;
        // The next document starts uncut.
        reader.beginXml(0);
        // Starting again clears the mark of the previous document while the limit stays set.
        reader.startInflate();
        EXPECT_FALSE(reader.inflateCut()) << r.size;
    }
}

TEST(UsfXmlNumbers, LeadingDecimalNumbers)
{
    // Reading stops at the first character that cannot belong to a number, so "1e3" gives 1 and
    // not 1000. A second point is passed over, which makes "1.2.3" into 1.23, and a minus counts
    // only in front.
    struct Case
    {
        const char* text;
        float value;
    } cases[] = {{"-12.5", -12.5f}, {"3.25dB", 3.25f}, {"abc", 0.0f}, {"", 0.0f}, {"1e3", 1.0f}, {"1.2.3", 1.23f},
                 {"5-", 5.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(UsfImportAdv::parseLeadingFloat(c.text), c.value, 1e-5f) << c.text;
    UsfAdvOver reader("<A v=\"-7.9\" big=\"99999999999\"/>");
    reader.beginXml(0);
    char name[4];
    ASSERT_TRUE(reader.readElement(0, name, sizeof name));
    // The fraction is cut towards zero, so -7.9 becomes -7 and not -8. A number too large for 32
    // bits ends at the highest value instead of wrapping.
    EXPECT_EQ(reader.getAttributeInt(0), -7);
    EXPECT_EQ(reader.getAttributeInt(1), 2147483647);
}

TEST(UsfPaths, SplitIntoComponents)
{
    UsfAdvOver tool;
    // Slashes at either end add no component, but two in the middle enclose an empty one: "a//b"
    // has three.
    EXPECT_EQ(tool.splitPath("Akai/Partition A/VOL1/"), 3);
    EXPECT_STREQ(tool.getPathPart(1), "Partition A");
    EXPECT_EQ(tool.splitPath("/Volumes/Disk"), 2);
    EXPECT_STREQ(tool.getPathPart(0), "Volumes");
    EXPECT_STREQ(tool.getPathPart(1), "Disk");
    EXPECT_EQ(tool.splitPath(""), 0);
    EXPECT_EQ(tool.splitPath("a//b"), 3);
    EXPECT_STREQ(tool.getPathPart(1), "");
    std::string deep;
    for (int i = 0; i < 64; ++i)
        deep += "/p";
    EXPECT_EQ(tool.splitPath(deep.c_str()), 64);
    // A 65th component makes the whole path fail. The parts of the previous call are gone as well,
    // so a caller must check the result before it uses them.
    EXPECT_EQ(tool.splitPath((deep + "/q").c_str()), -1);
    EXPECT_STREQ(tool.getPathPart(0), "");
}

TEST(UsfPaths, FileNamesAndSlashes)
{
    EXPECT_STREQ(UsfImportAdv::fileNameOfPath("/a/b/c.wav"), "c.wav");
    EXPECT_STREQ(UsfImportAdv::fileNameOfPath("c.wav"), "c.wav");
    // The slashes are replaced in place, which needs a writable array and not a literal.
    char text[] = "C:\\Samples\\kick.wav";
    UsfImportAdv::toForwardSlashes(text);
    EXPECT_STREQ(text, "C:/Samples/kick.wav");
}

TEST(UsfFilters, ExtensionsWithoutCase)
{
    UsfAdvOver tool;
    // Without any registered extension the answer is -1. Once there are some, 0 means that none
    // matched, so callers can tell the two apart.
    EXPECT_EQ(tool.findCodeByExtension("kit.sf2"), -1);
    tool.addExtension(".sf2", 13);
    tool.addExtension(".gig", 12);
    EXPECT_EQ(tool.findCodeByExtension("kit.SF2"), 13);
    EXPECT_EQ(tool.findCodeByExtension("x.gig"), 12);
    // The name is nothing but the extension, and a file needs something in front of it to match.
    EXPECT_EQ(tool.findCodeByExtension(".sf2"), 0);
    EXPECT_EQ(tool.findCodeByExtension("kit.wav"), 0);
}

using UsfFolders = UsfTempFolder;

TEST_F(UsfFolders, OpenFolderListsMatchingFilesAndSubFolders)
{
    write("a.SF2", "x");
    write("b.wav", "x");
    write(".hidden.sf2", "x");
    write(".sf2", "x");
    ASSERT_EQ(::mkdir((folder + "/Sub").c_str(), 0700), 0);
    // Links are judged by what they lead to: one to a file is listed with the files, one to a
    // folder with the folders, and one to nothing is left out.
    ASSERT_EQ(::symlink((folder + "/a.SF2").c_str(), (folder + "/link.sf2").c_str()), 0);
    ASSERT_EQ(::symlink((folder + "/Sub").c_str(), (folder + "/SubLink").c_str()), 0);
    ASSERT_EQ(::symlink((folder + "/none.sf2").c_str(), (folder + "/dangling.sf2").c_str()), 0);
    UsfAdvOver tool;
    tool.addExtension(".sf2", 13);
    ASSERT_EQ(tool.UsfOpenFolder(folder.c_str()), 0);
    std::vector<std::string> files, folders;
    for (int32_t i = 0; i < tool.UsfGetFileCount(); ++i)
        files.emplace_back(tool.UsfGetFileName(i));
    for (int32_t i = 0; i < tool.UsfGetFolderCount(); ++i)
        folders.emplace_back(tool.UsfGetFolderName(i));
    // A folder gives its entries in no fixed order, so both lists are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.SF2", "link.sf2"}));
    EXPECT_EQ(folders, (std::vector<std::string>{"Sub", "SubLink"}));
    EXPECT_EQ(tool.UsfOpenFolder((folder + "/absent").c_str()), kUsfNotFound);
    // A failed open also drops the old list, so names of the previous folder cannot be taken for
    // those of the new one.
    EXPECT_EQ(tool.UsfGetFileCount(), 0);
}

TEST_F(UsfFolders, RootsAreTheMountedVolumesAndTheHomeFolder)
{
    UsfAdvOver tool;
    // The number depends on the machine, so only its lower bound is checked. The second call must
    // give the same count, which fails if roots were appended to the old list.
    int32_t count = tool.UsfGetRootCount();
    ASSERT_GE(count, 1);
    EXPECT_EQ(tool.UsfGetRootCount(), count);
    EXPECT_STREQ(tool.UsfGetRootName(count), "");
}

TEST_F(UsfFolders, SampleSearchTriesTheFileFolderThenSamples)
{
    ASSERT_EQ(::mkdir((folder + "/samples").c_str(), 0700), 0);
    write("prog.exs", "x");
    write("samples/kick.wav", "x");
    write("snare.wav", "x");
    UsfAdvOver tool;
    // The search starts from the folder of the opened file, so the path has to be set before
    // initSearchFolders.
    tool.UsfOpenFile((folder + "/prog.exs").c_str());
    tool.initSearchFolders();
    // This argument works both ways: it names the folder to try first and receives the one where
    // the file was found. The folder here does not exist, so the search has to go on to the
    // others.
    char where[UsfImportAdv::kSearchFolderSize] = "/nonexistent/";
    ASSERT_TRUE(tool.findSampleFile(where, "kick.wav"));
    EXPECT_EQ(std::string(where), folder + "/samples/");
    EXPECT_EQ(std::string(tool.getScratchPath()), folder + "/samples/kick.wav");
    // The previous hit left the samples folder in the argument, and from there this name would
    // lead to the existing snare.wav. It is refused for its form, not because the file is missing.
    ASSERT_TRUE(tool.findSampleFile(where, "../snare.wav") == false);
    where[0] = 0;
    ASSERT_TRUE(tool.findSampleFile(where, "snare.wav"));
    EXPECT_EQ(std::string(where), folder + "/");
    EXPECT_FALSE(tool.findSampleFile(where, "absent.wav"));
    EXPECT_FALSE(tool.findSampleFile(where, "/etc/passwd"));
}

TEST(UsfNames, CleaningTrimmingAndComparing)
{
    // Slash and colon become underscores, angle brackets become round ones, the control character
    // 1 a blank and 7F a hyphen, while E9 stays. Blanks at both ends are removed.
    char name[] = "  a/b:c<d>e\x01\x7F\xE9  ";
    UsfImportAdv::cleanName(name);
    EXPECT_STREQ(name, "a_b_c(d)e -\xE9");
    char spaces[] = "   ";
    UsfImportAdv::trimRight(spaces);
    EXPECT_STREQ(spaces, "");
    EXPECT_TRUE(UsfImportAdv::equalsNoCase("Kick", "kICK"));
    EXPECT_FALSE(UsfImportAdv::equalsNoCase("Kick", "Kicks"));
    // Only the first three characters count, so the differing fourth is not seen. When both texts
    // end before the limit they are equal, but a text that ends earlier than the other is not.
    EXPECT_TRUE(UsfImportAdv::equalsNoCaseN("abcX", "ABCy", 3));
    EXPECT_TRUE(UsfImportAdv::equalsNoCaseN("ab", "AB", 8));
    EXPECT_FALSE(UsfImportAdv::equalsNoCaseN("ab", "ABC", 8));
}

TEST(UsfNumbers, NotesRoundingClampsAndGains)
{
    char buffer[8];
    // The octave is the key divided by 12, less 2: 60 gives 5 - 2 = 3, and 13 gives 1 - 2 = -1.
    // The remainder picks the note, so 127 is 10 times 12 plus 7, a G in octave 8.
    struct NoteCase
    {
        int32_t key;
        const char* name;
    } notes[] = {{60, "C3"}, {61, "C#3"}, {0, "C-2"}, {127, "G8"}, {13, "C#-1"}};
    for (const auto& c : notes)
        EXPECT_STREQ(UsfImportAdv::noteName(c.key, buffer), c.name) << c.key;
    // Halves are rounded away from zero on both sides, and values beyond the 32-bit range end at
    // its limit.
    EXPECT_EQ(UsfImportAdv::roundToInt(2.5), 3);
    EXPECT_EQ(UsfImportAdv::roundToInt(-2.5), -3);
    EXPECT_EQ(UsfImportAdv::roundToInt(0.49), 0);
    EXPECT_EQ(UsfImportAdv::roundToInt(1e20), 2147483647);
    // The upper bound comes first and the lower one second. If they are crossed, as in the third
    // call, the lower bound wins and 0.5 becomes 1.
    EXPECT_FLOAT_EQ(UsfImportAdv::clampValue(1, 0, 1.5f), 1.0f);
    EXPECT_FLOAT_EQ(UsfImportAdv::clampValue(1, 0, -0.2f), 0.0f);
    EXPECT_FLOAT_EQ(UsfImportAdv::clampValue(0, 1, 0.5f), 1.0f);
    // Decibels become a factor by 10 to the power of dB / 20; -6 gives about 0.501.
    EXPECT_FLOAT_EQ(UsfImportAdv::dbToGain(-6.0f), 0.50118723f);
}

TEST(UsfSourceTools, LengthTextsAndSavedPositions)
{
    UsfAdvOver tool(std::string("\x03" "abcdefg" "\x20" "xy", 11));
    char text[8];
    // The 8 is the size of the whole field: a length byte and seven characters, of which three
    // count. The position moves past all 8 bytes, not just past the text.
    ASSERT_TRUE(tool.readLengthText(text, 8));
    EXPECT_STREQ(text, "abc");
    tool.savePosition();
    // The length byte says 32, but a field of 3 has room for two characters, so the length is held
    // to that.
    ASSERT_TRUE(tool.readLengthText(text, 3));
    EXPECT_STREQ(text, "xy");
    // Going back to 8 returns to the length byte; skipping that one byte then leads to the 'x'.
    tool.restorePosition();
    EXPECT_EQ(tool.tellSource(), 8);
    tool.skipSource(1);
    EXPECT_EQ(tool.tellSource(), 9);
    char byte;
    ASSERT_TRUE(tool.readSource(&byte, 1, 1));
    EXPECT_EQ(byte, 'x');
}

} // namespace

namespace {

using UsfAdvLog = UsfLogTest;

TEST_F(UsfAdvLog, BankDumpShowsProgramsVoicesAndFolders)
{
    {
        UsfAdvOver tool;
        ASSERT_TRUE(UsfLog::open("import.log", false));
        UsfBank bank;
        bank.setName("Kit");
        UsfFolder* folder = bank.newFolder("Drums", nullptr);
        UsfSamp* kick = folder->newSample("Kick");
        kick->channels = 1;
        UsfProg* program = bank.newProgram("Program");
        // The group gets no name on purpose, to bring out the "[No name]" line in the log.
        UsfProg* group = program->newChild(nullptr);
        group->newChild("Zone")->makeVoice()->addSample(kick);
        EXPECT_EQ(tool.logBank(&bank), 1);
    }
    std::string stars40(40, '*');
    std::string stars50(50, '*');
    // Levels are indented by four blanks, and a voice by two more than its zone. The voice line
    // shows the name of its sample, which is listed again under its folder after the programs.
    EXPECT_EQ(body(), stars40 + "\r\n* UsfBank: Kit\r\n" + stars40 + "\r\n[Program]\r\n    [No name]\r\n" +
                          "        [Zone]\r\n          Voice: Kick\r\n" + stars50 + "\r\n* Drums\r\n" + stars50 +
                          "\r\n[Kick]\r\n");
}

} // namespace
