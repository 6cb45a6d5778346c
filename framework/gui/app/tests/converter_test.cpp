/*
 * Registers file filters, which turn objects into bytes and back, and object filters, which turn
 * one class into another, and checks which of them a converter picks for a class and file type.
 * The fixture's converter becomes the global one, so the data package and clipboard tests depend
 * on it without passing it along. Streams have one position for writing and reading, so a test
 * rewinds before it reads back. Texts, paths and converted results are reference counted, and a
 * test releases those it holds on the heap.
 */
#include "app_test_support.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/files/furlpathfilters.h"
#include "framework/gui/app/uclipboard.h"
#include "framework/gui/app/uconverter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The explicit size keeps zero bytes in the result; a string built from the pointer alone would
// stop at the first one.
std::string converterBytes(FMemoryStream& stream)
{
    return std::string(stream.getData(), size_t(stream.getSize()));
}

// A text stream of the given bytes, read from the start.
FMemoryStream* converterTextStream(const std::string& bytes)
{
    auto* stream = new FMemoryStream;
    stream->setFileType(UConverter::getTextFileType());
    stream->writeRaw(bytes.data(), int64_t(bytes.size()));
    stream->rewind();
    return stream;
}

// Converts texts to paths; answers null when told to.
class ConverterTextToPath : public UObjectFilter
{
public:
    // The counter is held by reference, so a test can read it after the filter has gone to the
    // converter, and it must live as long as the filter may be called.
    ConverterTextToPath(bool answers, int32_t& calls)
        : UObjectFilter("CmString", "FNPath")
        , answers(answers)
        , calls(calls)
    {
    }
    bool canConvert(CmObject*) const override { return true; }
    CmObject* convert(CmObject* object) const override
    {
        ++calls;
        // The unchecked cast relies on being called only with the source class named in the
        // constructor.
        return answers ? new FNPath(static_cast<CmString*>(object)->text(), FPath::kFile) : nullptr;
    }
    bool answers;
    int32_t& calls;
};

class ConverterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        converter.addFileFilter(new UTextFilter);
        converter.addObjectFilter(new PathToUrlFilter);
    }
    // Declared before the converter, so it is built first and destroyed last.
    AppTestEnvironment environment;
    UConverter converter;
};

TEST_F(ConverterFixture, TheTextFilterWritesTheBytesAndAZeroAndReadsThemBack)
{
    ASSERT_EQ(gConverter, &converter) << "the last converter built is the global one";
    CmString abc("abc");
    FMemoryStream out;
    out.setFileType(UConverter::getTextFileType());
    ASSERT_TRUE(converter.writeObject(&abc, &out));
    // The length of 4 takes the closing zero into the expected bytes.
    EXPECT_EQ(converterBytes(out), std::string("abc\0", 4));

    CmString empty("");
    FMemoryStream zero;
    zero.setFileType(UConverter::getTextFileType());
    ASSERT_TRUE(converter.writeObject(&empty, &zero));
    EXPECT_EQ(converterBytes(zero), std::string("\0", 1));

    // Writing left the position after the zero, so without the rewind the read would start at the
    // end. The zero ends the text and does not become part of it.
    out.rewind();
    CmObject* back = converter.readObject(&out, "CmString");
    ASSERT_NE(cmCast<CmString>(back), nullptr);
    EXPECT_STREQ(cmCast<CmString>(back)->text(), "abc");
    back->release();
}

// A zero cuts only the chunk it falls in, and reading goes on with the next. With the zero at 300
// the first chunk gives 255 bytes, the second starts at 255 and gives 45, and the third gives 90:
// 390 in all, or 395 with the five already in the text.
TEST_F(ConverterFixture, ReadingAppendsChunksOf255BytesEachCutAtAZero)
{
    struct Case
    {
        size_t zeroAt; // 600: none
        size_t expected;
    };
    // 255 + 255 + 90 bytes; a zero ends what its chunk gives.
    const Case cases[] = { { 600, 600 }, { 10, 10 + 255 + 90 }, { 300, 255 + 45 + 90 }, { 599, 255 + 255 + 89 } };
    for (const Case& c : cases) {
        std::string bytes(600, 'x');
        if (c.zeroAt < bytes.size())
            bytes[c.zeroAt] = 0;
        FMemoryStream* stream = converterTextStream(bytes);
        CmString text("kept:");
        UTextFilter filter(stream);
        EXPECT_TRUE(filter.read(&text)) << c.zeroAt;
        EXPECT_EQ(size_t(text.length()), 5 + c.expected) << c.zeroAt;
        EXPECT_EQ(std::string(text.text(), 5), "kept:");
        stream->release();
    }
}

TEST_F(ConverterFixture, FiltersRefuseOtherClassesAndAStreamBeyondTheBound)
{
    UTextFilter filter;
    FNPath path("/tmp/a", FPath::kFile);
    FMemoryStream* stream = converterTextStream("abc");
    filter.setStream(stream);
    EXPECT_FALSE(filter.read(&path));
    EXPECT_FALSE(filter.write(&path));
    EXPECT_FALSE(converter.canWrite(&path, &UConverter::getTextFileType()));
    stream->release();

    // One byte over the bound is enough to have the whole read refused.
    std::string bytes(size_t(UTextFilter::kMaxReadBytes) + 1, 'y');
    FMemoryStream big(bytes.data(), int32_t(bytes.size()));
    big.setFileType(UConverter::getTextFileType());
    CmString text;
    filter.setStream(&big);
    EXPECT_FALSE(filter.read(&text));
}

TEST_F(ConverterFixture, TextFileIsListedOnceWithTwoTextFilters)
{
    // The fixture has already added a text filter, so two now offer the same file type; the list
    // must still hold one entry.
    converter.addFileFilter(new UTextFilter);
    CmString text("t");
    CmLinkedList* types = converter.getWriteFileTypes(&text);
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->getCount(), 1);
    EXPECT_STREQ(static_cast<FFileType*>(types->at(0))->getName(), "Text File");
    EXPECT_EQ(static_cast<FFileType*>(types->at(0))->getMacType(), UConverter::getTextFileType().getMacType());
    types->release();
    FNPath path("/tmp/a", FPath::kFile);
    // A class that no file filter writes gets null, not an empty list.
    EXPECT_EQ(converter.getWriteFileTypes(&path), nullptr);
}

TEST_F(ConverterFixture, AReadOfAClassTheRegistryCannotMakeLeavesTheStreamAlone)
{
    FMemoryStream* stream = converterTextStream("abc");
    EXPECT_EQ(converter.readObject(stream, "NoSuchClass"), nullptr);
    // The failed read consumed nothing, so the same stream can serve another attempt.
    EXPECT_EQ(stream->tell(), 0);
    EXPECT_EQ(converter.readObject(stream, "FNPath"), nullptr) << "no filter reads paths";
    EXPECT_TRUE(converter.canRead(UConverter::getTextFileType(), "CmString"));
    EXPECT_FALSE(converter.canRead(UConverter::getTextFileType(), "FNPath"));
    stream->release();
}

TEST_F(ConverterFixture, ConvertTriesTheNextFilterAfterANullAnswerAndTestsTheSourceExactly)
{
    int32_t refusing = 0, answering = 0;
    converter.addObjectFilter(new ConverterTextToPath(false, refusing));
    converter.addObjectFilter(new ConverterTextToPath(true, answering));
    CmString text("/tmp/x");
    // The request names FPath although the filters declare FNPath as their target, so a filter
    // also serves a request for a base class of what it makes. Each counter ends at 1: the null
    // answer moved the search on, and the first object ended it.
    CmObject* path = converter.convert(&text, "FPath");
    ASSERT_NE(cmCast<FNPath>(path), nullptr);
    EXPECT_EQ(refusing, 1);
    EXPECT_EQ(answering, 1);
    path->release();

    CmStringWithId sub("/tmp/y");
    EXPECT_EQ(converter.convert(&sub, "FNPath"), nullptr) << "a subclass of the source is not converted";
    EXPECT_EQ(converter.convert(nullptr, "FNPath"), nullptr);
    EXPECT_EQ(converter.convert(&text, "UView"), nullptr);
}

TEST_F(ConverterFixture, APackagedPathAnswersAsAUrlThroughTheConverter)
{
    PathToUrlFilter filter;
    EXPECT_TRUE(filter.isKindOf("UObjectFilter"));
    EXPECT_STREQ(filter.getSourceClass(), "FNPath");
    EXPECT_STREQ(filter.getTargetClass(), "FUrl");

    UDataPackage package;
    auto* path = new FNPath("/tmp/a b.wav", FPath::kFile);
    package.add(path);
    path->release();
    // getItem gives only what is stored, while canConvert and getItemAs also go through the
    // converter. The URL is therefore a new object that the caller has to release.
    EXPECT_EQ(package.getItem(0, "FUrl"), nullptr);
    EXPECT_TRUE(package.canConvert(0, "FUrl"));
    CmObject* url = package.getItemAs(0, "FUrl");
    ASSERT_NE(cmCast<FUrl>(url), nullptr);
    EXPECT_STREQ(cmCast<FUrl>(url)->getProtocol().text(), "file");
    url->release();
    EXPECT_FALSE(package.canConvert(0, "CmString"));

    package.resolvePaths();
    EXPECT_NE(package.getItem(0, "FUrl"), nullptr) << "a path the converter turns into an object is replaced";
}

TEST_F(ConverterFixture, AFailedExportTellsTheUserAndRemovesTheFile)
{
    class ThrowingFilter : public UTextFilter
    {
    public:
        // Throws an int, so the export has to cope with more than exceptions derived from a
        // standard class.
        bool write(CmObject*) override { throw 1; }
    };
    std::string file = environment.home + "/out.txt";
    FNPath path(file.c_str(), FPath::kFile);
    CmString text("abc");
    UTextFilter good;
    // The good export puts the file there first, so that its absence after the bad one shows a
    // removal.
    EXPECT_TRUE(good.exportObject(&text, &path));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("abc\0", 4));

    ThrowingFilter bad;
    // The answer is queued beforehand because the alert comes up inside exportObject.
    platform::dialogs::script::answerButton(0);
    EXPECT_FALSE(bad.exportObject(&text, &path));
    EXPECT_FALSE(std::filesystem::exists(file));
    auto asked = platform::dialogs::script::asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().alert.message, "Could not export out.txt");
}

class Clipboard : public ConverterFixture
{
protected:
    // Asks the backend and not gClipboard, which shows the text other programs would get.
    std::string systemText() { return platform::ui::backend().getClipboardText(); }
};

TEST_F(Clipboard, TwoTextsInOneCopyLeaveTheSecondOnTheSystemClipboard)
{
    gClipboard->removeAll();
    auto* one = new CmString("first");
    auto* two = new CmString("second");
    EXPECT_TRUE(gClipboard->add(one));
    EXPECT_TRUE(gClipboard->add(two));
    EXPECT_EQ(systemText(), "second");
    EXPECT_EQ(gClipboard->getCount(), 2);
    // Both objects stay in the clipboard, in the order added, although the system side holds just
    // the later text.
    EXPECT_EQ(gClipboard->getItem(0, "CmString"), one);
    one->release();
    two->release();

    gClipboard->removeAll();
    EXPECT_EQ(gClipboard->getCount(), 0);
    EXPECT_EQ(systemText(), "");
}

TEST_F(Clipboard, AnObjectWithoutATextFormLeavesTheSystemClipboardEmpty)
{
    auto* text = new CmString("before");
    gClipboard->add(text);
    text->release();
    ASSERT_EQ(systemText(), "before");
    gClipboard->removeAll();
    auto* path = new FNPath("/tmp/a", FPath::kFile);
    // The add succeeds and the path counts as an item inside the program, even though the system
    // clipboard gets no text for it.
    EXPECT_TRUE(gClipboard->add(path));
    path->release();
    EXPECT_EQ(systemText(), "");
    EXPECT_EQ(gClipboard->getCount(), 1);
    gClipboard->removeAll();
}

TEST_F(Clipboard, EightBitTextReachesTheSystemClipboardAsUtf8)
{
    gClipboard->removeAll();
    auto* text = new CmString("caf\x8e");
    gClipboard->add(text);
    text->release();
    // The single byte 8E, é in the framework's encoding, becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ(systemText(), "caf\xc3\xa9");
    gClipboard->removeAll();
}

} // namespace
