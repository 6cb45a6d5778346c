/*
 * Checks the stored forms of the containers, CmBitSet and CmBuffer, both as exact bytes and by
 * reading them back. Three helpers carry most cases: storeForm and loadForm run an object's own
 * store and load on a memory stream, while roundTrip sends a whole object through writeObject and
 * readObject. Reference counts and CountedItem::alive show who owns the elements after a load,
 * which depends on the stored ownership mode. Damaged forms are cut or patched from good bytes or
 * spelled out by hand. The attribute tests go through FAttributes instead of a stream.
 */
#include "framework/base/cmarray.h"
#include "framework/base/cmbitset.h"
#include "framework/base/cmbuffer.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmorderedarray.h"
#include "framework/base/cmstring.h"
#include "framework/base/tests/container_testitem.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Copies everything from the start of the stream's data up to its size, wherever the position
// stands. The result is a copy, so it stays valid after the stream is gone.
std::vector<uint8_t> bytesOf(const FMemoryStream& s)
{
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(s.getData()),
                                reinterpret_cast<uint8_t*>(s.getData()) + s.getSize());
}

// Writes an object's own store form straight onto a stream, through an archive
// used only as the stream's holder.
template <class T>
std::vector<uint8_t> storeForm(const T& object, int16_t swap = 0)
{
    FMemoryStream stream;
    // Byte order is a setting of the stream, so it has to be in place before store writes its
    // first integer.
    stream.setByteSwap(swap);
    FNewArchive archive(&stream, true);
    EXPECT_TRUE(object.store(archive));
    return bytesOf(stream);
}

// Loads an object's own form from the bytes; answers load's result.
template <class T>
bool loadForm(T& object, const std::vector<uint8_t>& bytes, int16_t swap = 0)
{
    // The stream wants writable memory, so it gets a private copy. The copy is declared first and
    // therefore outlives both the stream and the archive on it.
    std::vector<uint8_t> copy(bytes);
    FMemoryStream stream(copy.data(), int32_t(copy.size()));
    stream.setByteSwap(swap);
    FNewArchive archive(&stream, false);
    return object.load(archive);
}

// A whole object through the archive: written with writeObject, read back with
// readObject (one reference for the caller).
CmObject* roundTrip(const CmObject* object, int16_t swap = 0)
{
    FMemoryStream stream;
    stream.setByteSwap(swap);
    {
        FNewArchive out(&stream, true);
        EXPECT_TRUE(out.writeObject(object, true));
    }
    // Writing leaves the position at the end, so the stream must go back to its start before the
    // second archive reads. The swap setting stays on the stream and so covers both directions.
    stream.rewind();
    FNewArchive in(&stream, false);
    return in.readObject("CmObject", true);
}

// Spells out an integer as four bytes, lowest first, whatever the machine's own order: 41 becomes
// 41, 0, 0, 0 and 0xFFFFFFF0 becomes F0, FF, FF, FF.
std::vector<uint8_t> le32(uint32_t v)
{
    return { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) };
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ContainerArchive, ContainerFormIsModeCountThenElements)
{
    CmLinkedList l;
    l.ownership = CmContainer::kRetains;
    std::vector<uint8_t> form = storeForm(l);
    // Two bytes of mode (2 for kRetains), then four bytes of count, here 0.
    EXPECT_EQ(form, (std::vector<uint8_t> { 2, 0, 0, 0, 0, 0 }));

    CmArray a(0, 7);
    std::vector<uint8_t> arrayForm = storeForm(a);
    // An array puts its grow delta in front as four more bytes: 7, then mode 0 and count 0. An
    // ordered array, checked next, has no such prefix.
    EXPECT_EQ(arrayForm, (std::vector<uint8_t> { 7, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    CmOrderedArray o;
    o.ownership = 1;
    EXPECT_EQ(storeForm(o), (std::vector<uint8_t> { 1, 0, 0, 0, 0, 0 }));
    // With byte swapping the integers turn around.
    EXPECT_EQ(storeForm(a, 1), (std::vector<uint8_t> { 0, 0, 0, 7, 0, 0, 0, 0, 0, 0 }));
}

TEST(ContainerArchive, ModeTwoContainersRoundTripHoldingOneReferenceEach)
{
    for (const char* name : { "CmArray", "CmOrderedArray", "CmLinkedList", "CmQueue", "CmStack" }) {
        SCOPED_TRACE(name);
        // The count of living items is taken before anything is created, so the check at the end
        // of each round catches an item that was leaked or freed once too often.
        int32_t before = CountedItem::alive;
        auto* c = cmCast<CmContainer>(FClassRegistry::createInstance(name));
        c->ownership = CmContainer::kRetains;
        auto* a = new CountedItem(1, 10);
        auto* b = new CountedItem(2, 20);
        c->add(a);
        c->add(b);
        c->add(a); // the same object twice is stored once
        // The container retains for itself in this mode, so the test gives back its own
        // references. From here the items live only through c.
        a->release();
        b->release();
        auto* back = cmCast<CmContainer>(roundTrip(c));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isTypeOf(name));
        EXPECT_EQ(back->ownership, 2);
        ASSERT_EQ(back->getCount(), 3);
        // Compared with c rather than with a fixed list, because the container classes need not
        // keep a, b, a in the order of adding.
        EXPECT_EQ(valuesOf(*back), valuesOf(*c));
        EXPECT_EQ(tagsOf(*back), tagsOf(*c));
        // One object read twice: the reader's references both belong to the container.
        CmObject* first = back->at(0);
        EXPECT_EQ(back->countOf(first), 2);
        // The item fills two slots and has one reference for each. A count of 3 would mean that
        // the container had retained again on top of what the reader handed over.
        EXPECT_EQ(first->getRefCount(), 2);
        EXPECT_EQ(back->getRefCount(), 1);
        back->release();
        c->release();
        EXPECT_EQ(CountedItem::alive, before);
    }
}

TEST(ContainerArchive, ArrayKeepsItsGrowDeltaAndAFixedArrayAcceptsItsElements)
{
    // The deltas 0 and -2 make a fixed array, which cannot grow while its elements are added.
    // Loading therefore has to provide room for all four elements first.
    for (int32_t delta : { 10, 3, 0, -2 }) {
        SCOPED_TRACE(delta);
        CmArray a(4, delta);
        a.ownership = CmContainer::kTakesOver;
        for (int32_t v : { 5, 6, 7, 8 })
            ASSERT_TRUE(a.add(new CountedItem(v)));
        auto* back = cmCast<CmArray>(roundTrip(&a));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getGrowDelta(), delta);
        EXPECT_EQ(back->ownership, 1);
        EXPECT_EQ(valuesOf(*back), (std::vector<int32_t> { 5, 6, 7, 8 }));
        if (delta <= 0) {
            EXPECT_EQ(back->getSize(), 4); // fixed and exactly filled, as stored
        }
        back->release();
    }
}

TEST(ContainerArchive, ArrayOfTwoStringsRoundTrips)
{
    CmArray a(0, 5);
    a.ownership = CmContainer::kTakesOver;
    a.add(new CmString("abc"));
    // An empty string is still an element: it must come back as a CmString object in slot 1, not
    // as a missing or null entry.
    a.add(new CmString(""));
    auto* back = cmCast<CmArray>(roundTrip(&a));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getGrowDelta(), 5);
    EXPECT_EQ(back->ownership, 1);
    ASSERT_EQ(back->getCount(), 2);
    auto* s0 = cmCast<CmString>(back->at(0));
    auto* s1 = cmCast<CmString>(back->at(1));
    ASSERT_NE(s0, nullptr);
    ASSERT_NE(s1, nullptr);
    EXPECT_STREQ(s0->text(), "abc");
    EXPECT_STREQ(s1->text(), "");
    back->release();
}

TEST(ContainerArchive, FailedElementReadStopsTheLoadKeepingWhatWasRead)
{
    CmLinkedList l;
    l.ownership = CmContainer::kTakesOver;
    l.add(new CountedItem(1));
    l.add(new CountedItem(2));
    FMemoryStream stream;
    {
        FNewArchive out(&stream, true);
        ASSERT_TRUE(l.store(out));
    }
    // Cut the stream inside the second element.
    std::vector<uint8_t> bytes = bytesOf(stream);
    // The form ends with the second item's two integers, 8 bytes in all. Dropping 6 leaves 2 of
    // them, so the first item is whole while the second cannot be read. The stored count still
    // says 2.
    bytes.resize(bytes.size() - 6);
    CmLinkedList back;
    EXPECT_FALSE(loadForm(back, bytes));
    EXPECT_EQ(back.ownership, 1);
    // The count is 1 although the header promised 2: the element read before the failure stays,
    // and the list owns it under the mode that was read.
    EXPECT_EQ(valuesOf(back), (std::vector<int32_t> { 1 }));
}

TEST(ContainerArchive, ElementsReadUnderAModeThatHoldsNoReferencesAreGivenBackWhenTheContainerGoes)
{
    // A stored mode of 0 (or one that is none of the three) never gives back
    // the reader's references: the container keeps them under mode 2, when
    // the load ends well and when it stops at a damaged element.
    for (int16_t mode : { int16_t(0), int16_t(254) }) {
        for (bool damaged : { false, true }) {
            SCOPED_TRACE(std::to_string(mode) + (damaged ? " damaged" : ""));
            int32_t before = CountedItem::alive;
            FMemoryStream stream;
            {
                CmLinkedList l;
                l.ownership = CmContainer::kTakesOver;
                l.add(new CountedItem(1));
                l.add(new CountedItem(2));
                FNewArchive out(&stream, true);
                ASSERT_TRUE(out.writeObject(&l, true));
            }
            std::vector<uint8_t> bytes = bytesOf(stream);
            // The list's own form begins with its mode and count: 1, then 2.
            const std::vector<uint8_t> head { 1, 0, 2, 0, 0, 0 };
            // writeObject puts its own data in front of the list's form, so the place of the mode
            // is searched for instead of being assumed.
            auto at = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
            ASSERT_NE(at, bytes.end());
            const size_t modeAt = size_t(at - bytes.begin());
            // The mode is patched in place, low byte first: 254 becomes FE, 00. The count behind
            // it keeps its value of 2.
            bytes[modeAt] = uint8_t(mode);
            bytes[modeAt + 1] = uint8_t(mode >> 8);
            if (damaged) {
                // The second element, a class reference, its size and two
                // integers, becomes a reference to an object never read.
                const size_t second = bytes.size() - 16;
                bytes[second] = 0x7f;
                bytes[second + 1] = bytes[second + 2] = bytes[second + 3] = 0;
            }
            FMemoryStream in(bytes.data(), int32_t(bytes.size()));
            {
                FNewArchive archive(&in, false);
                CmObject* read = archive.readObject("CmObject", true);
                // A damaged element fails the whole read, which then gives null. Nothing is left
                // for the test to release, so the half-read list and its first item must already
                // have been freed, as the alive count below confirms.
                EXPECT_EQ(read == nullptr, damaged);
                if (auto* back = cmCast<CmLinkedList>(read)) {
                    EXPECT_EQ(back->ownership, CmContainer::kRetains);
                    EXPECT_EQ(valuesOf(*back), (std::vector<int32_t> { 1, 2 }));
                    back->release();
                }
            }
            EXPECT_EQ(CountedItem::alive, before);

            if (damaged) {
                // The form alone, loaded by the container itself: what was
                // read before the failure stays, as the references it holds.
                CmLinkedList direct;
                // Starting at the mode leaves out what writeObject wrote in front, which gives
                // exactly the bytes that the list's own load expects.
                std::vector<uint8_t> form(bytes.begin() + long(modeAt), bytes.end());
                EXPECT_FALSE(loadForm(direct, form));
                EXPECT_EQ(direct.ownership, CmContainer::kRetains);
                EXPECT_EQ(valuesOf(direct), (std::vector<int32_t> { 1 }));
            }
            EXPECT_EQ(CountedItem::alive, before);
        }
    }
}

TEST(ContainerArchive, AnEmptyFormKeepsItsStoredModeAndALoadIntoAFilledContainerTakesTheModeRead)
{
    CmLinkedList empty;
    // Six zero bytes are mode 0 and count 0. No element was read, so there are no references to
    // look after and the stored mode need not turn into kRetains.
    EXPECT_TRUE(loadForm(empty, { 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(empty.ownership, CmContainer::kNotOwned);

    // Elements that were there before were added under the caller's mode:
    // their counts are the caller's, so the mode read stays.
    CountedItem mine(7);
    CmLinkedList filled;
    filled.add(&mine);
    CmLinkedList source;
    source.ownership = CmContainer::kTakesOver;
    source.add(new CountedItem(1));
    std::vector<uint8_t> form = storeForm(source);
    // Changes the stored mode from 1 to 0 by its low byte; the high byte is 0 already. The source
    // list keeps its own item and frees it under its own mode.
    form[0] = 0;
    EXPECT_TRUE(loadForm(filled, form));
    EXPECT_EQ(filled.ownership, CmContainer::kNotOwned);
    ASSERT_EQ(filled.getCount(), 2);
    // Under mode 0 the list will not give back the reference that came with the loaded item, so
    // the test does it, which frees the item. The list is emptied right after because slot 1 now
    // points to a dead object.
    filled.at(1)->decRef();
    filled.removeAll();
}

TEST(ContainerArchive, OwnershipAloneIsSixteenBits)
{
    CmArray a;
    a.ownership = 2;
    FMemoryStream stream;
    EXPECT_TRUE(a.storeOwnership(stream));
    EXPECT_EQ(bytesOf(stream), (std::vector<uint8_t> { 2, 0 }));
    stream.rewind();
    CmArray b;
    EXPECT_TRUE(b.loadOwnership(stream));
    EXPECT_EQ(b.ownership, 2);
    EXPECT_TRUE(b.loadOwnership(stream)); // short: mode 0, still true
    EXPECT_EQ(b.ownership, 0);
}

TEST(ContainerAttributes, ModeZeroWritesNoOwnershipAndElementsComeBackInOrder)
{
    CmLinkedList l;
    CountedItem a(1), b(2);
    l.add(&a);
    l.add(&b);
    FAttributes list;
    EXPECT_TRUE(l.storeAttributes(list));
    EXPECT_FALSE(list.contains("ownership"));
    EXPECT_EQ(list.getListCount("obj"), 2);
    CmLinkedList back;
    // A mode set beforehand shows that a missing ownership attribute is read as mode 0 and does
    // not leave the old mode standing.
    back.ownership = 2;
    EXPECT_TRUE(back.loadAttributes(list));
    EXPECT_EQ(back.ownership, 0);
    ASSERT_EQ(back.getCount(), 2);
    EXPECT_EQ(back.at(0), &a);
    EXPECT_EQ(back.at(1), &b);
    // Mode 0 keeps the reference the list handed out: give it back here.
    back.ownership = 1;
}

TEST(ContainerAttributes, OwnedContainerRoundTrips)
{
    int32_t before = CountedItem::alive;
    {
        CmOrderedArray o;
        o.ownership = CmContainer::kTakesOver;
        o.add(new CountedItem(3));
        o.add(new CountedItem(1));
        FAttributes list;
        EXPECT_TRUE(o.storeAttributes(list));
        int64_t mode = 0;
        EXPECT_TRUE(list.readInt64("ownership", mode));
        EXPECT_EQ(mode, 1);
        // Taken after storing, so it already includes whatever the attribute list holds. The later
        // check then sees the effect of loading alone.
        int32_t held = o.at(0)->getRefCount();
        CmArray back;
        EXPECT_TRUE(back.loadAttributes(list));
        EXPECT_EQ(back.ownership, 1);
        EXPECT_EQ(valuesOf(back), (std::vector<int32_t> { 1, 3 }));
        // The attributes carry the objects themselves, not clones, so both containers share the
        // same items. Each must hold its own reference, or one item would be freed twice.
        EXPECT_EQ(back.at(0), o.at(0));
        // back holds the reference the list handed out with each element.
        EXPECT_EQ(back.at(0)->getRefCount(), held + 1);
    }
    EXPECT_EQ(CountedItem::alive, before);
}

TEST(CmBitSetArchive, BitFortyRoundTripsInBothByteOrders)
{
    // Bit 40 makes the set 41 bits long, which takes two 32-bit words. Bit 0 gives the first word
    // the value 1, and bit 40 is bit 40 - 32 = 8 of the second, giving 1 << 8.
    CmBitSet s;
    s.set(40);
    s.set(0);
    for (int16_t swap : { 0, 1 }) {
        SCOPED_TRACE(swap);
        std::vector<uint8_t> form = storeForm(s, swap);
        // Only the size follows the stream's byte order: 0, 0, 0, 41 when swapped, 41, 0, 0, 0
        // otherwise.
        std::vector<uint8_t> size = swap ? std::vector<uint8_t> { 0, 0, 0, 41 } : le32(41);
        // The words are least significant byte first whatever the byte order.
        EXPECT_EQ(form, cat({ size, le32(1), le32(1u << 8) }));
        CmBitSet back;
        EXPECT_TRUE(loadForm(back, form, swap));
        EXPECT_EQ(back.getSize(), 41);
        EXPECT_TRUE(back == s);
        EXPECT_TRUE(back.isSet(40));
        EXPECT_EQ(back.findFirstSet(), 0);

        auto* whole = cmCast<CmBitSet>(roundTrip(&s, swap));
        ASSERT_NE(whole, nullptr);
        EXPECT_TRUE(*whole == s);
        whole->release();
    }
}

TEST(CmBitSetArchive, ShortOrOversizedFormsFailAndKeepTheSet)
{
    CmBitSet s(8);
    s.set(3);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // A size of 41 needs 8 bytes of words: one case has none, another has 6. The huge size asks
    // for far more than the stream holds, and 0xFFFFFFF0 is -16 when read as a signed number.
    const Case cases[] = {
        { "no size", {} },
        { "half a size", { 1, 0 } },
        { "missing word", le32(41) },
        { "half a word", cat({ le32(41), le32(1), { 1, 2 } }) },
        { "huge size", le32(0x7FFFFFFF) },
        { "negative size", le32(0xFFFFFFF0u) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy with bit 3 set, so a load that changed the target
        // before failing would show up in the comparison.
        CmBitSet target(s);
        EXPECT_FALSE(loadForm(target, c.bytes));
        EXPECT_TRUE(target == s);
    }
    CmBitSet empty;
    // Zero bits need no words, so the four bytes of size are a complete form.
    EXPECT_TRUE(loadForm(empty, le32(0)));
    EXPECT_EQ(empty.getSize(), 0);
}

TEST(CmBitSetAttributes, BitsizeAndBitsRoundTrip)
{
    CmBitSet none;
    FAttributes nothing;
    EXPECT_TRUE(none.storeAttributes(nothing));
    // An empty set writes no attributes at all, not even a size of 0. Loading has to accept their
    // absence in turn.
    EXPECT_EQ(nothing.getMemberCount(), 0);

    CmBitSet s;
    s.set(40);
    s.set(1);
    FAttributes list;
    EXPECT_TRUE(s.storeAttributes(list));
    int32_t size = 0;
    EXPECT_TRUE(list.getInt("Bitsize", size));
    EXPECT_EQ(size, 41);
    ASSERT_EQ(list.getBinarySize("Bits"), 8u);
    uint8_t bytes[8] = {};
    ASSERT_TRUE(list.getBinary("Bits", bytes, 8));
    // Bit 1 gives the first word the value 2 and bit 40 gives the second 1 << 8, in the same
    // low-byte-first layout as the archive form.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), cat({ le32(2), le32(1u << 8) }));
    CmBitSet back;
    EXPECT_TRUE(back.loadAttributes(list));
    EXPECT_TRUE(back == s);
}

TEST(CmBitSetAttributes, DamagedAttributesFailAndMissingBitsLeaveZeros)
{
    CmBitSet s(5);
    s.set(2);
    {
        FAttributes list;
        list.setIntAttribute("Bitsize", -3);
        CmBitSet t(s);
        EXPECT_FALSE(t.loadAttributes(list));
        EXPECT_TRUE(t == s);
    }
    {
        FAttributes list;
        list.setIntAttribute("Bitsize", 41);
        // Four bytes hold 32 bits, too few for the 41 announced. The load must refuse and keep the
        // old set.
        uint8_t four[4] = { 1, 0, 0, 0 };
        list.setBinary("Bits", four, 4, true);
        CmBitSet t(s);
        EXPECT_FALSE(t.loadAttributes(list));
        EXPECT_TRUE(t == s);
    }
    {
        FAttributes list;
        // A size without any bits is accepted, unlike bits that are too short: the set gets 70
        // bits, all zero.
        list.setIntAttribute("Bitsize", 70);
        CmBitSet t;
        EXPECT_TRUE(t.loadAttributes(list));
        EXPECT_EQ(t.getSize(), 70);
        EXPECT_TRUE(t.isEmpty());
    }
    {
        // Without a size the load succeeds and empties the set, bit 2 included. This is the
        // counterpart of an empty set storing nothing.
        FAttributes list;
        CmBitSet t(s);
        EXPECT_TRUE(t.loadAttributes(list));
        EXPECT_EQ(t.getSize(), 0);
    }
}

TEST(CmBitSetAttributes, StoredBytesAreACopy)
{
    FAttributes list;
    {
        CmBitSet s;
        s.set(3);
        s.storeAttributes(list);
    }
    // The set is gone; the list still holds its own bytes.
    CmBitSet back;
    EXPECT_TRUE(back.loadAttributes(list));
    EXPECT_TRUE(back.isSet(3));
}

TEST(CmBufferArchive, FormIsSizePositionBytes)
{
    CmBuffer b("hello", 5);
    // The fill position is stored beside the size and does not shorten the data: all five bytes
    // are written although the position is 2.
    b.setFillSize(2);
    std::vector<uint8_t> form = storeForm(b);
    EXPECT_EQ(form, cat({ le32(5), le32(2), { 'h', 'e', 'l', 'l', 'o' } }));
    CmBuffer back;
    EXPECT_TRUE(loadForm(back, form));
    EXPECT_TRUE(back.isEqual(&b));
    EXPECT_EQ(back.getFillSize(), 2u);

    CmBuffer empty;
    EXPECT_EQ(storeForm(empty), cat({ le32(0), le32(0) }));
    CmBuffer emptied("x", 1);
    // Loading a form of size 0 replaces the old content, so the one byte held before must be gone.
    EXPECT_TRUE(loadForm(emptied, storeForm(empty)));
    EXPECT_EQ(emptied.getSize(), 0u);

    auto* whole = cmCast<CmBuffer>(roundTrip(&b, 1));
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->isEqual(&b));
    whole->release();
}

TEST(CmBufferArchive, ShortOversizedOrInconsistentFormsFailAndKeepTheBuffer)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // In the last case all announced bytes are there, but position 3 lies beyond size 2, so the
    // form must fail on its values alone. The huge size is backed by only three bytes.
    const Case cases[] = {
        { "nothing", {} },
        { "no position", le32(3) },
        { "short bytes", cat({ le32(3), le32(0), { 'a', 'b' } }) },
        { "huge size", cat({ le32(0xFFFFFFF0u), le32(0), { 'a', 'b', 'c' } }) },
        { "position beyond size", cat({ le32(2), le32(3), { 'a', 'b' } }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CmBuffer b("keep", 4);
        EXPECT_FALSE(loadForm(b, c.bytes));
        EXPECT_EQ(b.getSize(), 4u);
        EXPECT_EQ(memcmp(b.getData(), "keep", 4), 0);
    }
}

TEST(CmBufferArchive, LargeBufferReadsAcrossChunks)
{
    std::vector<uint8_t> data(200000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    CmBuffer b(data.data(), int32_t(data.size()));
    CmBuffer back;
    EXPECT_TRUE(loadForm(back, storeForm(b)));
    EXPECT_TRUE(back.isEqual(&b));
}

TEST(CmBufferArchive, StreamFormDirectly)
{
    CmBuffer b("xyz", 3);
    FMemoryStream stream;
    // These overloads take the stream itself, without an archive around it.
    EXPECT_TRUE(b.store(stream));
    stream.rewind();
    CmBuffer back;
    EXPECT_TRUE(back.load(stream));
    EXPECT_TRUE(back.isEqual(&b));
}

} // namespace
