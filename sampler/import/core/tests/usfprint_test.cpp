#include "sampler/import/core/usfprint.h"

#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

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
    kick->dataOffset = int64_t(3) << 31;
    UsfProg* program = bank.newProgram("Program");
    program->setTune(5);
    UsfProg* zone = program->newChild("Zone");
    zone->setKeyRange(36, 38);
    zone->makeVoice()->addSample(kick);
    program->newChild(nullptr);

    std::string text = usfFormatBank(bank);
    const char* expected =
        "****************************************\n"
        "* UsfBank: Kit\n"
        "****************************************\n"
        "[Program] key 0-127 vel 0-127 tune 5 transpose 0 volume 1.0000 pan 0.0000\n"
        "    [Zone] key 36-38 vel 0-127 tune 5 transpose 0 volume 1.0000 pan 0.0000\n"
        "      Voice: Kick root 60 fine 0 frames 1000 loop -1 0-0\n";
    EXPECT_EQ(text.substr(0, std::strlen(expected)), expected);
    EXPECT_NE(text.find("        Sample: Kick rate 44100 bits 16 channels 1 frames 1000"), std::string::npos);
    EXPECT_NE(text.find("offset 6442450944"), std::string::npos);
    EXPECT_NE(text.find("    [No name] key 0-127"), std::string::npos);
    EXPECT_NE(text.find("* Drums\n"), std::string::npos);
}

} // namespace
