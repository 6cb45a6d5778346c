/*
 * Exercises CmString and its subclasses CmStringWithId and CmTmpString as objects: class identity,
 * construction, cloning, comparison, hashing, splitting and storage. The storage tests write
 * through an archive or an attribute list and read back into a string with other text, so a load
 * that did nothing would show. Comparison and hashing depend on a case setting shared by all
 * strings, which those tests set before they check. Objects made on the heap are released by hand,
 * or by an array that has taken them over.
 */
#include "framework/base/cmarray.h"
#include "framework/base/cmstring.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "framework/base/tests/string_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the texts out, so the result outlives the container. The cast is unchecked: the container
// may hold nothing but strings.
std::vector<std::string> textsOf(const CmContainer& c)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < c.getCount(); ++i)
        out.push_back(static_cast<const CmString*>(c.at(i))->text());
    return out;
}

} // namespace

TEST(CmString, RegisteredAndCreatedByName)
{
    FClassRegistry::FClassWrapper* c = FClassRegistry::findClass("CmString");
    ASSERT_NE(c, nullptr);
    // The registry hands out the static record of the class itself, not a copy.
    EXPECT_EQ(c, &CmString::classInfo);
    CmObject* o = FClassRegistry::createInstance("CmString");
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->getClassName(), "CmString");
    EXPECT_EQ(o->getRefCount(), 1);
    EXPECT_TRUE(static_cast<CmString*>(o)->isEmpty());
    o->release();
    // The two subclasses have no records of their own.
    EXPECT_EQ(FClassRegistry::findClass("CmStringWithId"), nullptr);
    EXPECT_EQ(FClassRegistry::findClass("CmTmpString"), nullptr);
}

TEST(CmString, Identity)
{
    CmString s("s");
    CmStringWithId w("w");
    CmTmpString t("t");
    struct Case
    {
        const CmObject* object;
        const char* name;
        // The class itself and its ancestors, each of which isKindOf must accept.
        std::vector<const char*> kinds;
        const char* notKind;
    } cases[] = {
        { &s, "CmString", { "CmString", "CmObject" }, "CmStringWithId" },
        { &w, "CmStringWithId", { "CmStringWithId", "CmString", "CmObject" }, "CmTmpString" },
        { &t, "CmTmpString", { "CmTmpString", "CmString", "CmObject" }, "CmStringWithId" },
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.object->getClassName(), c.name);
        // All three share the one record of CmString, so getClass cannot tell them apart;
        // getClassName and isTypeOf can.
        EXPECT_EQ(c.object->getClass(), &CmString::classInfo) << c.name;
        EXPECT_TRUE(c.object->isTypeOf(c.name));
        // isTypeOf wants the exact class; a base class is accepted by isKindOf alone.
        EXPECT_FALSE(c.object->isTypeOf("CmObject"));
        for (const char* k : c.kinds)
            EXPECT_TRUE(c.object->isKindOf(k)) << c.name << " " << k;
        EXPECT_FALSE(c.object->isKindOf(c.notKind)) << c.name;
    }
}

TEST(CmString, Constructors)
{
    EXPECT_STREQ(CmString("abcdef", 2).text(), "ab");
    EXPECT_EQ(CmString(nullptr).getBuffer(), nullptr);
    FString f("fstring");
    EXPECT_STREQ(CmString(f, 1).text(), "f");
    EXPECT_STREQ(CmString(f).text(), "fstring");
    EXPECT_STREQ(CmString(2, 'q').text(), "qq");
    // Three characters from index 1 of "fstring", counted from zero, are "str".
    EXPECT_STREQ(CmString(f.getRange(1, 3)).text(), "str");
    EXPECT_STREQ(CmString(ConstString("whole", -1)).text(), "whole");
    // A null text wins over its stated length of 4: no buffer is made.
    EXPECT_EQ(CmString(ConstString(nullptr, 4)).getBuffer(), nullptr);

    auto* a = new CmString("a");
    // Raises the count to 2, so that a copy which took over the count would show. The copy starts
    // at 1, and the original then needs two releases.
    a->incRef();
    CmString copy(*a);
    EXPECT_EQ(copy.getRefCount(), 1);
    EXPECT_NE(copy.getBuffer(), a->getBuffer());
    a->release();
    a->release();
}

TEST(CmString, ClonesOwnTheirText)
{
    CmStringWithId w("row");
    w.id = 42;
    // The result is used as a CmStringWithId without a cast, and the id travels along with the
    // text.
    CmStringWithId* wc = w.clone();
    EXPECT_STREQ(wc->text(), "row");
    EXPECT_EQ(wc->id, 42);
    EXPECT_EQ(wc->getRefCount(), 1);
    wc->release();

    // An array rather than a literal, because the test writes to it below.
    char text[] = "borrowed";
    CmTmpString* tc;
    {
        CmTmpString t(text);
        // A CmTmpString made from a writable text points at that text and does not copy it.
        EXPECT_EQ(t.getBuffer(), text);
        tc = t.clone();
    } // the temporary leaves the caller's text alone
    EXPECT_STREQ(text, "borrowed");
    EXPECT_NE(tc->getBuffer(), text);
    // Changing the first character would show through the clone if it still shared the caller's
    // text.
    text[0] = 'X';
    EXPECT_STREQ(tc->text(), "borrowed");
    tc->release(); // frees its copy (the leak check would see it otherwise)
}

TEST(CmString, EqualityOrderAndHashFollowTheCaseFlag)
{
    CaseFlag flag;
    CmString lower("abc"), upper("ABC");
    CmTmpString probe("ABC");

    FTypes::setCaseSensitiveCompare(true);
    EXPECT_FALSE(lower.isEqual(&upper));
    EXPECT_TRUE(upper.isEqual(&probe));
    // Lower case sorts after upper case here: 'a' is 97 and 'A' is 65.
    EXPECT_GT(lower.compare(&upper), 0);
    EXPECT_NE(lower.hash(1000), upper.hash(1000));

    // Equal without regard to case, and so hashed alike.
    FTypes::setCaseSensitiveCompare(false);
    EXPECT_TRUE(lower.isEqual(&upper));
    EXPECT_TRUE(lower.isEqual(&probe));
    EXPECT_EQ(lower.compare(&upper), 0);
    // Hashed containers rely on this: equal strings with different hashes would land in different
    // buckets and never meet.
    EXPECT_EQ(lower.hash(1000), upper.hash(1000));
    EXPECT_EQ(lower.hash(1000), probe.hash(1000));
}

TEST(CmString, HashValues)
{
    CaseFlag flag;
    FTypes::setCaseSensitiveCompare(true);
    // 'A' is 65, and 65 % 7 = 2.
    EXPECT_EQ(CmString("A").hash(7), 2u);
    EXPECT_EQ(CmString().hash(7), 0u);
    // A table size of zero gives 0 instead of a division by zero.
    EXPECT_EQ(CmString("abc").hash(0), 0u);
}

TEST(CmString, NonStringsCompareAsObjects)
{
    CmString s("abc");
    CmObject other;
    EXPECT_FALSE(s.isEqual(&other));
    EXPECT_TRUE(s.isEqual(&s));
    EXPECT_FALSE(s.isEqual(nullptr));
    // The qualified call skips the override, so both sides must give the answer of the base class.
    EXPECT_EQ(s.compare(&other), s.CmObject::compare(&other));
}

TEST(CmString, EmptyWithoutBufferSortsLast)
{
    CmString empty, text("a");
    // Without a buffer there is no text to compare, so the missing one counts as the greater; two
    // of them are equal.
    EXPECT_EQ(empty.compare(&text), 1);
    EXPECT_EQ(text.compare(&empty), -1);
    CmString alsoEmpty;
    EXPECT_EQ(empty.compare(&alsoEmpty), 0);
}

TEST(CmString, Split)
{
    struct Case
    {
        const char* text;
        char separator;
        bool trim;
        // Empty pieces are dropped, after trimming if that is asked for. " a, ,b ," splits into "
        // a", " ", "b " and "": trimmed, the second becomes empty and goes too; untrimmed, it
        // stays as a blank.
        std::vector<std::string> pieces;
    } cases[] = {
        { " a, ,b ,", ',', true, { "a", "b" } },
        { " a, ,b ,", ',', false, { " a", " ", "b " } },
        { ",,x,,", ',', false, { "x" } },
        { "single", ',', true, { "single" } },
        { "", ',', true, {} },
        { "   ", ',', true, {} },
        { "a;b;c", ';', false, { "a", "b", "c" } },
    };
    for (const Case& c : cases) {
        CmArray array(0, 10);
        EXPECT_EQ(CmString::split(c.text, array, c.separator, c.trim), int32_t(c.pieces.size())) << c.text;
        // split itself switches the array to owning, since it fills it with new strings.
        EXPECT_EQ(array.ownership, CmContainer::kTakesOver);
        EXPECT_EQ(textsOf(array), c.pieces) << c.text;
    } // the array releases its pieces
}

TEST(CmString, SplitCountsWhatWasThere)
{
    CmArray array(0, 10);
    array.ownership = CmContainer::kTakesOver;
    array.add(new CmString("before"));
    // The result is the array's whole count, one element from before plus two pieces, not the
    // number added.
    EXPECT_EQ(CmString::split("x,y", array, ',', false), 3);
    EXPECT_EQ(textsOf(array), (std::vector<std::string> { "before", "x", "y" }));
}

TEST(CmString, StoresItsTextThroughAnArchive)
{
    FMemoryStream stream;
    {
        // The flag is true for writing and false for reading.
        FNewArchive out(&stream, true);
        CmString s("abc");
        EXPECT_TRUE(s.store(out));
    }
    // Four bytes of length plus "abc" and its terminator, which the length of 4 includes.
    ASSERT_EQ(stream.getSize(), 8);
    // The explicit size keeps the zero bytes in the comparison. The literal is split because
    // "\x00abc" would read a, b and c as further hex digits.
    EXPECT_EQ(std::string(stream.getData(), 8), std::string("\x04\x00\x00\x00" "abc\x00", 8));

    stream.rewind();
    FNewArchive in(&stream, false);
    CmString back("old");
    EXPECT_TRUE(back.load(in));
    EXPECT_STREQ(back.text(), "abc");
}

TEST(CmString, RoundTripsAsAnObject)
{
    FMemoryStream stream;
    {
        FNewArchive out(&stream, true);
        CmStringWithId w("with id");
        w.id = 9;
        EXPECT_TRUE(out.writeObject(&w));
    }
    stream.rewind();
    FNewArchive in(&stream, false);
    CmObject* o = in.readObject("CmString");
    ASSERT_NE(o, nullptr);
    // Archived as its base: the id is not stored.
    EXPECT_STREQ(o->getClassName(), "CmString");
    EXPECT_STREQ(static_cast<CmString*>(o)->text(), "with id");
    o->release();
}

TEST(CmString, RefusedLengthFailsTheLoad)
{
    FMemoryStream stream;
    // One more than the longest accepted length. No text follows, as the length alone must make
    // the load fail.
    int32_t tooLong = 50001;
    stream.writeInt32(tooLong);
    stream.rewind();
    FNewArchive in(&stream, false);
    CmString s("kept");
    EXPECT_FALSE(s.load(in));
    EXPECT_STREQ(s.text(), "kept");
}

TEST(CmString, AttributesHoldACopy)
{
    FAttributes list;
    {
        CmString s("stored");
        EXPECT_TRUE(s.storeAttributes(list));
        // Replaces the text while the list is in use, so a list that kept the pointer would show
        // the new text or freed memory.
        s.assign("changed after storing");
    } // the string is gone; the list must not point into it
    EXPECT_STREQ(list.getString("s"), "stored");

    CmString back("old");
    EXPECT_TRUE(back.loadAttributes(list));
    EXPECT_STREQ(back.text(), "stored");

    FAttributes empty;
    EXPECT_FALSE(back.loadAttributes(empty));
    EXPECT_STREQ(back.text(), "stored");
    FAttributes number;
    // The right name with the wrong type: an integer is not turned into text, and the load fails
    // like one with no entry.
    number.setIntAttribute("s", 5);
    EXPECT_FALSE(back.loadAttributes(number));
    EXPECT_STREQ(back.text(), "stored");
}
