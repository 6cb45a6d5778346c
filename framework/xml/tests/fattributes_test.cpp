/*
 * Fills FAttributes lists through their setters and reads them back through the typed getters,
 * checking results, untouched destinations, member order and reference counts, with no archive
 * involved. The lists live in Held locals, so leaving a scope releases them together with what
 * they own. Two tests at the end work on the value classes directly, whose getters are stricter
 * than those of the list. XmlTestItem carries static state from test to test: alive is zeroed
 * before a test that counts instances, and refuseStore has to be put back to false after use.
 */
#include "framework/base/cmbuffer.h"
#include "framework/base/cmstring.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlobject.h"
#include "framework/xml/tests/xmltestitem.h"
#include "framework/xml/tests/heldattributes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

} // namespace

TEST(FAttributes, SettingANameAgainReplacesItsValue)
{
    Held l;
    l->setIntAttribute("x", 5);
    l->setFloat("x", 2.5);
    l->setString("x", "abc", true);
    EXPECT_EQ(l->getMemberCount(), 1);
    // What remains is the text "abc", and the two readers treat text without a number differently.
    // readInt64 succeeds and writes 0 over the 99, while getFloat returns false and leaves the 7.
    int64_t v = 99;
    EXPECT_TRUE(l->readInt64("x", v));
    EXPECT_EQ(v, 0);
    double d = 7;
    EXPECT_FALSE(l->getFloat("x", d));
    EXPECT_EQ(d, 7);
}

TEST(FAttributes, MembersKeepInsertionOrderAndNamesAreCaseSensitive)
{
    Held l;
    // The names are set out of alphabetical order, so a container that sorted them would fail the
    // positions below.
    l->setIntAttribute("b", 1);
    l->setIntAttribute("a", 2);
    l->setIntAttribute("B", 3);
    ASSERT_EQ(l->getMemberCount(), 3);
    EXPECT_STREQ(l->getMember(0)->getName().text(), "b");
    EXPECT_STREQ(l->getMember(1)->getName().text(), "a");
    EXPECT_STREQ(l->getMember(2)->getName().text(), "B");
    EXPECT_EQ(l->getInt64("B"), 3);
    EXPECT_EQ(l->getInt64("b"), 1);
}

TEST(FAttributes, IntegerReadsConvertByType)
{
    // One row: set stores a member named "m", and readInt64 must then return ok. The field value
    // counts just when ok is true; otherwise the preset 12345 has to survive the call.
    struct Case
    {
        const char* what;
        void (*set)(FAttributes&);
        bool ok;
        int64_t value;
    };
    // Floats are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. 1e300 ends at INT64_MAX, where
    // a plain cast would be undefined in C++. Text skips leading blanks and stops at the first
    // character that is no digit. A CmString object is not parsed, although it holds "5".
    const Case cases[] = {
        { "integer", [](FAttributes& l) { l.setIntAttribute("m", -7); }, true, -7 },
        { "float 2.9", [](FAttributes& l) { l.setFloat("m", 2.9); }, true, 2 },
        { "float -2.9", [](FAttributes& l) { l.setFloat("m", -2.9); }, true, -2 },
        { "huge float", [](FAttributes& l) { l.setFloat("m", 1e300); }, true, INT64_MAX },
        { "text", [](FAttributes& l) { l.setString("m", "  -42xyz", true); }, true, -42 },
        { "text without digits", [](FAttributes& l) { l.setString("m", "abc", true); }, true, 0 },
        { "null text reference", [](FAttributes& l) { l.setString("m", static_cast<const char*>(nullptr), false); },
          false, 0 },
        { "object", [](FAttributes& l) { l.setObject("m", new CmString("5"), FAttributes::kOwned); }, false, 0 },
        { "missing", [](FAttributes&) {}, false, 0 },
    };
    for (const Case& c : cases) {
        // A fresh list for each row; with a common one the "missing" row would still find the "m"
        // of the row before.
        Held l;
        c.set(*l);
        int64_t v = 12345;
        EXPECT_EQ(l->readInt64("m", v), c.ok) << c.what;
        EXPECT_EQ(v, c.ok ? c.value : 12345) << c.what;
    }
}

TEST(FAttributes, NarrowGettersStoreLowBitsOrLeaveTheDestination)
{
    Held l;
    // The narrow getters keep the low bits and return true even when the value does not fit:
    // 0x123456789A becomes 0x3456789A in 32 bits, 0x789A in 16 and 0x9A in 8.
    l->setIntAttribute("big", 0x123456789ALL);
    l->setIntAttribute("minus", -1);
    l->setIntAttribute("two", 2);
    l->setString("one", "1", true);
    int32_t i32 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    uint8_t u8 = 0;
    EXPECT_TRUE(l->getInt("big", i32));
    EXPECT_EQ(uint32_t(i32), 0x3456789Au);
    EXPECT_TRUE(l->getInt16("big", i16));
    EXPECT_EQ(uint16_t(i16), 0x789A);
    EXPECT_TRUE(l->getUInt16("minus", u16));
    EXPECT_EQ(u16, 0xFFFF);
    EXPECT_TRUE(l->getUInt8("big", u8));
    EXPECT_EQ(u8, 0x9A);

    // Starts as true so that the false for -1 proves a write. getBool is no plain test for
    // nonzero: -1 reads as false, while 2 and the text "1" read as true.
    bool b = true;
    EXPECT_TRUE(l->getBool("minus", b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(l->getBool("two", b));
    EXPECT_TRUE(b);
    b = false;
    EXPECT_TRUE(l->getBool("one", b));
    EXPECT_TRUE(b);

    // A missing name leaves the destination alone, so a caller can preset a default and ignore the
    // result.
    i32 = 77;
    EXPECT_FALSE(l->getInt("none", i32));
    EXPECT_EQ(i32, 77);
}

TEST(FAttributes, FloatReads)
{
    Held l;
    l->setIntAttribute("i", 3);
    // The exponent is part of the number, so this text reads as 25; stopping at the "e" would give
    // 2.5.
    l->setString("t", "2.5e1", true);
    l->setString("bad", "x", true);
    double d = 0;
    EXPECT_TRUE(l->getFloat("i", d));
    EXPECT_EQ(d, 3.0);
    EXPECT_TRUE(l->getFloat("t", d));
    EXPECT_EQ(d, 25.0);
    EXPECT_FALSE(l->getFloat("bad", d));
    float f = 0;
    EXPECT_TRUE(l->getFloat("t", f));
    EXPECT_EQ(f, 25.0f);
    // This form has no way to report failure: 0.0 for a missing name looks the same as a stored
    // zero.
    EXPECT_EQ(l->getFloat("none"), 0.0);
}

TEST(FAttributes, GetStringNeverTurnsNumbersIntoText)
{
    Held l;
    l->setIntAttribute("i", 3);
    l->setString("copy", "", true);
    l->setObject("str", new CmString("held"), FAttributes::kOwned);
    l->setObject("other", new XmlTestItem, FAttributes::kOwned);
    // Text comes from text members and from CmString objects. An integer or an object of another
    // class gives null and is not formatted.
    EXPECT_EQ(l->getString("i"), nullptr);
    EXPECT_STREQ(l->getString("copy"), "");
    EXPECT_STREQ(l->getString("str"), "held");
    EXPECT_EQ(l->getString("other"), nullptr);
    // The form with a destination signals the same failure by returning false and keeps the old
    // content.
    FTypes::String s("unchanged");
    EXPECT_FALSE(l->getString("i", s));
    EXPECT_STREQ(s.text(), "unchanged");
    EXPECT_TRUE(l->getString("str", s));
    EXPECT_STREQ(s.text(), "held");
}

TEST(FAttributes, TextByReferenceFollowsTheCallersBufferACopyDoesNot)
{
    Held l;
    char buffer[8] = "one";
    // With false the list keeps the caller's pointer, so buffer has to stay valid as long as "ref"
    // is read. With true the characters are copied at the call, before "two" overwrites them.
    l->setString("ref", buffer, false);
    l->setString("copy", buffer, true);
    strcpy(buffer, "two");
    EXPECT_STREQ(l->getString("ref"), "two");
    EXPECT_STREQ(l->getString("copy"), "one");
    FTypes::String empty;
    l->setString("e", empty, true);
    EXPECT_STREQ(l->getString("e"), "");
}

TEST(FAttributes, SetObjectOwnershipAndNull)
{
    XmlTestItem::alive = 0;
    {
        Held l;
        auto* plain = new XmlTestItem;
        auto* shared = new XmlTestItem;
        // kPlain stores the pointer without counting, so plain stays at 1. kShared adds a
        // reference, which makes 2. kOwned takes over the reference the creator had. The test
        // therefore has to release plain and shared itself, but not the third item.
        l->setObject("plain", plain, FAttributes::kPlain);
        l->setObject("shared", shared, FAttributes::kShared);
        l->setObject("owned", new XmlTestItem, FAttributes::kOwned);
        EXPECT_EQ(plain->getRefCount(), 1);
        EXPECT_EQ(shared->getRefCount(), 2);

        // Setting what is already held changes nothing.
        l->setObject("shared", shared, FAttributes::kShared);
        EXPECT_EQ(shared->getRefCount(), 2);

        // Setting null removes the member if there is one and succeeds either way. Removing
        // "owned" destroys its item, which leaves plain and shared, hence the 2.
        EXPECT_TRUE(l->setObject("missing", nullptr, FAttributes::kOwned));
        EXPECT_FALSE(l->contains("missing"));
        EXPECT_TRUE(l->setObject("owned", nullptr, FAttributes::kOwned));
        EXPECT_FALSE(l->contains("owned"));
        EXPECT_EQ(XmlTestItem::alive, 2);

        // In the optional form null means there is nothing to set, so the existing member stays
        // where setObject would have removed it.
        EXPECT_TRUE(l->setOptionalObject("plain", nullptr, FAttributes::kOwned));
        EXPECT_TRUE(l->contains("plain"));

        // Replacing a shared object releases the member's reference.
        l->setIntAttribute("shared", 1);
        EXPECT_EQ(shared->getRefCount(), 1);
        shared->decRef();
        // The member still holds this pointer when the item is destroyed. That works because the
        // list does not release a plain member when it goes out of scope.
        plain->decRef();
    }
    EXPECT_EQ(XmlTestItem::alive, 0);
}

TEST(FAttributes, TakeObjectAddsAReferenceAndTestsTheClass)
{
    Held l;
    auto* item = new XmlTestItem(3);
    l->setObject("o", item, FAttributes::kOwned);
    // The returned pointer carries a reference of its own that the caller must release: the
    // member's plus this one make 2. A class mismatch or a missing name gives null, with nothing
    // to release.
    CmObject* got = l->takeObject("o", "XmlTestItem");
    EXPECT_EQ(got, item);
    EXPECT_EQ(item->getRefCount(), 2);
    got->decRef();
    EXPECT_EQ(l->takeObject("o", "CmString"), nullptr);
    EXPECT_EQ(l->takeObject("none"), nullptr);
    // The member exists, but its object is no FAttributes, which this getter answers with null.
    EXPECT_EQ(l->getAttributes("o"), nullptr);
}

TEST(FAttributes, StoreObjectAndLoadObject)
{
    Held l;
    XmlTestItem in(42);
    // The item's state goes into a nested FAttributes under the given name, not the item itself.
    // That is why in and out can be two separate objects on the stack.
    EXPECT_TRUE(l->storeObject("item", &in));
    ASSERT_NE(l->getAttributes("item"), nullptr);
    EXPECT_EQ(l->getAttributes("item")->getInt64("v"), 42);
    XmlTestItem out;
    EXPECT_TRUE(l->loadObject("item", &out));
    EXPECT_EQ(out.value, 42);
    EXPECT_FALSE(l->loadObject("none", &out));

    XmlTestItem::refuseStore = true;
    EXPECT_FALSE(l->storeObject("refused", &in));
    XmlTestItem::refuseStore = false;
    // A refused store leaves no half-filled member behind.
    EXPECT_FALSE(l->contains("refused"));
}

TEST(FAttributes, BinaryMembers)
{
    Held l;
    const uint8_t bytes[4] = { 1, 2, 3, 4 };
    l->setBinary("copy", bytes, 4, true);
    l->setBinary("ref", bytes, 4, false);
    // A memory stream held as an object also serves as a binary member; its size is the 3 bytes
    // written to it.
    auto* ms = new FMemoryStream;
    ms->writeRaw(bytes, 3);
    l->setObject("stream", ms, FAttributes::kOwned);
    l->setIntAttribute("int", 1);

    EXPECT_EQ(l->getBinarySize("copy"), 4u);
    // Different addresses prove that the list made its own copy; the "ref" member must give back
    // the caller's address itself.
    EXPECT_NE(l->getBinaryData("copy"), static_cast<const void*>(bytes));
    EXPECT_EQ(l->getBinaryData("ref"), static_cast<const void*>(bytes));
    EXPECT_EQ(l->getBinarySize("stream"), 3u);
    EXPECT_EQ(l->getBinarySize("int"), 0u);
    EXPECT_EQ(l->getBinaryData("int"), nullptr);

    uint8_t out[4] = {};
    EXPECT_TRUE(l->getBinary("copy", out, 4));
    EXPECT_EQ(memcmp(out, bytes, 4), 0);
    // Asking for more than is held fails and does not give a partial result: 4 of 3 bytes is
    // refused, 3 of 3 succeeds.
    EXPECT_FALSE(l->getBinary("stream", out, 4));
    EXPECT_TRUE(l->getBinary("stream", out, 3));
    EXPECT_FALSE(l->getBinary("none", out, 1));
}

TEST(FAttributes, ListsReadOnAndStartOver)
{
    Held l;
    l->appendInt("i", 1);
    l->appendInt("i", 2);
    l->appendInt("i", 3);
    int64_t v = 0;
    for (int64_t expected : { 1, 2, 3 }) {
        EXPECT_TRUE(l->getNextInt("i", v));
        EXPECT_EQ(v, expected);
    }
    // Reading past the end returns false and also puts the position back to the start. The next
    // read gives 1 again, this time through the 16-bit overload, which moves the same position.
    EXPECT_FALSE(l->getNextInt("i", v));
    int16_t s = 0;
    EXPECT_TRUE(l->getNextInt("i", s));
    EXPECT_EQ(s, 1);
    EXPECT_EQ(l->getListCount("i"), 3);

    l->appendFloat("f", 0.5);
    double d = 0;
    EXPECT_TRUE(l->getNextFloat("f", d));
    EXPECT_EQ(d, 0.5);
    EXPECT_FALSE(l->getNextFloat("f", d));

    // One item has been read since the list started over, so without this reset the next read
    // would give 2.
    EXPECT_TRUE(l->resetList("i"));
    EXPECT_TRUE(l->getNextInt("i", v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(l->resetList("none"));
    EXPECT_EQ(l->getListCount("none"), 0);
}

TEST(FAttributes, StringListsKeepTheirCopyKind)
{
    Held l;
    char buffer[4] = "abc";
    // The first append fixes whether the list keeps pointers or copies. A later append of the
    // other kind is refused, as is a null text, so the count stays at 1.
    EXPECT_TRUE(l->appendString("s", buffer, false));
    EXPECT_FALSE(l->appendString("s", "x", true));
    EXPECT_FALSE(l->appendString("s", nullptr, false));
    EXPECT_EQ(l->getListCount("s"), 1);
    // The list kept a pointer, so the change shows when the item is read: "abc" has become "zbc".
    buffer[0] = 'z';
    FTypes::String t;
    EXPECT_TRUE(l->getNextString("s", t));
    EXPECT_STREQ(t.text(), "zbc");
    EXPECT_FALSE(l->getNextString("s", t));

    EXPECT_TRUE(l->appendString("c", buffer, true));
    buffer[0] = 'q';
    // Held takes over the reference that clone() returns. The change to 'q' comes after the
    // copying append, so both lists still hold "zbc".
    Held clone(l->clone());
    EXPECT_TRUE(clone->getNextString("c", t));
    EXPECT_STREQ(t.text(), "zbc");
    auto* lists = cmCast<FStringList>(clone->getMember(clone->indexOf("c"))->getObject());
    ASSERT_NE(lists, nullptr);
    EXPECT_TRUE(lists->ownsTexts());
    auto* original = cmCast<FStringList>(l->getMember(l->indexOf("c"))->getObject());
    // Equal texts at different addresses: the clone has copied the characters, so either list can
    // go first.
    EXPECT_NE(lists->at(0), original->at(0));
}

TEST(FAttributes, ObjectListsKeepTheirOwnershipKind)
{
    XmlTestItem::alive = 0;
    {
        Held l;
        XmlTestItem plain(1);
        EXPECT_TRUE(l->appendObject("plain", &plain, false));
        auto* refused = new XmlTestItem;
        // A refused append does not take over the reference, even with true as the last argument.
        // The caller still has to release the object, or alive would not return to 0.
        EXPECT_FALSE(l->appendObject("plain", refused, true));
        refused->decRef();
        EXPECT_TRUE(l->appendObject("owned", new XmlTestItem(2), true));
        EXPECT_FALSE(l->appendObject("owned", &plain, false));
        CmObject* o = l->getNextObject("owned", "XmlTestItem");
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(static_cast<XmlTestItem*>(o)->value, 2);
        o->decRef();
        EXPECT_EQ(l->getNextObject("owned"), nullptr);
        // The class test fails but the position moves on.
        EXPECT_EQ(l->getNextObject("plain", "CmString"), nullptr);
        // The list has a single item and the failed class test has moved past it. This null is
        // therefore the end of the list, which starts it over, and the next read finds the item.
        EXPECT_EQ(l->getNextObject("plain"), nullptr);
        o = l->getNextObject("plain");
        EXPECT_EQ(o, &plain);
        // Gives back just the reference that getNextObject added; plain lives on the stack and
        // must not be deleted by its count.
        o->decRef();
    }
    EXPECT_EQ(XmlTestItem::alive, 0);
}

TEST(FAttributes, AppendingOntoAnotherKindReplacesIt)
{
    Held l;
    l->setIntAttribute("x", 1);
    // Nothing is converted. The integer is dropped for a new float list, and that in turn for a
    // new integer list, so the count stays at 1 and just the 3 can be read.
    EXPECT_TRUE(l->appendFloat("x", 2.0));
    EXPECT_EQ(l->getListCount("x"), 1);
    EXPECT_TRUE(l->appendInt("x", 3));
    EXPECT_EQ(l->getListCount("x"), 1);
    int64_t v = 0;
    EXPECT_TRUE(l->getNextInt("x", v));
    EXPECT_EQ(v, 3);
}

TEST(FAttributes, SubListsAndStoredObjects)
{
    Held l;
    XmlTestItem a(1), b(2);
    EXPECT_TRUE(l->appendStoredObject("items", &a, false));
    EXPECT_TRUE(l->appendStoredObject("items", &b, false));
    XmlTestItem::refuseStore = true;
    EXPECT_FALSE(l->appendStoredObject("items", &a, false));
    XmlTestItem::refuseStore = false;
    EXPECT_EQ(l->getListCount("items"), 2);

    XmlTestItem out;
    // Loading into an object and fetching the attributes move the same position: this call reads
    // the first item, so the next one gets the second. The null after that starts the list over,
    // and out reads 1 again.
    EXPECT_TRUE(l->loadNextSubAttributes("items", &out));
    EXPECT_EQ(out.value, 1);
    FAttributes* second = l->getNextSubAttributes("items");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getInt64("v"), 2);
    second->decRef();
    EXPECT_EQ(l->getNextSubAttributes("items"), nullptr);
    EXPECT_TRUE(l->loadNextSubAttributes("items", &out));
    EXPECT_EQ(out.value, 1);
}

TEST(FAttributes, ResetIteratorsWalksTheTree)
{
    Held l;
    auto* nested = new FAttributes;
    nested->appendInt("n", 1);
    nested->appendInt("n", 2);
    l->setObject("nested", nested, FAttributes::kOwned);
    auto* item = new FAttributes;
    item->appendFloat("f", 1);
    l->appendSubAttributes("sub", item);
    l->appendInt("top", 5);

    int64_t v;
    double d;
    // Moves the lists off their start at three places: inside a nested member, inside a sub-list
    // item and at the top level. Without the reset "n" would go on with 2, and the lists with one
    // item would report their end.
    nested->getNextInt("n", v);
    item->getNextFloat("f", d);
    l->getNextSubAttributes("sub")->decRef();
    l->getNextInt("top", v);

    l->resetIterators();
    EXPECT_TRUE(nested->getNextInt("n", v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(item->getNextFloat("f", d));
    FAttributes* first = l->getNextSubAttributes("sub");
    EXPECT_EQ(first, item);
    first->decRef();
    EXPECT_TRUE(l->getNextInt("top", v));
}

TEST(FAttributes, StoreAttributesSharesTheMemberArray)
{
    Held a, b;
    b->setIntAttribute("old", 1);
    // The array of a replaces the one b had, so "old" is gone. From here on both work on the same
    // members, and a set through either shows in the other.
    EXPECT_TRUE(a->storeAttributes(*b));
    EXPECT_FALSE(b->contains("old"));
    a->setIntAttribute("x", 1);
    b->setIntAttribute("y", 2);
    EXPECT_EQ(a->getInt64("y"), 2);
    EXPECT_EQ(b->getInt64("x"), 1);

    Held c;
    // Loading shares the array in the same way, so c becomes the third list on it and b sees what
    // c sets.
    EXPECT_TRUE(c->loadAttributes(*a));
    c->setIntAttribute("z", 3);
    EXPECT_EQ(b->getInt64("z"), 3);
}

TEST(FAttributes, CloneCopiesMembersByTheirOwnershipAndOmitsNotCopied)
{
    XmlTestItem::alive = 0;
    {
        Held l;
        l->setIntAttribute("keep", 1);
        l->setIntAttribute("skip", 2, 2); // creation bit 0x80
        l->setString("text", "t", true);
        auto* shared = new XmlTestItem(5);
        l->setObject("shared", shared, FAttributes::kShared);
        l->setObject("owned", new XmlTestItem(6), FAttributes::kOwned);

        Held c(l->clone());
        EXPECT_TRUE(c->contains("keep"));
        EXPECT_FALSE(c->contains("skip"));
        EXPECT_STREQ(c->getString("text"), "t");
        EXPECT_NE(c->getString("text"), l->getString("text"));
        // One reference each for the creator, the original list and the clone.
        EXPECT_EQ(shared->getRefCount(), 3);
        CmObject* o = c->takeObject("owned");
        CmObject* p = l->takeObject("owned");
        // An owned object is cloned with its list: the pointers differ while the value 6 is the
        // same. Sharing it would let two lists release one reference.
        EXPECT_NE(o, p);
        EXPECT_EQ(static_cast<XmlTestItem*>(o)->value, 6);
        o->decRef();
        p->decRef();
        shared->decRef();

        Held empty;
        Held emptyClone(empty->clone());
        EXPECT_EQ(emptyClone->getMemberCount(), 0);
    }
    EXPECT_EQ(XmlTestItem::alive, 0);
}

TEST(FAttributes, RemoveAndRemoveAll)
{
    Held l;
    l->setIntAttribute("a", 1);
    l->setIntAttribute("b", 2);
    EXPECT_TRUE(l->remove("a"));
    EXPECT_FALSE(l->remove("a"));
    EXPECT_EQ(l->getMemberCount(), 1);
    l->removeAll();
    EXPECT_EQ(l->getMemberCount(), 0);
    EXPECT_TRUE(l->setIntAttribute("c", 3));
}

TEST(FAttributes, ArchiveNameIsAttributes)
{
    Held l;
    // The archive name has no leading F, unlike the class name that isTypeOf tests. The registry
    // creates by the archive name.
    EXPECT_STREQ(archiveClassName(l.list), "Attributes");
    CmObject* made = FClassRegistry::createInstance("Attributes");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("FAttributes"));
    made->decRef();
}

TEST(FAttributeValue, CreationBitsSurviveEveryAssignment)
{
    // The constructor argument lands in the bits 0xC0: 3 shifted left by 6 gives 0xC0. The setters
    // below replace the type bits and must keep these two.
    FStringIDAttribute v("n", 3);
    EXPECT_EQ(v.getFlags() & 0xC0, 0xC0);
    v.setInt64(1);
    v.setText("x", false);
    v.setObject(nullptr, 0);
    EXPECT_EQ(v.getFlags() & 0xC0, 0xC0);
    EXPECT_EQ(v.getType(), FAttributeValue::kObject);

    FAttributeValue i;
    i.setInterface(nullptr, 0);
    // 0x100 is the interface type and 0x40 the transient mark. After setFloat the type is 4 and
    // the mark is still there, which makes 0x44.
    EXPECT_EQ(i.getFlags(), 0x140);
    i.setFloat(1.5);
    // An interface marks the value transient for good.
    EXPECT_EQ(i.getFlags(), 0x44);
    // The value class does not convert between numbers as the list getters do: 1.5 reads as the
    // integer 0, not 1.
    EXPECT_EQ(i.getInt64(), 0);
    i.setInt64(3);
    EXPECT_EQ(i.getFloat(), 0.0);
}

TEST(FAttributeValue, NamedValuesCompareByName)
{
    FStringIDAttribute a("abc"), b("abd"), c("abc"), upper("ABC");
    EXPECT_TRUE(a.isEqual(&c));
    EXPECT_FALSE(a.isEqual(&upper));
    EXPECT_LT(a.compare(&b), 0);
    EXPECT_GT(b.compare(&a), 0);
    FIntIDAttribute one(1), all(-1);
    // -1 sorts after 1, so the order is not that of signed numbers.
    EXPECT_LT(one.compare(&all), 0);
}
