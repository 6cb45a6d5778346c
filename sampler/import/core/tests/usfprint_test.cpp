/*
 * Compares the text form of a bank with expected output, then runs the file dump over a table of
 * importer makers. The dump tries the makers in order, and the first importer that opens the file
 * prints its programs. A small fake importer supplies one program that loads and one that fails,
 * which exercises the different return codes.
 */
#include "sampler/import/core/usfprint.h"

#include "sampler/import/core/usfimport.h"

#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

TEST(UsfPrint, BankWithRangesTunesAndSamples)
{
    UsfBank bank;
    bank.setName("Kit");
    UsfFolder* folder = bank.newFolder("Drums", nullptr);
    UsfSamp* kick = folder->newSample("Kick");
    kick->sampleRate = 44100;
    kick->bitsPerSample = 16;
    kick->channels = 1;
    kick->frameCount = 1000;
    // The cast comes before the shift because 3 * 2^31 = 6442450944 does not fit in 32 bits; the
    // text must show the offset unshortened.
    kick->dataOffset = int64_t(3) << 31;
    UsfProg* program = bank.newProgram("Program");
    program->setTune(5);
    UsfProg* zone = program->newChild("Zone");
    // The zone sets its own key range but no tune, and still prints the 5 of its program.
    zone->setKeyRange(36, 38);
    zone->makeVoice()->addSample(kick);
    // A null name is printed as "[No name]".
    program->newChild(nullptr);

    std::string text = usfFormatBank(bank);
    const char* expected =
        "****************************************\n"
        "* UsfBank: Kit\n"
        "****************************************\n"
        "[Program] key 0-127 vel 0-127 tune 5 transpose 0 volume 1.0000 pan 0.0000\n"
        "    [Zone] key 36-38 vel 0-127 tune 5 transpose 0 volume 1.0000 pan 0.0000\n"
        "      Voice: Kick root 60 fine 0 frames 1000 loop -1 0-0\n";
    // Just the beginning is compared in full; the searches below cover the sample, the unnamed
    // child and the folder.
    EXPECT_EQ(text.substr(0, std::strlen(expected)), expected);
    EXPECT_NE(text.find("        Sample: Kick rate 44100 bits 16 channels 1 frames 1000"), std::string::npos);
    EXPECT_NE(text.find("offset 6442450944"), std::string::npos);
    EXPECT_NE(text.find("    [No name] key 0-127"), std::string::npos);
    EXPECT_NE(text.find("* Drums\n"), std::string::npos);
}

} // namespace

namespace {

// Opens only files named "*.kit"; program 1 fails.
class UsfPrintKitImport : public UsfImport
{
public:
    UsfPrintKitImport() { std::snprintf(formatName, sizeof formatName, "Kit files"); }
    int32_t OpenFile(const char* path) override
    {
        size_t n = std::strlen(path);
        // The length test keeps the pointer inside the string for short paths and also refuses a
        // bare ".kit".
        return n > 4 && std::strcmp(path + n - 4, ".kit") == 0 ? 0 : kUsfInvalidFile;
    }
    int32_t GetProgramCount() override { return 2; }
    const char* GetProgramName(int32_t index) override { return index == 0 ? "Good" : "Bad"; }
    int32_t LoadProgram(int32_t index, UsfBank* bank) override
    {
        // Fails before the bank is touched, so the dump has an error to report and no content.
        if (index == 1)
            return kUsfReadError;
        bank->newProgram("Good")->newChild("Zone")->setKeyRange(10, 20);
        return 0;
    }
};

UsfImport* usfPrintMakeNothing()
{
    return nullptr;
}

UsfImport* usfPrintMakeKit()
{
    return new UsfPrintKitImport;
}

// With -1 all programs are dumped, and the result is 1 because program 1 fails. Asking for program
// 0 alone gives 0, and a file that no importer opens gives 2.
TEST(UsfDump, TheFirstImporterThatOpensTheFilePrintsItsPrograms)
{
    // A maker that returns null and a null maker must both be passed over before the third one is
    // reached.
    const UsfDumpMaker makers[] = {usfPrintMakeNothing, nullptr, usfPrintMakeKit};
    std::string out;
    EXPECT_EQ(usfDumpFile(makers, 3, "/x/a.kit", -1, out), 1);
    EXPECT_EQ(out.rfind("/x/a.kit - Kit files (format 0, version 0)\nProgram 0 \"Good\": No error\n", 0), 0u);
    EXPECT_NE(out.find("    [Zone] key 10-20"), std::string::npos);
    EXPECT_NE(out.find("Program 1 \"Bad\": Error: An error happened while reading the item\n"), std::string::npos);

    out.clear();
    EXPECT_EQ(usfDumpFile(makers, 3, "/x/a.kit", 0, out), 0);
    EXPECT_EQ(out.find("Bad"), std::string::npos);

    out.clear();
    EXPECT_EQ(usfDumpFile(makers, 3, "/x/a.wav", -1, out), 2);
    EXPECT_EQ(out, "usfdump: no importer reads /x/a.wav\n");
}

} // namespace
