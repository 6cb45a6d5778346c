/*
 * Checks CmUID through its base-32, hex, stream and attribute forms, then CmDelegatingUnknown
 * through queries, reference counts, cloning and refused storage. The id tests mostly start from
 * counting(), turn the id into one form, read that back into a second id and compare the two with
 * isEqual. Refused input is tried on an id with known bytes, to show that a failed read leaves
 * them alone. Streams, clones and registry instances are released by the test that got them, and
 * the delegating tests follow each reference by its count.
 */
#include "framework/base/cmstring.h"
#include "framework/base/cmuid.h"
#include "framework/base/fstring.h"
#include "framework/base/tests/value_test_support.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Byte i holds the value i, so a swapped, skipped or shifted byte shows up in a comparison, and a
// loop can check b[i] against i.
CmUID counting()
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; i++)
        bytes[i] = uint8_t(i);
    return CmUID(bytes);
}

std::string lower(const char* text)
{
    std::string s(text);
    // tolower is defined for unsigned char values and EOF only, hence the cast before the call.
    for (char& c : s)
        c = char(tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(ValueUid, Base32OfCountingBytes)
{
    const CmUID id = counting();
    // 128 bits at five per character make 25 full characters and a 26th with the last three bits;
    // one more char is for the terminator.
    char text[27];
    id.toBase32(text);
    // Bits are taken from the low end of each byte. Byte 1 is 0x01, so its set bit is bit 8 of the
    // id, which is bit 3 of the second character and gives 8. Byte 2 is 0x02, bit 17, bit 2 of the
    // fourth character, which gives 4.
    EXPECT_STREQ(text, "0804G1G05G1E0441AO2OG6O1F0");
    CmUID back;
    EXPECT_TRUE(back.fromBase32(text));
    EXPECT_TRUE(back.isEqual(&id));
    CmUID fromLower;
    EXPECT_TRUE(fromLower.fromBase32(lower(text).c_str()));
    EXPECT_TRUE(fromLower.isEqual(&id));
}

TEST(ValueUid, AllZeroForms)
{
    const CmUID zero;
    char base32[27], hex[33];
    zero.toBase32(base32);
    zero.toHexString(hex);
    EXPECT_STREQ(base32, std::string(26, '0').c_str());
    EXPECT_STREQ(hex, std::string(32, '0').c_str());
}

TEST(ValueUid, GeneratedIdsRoundTripInBothForms)
{
    // The bytes of counting() stay below 16, so their high halves are all zero; generated ids can
    // fill both halves.
    for (int i = 0; i < 50; i++) {
        CmUID id;
        ASSERT_TRUE(id.generate());
        char hex[33], base32[27];
        id.toHexString(hex);
        id.toBase32(base32);
        CmUID a, b, c;
        EXPECT_TRUE(a.fromHexString(hex));
        EXPECT_TRUE(b.fromHexString(lower(hex).c_str()));
        EXPECT_TRUE(c.fromBase32(base32));
        EXPECT_TRUE(a.isEqual(&id));
        EXPECT_TRUE(b.isEqual(&id));
        EXPECT_TRUE(c.isEqual(&id));
        FTypes::String s;
        id.toString(s);
        EXPECT_STREQ(s, hex);
    }
}

TEST(ValueUid, PartialHexTextsSetTheirBytesOnly)
{
    CmUID id = counting();
    // An odd digit count is allowed: the last digit becomes the high half of its byte and the low
    // half is zero, so A gives 0xA0.
    EXPECT_TRUE(id.fromHexString("12A"));
    const uint8_t* b = id.getBytes();
    EXPECT_EQ(b[0], 0x12);
    EXPECT_EQ(b[1], 0xA0);
    // The bytes after the given digits keep their old values.
    for (int i = 2; i < 16; i++)
        EXPECT_EQ(b[i], i);
    EXPECT_TRUE(id.fromHexString("ab"));
    EXPECT_EQ(id.getBytes()[0], 0xAB);
    // Characters beyond the 32nd are not read.
    EXPECT_TRUE(id.fromHexString("000102030405060708090A0B0C0D0E0Fzz"));
    // The 32 digits before zz name every byte, which wipes out the two partial writes above.
    const CmUID expected = counting();
    EXPECT_TRUE(id.isEqual(&expected));
}

TEST(ValueUid, TextsThatAreNoIdAreRefused)
{
    const CmUID original = counting();
    // 12G4 begins with a good pair. Byte 0 of the id is 0, so writing 0x12 before noticing the G
    // would show in the comparison below.
    const char* hexTexts[] = { "", "12G4", "0x12", " 12" };
    for (const char* t : hexTexts) {
        CmUID id = counting();
        EXPECT_FALSE(id.fromHexString(t)) << t;
        EXPECT_TRUE(id.isEqual(&original)) << t;
    }
    CmUID id = counting();
    EXPECT_FALSE(id.fromHexString(nullptr));
    const char* base32Texts[] = {
        "",
        "0804G1G05G1E0441AO2OG6O1F",   // 25 characters
        "0804G1G05G1E0441AO2OG6O1F00", // 27 characters
        "0804G1G05G1E0441AO2OG6O1W0",  // W is outside the alphabet
        "0804G1G05G1E0441AO2OG6O1F8",  // the last character holds three bits only
        "0804G1G05G1E04-1AO2OG6O1F0",
    };
    // One id serves for all these texts, so each refusal has to leave it as it was for the next
    // check to hold.
    for (const char* t : base32Texts) {
        EXPECT_FALSE(id.fromBase32(t)) << t;
        EXPECT_TRUE(id.isEqual(&original)) << t;
    }
    EXPECT_FALSE(id.fromBase32(nullptr));
}

TEST(ValueUid, EqualOnlyToIdsWithTheSameBytes)
{
    const CmUID a = counting(), b = counting(), zero;
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&zero));
    // isEqual takes any CmObject, so an object of another class and a null pointer have to give
    // false.
    const CmObject plain;
    EXPECT_FALSE(a.isEqual(&plain));
    EXPECT_FALSE(a.isEqual(nullptr));
}

TEST(ValueUid, StoredIdReadsBack)
{
    const CmUID id = counting();
    bool stored = false;
    FMemoryStream* stream = storeToStream(id, &stored);
    EXPECT_TRUE(stored);
    // 33 is room for 32 hex digits and a terminator; four more bytes are stored with them, 37 in
    // all.
    EXPECT_EQ(stream->getSize(), 4 + 33);
    CmUID back;
    EXPECT_TRUE(loadFromStream(back, stream));
    EXPECT_TRUE(back.isEqual(&id));
    stream->release();
}

TEST(ValueUid, LoadThatReadsNoIdFails)
{
    const CmUID original = counting();
    auto* empty = new FMemoryStream;
    CmUID id = counting();
    EXPECT_FALSE(loadFromStream(id, empty));
    EXPECT_TRUE(id.isEqual(&original));
    empty->release();

    // Here the stream does hold a text, but one without characters, which is no id either.
    auto* emptyText = new FMemoryStream;
    FString().writeToStream(*emptyText);
    EXPECT_FALSE(loadFromStream(id, emptyText));
    emptyText->release();

    auto* garbage = new FMemoryStream;
    FString("not hex").writeToStream(*garbage);
    EXPECT_FALSE(loadFromStream(id, garbage));
    EXPECT_TRUE(id.isEqual(&original));
    garbage->release();
}

TEST(ValueUid, AttributeFormIsGUID)
{
    const CmUID id = counting();
    FAttributes list;
    EXPECT_TRUE(id.storeAttributes(list));
    EXPECT_STREQ(list.getString("GUID"), "000102030405060708090A0B0C0D0E0F");
    CmUID back;
    EXPECT_TRUE(back.loadAttributes(list));
    EXPECT_TRUE(back.isEqual(&id));
    // A list without the GUID key makes the load fail.
    FAttributes missing;
    EXPECT_FALSE(back.loadAttributes(missing));
}

TEST(ValueUid, RegisteredAndCloned)
{
    CmObject* o = FClassRegistry::createInstance("CmUID");
    ASSERT_NE(o, nullptr);
    auto* id = cmCast<CmUID>(o);
    ASSERT_NE(id, nullptr);
    EXPECT_FALSE(id->isValid());
    const CmUID source = counting();
    CmObject* copy = source.clone();
    EXPECT_TRUE(copy->isEqual(&source));
    EXPECT_NE(copy, &source);
    // The clone comes with a reference of its own, which the caller has to release.
    copy->release();
    o->release();
}

// A plain interface object that is no CmObject, counting its references.
class ISample : public FUnknown
{
public:
    static constexpr FUID iid { 0xA1A2A3A4, 0xB1B2B3B4, 0xC1C2C3C4, 0xD1D2D3D4 };

protected:
    // Protected, so nobody can delete through an ISample pointer; the object's life ends through
    // release().
    ~ISample() = default;
};
using Sample = FUnknownImplementation<ISample>;

TEST(ValueUid, DelegatingUnknownForwardsQueries)
{
    // The count starts at 1 for the test and addRef makes it 2. The wrapper adds none of its own,
    // so the count is still 2 after its construction.
    auto* sample = new Sample;
    sample->addRef(); // the delegating unknown takes over this reference
    auto* d = new CmDelegatingUnknown(sample);
    EXPECT_EQ(sample->getRefCount(), 2);

    void* obj = nullptr;
    EXPECT_EQ(d->queryInterface(ISample::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<ISample*>(sample));
    // A successful interface query hands out a reference, which has to go back for the counts
    // below to hold.
    static_cast<ISample*>(obj)->release();

    // A foreign object has no CmObject behind it.
    obj = d;
    EXPECT_EQ(d->queryInterface(kCastQueryId, &obj), kNoInterface);

    // Its own count is separate.
    d->addRef();
    EXPECT_EQ(sample->getRefCount(), 2);
    d->release();

    // The clone wraps the same sample and takes a further reference to it: 2 becomes 3. Releasing
    // both wrappers leaves 1, the test's own.
    CmObject* copy = d->clone();
    EXPECT_EQ(sample->getRefCount(), 3);
    EXPECT_TRUE(copy->isEqual(d));
    copy->release();
    d->release();
    EXPECT_EQ(sample->getRefCount(), 1);
    sample->release();
}

TEST(ValueUid, CastQueryAnswersTheWrappedObject)
{
    auto* s = new CmString("inside");
    // The wrapper on the stack gives up one reference when it is destroyed, so the string needs
    // this second one for the release at the end of the test.
    s->addRef();
    CmDelegatingUnknown d(s);
    void* obj = nullptr;
    EXPECT_EQ(d.queryInterface(kCastQueryId, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<CmObject*>(s));
    // Casting through the wrapper's FUnknown pointer finds the string inside, not the wrapper.
    EXPECT_EQ(cmCast<CmString>(static_cast<FUnknown*>(&d)), s);
    s->release();
}

TEST(ValueUid, DelegatingUnknownWithoutObjectAnswersNoInterface)
{
    CmObject* o = FClassRegistry::createInstance("CmDelegatingUnknown");
    ASSERT_NE(o, nullptr);
    // A non-null start value, never dereferenced, proves that the failing query itself sets the
    // pointer to null.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(o->queryInterface(FUnknown::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(o->queryInterface(kCastQueryId, &obj), kNoInterface);
    // With nothing wrapped, a delegating unknown equals itself but no other empty one.
    EXPECT_TRUE(o->isEqual(o));
    CmDelegatingUnknown other;
    EXPECT_FALSE(o->isEqual(&other));
    o->release();
}

TEST(ValueUid, DelegatingUnknownReportsThatItCannotBeStored)
{
    auto* sample = new Sample;
    // The wrapper takes over the only reference, so the test must not release the sample.
    CmDelegatingUnknown d(sample);
    FAttributes list;
    EXPECT_FALSE(d.storeAttributes(list));
    EXPECT_FALSE(d.loadAttributes(list));
    // Starts as true so that the false below has to come from the store.
    bool stored = true;
    FMemoryStream* stream = storeToStream(d, &stored);
    EXPECT_FALSE(stored);
    EXPECT_FALSE(loadFromStream(d, stream));
    stream->release();
}

} // namespace
