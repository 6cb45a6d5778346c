#include "framework/base/cmstring.h"
#include "framework/files/farchive.h"
#include "framework/xml/fbinarchive.h"
#include "framework/xml/tests/xmltesttree.h"
#include "framework/xml/tests/heldattributes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Returns the bytes even when the write fails, so a caller that cares has to pass ok. The byte
// order is set on the stream, not on the archive, and before anything is written.
std::string writeBinary(FAttributes& list, bool bigEndian = false, bool* ok = nullptr)
{
    auto* s = new FMemoryStream;
    s->setByteSwap(bigEndian ? 1 : 0);
    FBinArchive archive(s, true);
    bool written = archive.write(list);
    if (ok)
        *ok = written;
    // Copied out before the release below, since the bytes belong to the stream.
    std::string bytes = streamBytes(*s);
    s->decRef();
    return bytes;
}

// bigEndian has to match the flag used for writing: the archive begins straight with its member
// count and carries no mark of its byte order.
bool readBinary(const std::string& bytes, FAttributes& list, bool bigEndian = false)
{
    FMemoryStream* s = streamOf(bytes);
    s->setByteSwap(bigEndian ? 1 : 0);
    FBinArchive archive(s, false);
    bool ok = archive.read(list);
    s->decRef();
    return ok;
}

std::string le32(int32_t v)
{
    // Takes the bytes as the host holds them, so the low byte comes first on a little-endian
    // machine; le16 and le64 work the same way.
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

std::string le16(int16_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 2);
}

std::string le64(int64_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 8);
}

// A member name in archive form.
std::string name(const char* n)
{
    // The length counts the closing zero, which is written too: "a" becomes 2, 0, 0, 0, 0x61, 0.
    return le32(int32_t(strlen(n) + 1)) + std::string(n, strlen(n) + 1);
}

} // namespace

TEST(FBinArchive, TheSmallestExampleByteForByte)
{
    Held l;
    l->setIntAttribute("a", 1);
    // Member count 1, name length 2, "a" with its zero, type word 1 for an integer, and the value
    // in 8 bytes: 4 + 4 + 2 + 2 + 8 = 20.
    const uint8_t expected[20] = { 1, 0, 0, 0, 2, 0, 0, 0, 0x61, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(writeBinary(*l), std::string(reinterpret_cast<const char*>(expected), 20));
}

TEST(FBinArchive, SwappedStreamsReverseNumbersOnly)
{
    Held l;
    // All eight bytes differ, so any wrong order shows.
    l->setIntAttribute("a", 0x0102030405060708LL);
    l->setString("t", "xy", true);
    std::string big = writeBinary(*l, true);
    // Takes a length because the literals contain zero bytes, at which a std::string made from the
    // pointer alone would end.
    auto b = [](const char* bytes, size_t n) { return std::string(bytes, n); };
    // Counts, lengths, type words and values are reversed, characters are not. The text "xy" has
    // length 2 and no closing zero, unlike the names.
    std::string expected = b("\0\0\0\x02", 4) + b("\0\0\0\x02", 4) + b("a\0", 2) + b("\0\x01", 2)
                           + b("\x01\x02\x03\x04\x05\x06\x07\x08", 8) + b("\0\0\0\x02", 4) + b("t\0", 2)
                           + b("\0\x08", 2) + b("\0\0\0\x02", 4) + "xy";
    EXPECT_EQ(big, expected);
}

TEST(FBinArchive, EveryMemberKindRoundTripsInBothByteOrders)
{
    for (bool big : { false, true }) {
        XmlTestItem::alive = 0;
        {
            FAttributes* tree = makeEveryKindTree();
            bool ok = false;
            std::string bytes = writeBinary(*tree, big, &ok);
            ASSERT_TRUE(ok);
            Held back;
            ASSERT_TRUE(readBinary(bytes, *back, big));
            // The dumps compare the two trees by content; that one object stays one object is
            // tested separately below.
            EXPECT_EQ(dumpTree(*back), dumpTree(*tree));

            // The object stored twice is one object after reading.
            CmObject* first = back->takeObject("first");
            CmObject* second = back->takeObject("second");
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first, second);
            CmObject* listed = back->getNextObject("objects");
            EXPECT_EQ(listed, first);
            // takeObject and getNextObject each added a reference. All three must go, or alive
            // would not be 0 after the block.
            first->decRef();
            second->decRef();
            listed->decRef();
            tree->decRef();
        }
        EXPECT_EQ(XmlTestItem::alive, 0);
    }
}

TEST(FBinArchive, ObjectsAreNumberedFromOnePerArchive)
{
    Held l;
    XmlTestItem item(5);
    l->setObject("x", &item, FAttributes::kPlain);
    l->setObject("y", &item, FAttributes::kPlain);
    std::string bytes = writeBinary(*l);
    // Type word 2 is an object and code 20 its full definition: class name, number 1, then its
    // state as a member list of its own, here "v" with 5. The second mention is just code 21 and
    // the number.
    std::string item20 = le16(2) + le16(20) + name("XmlTestItem") + le64(1) + le32(1) + name("v") + le16(1) + le64(5);
    std::string expected = le32(2) + name("x") + item20 + name("y") + le16(2) + le16(21) + le64(1);
    EXPECT_EQ(bytes, expected);
    // A second archive starts again at 1.
    EXPECT_EQ(writeBinary(*l), expected);
}

TEST(FBinArchive, WhatIsDroppedOnTheWay)
{
    Held l;
    l->setString("empty", "", true);
    l->setObject("noints", new FIntList, FAttributes::kOwned);
    l->setObject("nofloats", new FFloatList, FAttributes::kOwned);
    l->setObject("strings", new FStringList(true), FAttributes::kOwned);
    l->setObject("subs", new FSubList, FAttributes::kOwned);
    l->setObject("objects", new FObjectList(true), FAttributes::kOwned);
    l->setIntAttribute("unknown", 0);
    XmlTestItem item;
    // The interface is set on the member's value, so the member is first created with an integer.
    l->getMember(l->indexOf("unknown"))->setInterface(&item, 0);

    std::string bytes = writeBinary(*l);
    // The interface is its name and type word only.
    EXPECT_NE(bytes.find(name("unknown") + le16(0x100)), std::string::npos);
    // 14 bytes are the name length (4), "unknown" with its zero (8) and the type word (2). Finding
    // them at the very end shows that no value follows.
    EXPECT_EQ(bytes.substr(bytes.size() - 14), name("unknown") + le16(0x100));
    // The empty text is type 8 with length 0.
    EXPECT_NE(bytes.find(name("empty") + le16(8) + le32(0)), std::string::npos);

    Held back;
    // The read succeeds although four of the seven members do not come back: the empty text, the
    // empty integer and float lists, and the interface. The other three empty lists survive.
    ASSERT_TRUE(readBinary(bytes, *back));
    EXPECT_FALSE(back->contains("empty"));
    EXPECT_FALSE(back->contains("noints"));
    EXPECT_FALSE(back->contains("nofloats"));
    EXPECT_TRUE(back->contains("strings"));
    EXPECT_TRUE(back->contains("subs"));
    EXPECT_TRUE(back->contains("objects"));
    EXPECT_FALSE(back->contains("unknown"));
}

TEST(FBinArchive, EmptyListIsAZeroCount)
{
    Held l;
    // An empty list still takes four bytes. A stream with no bytes at all is no archive, as the
    // truncation test expects at length 0.
    EXPECT_EQ(writeBinary(*l), le32(0));
    Held back;
    EXPECT_TRUE(readBinary(le32(0), *back));
    EXPECT_EQ(back->getMemberCount(), 0);
}

TEST(FBinArchive, TextsLongerThanTheReaderAcceptsAreRefusedWhenWritten)
{
    Held l;
    // The limit is inclusive: 10000 characters pass in both directions, 10001 are refused.
    std::string ok(10000, 'a'), tooLong(10001, 'a');
    l->setString("t", ok.c_str(), true);
    bool written = false;
    std::string bytes = writeBinary(*l, false, &written);
    EXPECT_TRUE(written);
    Held back;
    EXPECT_TRUE(readBinary(bytes, *back));
    EXPECT_EQ(std::string(back->getString("t")), ok);

    l->setString("t", tooLong.c_str(), true);
    // The writer has to report this itself; otherwise it would produce a file that the reader then
    // rejects.
    writeBinary(*l, false, &written);
    EXPECT_FALSE(written);

    // A file that holds one anyway does not read.
    std::string file = le32(1) + name("t") + le16(8) + le32(10001) + tooLong;
    Held refused;
    EXPECT_FALSE(readBinary(file, *refused));
}

TEST(FBinArchive, UnresolvedReferenceFailsTheRead)
{
    // Member "r" is a reference, code 21, to object number 99, which no definition in this archive
    // carries.
    std::string file = le32(2) + name("n") + le16(1) + le64(3) + name("r") + le16(2) + le16(21) + le64(99);
    Held l;
    EXPECT_FALSE(readBinary(file, *l));
    // What was read before stays.
    EXPECT_EQ(l->getInt64("n"), 3);
}

TEST(FBinArchive, TruncatedArchivesFail)
{
    FAttributes* tree = makeEveryKindTree();
    std::string bytes = writeBinary(*tree);
    tree->decRef();
    // Tries each proper prefix, from no bytes up to one short of the whole. A cut exactly between
    // two members must fail too, which the member count at the front makes possible.
    for (size_t n = 0; n < bytes.size(); ++n) {
        Held l;
        EXPECT_FALSE(readBinary(bytes.substr(0, n), *l)) << n;
    }
}

TEST(FBinArchive, CountsAndLengthsAreCheckedAgainstWhatRemains)
{
    // Each row ends right after a count or length that promises far more than follows. The number
    // has to be checked before memory is reserved or a loop is run for it, since some of these ask
    // for about 2 GB.
    const std::string cases[] = {
        le32(0x7FFFFFFF),
        le32(1) + le32(0x7FFFFFF0),                                            // name length
        le32(1) + name("i") + le16(2) + le16(2) + le32(0x10000000),             // int list count
        le32(1) + name("b") + le16(2) + le16(7) + le32(0x7FFFFFFF),             // binary size
        le32(1) + name("b") + le16(2) + le16(7) + le32(-1),                     // negative size
        le32(1) + name("s") + le16(2) + le16(4) + le32(1) + le32(0x7FFFFFFF),  // string item
        le32(1) + name("o") + le16(2) + le16(201) + le32(0x40000000),           // object list
        le32(1) + name("l") + le16(2) + le16(5) + le32(0x40000000),             // sub-list
    };
    for (const std::string& c : cases) {
        Held l;
        // The size of the input is printed to help tell which row failed.
        EXPECT_FALSE(readBinary(c, *l)) << c.size();
    }
}

TEST(FBinArchive, OverlongNamesAreSkippedAndReadAsEmpty)
{
    // One value is filed under the empty name while the read goes on. The reader has to step over
    // exactly 50001 bytes, or the type word and all of "k" after it would be misread.
    std::string longName(50001, 'n');
    std::string file = le32(2) + le32(50001) + longName + le16(1) + le64(5) + name("k") + le16(1) + le64(6);
    Held l;
    ASSERT_TRUE(readBinary(file, *l));
    EXPECT_EQ(l->getInt64(""), 5);
    EXPECT_EQ(l->getInt64("k"), 6);
}

TEST(FBinArchive, DeepNestingFailsInsteadOfOverflowing)
{
    std::string file;
    // Each round opens one more list inside the last, as type 2 with code 6. The zero count after
    // the loop closes the innermost, so the input is complete and its depth is what must make it
    // fail. Unlimited recursion would use up the stack.
    for (int i = 0; i < 100000; ++i)
        file += le32(1) + name("n") + le16(2) + le16(6);
    file += le32(0);
    Held l;
    EXPECT_FALSE(readBinary(file, *l));
}

TEST(FBinArchive, OlderClassNameCodesCreateObjects)
{
    std::string members = le32(1) + name("v") + le16(1) + le64(9);
    // Code 108 is a single object and code 101 a counted list of them, both given as class name
    // and members without a number.
    std::string file = le32(2) + name("one") + le16(2) + le16(108) + name("XmlTestItem") + members + name("many")
                       + le16(2) + le16(101) + le32(2) + name("XmlTestItem") + members + name("NoSuchClass") + members;
    Held l;
    ASSERT_TRUE(readBinary(file, *l));
    CmObject* one = l->takeObject("one", "XmlTestItem");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(static_cast<XmlTestItem*>(one)->value, 9);
    one->decRef();
    // Two items were announced, but the class of the second cannot be created. It is left out, and
    // the read as a whole still succeeds.
    EXPECT_EQ(l->getListCount("many"), 1);

    // Archived-object codes need an object archive.
    Held none;
    EXPECT_FALSE(readBinary(le32(1) + name("x") + le16(2) + le16(8), *none));
}

TEST(FBinArchive, AttributesStoreThemselvesInObjectArchives)
{
    FAttributes* tree = makeEveryKindTree();
    auto* s = new FMemoryStream;
    {
        FNewArchive out(s, true);
        EXPECT_TRUE(out.writeObject(tree));
    }
    // The writing archive has ended with its block, so the reading one starts on a finished
    // stream.
    s->rewind();
    {
        FNewArchive in(s, false);
        // The caller owns the object that readObject returns and releases it below.
        CmObject* o = in.readObject("FAttributes");
        auto* back = cmCast<FAttributes>(o);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(dumpTree(*back), dumpTree(*tree));
        o->decRef();
    }
    s->decRef();
    tree->decRef();
}

TEST(FXmlObject, InstanceOfAnUnknownClassIsTriedOnce)
{
    auto* attributes = new FAttributes;
    auto* instance = new FXmlInstance(3, "NoSuchClass", attributes);
    // getObject creates the object when it is asked for. The try fails for the unknown class and
    // leaves the instance without attributes, so the later call has to give null as well.
    EXPECT_EQ(instance->getObject(), nullptr);
    EXPECT_EQ(instance->getAttributes(), nullptr);
    EXPECT_EQ(instance->getObject(), nullptr);
    instance->decRef();

    XmlTestItem::refuseLoad = true;
    auto* refused = new FXmlInstance(4, "XmlTestItem", new FAttributes);
    EXPECT_EQ(refused->getObject(), nullptr);
    // The refusal is lifted before the second call. Null even then shows that the failed load is
    // remembered and not tried again.
    XmlTestItem::refuseLoad = false;
    EXPECT_EQ(refused->getObject(), nullptr);
    refused->decRef();
}

TEST(FXmlObject, EqualityHashAndReferences)
{
    FXmlReference a(0x1234), b(0x1234), c(7);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    // The lowest four bits are shifted out before the remainder is taken: 0x1234 >> 4 is 0x123, or
    // 291, and 291 % 50 is 41.
    EXPECT_EQ(a.hash(50), (0x1234u >> 4) % 50);
    EXPECT_EQ(a.getObject(), nullptr);
    auto* attributes = new FAttributes;
    attributes->setIntAttribute("v", 3);
    auto* instance = new FXmlInstance(0x1234, "XmlTestItem", attributes);
    // Until now the reference had no object to give. Once resolved it answers through the
    // instance, so both return the same attributes and the same object.
    a.resolve(instance);
    EXPECT_EQ(a.getAttributes(), attributes);
    CmObject* made = a.getObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, instance->getObject());
    instance->decRef();
}

TEST(FAttributes, SharingPassMakesTheTreeSelfContained)
{
    XmlTestItem::alive = 0;
    {
        // Stores everything by reference: one item under two names and in a list, and its text and
        // bytes without a copy. All of that goes away with the holder, so whatever the stored list
        // still borrowed would be left dangling.
        struct Holder : CmObject
        {
            XmlTestItem* item = new XmlTestItem(8);
            char text[8] = "mine";
            uint8_t bytes[2] = { 1, 2 };
            ~Holder() override { item->decRef(); }
            bool storeAttributes(FAttributes& list) const override
            {
                list.setString("ref", text, false);
                list.setObject("a", item, FAttributes::kPlain);
                list.setObject("b", item, FAttributes::kPlain);
                list.appendObject("l", item, false);
                list.appendString("s", text, false);
                list.setBinary("bin", bytes, 2, false);
                return true;
            }
        };
        auto* holder = new Holder;
        Held l;
        // The last argument asks for the sharing pass, which replaces borrowed memory by copies
        // and objects by instances and references.
        EXPECT_TRUE(l->appendStoredObject("stored", holder, true));
        // Overwritten before the release, so a pointer that was kept would show "gone" and not
        // pass by luck on freed memory.
        strcpy(holder->text, "gone");
        holder->bytes[0] = 9;
        holder->decRef();
        // The holder had the item's last reference. The stored tree keeps the item's state, not
        // the item.
        EXPECT_EQ(XmlTestItem::alive, 0);

        FAttributes* stored = l->getNextSubAttributes("stored");
        ASSERT_NE(stored, nullptr);
        EXPECT_STREQ(stored->getString("ref"), "mine");
        // The first mention in member order becomes the instance with the state, a later one a
        // reference to it.
        EXPECT_TRUE(cmCast<FXmlInstance>(stored->getMember(stored->indexOf("a"))->getObject()));
        EXPECT_TRUE(cmCast<FXmlReference>(stored->getMember(stored->indexOf("b"))->getObject()));

        // Through an archive the two names and the list item are one new object.
        std::string bytes = writeBinary(*l);
        Held back;
        ASSERT_TRUE(readBinary(bytes, *back));
        FAttributes* again = back->getNextSubAttributes("stored");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(dumpTree(*again), dumpTree(*stored));
        CmObject* a = again->takeObject("a");
        CmObject* b = again->takeObject("b");
        EXPECT_EQ(a, b);
        EXPECT_EQ(static_cast<XmlTestItem*>(a)->value, 8);
        a->decRef();
        b->decRef();
        again->decRef();
        stored->decRef();
    }
    EXPECT_EQ(XmlTestItem::alive, 0);
}

// The heap may give the place of an object written earlier to one made later
// in the same archive; the later one is still an object of its own.
TEST(FBinArchive, ObjectsMadeWhileWritingKeepTheirOwnDefinitions)
{
    std::string bytes;
    {
        XmlTestParent first(1), second(2);
        Held l;
        l->setObject("first", &first, FAttributes::kPlain);
        l->setObject("second", &second, FAttributes::kPlain);
        // Switched on around the write alone, so the objects made while reading are not affected.
        XmlTestSlotItem::slotted = true;
        bool ok = false;
        bytes = writeBinary(*l, false, &ok);
        XmlTestSlotItem::slotted = false;
        EXPECT_TRUE(ok);
    }
    Held back;
    ASSERT_TRUE(readBinary(bytes, *back));
    for (const char* name : { "first", "second" }) {
        auto* parent = static_cast<XmlTestParent*>(back->takeObject(name, "XmlTestParent"));
        ASSERT_NE(parent, nullptr) << name;
        // The children must read 10 and 20. If the second child were taken for the first because
        // of its address, the second parent would get 10.
        EXPECT_EQ(parent->childValue, parent->value * 10) << name;
        parent->decRef();
    }
}

TEST(FAttributes, SharingPassKeepsObjectsMadeOnTheWayApart)
{
    // The parents are part of the pair and stored as plain pointers. The casts are needed because
    // storeAttributes is const while setObject takes a pointer to a changeable object.
    struct Pair : CmObject
    {
        XmlTestParent first { 1 };
        XmlTestParent second { 2 };
        bool storeAttributes(FAttributes& list) const override
        {
            list.setObject("first", const_cast<XmlTestParent*>(&first), FAttributes::kPlain);
            list.setObject("second", const_cast<XmlTestParent*>(&second), FAttributes::kPlain);
            return true;
        }
    };
    Pair pair;
    Held l;
    XmlTestSlotItem::slotted = true;
    EXPECT_TRUE(l->appendStoredObject("pair", &pair, true));
    XmlTestSlotItem::slotted = false;
    FAttributes* stored = l->getNextSubAttributes("pair");
    ASSERT_NE(stored, nullptr);
    for (const char* name : { "first", "second" }) {
        auto* parent = cmCast<FXmlInstance>(stored->getMember(stored->indexOf(name))->getObject());
        ASSERT_NE(parent, nullptr) << name;
        FAttributes* state = parent->getAttributes();
        // The cast gives null for an FXmlReference, so this line fails if the pass mistakes one
        // child for the other.
        auto* child = cmCast<FXmlInstance>(state->getMember(state->indexOf("child"))->getObject());
        ASSERT_NE(child, nullptr) << name << ": its child is no reference to another";
        EXPECT_EQ(child->getAttributes()->getInt64("v"), state->getInt64("v") * 10) << name;
    }
    stored->decRef();
}

TEST(FAttributes, SharingPassFailsForARefusingOrSelfContainingObject)
{
    // Its state contains itself, so a pass that stores each object it meets would never finish.
    struct Loop : CmObject
    {
        bool storeAttributes(FAttributes& list) const override
        {
            list.setObject("self", const_cast<Loop*>(this), FAttributes::kPlain);
            return true;
        }
    };
    Loop loop;
    Held l;
    FObjectIdTable table;
    auto* stored = new FAttributes;
    loop.storeAttributes(*stored);
    // The pass has to notice that it is back at an object it is still storing, and give up with
    // false.
    EXPECT_FALSE(stored->shareObjects(table));
    stored->decRef();

    XmlTestItem item;
    XmlTestItem::refuseStore = true;
    auto* refusing = new FAttributes;
    refusing->setObject("x", &item, FAttributes::kPlain);
    FObjectIdTable other;
    // One member that refuses to be stored makes the whole pass fail.
    EXPECT_FALSE(refusing->shareObjects(other));
    XmlTestItem::refuseStore = false;
    refusing->decRef();
}

TEST(FAttributeValue, ValuesTravelInObjectArchives)
{
    auto* s = new FMemoryStream;
    FStringIDAttribute i("i"), f("f"), t("t"), o("o"), ref("ref");
    i.setInt64(-5);
    f.setFloat(0.25);
    // The flag is the reverse of the one in FAttributes::setString: here false copies the text and
    // true borrows it.
    t.setText("copied", false);
    auto* item = new CmString("held");
    o.setObject(item, FAttributeValue::kOwned);
    ref.setText("borrowed", true);
    {
        FNewArchive out(s, true);
        EXPECT_TRUE(out.writeObject(&i));
        EXPECT_TRUE(out.writeObject(&f));
        EXPECT_TRUE(out.writeObject(&t));
        EXPECT_TRUE(out.writeObject(&o));
        // A borrowed text cannot be stored.
        EXPECT_FALSE(ref.store(out));
    }
    s->rewind();
    {
        FNewArchive in(s, false);
        // The values come back in the order in which they were written, since the stream is read
        // straight through.
        auto* bi = cmCast<FStringIDAttribute>(in.readObject("FStringIDAttribute"));
        auto* bf = cmCast<FStringIDAttribute>(in.readObject("FStringIDAttribute"));
        auto* bt = cmCast<FStringIDAttribute>(in.readObject("FStringIDAttribute"));
        auto* bo = cmCast<FStringIDAttribute>(in.readObject("FStringIDAttribute"));
        ASSERT_TRUE(bi && bf && bt && bo);
        EXPECT_STREQ(bi->getName().text(), "i");
        EXPECT_EQ(bi->getInt64(), -5);
        EXPECT_EQ(bf->getFloat(), 0.25);
        EXPECT_STREQ(bt->getText(), "copied");
        EXPECT_STREQ(bo->getName().text(), "o");
        EXPECT_STREQ(bo->getText(), "held");
        // The original item is still alive in o, so a different address proves that a new object
        // was read.
        EXPECT_NE(bo->getObject(), item);
        for (CmObject* x : { static_cast<CmObject*>(bi), static_cast<CmObject*>(bf), static_cast<CmObject*>(bt),
                             static_cast<CmObject*>(bo) })
            x->decRef();
    }
    s->decRef();
}

TEST(FBinArchive, StreamsThatCannotFindTheirEndStillFailShortReads)
{
    // A memory stream that does not seek from its end, as network streams.
    struct Forward : FMemoryStream
    {
        // Just the seek from the end fails. The archive then cannot work out how many bytes remain
        // and has to notice the reads that come up short.
        int64_t seek(int64_t pos, int32_t mode) override { return mode == kSeekEnd ? -1 : FMemoryStream::seek(pos, mode); }
    };
    // A reader of its own, since readBinary makes a stream that can find its end.
    auto run = [](const std::string& bytes, FAttributes& list) {
        auto* s = new Forward;
        s->writeRaw(bytes.data(), int64_t(bytes.size()));
        s->rewind();
        FBinArchive archive(s, false);
        bool ok = archive.read(list);
        s->decRef();
        return ok;
    };
    Held good;
    EXPECT_TRUE(run(le32(1) + name("a") + le16(1) + le64(4), *good));
    EXPECT_EQ(good->getInt64("a"), 4);
    Held bad;
    // The length asks for nearly 2 GB where three bytes follow.
    EXPECT_FALSE(run(le32(1) + le32(0x7FFFFFF0) + "abc", *bad));
    EXPECT_FALSE(run(le32(1) + name("b") + le16(2) + le16(7) + le32(0x7FFFFFF0) + "abc", *bad));
    // Three members are announced and one is there, so the stream ends where the second name
    // should begin.
    EXPECT_FALSE(run(le32(3) + name("a") + le16(1) + le64(4), *bad));
}
