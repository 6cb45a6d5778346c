/*
 * Checks the binary form of FMessage and FAttributeSet byte by byte, and how attributes are
 * ordered, converted, copied and owned. encode and decode run a message through a simple archive
 * on a memory stream, while i16, i32, i64 and text build the expected or deliberately broken bytes
 * by hand. Three small CmObject classes play the object values: one that messages may carry, one
 * not registered for them, and one whose load fails. Live-instance counters show whether a refused
 * load created or leaked objects.
 */
#include "framework/base/cmstring.h"
#include "framework/base/fstring.h"
#include "framework/core/fattributeset.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimplearchive.h"
#include "framework/xml/fattributevalue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Counts living MsgPoint objects: constructors add one and the destructor takes one away. A test
// notes the number before a step and expects the same number afterwards.
int gPoints = 0;
int gSecrets = 0;

// A class that messages may carry.
class MsgPoint : public CmObject
{
    CM_DECLARE_CLASS(MsgPoint, CmObject)
public:
    MsgPoint() { ++gPoints; }
    // Written out because a copy has to be counted too. A default copy constructor would skip the
    // increment while the destructor still decrements, and clones would push gPoints too low.
    MsgPoint(const MsgPoint& o)
        : CmObject(o)
        , x(o.x)
        , y(o.y)
    {
        ++gPoints;
    }
    ~MsgPoint() override { --gPoints; }
    // x goes first, then y, and load reads them in the same order. The && stops at the first
    // failure, so a cut-off stream makes the whole object fail.
    bool store(FArchive& a) const override { return a.getStream()->writeInt32(x) && a.getStream()->writeInt32(y); }
    bool load(FArchive& a) override { return a.getStream()->readInt32(x) && a.getStream()->readInt32(y); }
    bool isEqual(const CmObject* other) const override
    {
        auto* o = cmCast<MsgPoint>(other);
        return o && o->x == x && o->y == y;
    }

    int32_t x = 0;
    int32_t y = 0;
};

// A registered class that was never registered for messages.
class MsgSecret : public CmObject
{
    CM_DECLARE_CLASS(MsgSecret, CmObject)
public:
    MsgSecret() { ++gSecrets; }
    MsgSecret(const MsgSecret& o)
        : CmObject(o)
    {
        ++gSecrets;
    }
    ~MsgSecret() override { --gSecrets; }
    bool store(FArchive& a) const override { return a.getStream()->writeInt32(7); }
    bool load(FArchive& a) override
    {
        int32_t v = 0;
        return a.getStream()->readInt32(v);
    }
};

// A class whose load always fails.
class MsgFlaky : public CmObject
{
    CM_DECLARE_CLASS(MsgFlaky, CmObject)
public:
    // Writes four bytes that load never reads. The reader is therefore left at the start of the
    // body, which matters for archives that cannot skip an object.
    bool store(FArchive& a) const override { return a.getStream()->writeInt32(1); }
    bool load(FArchive&) override { return false; }
};

// The comma expression registers both classes while globals are initialized, before any test body
// runs. MsgSecret must stay out of it, since the refusal test depends on that.
[[maybe_unused]] const bool gRegistered
    = (FMessage::registerObjectClass(&MsgPoint::classInfo), FMessage::registerObjectClass(&MsgFlaky::classInfo), true);

Bytes encode(const FMessage& m, bool bigEndian = false)
{
    FMemoryStream stream;
    stream.setByteSwap(bigEndian ? 1 : 0);
    {
        // The inner block ends the archive before the stream's bytes are copied out.
        FSimpleArchive archive(&stream, true);
        EXPECT_TRUE(m.store(archive));
    }
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

bool decode(const Bytes& bytes, FMessage& m, bool bigEndian = false)
{
    Bytes copy = bytes; // a view needs writable memory
    // The stream works directly on the memory of "copy", so the vector is declared first and
    // outlives it. An empty input is passed as a null pointer with size 0.
    FMemoryStream stream(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()));
    stream.setByteSwap(bigEndian ? 1 : 0);
    FSimpleArchive archive(&stream, false);
    return m.load(archive);
}

// Little-endian builders for expected bytes.
void i16(Bytes& b, uint16_t v)
{
    // Low byte first: 0x0022 becomes 22 00.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void i32(Bytes& b, int32_t v)
{
    // The value is made unsigned before shifting, so negative numbers give their two's complement
    // bytes: -4 becomes FC FF FF FF.
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

void i64(Bytes& b, int64_t v)
{
    for (int i = 0; i < 8; ++i)
        b.push_back(uint8_t(uint64_t(v) >> (8 * i)));
}

void text(Bytes& b, const char* t)
{
    // The length includes the terminating zero: "pitch" is written as 6, followed by its five
    // letters and a zero byte.
    i32(b, int32_t(strlen(t) + 1));
    b.insert(b.end(), t, t + strlen(t) + 1);
}

std::vector<std::string> names(const FAttributeSet& set)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < set.getCount(); ++i)
        out.push_back(set.at(i)->getName().text());
    return out;
}

} // namespace

CM_IMPLEMENT_CLASS(MsgPoint, CmObject)
CM_IMPLEMENT_CLASS(MsgSecret, CmObject)
CM_IMPLEMENT_CLASS(MsgFlaky, CmObject)

TEST(MessageBinary, NoteWithPitchIsWrittenExactly)
{
    FMessage note("Note");
    note.setInt("pitch", 60);
    Bytes expected;
    text(expected, "Note");
    i32(expected, 1);
    text(expected, "pitch");
    // The flags take 16 bits, and 0x0001 marks an integer, whose value follows in 64 bits. The
    // whole message is 9 + 4 + 10 + 2 + 8 = 33 bytes.
    i16(expected, 0x0001);
    i64(expected, 60);
    EXPECT_EQ(encode(note), expected);

    // A network stream: every number big-endian.
    Bytes big = { 0, 0, 0, 5, 'N', 'o', 't', 'e', 0, 0, 0, 0, 1, 0, 0, 0, 6, 'p', 'i', 't', 'c', 'h', 0,
                  0, 1, 0, 0, 0, 0, 0, 0, 0, 60 };
    EXPECT_EQ(encode(note, true), big);
    FMessage back;
    ASSERT_TRUE(decode(big, back, true));
    EXPECT_TRUE(back.isName("Note"));
    EXPECT_EQ(back.getInt("pitch"), 60);
}

TEST(MessageBinary, TextsAndObjectsTakeTheSimpleArchiveForm)
{
    FMessage m("M");
    m.setFloat("f", 0.5);
    m.setString("t", "hi");
    // Mode 1 hands the reference from new over to the message, so the test does not release p.
    auto* p = new MsgPoint();
    p->x = 3;
    p->y = -4;
    m.setObject("p", p, 1);
    Bytes expected;
    text(expected, "M");
    i32(expected, 3);
    // Sorted by name: f, p, t.
    text(expected, "f");
    i16(expected, 0x0004);
    int64_t bits;
    double half = 0.5;
    // A float travels as the raw bits of the double. memcpy reads them without breaking the
    // aliasing rules.
    memcpy(&bits, &half, 8);
    i64(expected, bits);
    text(expected, "p");
    i16(expected, 0x0022);
    // An object value starts with -1, then its class name and the 16-bit class version, which is 0
    // here, and then whatever its store writes.
    i32(expected, -1);
    text(expected, "MsgPoint");
    i16(expected, 0);
    i32(expected, 3);
    i32(expected, -4);
    text(expected, "t");
    i16(expected, 0x0008);
    // A text value is written as a CmString object, with the same -1, class name and version in
    // front of the characters.
    i32(expected, -1);
    text(expected, "CmString");
    i16(expected, uint16_t(CmString::classInfo.getVersion()));
    text(expected, "hi");
    EXPECT_EQ(encode(m), expected);
}

TEST(MessageBinary, EveryKindDecodesBackEqual)
{
    int points = gPoints;
    {
        FMessage m("All");
        m.setInt("i", -1234567890123LL);
        m.setFloat("f", -2.75);
        m.setString("t", "text");
        m.setString("empty", "");
        auto* p = new MsgPoint();
        p->x = 10;
        p->y = 20;
        m.setObject("p", p, 1);
        // A CmString stored as an object can also be read with getString, as the check on "s"
        // below shows.
        m.setObject("s", new CmString("object text"), 1);
        FMessage back;
        ASSERT_TRUE(decode(encode(m), back));
        EXPECT_TRUE(back.isName("All"));
        EXPECT_EQ(back.getInt("i"), -1234567890123LL);
        EXPECT_EQ(back.getFloat("f"), -2.75);
        EXPECT_STREQ(back.getString("t"), "text");
        EXPECT_STREQ(back.getString("empty"), "");
        EXPECT_TRUE(p->isEqual(back.getObject("p")));
        EXPECT_STREQ(back.getString("s"), "object text");
        EXPECT_EQ(names(back.getAttributes()), names(m.getAttributes()));
        // Only the flag bits in the mask 0x30F have to survive the round trip. The bit 0x0020 from
        // the written object flags lies outside the mask and is not compared.
        for (int32_t i = 0; i < m.getAttributes().getCount(); ++i)
            EXPECT_EQ(back.getAttributes().at(i)->getFlags() & 0x30F, m.getAttributes().at(i)->getFlags() & 0x30F);
    }
    // Both messages have ended with the block, so the original point and the decoded one must both
    // be gone.
    EXPECT_EQ(gPoints, points);
}

TEST(MessageBinary, TransientAttributesAndStringReferencesAreNotWritten)
{
    FMessage m("R");
    FString answer("old");
    m.setStringRef("answer", answer);
    Bytes expected;
    text(expected, "R");
    // The count covers only the attributes actually written, so a message holding nothing but a
    // string reference writes 0.
    i32(expected, 0);
    EXPECT_EQ(encode(m), expected);
    // The attribute keeps the address of the caller's FString, which must therefore outlive its
    // use. getString does not read through that reference and gives null.
    EXPECT_EQ(m.getStringRef("answer"), &answer);
    EXPECT_EQ(m.getString("answer"), nullptr);

    m.getAttributes().setInt("hidden", 1, FAttributeSet::kTransient);
    EXPECT_EQ(encode(m), expected);

    // A text held by pointer cannot be written.
    FMessage byPointer("P");
    byPointer.getAttributes().setString("t", "caller's", 1);
    FMemoryStream stream;
    FSimpleArchive archive(&stream, true);
    // The store fails as a whole here, whereas a transient attribute is just left out.
    EXPECT_FALSE(byPointer.store(archive));
}

TEST(MessageBinary, TruncatedInputIsRefused)
{
    FMessage m("Trunc");
    m.setInt("i", 1);
    m.setFloat("f", 2);
    m.setString("t", "three");
    auto* p = new MsgPoint();
    m.setObject("p", p, 1);
    Bytes full = encode(m);
    int points = gPoints;
    // Tries each cut from 0 bytes to one byte short of the full message, so the end falls inside
    // names, counts, flags, numbers and the object body in turn.
    for (size_t n = 0; n < full.size(); ++n) {
        FMessage back;
        EXPECT_FALSE(decode(Bytes(full.begin(), full.begin() + long(n)), back)) << "prefix of " << n << " bytes";
    }
    // The starting count already includes the point owned by m, so equality means that no partly
    // loaded object survived.
    EXPECT_EQ(gPoints, points);
    FMessage back;
    EXPECT_TRUE(decode(full, back));
}

TEST(MessageBinary, OverlongAndNegativeLengthsAndCountsAreRefused)
{
    {
        // A name of 50001 bytes fails after skipping them; 50000 is accepted.
        Bytes b;
        i32(b, 50001);
        b.insert(b.end(), 50001, 'x');
        i32(b, 0);
        FMessage m;
        EXPECT_FALSE(decode(b, m));
        Bytes ok;
        // The limit counts the terminating zero: 49999 letters plus one zero make 50000, so strlen
        // gives 49999.
        i32(ok, 50000);
        ok.insert(ok.end(), 49999, 'y');
        ok.push_back(0);
        i32(ok, 0);
        EXPECT_TRUE(decode(ok, m));
        EXPECT_EQ(strlen(m.getName()), 49999u);
    }
    // Two negative lengths, and one of 1000 that reaches past the three bytes that follow.
    for (int32_t length : { -1, INT32_MIN, 1000 }) {
        Bytes b;
        i32(b, length);
        b.insert(b.end(), { 'a', 'b', 0 });
        FMessage m;
        EXPECT_FALSE(decode(b, m)) << length;
    }
    // The stream holds a single attribute. Even a count of 2 must fail when the second one is
    // missing, and a huge count must end the same way.
    for (int32_t count : { 2, 1000000, INT32_MAX }) {
        Bytes b;
        text(b, "N");
        i32(b, count);
        text(b, "a");
        i16(b, 0x0001);
        i64(b, 5);
        FMessage m;
        EXPECT_FALSE(decode(b, m)) << count;
    }
    {
        // An attribute name longer than the limit is skipped and the attribute
        // keeps an empty name.
        Bytes b;
        text(b, "N");
        i32(b, 1);
        // Unlike an overlong message name, this does not fail the load. The 50001 bytes have to be
        // skipped exactly, or the flags and the 9 would be read from the wrong place.
        i32(b, 50001);
        b.insert(b.end(), 50001, 'z');
        i16(b, 0x0001);
        i64(b, 9);
        FMessage m;
        ASSERT_TRUE(decode(b, m));
        EXPECT_EQ(m.getInt(""), 9);
    }
    {
        // A type that no value has.
        Bytes b;
        text(b, "N");
        i32(b, 1);
        text(b, "a");
        i16(b, 0x0400);
        FMessage m;
        EXPECT_FALSE(decode(b, m));
    }
}

TEST(MessageBinary, ObjectsOfClassesNotRegisteredForMessagesAreNeverCreated)
{
    FMessage m("S");
    m.setInt("before", 1);
    m.setObject("secret", new MsgSecret(), 1);
    // Storing an object of an unregistered class works, so these bytes are well formed. The
    // refusal comes only when they are loaded.
    Bytes bytes = encode(m);
    int secrets = gSecrets;
    FMessage back;
    EXPECT_FALSE(decode(bytes, back));
    EXPECT_EQ(gSecrets, secrets);

    // A text value must be a CmString: a stream claiming another class for
    // it creates nothing, even of a class messages may carry.
    FMessage pm("T");
    pm.setObject("a", new MsgPoint(), 1);
    Bytes b = encode(pm);
    // The lengths take 4 bytes each and the one-letter names 2 bytes with their zero: 4 + 2 + 4 +
    // 4 + 2 = 16, which is the index of the low flag byte.
    size_t flags = 4 + 2 + 4 + 4 + 2; // name "T", count, name "a"
    ASSERT_EQ(b[flags], 0x22);
    // Turns the object attribute into a text attribute while the stream still names MsgPoint as
    // the class. The high flag byte is 0 in both cases and can stay.
    b[flags] = 0x08;
    int points = gPoints;
    FMessage tb;
    EXPECT_FALSE(decode(b, tb));
    EXPECT_EQ(gPoints, points);
    // CmString counts as registered although gRegistered does not name it.
    EXPECT_TRUE(FMessage::isObjectClassRegistered(&CmString::classInfo));
    EXPECT_FALSE(FMessage::isObjectClassRegistered(&MsgSecret::classInfo));
}

TEST(MessageBinary, AnObjectThatFailsToLoadIsSkippedOnlyWhereItsSizeIsKnown)
{
    FAttributeSet set;
    set.setInt("a", 1);
    set.setObject("b", new MsgFlaky(), 1);
    set.setInt("c", 3);
    {
        FMemoryStream stream;
        {
            FNewArchive out(&stream, true);
            ASSERT_TRUE(set.store(out));
        }
        stream.rewind();
        FNewArchive in(&stream, false);
        FAttributeSet back;
        ASSERT_TRUE(back.load(in));
        // FNewArchive knows where "b" ends, so the load drops that attribute and goes on with "c".
        // The archive must not report an error for it.
        EXPECT_EQ(names(back), (std::vector<std::string> { "a", "c" }));
        EXPECT_EQ(in.getError(), 0);
    }
    {
        // Without sizes the rest would be read from the middle of the object.
        FMemoryStream stream;
        {
            FSimpleArchive out(&stream, true);
            ASSERT_TRUE(set.store(out));
        }
        stream.rewind();
        FSimpleArchive in(&stream, false);
        FAttributeSet back;
        EXPECT_FALSE(back.load(in));
    }
}

TEST(AttributeSet, AttributesAreHeldInByteOrderOfTheirNames)
{
    FAttributeSet set;
    EXPECT_TRUE(set.isEmpty());
    set.setInt("b", 2);
    set.setInt("a", 1);
    set.setInt("c", 3);
    set.setFloat("Gain", 1.5);
    set.setFloat("gain", 2.5);
    // Names compare byte by byte, so the capital G (0x47) comes before a (0x61), and "Gain" and
    // "gain" are two attributes. "b" is therefore at index 2.
    EXPECT_EQ(names(set), (std::vector<std::string> { "Gain", "a", "b", "c", "gain" }));
    EXPECT_EQ(set.indexOf("b"), 2);
    EXPECT_EQ(set.indexOf("B"), -1);
    EXPECT_EQ(set.getFloat("Gain"), 1.5);
    EXPECT_EQ(set.getFloat("gain"), 2.5);
    // Setting an existing name replaces its value in place, so the count stays at 5.
    set.setInt("b", 20);
    EXPECT_EQ(set.getCount(), 5);
    EXPECT_EQ(set.getInt("b"), 20);
    EXPECT_TRUE(set.remove("b"));
    EXPECT_FALSE(set.remove("b"));
    EXPECT_EQ(set.find("b"), nullptr);
}

TEST(AttributeSet, ReadingConvertsOnlyTexts)
{
    FMessage m("C");
    m.setInt("i", 7);
    m.setFloat("f", 7.9);
    m.setString("t", "42");
    // Integers and floats are not converted into each other: 7 read as a float gives 0.0, and 7.9
    // read as an integer gives 0, not 7. Only the text "42" can be read as either.
    EXPECT_EQ(m.getFloat("i"), 0.0);
    EXPECT_EQ(m.getInt("f"), 0);
    EXPECT_EQ(m.getInt("t"), 42);
    EXPECT_EQ(m.getFloat("t"), 42.0);
    EXPECT_EQ(m.getInt("missing"), 0);
    EXPECT_EQ(m.getString("missing"), nullptr);
    EXPECT_EQ(m.getString("i"), nullptr);

    IMessage* face = &m;
    // Starts at -1 to show that a miss does not leave the variable alone but sets it to 0.
    int64_t v = -1;
    EXPECT_EQ(face->getInt("missing", v), kResultFalse);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(face->getInt("i", v), kResultOk);
    EXPECT_EQ(v, 7);
    double d = -1;
    EXPECT_EQ(face->getFloat("f", d), kResultOk);
    EXPECT_EQ(d, 7.9);
    EXPECT_EQ(face->setString("s", "copy"), kResultOk);
    EXPECT_STREQ(face->getString("s"), "copy");
}

TEST(AttributeSet, LoadingNoAttributesKeepsTheSetAndLoadingSomeReplacesIt)
{
    FAttributeSet set;
    set.setInt("old", 1);
    // Builds a stream with the given count and, if that is positive, attributes "x" = 0 and "y" =
    // 1 and so on. Zero and negative counts are followed by nothing.
    auto load = [&](int32_t count) {
        Bytes b;
        i32(b, count);
        for (int32_t i = 0; i < count; ++i) {
            text(b, i ? "y" : "x");
            i16(b, 0x0001);
            i64(b, i);
        }
        FMemoryStream stream(b.data(), int32_t(b.size()));
        FSimpleArchive archive(&stream, false);
        return set.load(archive);
    };
    EXPECT_TRUE(load(0));
    EXPECT_EQ(names(set), std::vector<std::string> { "old" });
    // A negative count is treated like 0: the load succeeds and the set keeps its attributes.
    EXPECT_TRUE(load(-3));
    EXPECT_EQ(names(set), std::vector<std::string> { "old" });
    EXPECT_TRUE(load(2));
    EXPECT_EQ(names(set), (std::vector<std::string> { "x", "y" }));
}

TEST(AttributeSet, CopyLeavesOutNotCopiedAttributesAndANullSourceEmpties)
{
    FAttributeSet source;
    source.setInt("kept", 1);
    source.setInt("private", 2, FAttributeSet::kNotCopied);
    source.setString("text", "t");
    auto* p = new MsgPoint();
    source.setObject("owned", p, 1);
    FAttributeSet target;
    target.setInt("gone", 9);
    // The copy replaces the contents instead of merging them, so "gone" disappears along with the
    // skipped "private".
    target.copy(&source);
    EXPECT_EQ(names(target), (std::vector<std::string> { "kept", "owned", "text" }));
    // An owned object is cloned, not shared.
    EXPECT_NE(target.getObject("owned"), p);
    EXPECT_TRUE(p->isEqual(target.getObject("owned")));
    target.copy(nullptr);
    EXPECT_EQ(target.getCount(), 0);
    target.copy(&target);

    FMessage m("orig");
    m.setInt("a", 1);
    m.getAttributes().setInt("b", 2, FAttributeSet::kNotCopied);
    // A clone follows the same copy rules, so "b" is missing from it. The caller owns the clone
    // and has to release it.
    FMessage* c = m.clone();
    EXPECT_TRUE(c->isName("orig"));
    EXPECT_TRUE(c->hasAttribute("a"));
    EXPECT_FALSE(c->hasAttribute("b"));
    c->release();
}

TEST(AttributeSet, ObjectOwnershipModes)
{
    // Mode 0 stores the bare pointer, mode 2 takes a reference of its own, and mode 1 takes over
    // one the caller already has. The count goes 1, 1 for "plain", 2 for "shared", 3 by incRef,
    // and stays 3 when "owned" takes that reference over.
    auto* o = new MsgPoint();
    {
        FMessage m("O");
        m.setObject("plain", o, 0);
        EXPECT_EQ(o->getRefCount(), 1);
        m.setObject("shared", o, 2);
        EXPECT_EQ(o->getRefCount(), 2);
        o->incRef();
        m.setObject("owned", o, 1);
        EXPECT_EQ(o->getRefCount(), 3);
        EXPECT_EQ(m.getObject("plain"), o);
        // A class name as second argument acts as a filter: an object of another class is reported
        // as null.
        EXPECT_EQ(m.getAttributes().getObject("owned", "CmString"), nullptr);
        EXPECT_EQ(m.getAttributes().getObject("owned", "MsgPoint"), o);
        // Setting a null object removes the attribute and gives back the reference that "shared"
        // held, so 3 becomes 2.
        m.setObject("shared", nullptr, 0);
        EXPECT_FALSE(m.hasAttribute("shared"));
        EXPECT_EQ(o->getRefCount(), 2);
        EXPECT_TRUE(m.removeAttribute("plain"));
    }
    // The end of the message released the reference held by "owned", which leaves the one from
    // new.
    EXPECT_EQ(o->getRefCount(), 1);
    o->release();

    // An interface is held transient and its CmObject is found behind it.
    auto* target = new MsgPoint();
    FMessage m("I");
    m.getAttributes().setUnknown("u", target, 2);
    EXPECT_EQ(target->getRefCount(), 2);
    EXPECT_EQ(m.getObject("u"), target);
    EXPECT_TRUE(m.getAttributes().find("u")->isTransient());
    m.removeAttribute("u");
    EXPECT_EQ(target->getRefCount(), 1);
    target->release();
}

TEST(Message, InterfaceFaceAndHostClass)
{
    auto* m = new FMessage("Face");
    void* p = nullptr;
    ASSERT_EQ(m->queryInterface(IMessage::iid, &p), kResultOk);
    IMessage* face = static_cast<IMessage*>(p);
    EXPECT_EQ(m->getRefCount(), 2);
    EXPECT_TRUE(face->isName("Face"));
    // This switch is global state that isName obeys, so it has to be back at true before the test
    // ends, or later name checks would ignore case.
    FTypes::setCaseSensitiveCompare(false);
    EXPECT_TRUE(face->isName("face"));
    FTypes::setCaseSensitiveCompare(true);
    EXPECT_FALSE(face->isName("face"));
    face->setName("Other");
    EXPECT_STREQ(m->getName(), "Other");
    face->release();
    m->release();

    // The host class for IMessage has to be registered before createInstance is asked for one.
    runStartupRegistrations();
    FUnknown* made = FHostClasses::createInstance(IMessage::iid);
    ASSERT_NE(made, nullptr);
    FMessage* fm = cmCast<FMessage>(made);
    ASSERT_NE(fm, nullptr);
    EXPECT_STREQ(fm->getName(), "");
    // The new message arrives with a single reference that belongs to the caller, so one release
    // through the interface is enough to end it.
    EXPECT_EQ(fm->getRefCount(), 1);
    made->release();
    EXPECT_NE(FClassRegistry::findClass("FMessage"), nullptr);
}
