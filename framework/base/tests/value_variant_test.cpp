/*
 * Checks CmVariant: its number and text conversions, comparisons, operators, ownership, and
 * exchange with FVariant and attribute lists. getType() is the kind together with the kOwned bit,
 * while getKind() is the kind alone, so the ownership tests compare the former. A variant built
 * from a text or set to a CmObject only borrows the pointer; copying, cloning or loading gives it
 * a value of its own. Tests that lend an object therefore release it themselves, and tests that
 * call setOwned(true) leave that to the variant.
 */
#include "framework/base/cmstring.h"
#include "framework/base/cmtime.h"
#include "framework/base/cmuid.h"
#include "framework/base/cmvariant.h"
#include "framework/base/fstring.h"
#include "framework/base/tests/value_test_support.h"
#include "framework/core/fvariant.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A plain interface object that is no CmObject.
class IThing : public FUnknown
{
public:
    static constexpr FUID iid { 0x11111111, 0x22222222, 0x33333333, 0x44444444 };

protected:
    ~IThing() = default;
};
using Thing = FUnknownImplementation<IThing>;

// Asks for a copy of the text, whereas the constructor from a text keeps the caller's pointer.
CmVariant textVariant(const char* text)
{
    CmVariant v;
    v.setText(text, true);
    return v;
}

TEST(ValueVariant, TextsReadAsNumbersFromTheirStart)
{
    const CmVariant v("12abc");
    EXPECT_EQ(v.toInt64(), 12);
    EXPECT_EQ(v.toDouble(), 12.0);
    const CmVariant none("abc");
    EXPECT_EQ(none.toInt64(), 0);
    EXPECT_EQ(none.toDouble(), 0.0);
    // The cast picks the text constructor, which gives a text variant holding null, not an empty
    // variant.
    const CmVariant null(static_cast<const char*>(nullptr));
    EXPECT_EQ(null.toInt64(), 0);
    // Conversion cuts towards zero: -2.9 gives -2, not -3.
    EXPECT_EQ(CmVariant(-2.9).toInt64(), -2);
    // A plain C++ cast of NaN or of a number beyond the integer range is undefined, so the
    // conversion has fixed answers: 0 for NaN and the largest integer for 1e300.
    EXPECT_EQ(CmVariant(std::nan("")).toInt64(), 0);
    EXPECT_EQ(CmVariant(1e300).toInt64(), INT64_MAX);
    EXPECT_EQ(CmVariant().toDouble(), 0.0);
}

// The kinds decide how two values compare. The number 3 equals the text 3.0 because a mixed pair
// is read as numbers, while the texts 3 and 3.0 differ as bytes. An empty variant equals another
// empty one but not 0, and NaN does not even equal NaN.
TEST(ValueVariant, EqualityAcrossKinds)
{
    struct Case
    {
        CmVariant a, b;
        bool equal;
    };
    const Case cases[] = {
        { CmVariant(3), CmVariant(3.0), true },       // different kinds compare as numbers
        { CmVariant(3), CmVariant("3.0"), true },
        { CmVariant("3"), CmVariant("3.0"), false },  // two texts compare byte by byte
        { CmVariant("abc"), CmVariant("abc"), true },
        { CmVariant("abc"), CmVariant("ABC"), false },
        { CmVariant(static_cast<const char*>(nullptr)), CmVariant(""), true },
        { CmVariant(static_cast<const char*>(nullptr)), CmVariant("x"), false },
        { CmVariant(), CmVariant(), true },
        { CmVariant(), CmVariant(0), false },
        { CmVariant(0), CmVariant(), false },
        { CmVariant(std::nan("")), CmVariant(std::nan("")), false },
        { CmVariant(5), CmVariant(5), true },
    };
    // The pointer difference prints the row number of a failing case.
    for (const Case& c : cases)
        EXPECT_EQ(c.a.equals(c.b), c.equal) << &c - cases;
}

TEST(ValueVariant, ThreeWayComparison)
{
    const CmVariant apple("apple"), cherry("cherry");
    // For two texts just the sign of the result is checked, not its size.
    EXPECT_LT(apple.compareValue(cherry), 0);
    EXPECT_GT(cherry.compareValue(apple), 0);
    EXPECT_EQ((apple > cherry).toInt64(), 0);
    EXPECT_EQ((cherry > apple).toInt64(), 1);
    EXPECT_EQ((apple < cherry).toInt64(), 1);
    // A mixed pair is ordered as numbers, so 2 comes before 10; as texts, 2 would come after 10.
    EXPECT_EQ(CmVariant(2).compareValue(CmVariant("10")), -1);
    // NaN gives -1 on either side, so swapping the operands does not flip the sign.
    EXPECT_EQ(CmVariant(std::nan("")).compareValue(CmVariant(1)), -1);
    EXPECT_EQ(CmVariant(1).compareValue(CmVariant(std::nan(""))), -1);
}

TEST(ValueVariant, Operators)
{
    // Division by zero yields 0, not infinity.
    EXPECT_EQ((CmVariant(7) / CmVariant(0)).toDouble(), 0.0);
    EXPECT_EQ((CmVariant(7) / CmVariant(2)).toDouble(), 3.5);
    // Plus adds even when one side is a text, and the result is a double. Two integers divide as
    // doubles too: 7 / 2 is 3.5.
    EXPECT_EQ((CmVariant("2") + CmVariant(3)).getKind(), CmVariant::kDouble);
    EXPECT_EQ((CmVariant("2") * CmVariant("4")).toDouble(), 8.0);
    EXPECT_EQ((CmVariant(1) - CmVariant(4)).toDouble(), -3.0);
    // 0.5 truncates to 0.
    EXPECT_EQ((CmVariant(0.5) && CmVariant(1)).toInt64(), 0);
    EXPECT_EQ((CmVariant(0.5) || CmVariant(0)).toInt64(), 0);
    // Logical and comparison operators return an integer variant of 0 or 1, not a bool.
    EXPECT_EQ((CmVariant(2) && CmVariant("3")).toInt64(), 1);
    EXPECT_EQ((CmVariant(3) == CmVariant(3.0)).toInt64(), 1);
    EXPECT_EQ((CmVariant(3) != CmVariant(3.0)).toInt64(), 0);
    EXPECT_EQ((CmVariant(3) == CmVariant(3.0)).getKind(), CmVariant::kInteger);
}

TEST(ValueVariant, TextForms)
{
    // The start value shows whether a call wrote to the string; a variant without a text form must
    // return false and leave it alone.
    FTypes::String s("unchanged");
    EXPECT_TRUE(CmVariant(2.0).toString(s));
    EXPECT_STREQ(s, "2.00");
    EXPECT_TRUE(CmVariant(-5).toString(s));
    EXPECT_STREQ(s, "-5");
    EXPECT_TRUE(CmVariant(static_cast<const char*>(nullptr)).toString(s));
    EXPECT_STREQ(s, "");
    s = "unchanged";
    EXPECT_FALSE(CmVariant().toString(s));
    CmVariant nullObject;
    nullObject.setInterface(nullptr);
    EXPECT_FALSE(nullObject.toString(s));
    EXPECT_STREQ(s, "unchanged");

    CmVariant str;
    str.setInterface(new CmString("held"));
    // setInterface only borrows a CmObject. This hands the reference from new to the variant, so
    // the test does not release the string.
    str.setOwned(true);
    EXPECT_TRUE(str.toString(s));
    EXPECT_STREQ(s, "held");

    CmVariant other;
    // An id has a toString of its own, yet a variant that holds one reports no text.
    other.setInterface(new CmUID);
    other.setOwned(true);
    s = "unchanged";
    EXPECT_FALSE(other.toString(s));
    EXPECT_STREQ(s, "unchanged");
}

TEST(ValueVariant, TimeObjectsPrintDateAndClockTime)
{
    TimeZoneGuard zone("Europe/Berlin");
    auto* t = new CmTime(CmDate(3, 4, 2021), 8, 15, 0);
    CmVariant v;
    v.setInterface(static_cast<CmObject*>(t));
    // The variant owns t from here on, and t stays usable below because v lives until the end of
    // the test.
    v.setOwned(true);
    FString text;
    ASSERT_TRUE(v.toString(text));
    // The expected text is put together from the object's own date and clock texts, so the test
    // fixes how they are joined and not how each one looks.
    FString date, clock;
    t->date().toString(date, CmDate::kShortStyle);
    t->toString(clock, false);
    EXPECT_STREQ(text, FTypes::concat(FTypes::concat(date, " "), clock));
}

TEST(ValueVariant, AssignmentCopiesOwnedValues)
{
    auto* s = new CmString("object");
    CmVariant source;
    source.setInterface(s);
    CmVariant copy;
    // Assigning from a borrowed object clones it: the copy owns a different but equal object, and
    // the count of s stays at 1.
    copy = source;
    EXPECT_EQ(copy.getType(), CmVariant::kObject | CmVariant::kOwned);
    EXPECT_NE(copy.getObject(), s);
    EXPECT_TRUE(copy.getObject()->isEqual(s));
    EXPECT_EQ(s->getRefCount(), 1);

    const char* borrowed = "borrowed";
    const CmVariant b(borrowed);
    EXPECT_EQ(b.getType(), CmVariant::kText);
    EXPECT_EQ(b.getText(), borrowed);
    // The copy constructor duplicates the text even though b itself only borrows it.
    const CmVariant owned(b);
    EXPECT_EQ(owned.getType(), CmVariant::kText | CmVariant::kOwned);
    EXPECT_NE(owned.getText(), borrowed);
    EXPECT_STREQ(owned.getText(), borrowed);

    CmVariant self = textVariant("self");
    const auto& same = self;
    // In a self-assignment the old text is also the source, so it must not be freed before it has
    // been copied.
    self = same;
    EXPECT_STREQ(self.getText(), "self");
    // Source merely borrowed s and is left with a stale pointer, so it must not be read after
    // this.
    s->release();
}

TEST(ValueVariant, SetInterfaceForgetsTheOldValue)
{
    CmVariant v(5);
    // A null interface still makes an object variant, one that holds null, and not an empty
    // variant.
    v.setInterface(nullptr);
    EXPECT_EQ(v.getType(), CmVariant::kObject);
    EXPECT_EQ(v.getObject(), nullptr);
    EXPECT_EQ(v.toInt64(), 0);
}

TEST(ValueVariant, ForeignInterfacesAreWrapped)
{
    auto* thing = new Thing;
    {
        CmVariant v;
        // An interface that is no CmObject gets a CmDelegatingUnknown around it, which the variant
        // owns. The count goes from 1 to 2 and drops back when the block ends and v is destroyed.
        v.setInterface(thing);
        EXPECT_EQ(v.getType(), CmVariant::kObject | CmVariant::kOwned);
        EXPECT_NE(v.getObject("CmDelegatingUnknown"), nullptr);
        EXPECT_EQ(thing->getRefCount(), 2);
    }
    EXPECT_EQ(thing->getRefCount(), 1);
    thing->release();
}

TEST(ValueVariant, TextSetters)
{
    CmVariant v;
    char buffer[] = "buffer";
    v.setText(buffer, false);
    EXPECT_EQ(v.getText(), buffer);
    v.makeOwnCopy();
    EXPECT_EQ(v.getType(), CmVariant::kText | CmVariant::kOwned);
    EXPECT_NE(v.getText(), buffer);
    // A null text leaves nothing to own, so the owned bit stays off although a copy was asked for.
    v.setText(nullptr, true);
    EXPECT_EQ(v.getType(), CmVariant::kText);
    EXPECT_EQ(v.getText(), nullptr);
    CmVariant number(4);
    number.setOwned(true);
    number.clear(); // an owned bit on a number frees nothing
    EXPECT_TRUE(number.isEmpty());
}

TEST(ValueVariant, FVariantExchange)
{
    FVariant i = CmVariant(7).toFVariant();
    EXPECT_EQ(i.type, FVariant::kInteger);
    EXPECT_EQ(i.intValue, 7);
    FVariant d = CmVariant(1.5).toFVariant();
    EXPECT_EQ(d.type, FVariant::kFloat);
    const CmVariant text("lent");
    FVariant t;
    // The FVariant gets the same pointer, not a copy, so text has to outlive t.
    text.copyToFVariant(t);
    EXPECT_EQ(t.type, FVariant::kString);
    EXPECT_EQ(t.string, text.getText());
    FVariant e = CmVariant().toFVariant();
    EXPECT_EQ(e.type, FVariant::kEmpty);

    CmVariant back;
    // The way back does copy: the variant owns its text whether the FVariant borrowed or owned the
    // original.
    back.fromFVariant(t);
    EXPECT_EQ(back.getType(), CmVariant::kText | CmVariant::kOwned);
    EXPECT_STREQ(back.getText(), "lent");
    FVariant owned;
    owned.setString("owned");
    back.fromFVariant(owned);
    EXPECT_STREQ(back.getText(), "owned");
    back.fromFVariant(d);
    EXPECT_EQ(back.toDouble(), 1.5);
    FVariant nullText;
    nullText.type = FVariant::kString;
    nullText.string = nullptr;
    // A string FVariant with a null pointer turns into an empty variant, not into a text variant
    // that holds null.
    back.fromFVariant(nullText);
    EXPECT_TRUE(back.isEmpty());

    auto* s = new CmString("obj");
    FVariant o;
    o.setObject(s);
    back.fromFVariant(o);
    EXPECT_EQ(back.getObject(), s);
    EXPECT_FALSE(back.isOwned());
    // The variant only borrows the object it got, so it lets go of it before the test gives up its
    // reference.
    back.clear();
    s->release();
}

TEST(ValueVariant, AttributeFormRoundTrips)
{
    const CmVariant values[] = { CmVariant(), CmVariant(42), CmVariant(2.25), textVariant("words") };
    for (const CmVariant& v : values) {
        FAttributes list;
        EXPECT_TRUE(v.storeAttributes(list));
        // Starts with a value that none of the cases has, so a load that changes nothing is
        // caught, also for the empty variant.
        CmVariant back(99);
        EXPECT_TRUE(back.loadAttributes(list));
        EXPECT_EQ(back.getKind(), v.getKind());
        EXPECT_TRUE(back.equals(v));
    }
    FAttributes missing;
    CmVariant back(1);
    EXPECT_FALSE(back.loadAttributes(missing));
    // A failed load empties the variant; the 1 it held is gone.
    EXPECT_TRUE(back.isEmpty());
}

TEST(ValueVariant, LoadedTextIsAlwaysOwned)
{
    auto* list = new FAttributes;
    list->setIntAttribute("type", 0x28); // text with a bit that means nothing
    list->setString("str", "from the list", true);
    CmVariant v;
    EXPECT_TRUE(v.loadAttributes(*list));
    // Released before the text is read, so v must have its own copy and no pointer into the list.
    list->release();
    // The exact comparison shows that the meaningless bit was dropped and the owned bit added.
    EXPECT_EQ(v.getType(), CmVariant::kText | CmVariant::kOwned);
    EXPECT_STREQ(v.getText(), "from the list");
}

TEST(ValueVariant, ObjectAttributeHoldsAReference)
{
    auto* s = new CmString("kept");
    CmVariant v;
    v.setInterface(s);
    FAttributes list;
    EXPECT_TRUE(v.storeAttributes(list));
    CmVariant back;
    EXPECT_TRUE(back.loadAttributes(list));
    // The variant that was stored merely borrowed the string, but the loaded one owns its
    // reference.
    EXPECT_EQ(back.getType(), CmVariant::kObject | CmVariant::kOwned);
    ASSERT_NE(back.getObject("CmString"), nullptr);
    EXPECT_STREQ(static_cast<CmString*>(back.getObject())->text(), "kept");
    s->release();
}

TEST(ValueVariant, ObjectEqualityAndOrderAskTheObjects)
{
    auto* a = new CmString("a");
    auto* b = new CmString("b");
    CmVariant va, vb, va2;
    va.setInterface(a);
    vb.setInterface(b);
    va2.setInterface(a);
    EXPECT_TRUE(va.equals(va2));
    EXPECT_FALSE(va.equals(vb));
    EXPECT_LT(va.compareValue(vb), 0);
    CmVariant nullObject;
    nullObject.setInterface(nullptr);
    // A null object equals nothing, not even itself, unlike the empty variant.
    EXPECT_FALSE(nullObject.equals(nullObject));
    // equals compares values, while isEqual first needs the other object to be a CmVariant, so the
    // bare string is refused even though va holds that very string.
    EXPECT_TRUE(va.isEqual(&va2));
    EXPECT_FALSE(va.isEqual(a));
    a->release();
    b->release();
}

TEST(ValueVariant, RegisteredAsAnEmptyVariant)
{
    CmObject* o = FClassRegistry::createInstance("CmVariant");
    ASSERT_NE(o, nullptr);
    auto* v = cmCast<CmVariant>(o);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isEmpty());
    // The temporary borrows the literal, but its clone owns a copy of the text.
    CmObject* copy = CmVariant("cloned").clone();
    EXPECT_STREQ(static_cast<CmVariant*>(copy)->getText(), "cloned");
    EXPECT_TRUE(static_cast<CmVariant*>(copy)->isOwned());
    copy->release();
    o->release();
}

} // namespace
