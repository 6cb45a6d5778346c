/*
 * Exercises file type objects from construction to storage. One group of tests covers normalised
 * texts, matching and lookup, and another sends a type through its record, archive and attribute
 * forms and checks what each form carries, clears or leaves alone. Lookup and detection return
 * pointers to the registered objects themselves, so those objects are statics or namespace
 * variables that outlive the test registering them. The detector reports back through two counters
 * that the detection test reads.
 */
#include "framework/files/farchive.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "platform/sys/byteorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using platform::sys::fourCharCode;

namespace {

TEST(FileType, TextsAreHeldInLowerCase)
{
    // The arguments are name, Mac type, extension, Unix type and two MIME types. Only the name
    // keeps its capitals, and the Mac type becomes a number.
    FFileType t("Wave File", "WAVE", "WAV", "Wave", "Audio/WAV", "AUDIO/x-wav");
    EXPECT_EQ(t.getMacType(), fourCharCode("WAVE"));
    EXPECT_STREQ(t.getExtension(), "wav");
    EXPECT_STREQ(t.getUnixType(), "wave");
    EXPECT_STREQ(t.getMimeType(), "audio/wav");
    EXPECT_STREQ(t.getMimeType2(), "audio/x-wav");
    EXPECT_STREQ(t.getName(), "Wave File");
    // A code shorter than four letters fills from the high byte and leaves the rest zero, so "AB"
    // gives 0x41420000.
    EXPECT_EQ(FFileType("x", "AB").getMacType(), uint32_t('A') << 24 | uint32_t('B') << 16);
    t.clear();
    EXPECT_FALSE(t.isValid());
}

TEST(FileType, MatchingTakesAnySharedIdentification)
{
    struct Case {
        FFileType a, b;
        bool match;
    } cases[] = {
        { FFileType("A", nullptr, "wav"), FFileType("B", nullptr, "WAV"), true },
        { FFileType("A", "WAVE"), FFileType("B", "WAVE"), true },
        { FFileType("A", nullptr, nullptr, "aiff"), FFileType("B", nullptr, "x", "aiff"), true },
        { FFileType("A", nullptr, nullptr, nullptr, "audio/wav"), FFileType("B", nullptr, nullptr, nullptr, nullptr, "audio/wav"), true },
        { FFileType("A", nullptr, nullptr, nullptr, nullptr, "a/b"), FFileType("B", nullptr, nullptr, nullptr, "a/b"), true },
        // DosType is never compared with UnixType, and the name never counts.
        { FFileType("A", nullptr, "aif"), FFileType("B", nullptr, nullptr, "aif"), false },
        { FFileType("Same", nullptr), FFileType("Same", nullptr), false },
        { FFileType(), FFileType(), false },
    };
    for (const Case& c : cases) {
        // Each pair is tried in both directions, because matching must not depend on which side
        // asks.
        EXPECT_EQ(c.a.matches(c.b), c.match);
        EXPECT_EQ(c.b.matches(c.a), c.match);
    }
    FFileType empty;
    // A type with no identification equals nothing, not even itself, so equality here is not plain
    // identity.
    EXPECT_FALSE(empty.isEqual(&empty));
    FFileType wav("W", nullptr, "wav");
    EXPECT_TRUE(wav.isEqual(&wav));
    EXPECT_FALSE(wav.isEqual(nullptr));
}

TEST(FileType, FindByExtension)
{
    // Static because the lookups below expect these very addresses back.
    static FFileType wave("Wave File", "WAVE", "wav", "wav", "audio/wav");
    static FFileType first("First", nullptr, "frst");
    static FFileType second("Second", nullptr, "frst");
    FFileType::registerType(&wave);
    FFileType::registerType(&first);
    FFileType::registerType(&second);
    // Registering a type again must not move it: "frst" still finds first, which was registered
    // ahead of second.
    FFileType::registerType(&first);
    EXPECT_EQ(FFileType::findByExtension("WAV"), &wave);
    // The probe is not limited to extensions, and a MIME text finds the type too.
    EXPECT_EQ(FFileType::findByExtension("audio/wav"), &wave);
    EXPECT_EQ(FFileType::findByExtension("frst"), &first);
    EXPECT_EQ(FFileType::findByExtension(""), nullptr);
    EXPECT_EQ(FFileType::findByExtension(nullptr), nullptr);
    // "WAVE" as an extension probe carries the Mac type 'WAVE'.
    EXPECT_EQ(FFileType::findByExtension("WAVE"), &wave);
}

int detectorCalls = 0;
int32_t lastCount = 0;
FFileType magicType("Magic", "MAGC", "mgc");

FFileType* magicDetector(const uint8_t* buffer, int32_t count)
{
    ++detectorCalls;
    lastCount = count;
    // The count is tested first, so memcmp never reads past a buffer shorter than four bytes.
    return count >= 4 && memcmp(buffer, "MAGC", 4) == 0 ? &magicType : nullptr;
}

TEST(FileType, DetectFromTheFirstBytes)
{
    FFileType::registerDetector(magicDetector);
    FMemoryStream empty;
    EXPECT_EQ(FFileType::detectFromStream(empty), nullptr);
    // With no bytes to look at, the detector is not called at all.
    EXPECT_EQ(detectorCalls, 0);

    FMemoryStream s;
    s.writeRaw("MAGC and more", 13);
    // Writing leaves the position at the end, so without this the detector would get nothing to
    // read.
    s.rewind();
    EXPECT_EQ(FFileType::detectFromStream(s), &magicType);
    EXPECT_EQ(lastCount, 13);
    EXPECT_EQ(s.tell(), 13); // consumed, not rewound

    std::vector<char> big(3000, 'x');
    FMemoryStream b;
    b.writeRaw(big.data(), int64_t(big.size()));
    b.rewind();
    EXPECT_EQ(FFileType::detectFromStream(b), nullptr);
    // Detection reads at most 1024 bytes, however long the stream is; here it holds 3000.
    EXPECT_EQ(lastCount, 1024);
}

TEST(FileType, RecordConversion)
{
    FFileType t("A very long display name that will not fit into the sixty-four byte record field",
                "TEXT", "extension", "unix", "m/t");
    FFileTypeRecord r;
    t.toRecord(r);
    EXPECT_EQ(r.macType, fourCharCode("TEXT"));
    // The field has eight bytes, so the nine letters of "extension" are cut to seven plus the
    // zero. The name is cut to 63 in the same way.
    EXPECT_STREQ(r.extension, "extensi");
    EXPECT_EQ(strlen(r.name), 63u);
    FFileType back;
    // Set beforehand to show that fromRecord clears the MIME types, unlike load further down,
    // which keeps them.
    back.setMimeTypes("x/y", "z/w");
    memcpy(r.extension, "ABCDEFGH", 8); // no terminating zero
    // All eight bytes of the extension are now letters, so the conversion has to stop at the
    // field's size instead of looking for a zero.
    back.fromRecord(r);
    EXPECT_STREQ(back.getExtension(), "abcdefgh");
    EXPECT_STREQ(back.getUnixType(), "");
    EXPECT_STREQ(back.getMimeType(), "");
}

TEST(FileType, BinaryFormLeavesMimeTypesAlone)
{
    FFileType t("Wave File", "WAVE", "wav", "wave", "audio/wav");
    FMemoryStream s;
    {
        // The inner scope ends the writing archive before the stream's bytes are examined.
        FNewArchive out(&s, true);
        EXPECT_TRUE(t.store(out));
    }
    // int32 type, then three texts with a length counting their zero.
    const uint8_t expected[] = { 'E', 'V', 'A', 'W', 4, 0, 0, 0, 'w', 'a', 'v', 0, 5, 0, 0, 0, 'w', 'a', 'v', 'e', 0 };
    // The 21 expected bytes are 4 for the type, 4 + 4 for "wav" and 4 + 5 for "wave". The name
    // follows them, so the stream may be longer.
    ASSERT_GE(s.getSize(), int64_t(sizeof(expected)));
    EXPECT_EQ(memcmp(s.getData(), expected, sizeof(expected)), 0);
    s.rewind();
    FFileType back;
    back.setMimeTypes("keep/me", nullptr);
    FNewArchive in(&s, false);
    EXPECT_TRUE(back.load(in));
    EXPECT_EQ(back.getMacType(), fourCharCode("WAVE"));
    EXPECT_STREQ(back.getExtension(), "wav");
    EXPECT_STREQ(back.getUnixType(), "wave");
    EXPECT_STREQ(back.getName(), "Wave File");
    EXPECT_STREQ(back.getMimeType(), "keep/me");
}

TEST(FileType, AttributeForm)
{
    FFileType t("Wave File", nullptr, "wav", nullptr, "audio/wav");
    FAttributes list;
    EXPECT_TRUE(t.storeAttributes(list));
    // Empty identifications are left out of the list instead of being stored as empty values.
    EXPECT_FALSE(list.contains("MacType"));
    EXPECT_FALSE(list.contains("UnixType"));
    EXPECT_STREQ(list.getString("DosType"), "wav");
    EXPECT_STREQ(list.getString("Name"), "Wave File");
    list.setString("UnixType", "AIFF", true);
    list.setIntAttribute("MacType", fourCharCode("AIFF"));
    // Starts with other values, so the checks show that loading replaces them.
    FFileType back("Old", nullptr, "old");
    EXPECT_TRUE(back.loadAttributes(list));
    EXPECT_STREQ(back.getUnixType(), "AIFF"); // loaded as stored
    EXPECT_EQ(back.getMacType(), fourCharCode("AIFF"));
    EXPECT_STREQ(back.getName(), "Wave File");
    // The MIME type of t does not come across in this form.
    EXPECT_STREQ(back.getMimeType(), "");
}

TEST(FileType, ClassIdentity)
{
    FFileType t("x", "TEXT");
    // The clone carries its own reference, which the release below gives back.
    CmObject* c = t.clone();
    EXPECT_STREQ(c->getClassName(), "FFileType");
    EXPECT_TRUE(c->isKindOf("CmObject"));
    EXPECT_TRUE(c->isEqual(&t));
    c->release();
    CmObject* made = FClassRegistry::createInstance("FFileType");
    ASSERT_NE(made, nullptr);
    made->release();
}

} // namespace
