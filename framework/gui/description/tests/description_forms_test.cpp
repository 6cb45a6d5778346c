// The written text form and the binary node records.
#include "platform/sys/tests/childwait.h"
#include "description_test_support.h"

#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufont.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

using DescriptionForms = DescriptionTest;

// A description with every non-view node class and some views. Its texts
// avoid the characters the writer escapes with its own entity names.
const char kFullSkin[] = "<skin>\n"
                         "<header>\n"
                         " <info name=\"Skin-Name\" value=\"Fixture\"/>\n"
                         " <include file=\"parts\\more.xml\" condition=\"NOT Never\"/>\n"
                         " <translations file=\"lang.xml\"/>\n"
                         " <bitmap name=\"Preview-Bitmap\" path=\"preview.png\"/>\n"
                         "</header>\n"
                         "<resources>\n"
                         " <bitmap name=\"knob\" path=\"img\\knob.png\" mask=\"#FF00FF\" alpha=\"#80\"/>\n"
                         " <filmstrip name=\"strip\" path=\"knob\" framecount=\"8\" defaultframe=\"2\" "
                         "framealign=\"horizontal\" interval=\"40\"/>\n"
                         " <dbitmap name=\"frame\" path=\"knob\" style=\"hrepeat\" center=\"2,2,4,4\"/>\n"
                         " <themebitmap name=\"themed\" path=\"knob\" group=\"blue\"/>\n"
                         " <section name=\"part\" path=\"knob\" rect=\"0,0,4,4\" data=\"reference\"/>\n"
                         " <collection name=\"set\"><bitmap name=\"one\" path=\"1.png\"/>"
                         "<bitmap name=\"two\" path=\"2.png\"/></collection>\n"
                         " <cursor name=\"pointer\" path=\"c.cur\"/>\n"
                         " <animation name=\"spin\" mode=\"repeat\" bitmap=\"strip\" class=\"filmstrip\"/>\n"
                         " <bitmapfont name=\"digits\" bitmap=\"knob\" chars=\"standard\" charwidth=\"a=5,\" "
                         "columns=\"16\" givenwidth=\"7\" fallback=\"face:Helvetica|size:9\"/>\n"
                         " <shape name=\"outline\"><area bitmap=\"knob\" offset=\"3,4\" attach=\"left|top\"/></shape>\n"
                         " <preset name=\"init\" path=\"init.xml\" data=\"Program\" flags=\"temporary\"/>\n"
                         "</resources>\n"
                         "<scheme>\n"
                         " <color name=\"buttonface\" value=\"#203040\"/>\n"
                         " <size name=\"margin\" value=\"7\"/>\n"
                         " <font name=\"smallfont\" face=\"Helvetica, Times\" size=\"9\" style=\"bold|italic\" "
                         "mode=\"opaque\" color=\"#010203\"/>\n"
                         "</scheme>\n"
                         "<definitions><define name=\"rowheight\" value=\"18\"/></definitions>\n"
                         "<scripts><script name=\"onLoad\">run(1);\n</script></scripts>\n"
                         "<template name=\"main\" size=\"0,0,300,200\" title=\"Main\">\n"
                         " <row title=\"Row\" width=\"10\" height=\"11\" margin=\"2\" spacing=\"3\" attach=\"all\" "
                         "style=\"clip|table\"><col/></row>\n"
                         " <font name=\"f\" face=\"Courier\"><view name=\"inner\" size=\"1,2,3,4\" attach=\"right\" "
                         "tip=\"A tip\" cursor=\"hand\" focus=\"no\"/></font>\n"
                         " <variant condition=\"Wide\"><controller name=\"sub\"><property name=\"p\" value=\"v\"/>"
                         "</controller></variant>\n"
                         " <for variable=\"ii\" range=\"0,3\" offset=\"0,20\" step=\"1\" condition=\"X\">"
                         "<set condition=\"Sym\"><mutable name=\"m\" variable=\"aa|bb\" setting=\"1|2\"/></set></for>\n"
                         " <columns name=\"cols\"><column name=\"c1\"/></columns>\n"
                         "</template>\n"
                         "<template name=\"aside\"/>\n"
                         "</skin>\n";

// Reduces a text to the dump of its tree, so two descriptions can be compared as strings. A text
// that fails to read gives an empty string, which no real dump equals.
std::string describe(const std::string& text)
{
    DescriptionRead r(text, nullptr, true);
    EXPECT_TRUE(r.ok) << r.error << " " << r.errorLine;
    return r.ok ? descriptionDump(r.description) : std::string();
}

std::string writtenText(UIDescription* d)
{
    FMemoryStream out;
    EXPECT_TRUE(d->writeXml(&out, nullptr));
    // The stream may have no buffer if nothing was written, and a string must not be built from a
    // null pointer. The bytes are copied, as the stream ends with this function.
    return std::string(out.getData() ? out.getData() : "", size_t(out.getSize()));
}

TEST_F(DescriptionForms, WrittenTextReadsBackToTheSameTree)
{
    DescriptionRead r(kFullSkin);
    ASSERT_TRUE(r.ok) << r.error << " " << r.errorLine;
    // Dumped before writing, so the comparison is with the tree as it was read.
    std::string first = descriptionDump(r.description);
    std::string text = writtenText(r.description);
    EXPECT_EQ(describe(text), first);
    // Templates stand at the top, each followed by one more CR; no "templates" element.
    EXPECT_EQ(text.find("<templates"), std::string::npos);
    EXPECT_NE(text.find("</template>\r\n\r\r"), std::string::npos);
    // "aside" comes out ahead of "main" although the source has them the other way round, so the
    // written order is not the source order.
    EXPECT_NE(text.find("<template name=\"aside\"/>\r\n\r<template name=\"main\""), std::string::npos) << text;
    // The script body gains a tab indent and CR LF line ends in the file; the dump comparison
    // above shows that reading takes them off again.
    EXPECT_NE(text.find("\t<script name=\"onLoad\">\r\n\t\trun(1);\r\n\t</script>"), std::string::npos) << text;
    EXPECT_NE(text.find("path=\"img\\knob.png\""), std::string::npos);
}

TEST_F(DescriptionForms, WrittenTextIsWellFormedInsideOneSkinElement)
{
    // A non-zero status means the tool was not found, and the test is skipped rather than failed.
    if (childwait::shell("which xmllint > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    DescriptionRead r(kFullSkin);
    ASSERT_TRUE(r.ok);
    // The writer puts header, resources and templates side by side at the top, while XML allows
    // one root element, so the test adds it.
    std::string wrapped = "<skin>\n" + writtenText(r.description) + "</skin>\n";
    // This has to be a writable array: mkstemp replaces the X characters with the name it picked.
    char name[] = "/tmp/brisel-skin-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // The descriptor served only to create the file; the stream below opens it again by name.
    close(fd);
    // Binary mode keeps the CR LF pairs as written. The unnamed stream closes at the end of this
    // statement, so the file is complete before xmllint reads it.
    std::ofstream(name, std::ios::binary) << wrapped;
    std::string command = std::string("xmllint --noout ") + name + " 2>&1";
    // Not an assert, so that the file is removed even when the check fails.
    EXPECT_EQ(childwait::shell(command), 0);
    std::remove(name);
    // The reader accepts the wrapped text as well.
    EXPECT_EQ(describe(wrapped), descriptionDump(r.description));
}

TEST_F(DescriptionForms, NodesRoundTripThroughTheBinaryForm)
{
    DescriptionRead r(kFullSkin);
    ASSERT_TRUE(r.ok);
    // A loaded bitmap travels with its node.
    auto* knob = r.description->findBitmapNode("knob");
    // A small 3 by 2 bitmap stands in for the image file; its width is looked for again in the
    // copy.
    auto* pixels = new UDIBitmap(UPoint(3, 2));
    pixels->setPixel(1, 1, 0xFF112233u);
    knob->setBitmap(pixels);

    FMemoryStream stream;
    ASSERT_TRUE(UIDescription::writeNodeRecord(stream, r.description->getRoot()));
    // The same stream is written and then read, so it has to go back to its start first.
    stream.rewind();
    FTagNode* copy = UIDescription::readNodeRecord(stream);
    ASSERT_NE(copy, nullptr);
    std::string before;
    std::string after;
    descriptionDump(r.description->getRoot(), before);
    descriptionDump(copy, after);
    // Fields the binary form does not keep: include and translations
    // conditions, loop and mutable fields, frame attach and title.
    // conditions, loop and mutable fields, frame attach and title, the
    // no-focus mark.
    struct Change
    {
        const char* was;
        const char* becomes;
    } changes[] = {
        { " condition=NOT Never", "" }, { " range=0,3", " range=0,0" }, { " offset=0,20", " offset=0,0" },
        { " condition=X", "" },         { " variable=aa|bb", "" },      { " setting=1|2", "" },
        { " attach=all", "" },          { " title=Row", "" },           { " focus=no", "" },
    };
    // The expected dump is made by editing the original one: each lost field is replaced by its
    // default or removed. Only the first match is changed, and the assert catches an entry that no
    // longer occurs in the skin.
    for (const Change& c : changes) {
        size_t at = before.find(c.was);
        ASSERT_NE(at, std::string::npos) << c.was;
        before.replace(at, std::strlen(c.was), c.becomes);
    }
    EXPECT_EQ(after, before);

    // The record was written from the root, so the copy is the skin node and its resources can be
    // reached from it.
    auto* skin = static_cast<FSkinNode*>(copy);
    FTagNode* res = skin->getResources();
    auto* knobCopy = static_cast<FBitmapNode*>(res->findChild("knob", FBitmapNode::kType, false));
    ASSERT_NE(knobCopy, nullptr);
    auto* back = cmCast<UDIBitmap>(static_cast<CmObject*>(knobCopy->bitmap));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getWidth(), 3);
    // The node "knob" declares a mask colour, and the bitmap read back has to report a transparent
    // one.
    EXPECT_TRUE(back->hasTransparentColor());
    // The tree that was read belongs to the caller, children included.
    delete copy;
}

// These nodes are put together by hand, since reading a skin text would not produce them. The root
// is a plain tag node, which shows that a record can start from something other than a skin.
TEST_F(DescriptionForms, NodesTheReaderDoesNotPlaceRoundTripToo)
{
    FTagNode root;
    root.addChild(new FCommentNode("a remark"));
    UIAttributes res;
    res.setAttribute("name", "raw");
    res.setAttribute("path", "data\\raw.bin");
    auto* resNode = new FResNode;
    // Attributes go through the same call the nodes use for parsed text, so the fields are filled
    // from strings.
    resNode->readAttributes(res);
    root.addChild(resNode);
    auto* settings = new FCustomSettingsNode;
    settings->setName("layout");
    settings->addChild(new FCustomItemNode);
    settings->addChild(new FCustomGroupNode);
    root.addChild(settings);
    UIAttributes frame;
    frame.setAttribute("width", "5");
    frame.setAttribute("margin", "1");
    frame.setAttribute("spacing", "2");
    frame.setAttribute("style", "wordwrap|equalsize");
    auto* frameNode = new FFrameNode;
    frameNode->readAttributes(frame);
    root.addChild(frameNode);
    FMemoryStream stream;
    ASSERT_TRUE(UIDescription::writeNodeRecord(stream, &root));
    stream.rewind();
    FTagNode* copy = UIDescription::readNodeRecord(stream);
    ASSERT_NE(copy, nullptr);
    std::string before;
    std::string after;
    descriptionDump(&root, before);
    descriptionDump(copy, after);
    EXPECT_EQ(after, before);
    EXPECT_NE(after.find("res name=raw path=data\\raw.bin"), std::string::npos) << after;
    // No height was set, so it appears as 0, while the two styles come back by name.
    EXPECT_NE(after.find("frame width=5 height=0 margin=1 spacing=2 style=wordwrap|equalsize"), std::string::npos)
        << after;
    delete copy;
}

TEST_F(DescriptionForms, DamagedRecordsFailWhole)
{
    // Lays out the start of a node record by hand: marker, type, name, a second text left null,
    // then the number of children. The caller rewinds the stream before reading and releases it
    // afterwards.
    auto record = [](int32_t type, int32_t children) {
        auto* s = new FMemoryStream;
        s->writeInt32(UIDescription::kNodeMarker);
        s->writeInt32(type);
        s->writeString("n");
        s->writeString(nullptr);
        s->writeInt32(children);
        return s;
    };
    // The rest of the record is in order, so the type number is the only thing that varies; each
    // of these must give null.
    for (int32_t type : { 16, 24, 25, 93, 1000, -1 }) {
        FMemoryStream* s = record(type, 0);
        s->rewind();
        EXPECT_EQ(UIDescription::readNodeRecord(*s), nullptr) << type;
        s->release();
    }
    // Three children promised, the second with a wrong marker.
    FMemoryStream* s = record(FTagNode::kType, 3);
    FTagNode child;
    UIDescription::writeNodeRecord(*s, &child);
    s->writeInt32(0x12345678);
    UIDescription::writeNodeRecord(*s, &child);
    s->rewind();
    EXPECT_EQ(UIDescription::readNodeRecord(*s), nullptr);
    s->release();
    // A text longer than the form allows fails the body.
    FMemoryStream big;
    big.writeInt32(UIDescription::kNodeMarker);
    big.writeInt32(0);
    // A length written by hand where the name belongs. The 60000 characters do follow, so the name
    // itself is not cut short.
    big.writeInt32(60000);
    std::string filler(60000, 'x');
    big.writeRaw(filler.data(), int64_t(filler.size()));
    big.rewind();
    EXPECT_EQ(UIDescription::readNodeRecord(big), nullptr);
}

} // namespace

TEST_F(DescriptionForms, BitmapFontTakesItsFallbackFont)
{
    DescriptionRead r(kFullSkin);
    ASSERT_TRUE(r.ok);
    // "digits" takes its glyphs from "knob", so the pixels must be set before the font is asked
    // for. A width of 160 over the node's 16 columns gives 10 pixels for each.
    r.description->findBitmapNode("knob")->setBitmap(new UDIBitmap(UPoint(160, 12)));
    UBitmapFont* font = r.description->getBitmapFont("digits");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->getFallbackFont(), nullptr);
    // The 9 comes from "size:9" in the font's fallback attribute.
    EXPECT_EQ(font->getFallbackFont()->getSize(), 9);
    // Asked again, the kept font answers.
    EXPECT_EQ(r.description->getBitmapFont("digits"), font);
}
