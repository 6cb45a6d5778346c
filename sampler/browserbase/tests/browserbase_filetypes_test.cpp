/*
 * Checks which files the browser accepts as sample lists, programs and banks, and how its file
 * types match each other. The fixture writes small files with chosen first bytes into a temporary
 * folder, and the accept functions then read them through a path. Files on disk are judged by
 * content, while paths inside an archive pass unread. The plain tests need no folder: they hand
 * bytes or type objects straight to the functions.
 */
#include "sampler/browserbase/browserfiletypes.h"

#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

class BrowserFileTypesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/browserfiletypes_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        // All files lie directly in the folder, so their order doesn't matter; they only have to
        // be gone before rmdir, which needs an empty directory.
        for (const std::string& f : files)
            unlink(f.c_str());
        rmdir(folder.c_str());
    }
    // Takes the bytes as a std::string and writes by its size, so zero bytes inside a preset head
    // reach the file.
    std::string write(const char* name, const std::string& bytes)
    {
        std::string path = folder + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        files.push_back(path);
        return path;
    }
    // A preset file head: "CcnK", size, kind, version, plug-in id, big-endian.
    static std::string presetHead(const char* kind, const char* id)
    {
        std::string s = "CcnK";
        // The length is given because the text starts with a zero byte; without it the string
        // would end there and be empty. With the zeros at the end the head comes to 68 bytes.
        s += std::string("\0\0\0\x40", 4);
        s += kind;
        s += std::string("\0\0\0\x01", 4);
        s += id;
        s += std::string(48, '\0');
        return s;
    }

    std::string folder;
    std::vector<std::string> files;
};

TEST_F(BrowserFileTypesTest, SampleListNeedsItsWordsAndMoreThanTwelveBytes)
{
    // The limit lies between 12 and 13 bytes: the words alone are 11, so one line feed gives 12
    // and is refused, while a carriage return and line feed give 13 and pass. Letter case counts.
    struct Case { const char* name; std::string bytes; bool accepted; };
    const Case cases[] = {
        {"list.txt", "vst samples\n/a", true},   // 14 bytes
        {"thirteen.txt", "vst samples\r\n", true},
        {"twelve.txt", "vst samples\n", false},
        {"capitals.txt", "VST SAMPLES\n/a.wav\n", false},
        {"notes.txt", "shopping list: eggs", false},
    };
    for (const Case& c : cases) {
        FNPath path(write(c.name, c.bytes).c_str(), FPath::kFile);
        // Checked before the call, because acceptSampleListFile may change the type held by the
        // path: ".txt" matches at first, and a refusal takes that match away.
        ASSERT_TRUE(path.getFileType().matches(BrowserFileTypes::sampleList())) << c.name;
        EXPECT_EQ(acceptSampleListFile(&path), c.accepted) << c.name;
        // A refused text no longer passes as a text file.
        EXPECT_EQ(path.getFileType().matches(BrowserFileTypes::sampleList()), c.accepted) << c.name;
    }
    FNPath missing((folder + "/missing.txt").c_str(), FPath::kFile);
    // A list that can't be opened is accepted, unlike a missing program file, which is refused
    // below.
    EXPECT_TRUE(acceptSampleListFile(&missing));
}

TEST_F(BrowserFileTypesTest, ProgramAndBankFilesMustBeOurOwnOnDiskOnly)
{
    // Program and bank differ in the kind, FPCh against FBCh; own and foreign differ only in the
    // plug-in id. Both fields have to fit.
    FNPath own(write("own.fxp", presetHead("FPCh", "Wq57")).c_str(), FPath::kFile);
    FNPath foreign(write("other.fxp", presetHead("FPCh", "Abcd")).c_str(), FPath::kFile);
    FNPath bank(write("own.fxb", presetHead("FBCh", "Wq57")).c_str(), FPath::kFile);
    FNPath missing((folder + "/gone.fxp").c_str(), FPath::kFile);
    EXPECT_TRUE(acceptProgramFile(&own));
    EXPECT_FALSE(acceptProgramFile(&foreign));
    EXPECT_FALSE(acceptProgramFile(&bank)); // a bank is no program
    EXPECT_TRUE(acceptBankFile(&bank));
    EXPECT_FALSE(acceptBankFile(&own));
    EXPECT_FALSE(acceptProgramFile(&missing));
    // Inside a content archive nothing is read.
    FUrl inArchive("archive://Kit/Programs/other.fxp");
    EXPECT_TRUE(acceptProgramFile(&inArchive));
    // Even the bank test passes a name ending in fxp, so inside an archive neither content nor
    // extension is held against it.
    EXPECT_TRUE(acceptBankFile(&inArchive));
}

TEST(BrowserFileTypes, ContentTestNamesSampleListsByTheirHead)
{
    const char list[] = "vst samples";
    // The length passed decides, not the terminating zero: 11 bytes just cover the words and 10
    // are too few. The limit of more than twelve bytes doesn't apply here. The result is compared
    // by address, so sampleList() has to return the same object each time.
    EXPECT_EQ(sniffSampleList(reinterpret_cast<const uint8_t*>(list), 11), &BrowserFileTypes::sampleList());
    EXPECT_EQ(sniffSampleList(reinterpret_cast<const uint8_t*>(list), 10), nullptr);
    const char other[] = "vst Samples";
    EXPECT_EQ(sniffSampleList(reinterpret_cast<const uint8_t*>(other), 11), nullptr);
}

TEST(BrowserFileTypes, TypesMatchByExtensionAndMimeType)
{
    // Only the extension is set, and "aif" is shared, so this one type matches both AIFF and AIFC.
    // The next one matches by MIME type alone.
    FFileType aifByExtension("", nullptr, "aif");
    EXPECT_TRUE(aifByExtension.matches(BrowserFileTypes::aiff()));
    EXPECT_TRUE(aifByExtension.matches(BrowserFileTypes::aifc()));
    FFileType xWave("", nullptr, nullptr, nullptr, "audio/x-wav");
    EXPECT_TRUE(xWave.matches(BrowserFileTypes::wave()));
    EXPECT_FALSE(BrowserFileTypes::rex().matches(BrowserFileTypes::rex2()));
    EXPECT_EQ(BrowserFileTypes::content().getMacType(), 0x515A4200u);
    EXPECT_STREQ(BrowserFileTypes::groove().getExtension(), "zgr");
}

} // namespace
