/*
 * Pins down what callers see through IAttributes and IAttributeList: result codes, conversions
 * between types and who holds a reference after each call. The IAttributes tests write through the
 * interface pointer and check the FAttributes list behind it. The later ones cover
 * FAttributeListImp, creation by interface id, sets with integer keys and the exchange between
 * FAttributeSet and FAttributes. Ownership is measured by reference counts and by the count of
 * live test items, so the order of releases and checks matters.
 */
#include "framework/base/cmbuffer.h"
#include "framework/base/cmstring.h"
#include "framework/base/cmuid.h"
#include "framework/core/fattributeset.h"
#include "framework/core/fhostclasses.h"
#include "framework/xml/fattributelistimp.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/tests/xmltestitem.h"
#include "framework/xml/tests/heldattributes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A plain interface that is no CmObject.
struct Plain : FUnknownImplementation<FUnknown>
{
};

} // namespace

TEST(IAttributes, QueryAnswersTheInterfaceWithAReference)
{
    Held l;
    void* obj = nullptr;
    ASSERT_EQ(l->queryInterface(IAttributes::iid, &obj), kResultOk);
    EXPECT_EQ(obj, l.iface);
    EXPECT_EQ(l->getRefCount(), 2);
    // The cast query of the interface finds the list.
    EXPECT_EQ(cmCast<FAttributes>(l.iface), l.list);
    // Gives back the reference that queryInterface added, which brings the count down to 1 again.
    l.iface->release();
}

TEST(IAttributes, SetAndGetValues)
{
    Held l;
    FVariant v(int64_t(5));
    EXPECT_EQ(l.iface->setValue("i", v), kResultOk);
    FVariant f(2.5);
    EXPECT_EQ(l.iface->setValue("f", f), kResultOk);
    FVariant t;
    t.setString("text");
    EXPECT_EQ(l.iface->setValue("t", t), kResultOk);
    // A variant without a type holds nothing to store, so setValue refuses it.
    FVariant empty;
    EXPECT_EQ(l.iface->setValue("e", empty), kResultFalse);

    // One variant serves all the reads; each successful getValue replaces both its type and its
    // value.
    FVariant out;
    EXPECT_EQ(l.iface->getValue("i", out), kResultOk);
    EXPECT_EQ(out.type, FVariant::kInteger);
    EXPECT_EQ(out.intValue, 5);
    EXPECT_EQ(l.iface->getValue("f", out), kResultOk);
    EXPECT_EQ(out.floatValue, 2.5);
    EXPECT_EQ(l.iface->getValue("t", out), kResultOk);
    EXPECT_EQ(out.type, FVariant::kString);
    EXPECT_STREQ(out.string, "text");
    // The text is the list's own copy.
    EXPECT_EQ(out.string, l->getString("t"));
    // A failed read must leave the caller's variant alone, so a default put there beforehand
    // survives.
    FVariant untouched(int64_t(9));
    EXPECT_EQ(l.iface->getValue("missing", untouched), kResultFalse);
    EXPECT_EQ(untouched.intValue, 9);
}

TEST(IAttributes, AnOwnedObjectVariantGivesUpItsOwnership)
{
    // The counter is shared by all tests that use the item, so it starts from zero here.
    XmlTestItem::alive = 0;
    {
        Held l;
        auto* item = new XmlTestItem(1);
        FVariant v;
        // kOwner says that the variant holds the item's one reference. setValue moves that
        // reference to the list and clears the flag, so the count stays 1 and v no longer releases
        // the item.
        v.type = FVariant::kObject | FVariant::kOwner;
        v.object = item;
        EXPECT_EQ(l.iface->setValue("o", v), kResultOk);
        EXPECT_EQ(v.type, FVariant::kObject);
        EXPECT_EQ(item->getRefCount(), 1);
        FVariant out;
        EXPECT_EQ(l.iface->getValue("o", out), kResultOk);
        EXPECT_EQ(out.object, static_cast<FUnknown*>(item));
        EXPECT_EQ(out.type, FVariant::kObject);
        // Storing an integer under the same name drops the object. Neither v nor out owns it, so
        // the list's reference was the last and the item dies at once.
        l->setIntAttribute("o", 1);
        EXPECT_EQ(XmlTestItem::alive, 0);
    }
}

TEST(IAttributes, OtherInterfacesAreWrapped)
{
    Held l;
    auto* plain = new Plain;
    FVariant v;
    // Without kOwner the caller keeps its reference and the list adds its own, hence the count of
    // 2 below.
    v.type = FVariant::kObject;
    v.object = plain;
    EXPECT_EQ(l.iface->setValue("p", v), kResultOk);
    EXPECT_EQ(plain->getRefCount(), 2);
    // The list keeps CmObjects, so an interface that is none is stored inside a
    // CmDelegatingUnknown, which holds the second reference.
    auto* wrapper = cmCast<CmDelegatingUnknown>(l->getMember(0)->getObject());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getWrapped(), plain);
    // Only setValue wraps; appendValue refuses an interface that is no CmObject.
    EXPECT_EQ(l.iface->appendValue("q", v), kResultFalse);
    // Removing the entry also frees the wrapper and with it the list's reference to plain.
    l->remove("p");
    EXPECT_EQ(plain->getRefCount(), 1);
    plain->release();
}

TEST(IAttributes, AppendAndReadLists)
{
    Held l;
    FVariant i(int64_t(3)), f(0.5), t, sub, obj, text;
    t.setString("s");
    EXPECT_EQ(l.iface->appendValue("ints", i), kResultOk);
    EXPECT_EQ(l.iface->appendValue("floats", f), kResultOk);
    EXPECT_EQ(l.iface->appendValue("texts", t), kResultOk);
    auto* nested = new FAttributes;
    sub.type = FVariant::kObject | FVariant::kOwner;
    sub.object = nested;
    EXPECT_EQ(l.iface->appendValue("subs", sub), kResultOk);
    EXPECT_EQ(sub.type, FVariant::kObject);
    obj.type = FVariant::kObject | FVariant::kOwner;
    obj.object = new XmlTestItem(4);
    EXPECT_EQ(l.iface->appendValue("objects", obj), kResultOk);
    // A CmString is appended as an object here but comes back from getNextValue below as a text.
    text.type = FVariant::kObject | FVariant::kOwner;
    text.object = new CmString("from string");
    EXPECT_EQ(l.iface->appendValue("objects", text), kResultOk);
    EXPECT_EQ(l.iface->getListCount("objects"), 2);

    FVariant out;
    EXPECT_EQ(l.iface->getNextValue("ints", out), kResultOk);
    EXPECT_EQ(out.intValue, 3);
    // Each name has its own read position: "ints" is at its end while "floats" still starts at its
    // first value.
    EXPECT_EQ(l.iface->getNextValue("ints", out), kResultFalse);
    EXPECT_EQ(l.iface->getNextValue("floats", out), kResultOk);
    EXPECT_EQ(out.floatValue, 0.5);
    EXPECT_EQ(l.iface->getNextValue("texts", out), kResultOk);
    EXPECT_STREQ(out.string, "s");
    EXPECT_EQ(l.iface->getNextValue("subs", out), kResultOk);
    // Unlike the object that getValue returns, a nested list comes back with a reference for the
    // caller. Clearing the variant gives it back, which leaves the one held by the outer list.
    EXPECT_EQ(out.type, FVariant::kObject | FVariant::kOwner);
    EXPECT_EQ(cmCast<FAttributes>(out.object), nested);
    out.clear();
    EXPECT_EQ(nested->getRefCount(), 1);

    EXPECT_EQ(l.iface->getNextValue("objects", out), kResultOk);
    // Values come back in the order they were appended. The cast goes through CmObject, as the
    // variant holds only an FUnknown.
    EXPECT_EQ(static_cast<XmlTestItem*>(cmCast<CmObject>(out.object))->value, 4);
    EXPECT_EQ(l.iface->getNextValue("objects", out), kResultOk);
    // The variant owns this text, so it must be cleared or reused to free it.
    EXPECT_EQ(out.type, FVariant::kString | FVariant::kOwner);
    EXPECT_STREQ(out.string, "from string");
    EXPECT_EQ(l.iface->getNextValue("objects", out), kResultFalse);
    EXPECT_EQ(l.iface->getNextValue("missing", out), kResultFalse);

    EXPECT_EQ(l.iface->resetList("ints"), kResultOk);
    EXPECT_EQ(l.iface->resetList("missing"), kResultFalse);
    EXPECT_EQ(l.iface->resetIterators(), kResultOk);
}

TEST(IAttributes, Binary)
{
    Held l;
    const char data[4] = { 1, 2, 3, 4 };
    EXPECT_EQ(l.iface->setBinary("b", data, 4, true), kResultOk);
    EXPECT_EQ(l.iface->getBinarySize("b"), 4u);
    char out[4] = {};
    EXPECT_EQ(l.iface->getBinary("b", out, 4), kResultOk);
    // Asking for more bytes than are stored, 5 against 4, fails instead of filling a part.
    EXPECT_EQ(l.iface->getBinary("b", out, 5), kResultFalse);
}

TEST(FAttributeListImp, ValuesAndConversions)
{
    auto* list = new FAttributeListImp;
    EXPECT_TRUE(list->isEmpty());
    list->setInt("i", 7);
    list->setFloat("f", 1.5);
    list->setString("t", "42");
    EXPECT_EQ(list->getInt("i"), 7);
    // Texts are parsed as numbers on reading, both as integer and as float, but integers and
    // floats do not convert into each other.
    EXPECT_EQ(list->getInt("t"), 42);
    // Floats are no integers here, unlike FAttributes::readInt64.
    EXPECT_EQ(list->getInt("f"), 0);
    EXPECT_EQ(list->getFloat("t"), 42.0);
    EXPECT_EQ(list->getFloat("i"), 0.0);
    int64_t v = 5;
    // The result tells that the name exists, not that its value converted: the float is found, and
    // v changes from 5 to 0.
    EXPECT_TRUE(list->getInt("f", v));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(list->getInt("missing", v));
    double d = 0;
    EXPECT_TRUE(list->getFloat("f", d));
    EXPECT_EQ(d, 1.5);
    EXPECT_STREQ(list->getString("t"), "42");
    EXPECT_EQ(list->getString("i"), nullptr);
    EXPECT_TRUE(list->contains("i"));
    EXPECT_TRUE(list->remove("i"));
    EXPECT_FALSE(list->remove("i"));
    EXPECT_FALSE(list->isEmpty());
    list->release();

    // The same value read through FAttributes is cut to an integer, 1.5 to 1.
    FAttributes fa;
    fa.setFloat("f", 1.5);
    int64_t truncated = 0;
    EXPECT_TRUE(fa.readInt64("f", truncated));
    EXPECT_EQ(truncated, 1);
}

TEST(FAttributeListImp, VisitCallsForNumbersAndTextsOnly)
{
    struct Visitor : IAttributeVisitor
    {
        std::string log;
        void visitInt(IAttributeList*, const char* name, int64_t v) override
        {
            log += std::string(name) + "=" + std::to_string(v) + ";";
        }
        void visitFloat(IAttributeList*, const char* name, double v) override
        {
            log += std::string(name) + "=" + std::to_string(v) + ";";
        }
        void visitString(IAttributeList*, const char* name, const char* v) override
        {
            log += std::string(name) + "='" + v + "';";
        }
    };
    auto* list = new FAttributeListImp;
    Visitor visitor;
    XmlTestItem item;
    list->setObject("o", &item);
    const char data[2] = { 1, 2 };
    list->setBinary("b", data, 2);
    // The result counts the object and the binary block too, although the visitor is called for
    // neither.
    EXPECT_EQ(list->visit(&visitor), 2);
    EXPECT_EQ(visitor.log, "");
    list->setString("c", "x");
    list->setInt("a", 1);
    EXPECT_EQ(list->visit(&visitor), 4);
    // "c" was set before "a", so this order shows that the visit follows the names and not the
    // calls.
    EXPECT_EQ(visitor.log, "a=1;c='x';");
    list->release();
}

TEST(FAttributeListImp, BinaryAndObjects)
{
    auto* list = new FAttributeListImp;
    const char data[3] = { 1, 2, 3 };
    EXPECT_FALSE(list->setBinary("b", data, 0));
    EXPECT_FALSE(list->setBinary("b", nullptr, 3));
    EXPECT_TRUE(list->setBinary("b", data, 3));
    const void* p = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(list->getBinary("b", p, size));
    EXPECT_EQ(size, 3u);
    // The list answers its own copy, so the caller's array may go away.
    EXPECT_NE(p, static_cast<const void*>(data));
    EXPECT_NE(list->getBinaryData("b", 3), nullptr);
    // The second argument is the least size the caller needs; 3 stored bytes do not satisfy 4.
    EXPECT_EQ(list->getBinaryData("b", 4), nullptr);

    XmlTestItem item;
    EXPECT_TRUE(list->setObject("o", &item));
    // A CmObject is stored without a further reference, so the item must outlive the list. The
    // plain interface below is referenced instead, and its count falls back to 1 when the list
    // goes.
    EXPECT_EQ(item.getRefCount(), 1);
    EXPECT_EQ(list->getObject("o"), static_cast<FUnknown*>(&item));
    auto* plain = new Plain;
    EXPECT_TRUE(list->setObject("p", plain));
    EXPECT_EQ(plain->getRefCount(), 2);
    list->release();
    EXPECT_EQ(plain->getRefCount(), 1);
    plain->release();
}

TEST(FAttributeListImp, HostClassesMakeListsByEveryId)
{
    // Must come before the first createInstance, which relies on the classes registered here.
    runStartupRegistrations();
    // Whichever of the two ids is asked for, the object made also answers the larger interface.
    for (const FUID& id : { IAttributeList::iid, IAttributeList2::iid }) {
        FUnknown* made = FHostClasses::createInstance(id);
        ASSERT_NE(made, nullptr);
        void* obj = nullptr;
        EXPECT_EQ(made->queryInterface(IAttributeList2::iid, &obj), kResultOk);
        // Two references are held at this point, one from the query and one from the creation, and
        // each needs its own release.
        static_cast<IAttributeList2*>(obj)->release();
        made->release();
    }
    FUnknown* attributes = FHostClasses::createInstance(IAttributes::iid);
    ASSERT_NE(attributes, nullptr);
    EXPECT_NE(cmCast<FAttributes>(attributes), nullptr);
    attributes->release();
}

TEST(FIntIDAttributeSet, KeysAreOrderedAsUnsigned)
{
    FIntIDAttributeSet set;
    set.setInt(-1, 1);
    set.setInt(1, 2);
    set.setString(5, "five", false);
    // Replaces the integer stored under key 1, so four calls leave three entries.
    set.setFloat(1, 0.5);
    ASSERT_EQ(set.getCount(), 3);
    EXPECT_EQ(set.at(0)->getKey(), 1);
    EXPECT_EQ(set.at(0)->getFloat(), 0.5);
    EXPECT_EQ(set.at(1)->getKey(), 5);
    // Taken as unsigned, -1 is the largest key and sorts last.
    EXPECT_EQ(set.at(2)->getKey(), -1);

    auto* item = new XmlTestItem;
    set.setObject(7, item, 1);
    EXPECT_EQ(set.find(7)->getObject(), item);
    // Setting a null object removes the entry rather than storing a null.
    set.setObject(7, nullptr, 0);
    EXPECT_EQ(set.find(7), nullptr);
}

TEST(FAttributes, AttributeSetExchange)
{
    FAttributeSet set;
    set.setInt("i", 3);
    set.setFloat("f", 0.5);
    set.setString("t", "text");
    XmlTestItem item;
    set.setObject("o", &item, 0);
    FString ref("by reference");
    set.setStringRef("r", &ref);
    set.setInt("transient", 1, FAttributeSet::kTransient);

    FAttributes list;
    EXPECT_TRUE(list.storeAttributeSet(set, "Values"));
    FAttributes* values = list.getAttributes("Values");
    ASSERT_NE(values, nullptr);
    // Six values went in and four arrive: the text set by reference and the transient integer are
    // left out.
    EXPECT_EQ(values->getMemberCount(), 4);
    // Equal pointers: storing shares the set's text without copying it, so the set must outlive
    // the list. Loading does copy, as the check on back shows.
    EXPECT_EQ(values->getString("t"), set.getString("t"));
    // takeObject adds a reference for the caller, given back below, and leaves the object in the
    // list for the loads that follow.
    CmObject* o = values->takeObject("o");
    EXPECT_EQ(o, &item);
    o->decRef();

    FAttributeSet back;
    back.setInt("i", 99);
    // With true, values already in the set win: "i" stays 99 and only the missing names are filled
    // in. With false, further down, it becomes 3.
    EXPECT_TRUE(list.loadAttributeSet(back, "Values", true));
    EXPECT_EQ(back.getInt("i"), 99);
    EXPECT_EQ(back.getFloat("f"), 0.5);
    EXPECT_STREQ(back.getString("t"), "text");
    EXPECT_NE(back.getString("t"), set.getString("t"));
    EXPECT_EQ(back.getObject("o"), &item);
    // The loaded set holds a reference of its own, which removeAll drops again.
    EXPECT_EQ(item.getRefCount(), 2);
    EXPECT_TRUE(list.loadAttributeSet(back, "Values", false));
    EXPECT_EQ(back.getInt("i"), 3);
    // No name was given, and nothing has been stored in this list except under "Values".
    EXPECT_FALSE(list.loadAttributeSet(back, nullptr, false));
    back.removeAll();
    EXPECT_EQ(item.getRefCount(), 1);

    // A set of nothing but transient values stores nothing.
    FAttributeSet transient;
    XmlTestItem other;
    // An object set through setUnknown is not stored either, so the call succeeds but makes no
    // entry.
    transient.setUnknown("u", &other, 0);
    FAttributes none;
    EXPECT_TRUE(none.storeAttributeSet(transient, nullptr));
    EXPECT_FALSE(none.contains("Additional Attributes"));
    // One value that can be stored is enough to create the entry, which gets this default name
    // because the name passed is null.
    transient.setInt("x", 1);
    EXPECT_TRUE(none.storeAttributeSet(transient, nullptr));
    EXPECT_TRUE(none.contains("Additional Attributes"));
}
