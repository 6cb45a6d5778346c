// The skin text reader: placement by section, skipped and refused tags,
// variants, script text, comments, and the value syntaxes of attributes.
#include "description_test_support.h"

#include <cstring>

namespace {

using DescriptionReader = DescriptionTest;

TEST_F(DescriptionReader, SectionsPlaceTheirNodes)
{
    // One text passes through all the section kinds, so the checks below show where each node ends
    // up. The second template stands after the closing skin tag: a text may hold more than one
    // outermost element.
    DescriptionRead r("<skin>\n"
                      " <header><info name=\"Skin-Name\" value=\"Ours\"/><include file=\"a\\b.xml\"/></header>\n"
                      " <resources>\n"
                      "  <bitmap name=\"b\" path=\"b.png\"><section name=\"inner\" path=\"b\" rect=\"0,0,2,2\"/></bitmap>\n"
                      "  <bitmap name=\"a\" path=\"a.png\"/>\n"
                      "  <shape name=\"s\"><area bitmap=\"a\" attach=\"all\"/></shape>\n"
                      "  <area bitmap=\"lost\"/>\n"
                      " </resources>\n"
                      " <scheme><color name=\"buttonface\" value=\"#102030\"/></scheme>\n"
                      " <definitions><define name=\"rowheight\" value=\"#10\"/></definitions>\n"
                      " <scripts><script name=\"onLoad\">\n\t\tx &lt; 1;\n\t\ty();\n</script></scripts>\n"
                      " <templates><template name=\"main\"><view name=\"v\"/></template></templates>\n"
                      "</skin>\n"
                      "<template name=\"other\"/>\n");
    ASSERT_TRUE(r.ok) << r.error << " " << r.errorLine;
    UIDescription* d = r.description;
    FTypes::String text;
    EXPECT_TRUE(d->getHeaderInfo("Skin-Name", text));
    EXPECT_STREQ(text.text(), "Ours");
    // Sorted by name; the section stays inside its bitmap.
    FTagNode* res = r.resources();
    // Four elements stand directly in the resources but three nodes come out. The area outside a
    // shape is dropped without an error, and reading goes on after it.
    ASSERT_EQ(res->getChildCount(), 3);
    EXPECT_STREQ(res->getChild(0)->getName(), "a");
    EXPECT_STREQ(res->getChild(1)->getName(), "b");
    EXPECT_EQ(res->getChild(1)->getChildCount(), 1);
    EXPECT_EQ(res->getChild(2)->getType(), FShapeNode::kType);
    // The cast is unchecked and relies on the area being the shape's first child. The word "all"
    // sets the four attach bits together, 0xF00.
    EXPECT_EQ(static_cast<FAreaNode*>(res->getChild(2)->getChild(0))->attach, 0xF00);
    int32_t defined = 0;
    EXPECT_TRUE(d->getDefine("rowheight", defined));
    // A leading # makes the number hexadecimal: "#10" is 16, not 10.
    EXPECT_EQ(defined, 16);
    UColor color;
    EXPECT_TRUE(d->getColor("buttonface", color));
    EXPECT_EQ(color.getRGB(), 0x102030u);
    FScriptNode* script = d->findScriptNode("onLoad");
    ASSERT_NE(script, nullptr);
    // Script text is cleaned as it is read: the line break after the opening tag goes, the two
    // tabs of indentation are taken off both lines, and &lt; becomes <. The break after the last
    // statement stays.
    EXPECT_STREQ(script->getText(), "x < 1;\ny();\n");
    EXPECT_NE(d->findTemplate("main"), nullptr);
    EXPECT_NE(d->findTemplate("other"), nullptr);
    // The include's path is read with slashes.
    EXPECT_STREQ(d->getRoot()->getHeader()->getChild(1)->getName(), "a/b.xml");
}

TEST_F(DescriptionReader, MisplacedTagsStopWithTheirLine)
{
    struct Case
    {
        const char* text;
        const char* line;
    } cases[] = {
        { "<skin>\n<templates>\n\n<view name=\"x\"/>\n</templates></skin>", "Line 4" },
        { "<skin>\n<resources>\n<comment comment=\"no\"/>\n</resources></skin>", "Line 3" },
        { "<resources>\n<color name=\"c\"/>\n</resources>", "Line 2" },
        { "<header>\n<variant condition=\"MAC\"/>\n</header>", "Line 2" },
        { "<skin><unknown/></skin>", "Line 1" },
    };
    for (const Case& c : cases) {
        DescriptionRead r(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        // Message and line are kept apart in the result, and the message is the same whichever tag
        // was refused.
        EXPECT_EQ(r.error, "Unexpected Tag!") << c.text;
        EXPECT_EQ(r.errorLine, c.line) << c.text;
    }
}

TEST_F(DescriptionReader, FrameFailsEverywhereWhileRowAndColPassInTemplates)
{
    // The sections are read as outermost tags here, with no skin around them, and must refuse the
    // frame all the same.
    for (const char* section : { "header", "resources", "scheme", "scripts", "definitions" }) {
        std::string text = std::string("<") + section + "><frame/></" + section + ">";
        EXPECT_FALSE(DescriptionRead(text).ok) << section;
    }
    EXPECT_FALSE(DescriptionRead("<template name=\"t\"><frame/></template>").ok);
    DescriptionRead r("<template name=\"t\"><row title=\"r\"><col/></row></template>");
    ASSERT_TRUE(r.ok);
    FTagNode* t = r.description->findTemplate("t");
    // The row is the template's one child and the column hangs below the row, so nesting in the
    // text becomes nesting in the tree.
    ASSERT_EQ(t->getChildCount(), 1);
    EXPECT_EQ(t->getChild(0)->getType(), FFrameRowNode::kType);
    EXPECT_EQ(t->getChild(0)->getChild(0)->getType(), FFrameColNode::kType);
}

TEST_F(DescriptionReader, UnknownTagsAreSkippedWithTheirContent)
{
    // Five ways to leave no node and still read on: a section name in another case, a bitmap
    // inside a brush, an unknown tag with a view in it, a bitmap without a path, and a filmstrip
    // without a frame count. The bitmap z comes last to show that reading recovered after each of
    // them.
    DescriptionRead r("<skin><Resources><bitmap name=\"x\" path=\"x.png\"/></Resources>"
                      "<resources><brush><bitmap name=\"y\" path=\"y.png\"/></brush>"
                      "<mystery><view/></mystery><bitmap name=\"nopath\"/><filmstrip name=\"f\" path=\"f.png\"/>"
                      "<bitmap name=\"z\" path=\"z.png\"/></resources></skin>");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.resources()->getChildCount(), 1);
    EXPECT_STREQ(r.resources()->getChild(0)->getName(), "z");
}

TEST_F(DescriptionReader, VariantsDecideWhileReadingOutsideTemplates)
{
    // The two conditions exclude each other, so with a builder exactly one of the bitmaps w and n
    // is read. The block in the template has a condition too, but its node is kept whatever the
    // answer.
    const char* text = "<resources><variant condition=\"Wide\"><bitmap name=\"w\" path=\"w.png\"/></variant>"
                       "<variant condition=\"NOT Wide\"><bitmap name=\"n\" path=\"n.png\"/></variant></resources>"
                       "<template name=\"t\"><variant condition=\"Wide\"><view name=\"v\"/></variant></template>";
    UIWizard wizard;
    {
        DescriptionRead r(text, &wizard);
        ASSERT_TRUE(r.ok);
        // Wide is not defined yet, so "NOT Wide" holds and n is taken. The bitmap becomes a direct
        // child of the resources; the variant around it leaves no node.
        ASSERT_EQ(r.resources()->getChildCount(), 1);
        EXPECT_STREQ(r.resources()->getChild(0)->getName(), "n");
        // In a template the variant stays for the builder.
        FTagNode* v = r.description->findTemplate("t")->getChild(0);
        EXPECT_EQ(v->getType(), FVariantNode::kType);
        EXPECT_EQ(v->getChildCount(), 1);
    }
    // The define has to come before the text is read again: outside templates the choice is made
    // during reading, and a tree already built does not change.
    wizard.define("Wide");
    DescriptionRead r(text, &wizard);
    ASSERT_EQ(r.resources()->getChildCount(), 1);
    EXPECT_STREQ(r.resources()->getChild(0)->getName(), "w");
    // Without a context every block is taken.
    DescriptionRead all(text);
    EXPECT_EQ(all.resources()->getChildCount(), 2);
}

TEST_F(DescriptionReader, CommentsBecomeNodesOnlyWhenKept)
{
    const char* text = "<!-- top --><resources><!-- in resources --></resources>";
    DescriptionRead dropped(text);
    EXPECT_EQ(dropped.resources()->getChildCount(), 0);
    // The option is a global flag looked at while reading, so it must be set before the second
    // read. The tree read before it stays without comments.
    gDescriptionOptions |= kDescriptionKeepComments;
    DescriptionRead kept(text);
    ASSERT_TRUE(kept.ok);
    ASSERT_EQ(kept.resources()->getChildCount(), 1);
    EXPECT_EQ(kept.resources()->getChild(0)->getType(), FCommentNode::kType);
    // The node carries the comment's text as its name. A substring is looked for, so the blanks
    // around the words are left open.
    EXPECT_NE(std::strstr(kept.resources()->getChild(0)->getName(), "in resources"), nullptr);
}

TEST_F(DescriptionReader, ResourceFieldsAndValidity)
{
    // Valid and invalid entries are mixed in one text. An invalid one is left out of the tree
    // while the read as a whole still succeeds, so its absence shows up in the lookups and not in
    // r.ok.
    DescriptionRead r("<resources>"
                      "<filmstrip name=\"zero\" path=\"f.png\" framecount=\"0\"/>"
                      "<filmstrip name=\"f\" path=\"f.png\" framecount=\"4\" interval=\"0\" framealign=\"horizontal\"/>"
                      "<dbitmap name=\"d\" path=\"d.png\" style=\"hrepeat|vrepeat\" center=\"1,2,3,4\"/>"
                      "<section name=\"empty\" path=\"x\" rect=\"0,0,0,5\"/>"
                      "<section name=\"s\" path=\"x\" size=\"1,1,2,2\" mask=\"#FF00FF\" alpha=\"#80\"/>"
                      "<animation name=\"an\" mode=\"repeat|forward\" bitmap=\"f\"/>"
                      "<bitmapfont name=\"bf\" bitmap=\"x\"/>"
                      "</resources>");
    ASSERT_TRUE(r.ok);
    UIDescription* d = r.description;
    // A frame count of zero makes a filmstrip invalid, and it is not added.
    EXPECT_EQ(d->findBitmapNode("zero"), nullptr);
    auto* strip = static_cast<FFilmStripNode*>(d->findBitmapNode("f"));
    ASSERT_NE(strip, nullptr);
    // An interval of 0 does not stay 0: the node falls back to 100.
    EXPECT_EQ(strip->interval, 100);
    EXPECT_EQ(strip->framealign, 1);
    // isKindOf answers for the node's own type and for the types it builds on, down to 0, but not
    // for neighbouring types.
    for (int32_t kind : { 9, 8, 7, 0 })
        EXPECT_TRUE(strip->isKindOf(kind)) << kind;
    for (int32_t kind : { 10, 13, 12, 46, 1 })
        EXPECT_FALSE(strip->isKindOf(kind)) << kind;
    auto* dyn = static_cast<FDynamicBitmapNode*>(d->findBitmapNode("d"));
    // The two words are combined as bits, giving 3.
    EXPECT_EQ(dyn->style, 3);
    // The last two numbers are a width and a height, not a corner: "1,2,3,4" gives right 1 + 3 = 4
    // and bottom 2 + 4 = 6.
    EXPECT_TRUE(dyn->center == URect(1, 2, 4, 6));
    // A section without width is invalid, even though its height is 5.
    EXPECT_EQ(d->findBitmapNode("empty"), nullptr);
    auto* sec = static_cast<FSectionNode*>(d->findBitmapNode("s"));
    ASSERT_NE(sec, nullptr);
    // The size attribute follows the same rule: 1 + 2 = 3 for the right and the bottom edge.
    EXPECT_TRUE(sec->rect == URect(1, 1, 3, 3));
    EXPECT_EQ(sec->alpha, 0x80);
    ASSERT_NE(sec->mask, nullptr);
    EXPECT_EQ(sec->mask->getRGB(), 0xFF00FFu);
    auto* an = static_cast<FAnimationNode*>(r.resources()->findChild("an", FAnimationNode::kType, false));
    // Both words are kept in mode as 0x11, while getPlayMode leaves the 0x10 bit out and answers
    // 1.
    EXPECT_EQ(an->mode, 0x11);
    EXPECT_EQ(an->getPlayMode(), 1);
    EXPECT_STREQ(an->getBitmapName(), "f");
}

TEST_F(DescriptionReader, ViewKindsAndTheirValidity)
{
    // A control needs a class attribute, though an empty one will do; an image needs a bitmap. The
    // hover pad, the size handle and the matrix are valid with a name alone.
    DescriptionRead r("<template name=\"t\">"
                      "<control name=\"noclass\"/><control name=\"c\" class=\"\"/>"
                      "<image name=\"i\"/><image name=\"j\" bitmap=\"b\"/>"
                      "<hoverpad name=\"h\"/><sizehandle name=\"s\"/><matrix name=\"m\"/>"
                      "</template>");
    ASSERT_TRUE(r.ok);
    FTagNode* t = r.description->findTemplate("t");
    std::vector<std::string> names;
    for (FTagNode* c : t->children)
        names.push_back(c->getName());
    // Children of a template keep the order of the text. They are not sorted by name as resources
    // are, or h would come before j.
    EXPECT_EQ(names, (std::vector<std::string> { "c", "j", "h", "s", "m" }));
    EXPECT_EQ(t->getChild(2)->getType(), 91);
    EXPECT_EQ(t->getChild(3)->getType(), 92);
    for (int32_t kind : { 87, 78, 46, 0 })
        EXPECT_TRUE(t->getChild(4)->isKindOf(kind));
    EXPECT_FALSE(t->getChild(4)->isKindOf(47));
    // Every table entry with a class answers its own index.
    for (int32_t type = 0; type < FTagNode::kTagCount; ++type) {
        FTagNode* node = FTagNode::createTagNode(type);
        // These three indexes have no node class, so createTagNode answers null and there is
        // nothing to delete.
        if (type == 16 || type == 24 || type == 25) {
            EXPECT_EQ(node, nullptr);
            continue;
        }
        ASSERT_NE(node, nullptr) << type;
        EXPECT_EQ(node->getType(), type);
        // Kind 46 is shared by index 41 and by all from 46 upwards except 88 and 89. A new node
        // class has to fit this formula, or the formula has to change with it.
        EXPECT_EQ(node->isKindOf(46), type == 41 || (type >= 46 && type != 88 && type != 89)) << type;
        // newInstance gives a separate node of the same type, and the caller owns it as it owns
        // the first, hence the two deletes.
        FTagNode* fresh = node->newInstance();
        EXPECT_EQ(fresh->getType(), type);
        delete fresh;
        delete node;
    }
}

TEST(DescriptionSyntax, IntegersPointsRectanglesAndColours)
{
    UIAttributes list;
    list.setAttribute("hex", "#1F");
    list.setAttribute("lone", "#");
    list.setAttribute("px", "12px");
    list.setAttribute("x", "x12");
    list.setAttribute("neg", "-7");
    list.setAttribute("rect", "0,0,*,*");
    list.setAttribute("three", "1,2,3");
    list.setAttribute("point", "4,5");
    list.setAttribute("color", "#0A0B0C");
    // #1F is 16 + 15 = 31. A # without digits is no number, so the next line gets the default
    // back.
    EXPECT_EQ(list.getIntAttribute("hex", -1), 31);
    EXPECT_EQ(list.getIntAttribute("lone", -1), -1);
    // Reading stops at the first character that is no digit: "12px" is 12, while "x12" has no
    // leading number and yields the default.
    EXPECT_EQ(list.getIntAttribute("px", -1), 12);
    EXPECT_EQ(list.getIntAttribute("x", -1), -1);
    EXPECT_EQ(list.getIntAttribute("neg", 0), -7);
    EXPECT_EQ(list.getIntAttribute("absent", 9), 9);
    int32_t n = 5;
    // Unlike getIntAttribute, this one reports whether the attribute is there. "x12" is present
    // but no number, so the answer is true and the 5 is overwritten with 0.
    EXPECT_TRUE(list.readIntAttribute("x", n));
    EXPECT_EQ(n, 0);
    URect r;
    EXPECT_TRUE(list.getRectAttribute("rect", r));
    // A star stands for the largest 32-bit value and is stored as it is.
    EXPECT_TRUE(r == URect(0, 0, 2147483647, 2147483647));
    URect kept(1, 1, 1, 1);
    // Three numbers do not make a rectangle. The call fails and leaves the caller's rectangle
    // untouched.
    EXPECT_FALSE(list.getRectAttribute("three", kept));
    EXPECT_TRUE(kept == URect(1, 1, 1, 1));
    UPoint p;
    EXPECT_TRUE(list.getPointAttribute("point", p));
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 5);
    UColor c;
    EXPECT_TRUE(list.getColorAttribute("color", c));
    EXPECT_EQ(c.getRGB(), 0x0A0B0Cu);
    list.setAttribute("hex", "#2");
    // Setting "hex" again replaced its value, so the count stays at the nine names set above.
    EXPECT_EQ(list.getCount(), 9);
    // Appending puts the separator between the old value and the new one: "#2" and "3" become
    // "#2|3".
    list.appendAttribute("hex", "3", '|');
    EXPECT_STREQ(list.findAttribute("hex"), "#2|3");
}

TEST(DescriptionSyntax, WordListsCountWholeFirstOccurrences)
{
    // Some words begin with another word of the table, which is where a plain substring search
    // would go wrong.
    const UIWord words[] = { { "horizontal", 1 }, { "horizontal-small", 2 }, { "bold", 4 }, { "boldness", 8 } };
    struct Case
    {
        const char* text;
        int32_t flags;
    } cases[] = {
        { "horizontal-small", 3 }, { "horizontalsmall", 0 }, { "bold|boldness", 12 },
        { "boldness|bold", 8 },    { "bold horizontal", 5 },  { "", 0 },
    };
    // A word counts if its first occurrence stands alone. In "horizontal-small" the dash ends
    // "horizontal", so 1 and 2 both count. In "boldness|bold" the first "bold" lies inside
    // "boldness" and the later one is not looked for, which leaves 8.
    for (const Case& c : cases)
        EXPECT_EQ(parseWordFlags(c.text, words, 4), c.flags) << c.text;
    FTypes::String out;
    writeWordFlags(out, 5, words, 4);
    // Words are written in the order of the table and joined with a bar: 5 is 1 + 4.
    EXPECT_STREQ(out.text(), "horizontal|bold");
    struct Attach
    {
        const char* text;
        int32_t bits;
    } attaches[] = { { "all", 0xF00 }, { "left|bottom", 0x900 }, { "topleft", 0 }, { "all ", 0 }, { "left top", 0x300 } };
    // "all" must be the whole text, so a trailing blank gives 0. The other words combine across a
    // bar or a blank: left is 0x100, top 0x200 and bottom 0x800, while "topleft" run together
    // matches neither word.
    for (const Attach& a : attaches)
        EXPECT_EQ(UISyntax::parseAttach(a.text), a.bits) << a.text;
}

TEST(DescriptionTree, SortedInsertionAndLookups)
{
    FTagNode parent;
    const char* order[] = { "b", "a", "b", "c", "" };
    std::vector<FTagNode*> made;
    for (const char* name : order) {
        auto* node = new FBitmapNode;
        node->setName(name);
        made.push_back(node);
        parent.addChildSorted(node);
    }
    ASSERT_EQ(parent.getChildCount(), 5);
    EXPECT_STREQ(parent.getChild(0)->getName(), "a");
    // Equal names keep the order in which they were added: the first b stays before the third node
    // made, also b. An empty name goes to the end instead of the front.
    EXPECT_EQ(parent.getChild(1), made[0]);
    EXPECT_EQ(parent.getChild(2), made[2]);
    EXPECT_STREQ(parent.getChild(3)->getName(), "c");
    EXPECT_STREQ(parent.getChild(4)->getName(), "");
    // Removal takes the nodes out of the parent without deleting them. They still belong to the
    // test, which frees them below through the pointers it kept.
    EXPECT_EQ(parent.removeChildrenOfType(FBitmapNode::kType), 5);
    EXPECT_EQ(parent.getChildCount(), 0);
    for (FTagNode* n : made)
        delete n;
}

TEST(DescriptionTree, KindedLookupAmongEqualNames)
{
    // The lookups must give the same answers in a list of 4 children and in one of 22.
    for (int32_t others : { 2, 20 }) {
        FResourcesNode res;
        for (int32_t i = 0; i < others; ++i) {
            auto* n = new FCursorNode;
            std::string name = "n";
            name += std::to_string(i);
            n->setName(name.c_str());
            res.addChildSorted(n);
        }
        auto* bitmap = new FBitmapNode;
        bitmap->setName("x");
        auto* collection = new FCollectionNode;
        collection->setName("x");
        res.addChildSorted(bitmap);
        res.addChildSorted(collection);
        // Two nodes carry this name but neither is a cursor, so the kind decides and the result is
        // null. The next two lines tell the equal names apart by kind alone.
        EXPECT_EQ(res.findChildIndexed("x", FCursorNode::kType), nullptr);
        EXPECT_EQ(res.findChildIndexed("x", FBitmapNode::kType), bitmap);
        EXPECT_EQ(res.findChildIndexed("x", FCollectionNode::kType), collection);
        // An empty name finds nothing, whatever the kind.
        EXPECT_EQ(res.findChildIndexed("", 0), nullptr);
        FTagNode stray;
        EXPECT_FALSE(res.removeChild(&stray));
    }
}

TEST(DescriptionTree, PropertiesOfANode)
{
    DescriptionRead r("<template name=\"t\"><switch name=\"s\"><property name=\"action\" value=\"12 steps\"/>"
                      "<property name=\"flag\" value=\"Yes\"/><property name=\"empty\"/></switch></template>");
    ASSERT_TRUE(r.ok);
    FTagNode* s = r.description->findTemplate("t")->getChild(0);
    EXPECT_EQ(s->getPropertyCount(), 3);
    EXPECT_STREQ(s->getPropertyNameAt(1), "flag");
    // An index past the last property gives null, not an empty string.
    EXPECT_EQ(s->getPropertyNameAt(3), nullptr);
    EXPECT_EQ(s->getIntProperty("action", -1), 12);
    EXPECT_EQ(s->getIntProperty("none", -1), -1);
    EXPECT_TRUE(s->getBoolProperty("flag", false));
    EXPECT_STREQ(s->getProperty("empty"), "");
    // A property that is there but has no value reads as an empty string and counts as false. The
    // default does not step in for it.
    EXPECT_FALSE(s->getBoolProperty("empty", true));
}

} // namespace
