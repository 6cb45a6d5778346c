/*
 * Exercises a bank as the holder of two trees: folders with samples, and programs whose voices
 * refer to those samples. The tests cover the bank's name, lookups that answer null when nothing
 * fits, and the walk and numbering that run across folder borders. The last one follows useCount
 * while voices are made, copied and deleted, since a sample in a folder can be used by many voices
 * and must outlive them.
 */
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(UsfBank, NameFallsBackToItsOnlyProgram)
{
    UsfBank bank;
    EXPECT_EQ(bank.getName(), nullptr);
    bank.newProgram("Grand");
    EXPECT_STREQ(bank.getName(), "Grand");
    bank.newProgram("Upright");
    // With no name of its own the bank answers a program's name only while there is exactly one; a
    // second makes the choice ambiguous and gives null.
    EXPECT_EQ(bank.getName(), nullptr);
    bank.setName("Pianos");
    EXPECT_STREQ(bank.getName(), "Pianos");
    EXPECT_EQ(bank.getProgramCount(), 2);
    EXPECT_STREQ(bank.getProgram(1)->getName(), "Upright");
    EXPECT_EQ(bank.getProgram(2), nullptr);
}

TEST(UsfBank, NextSampleSkipsEmptyFoldersAndNumbersRunOverAll)
{
    UsfBank bank;
    int handle = 0;
    UsfFolder* a = bank.newFolder("A", &handle);
    bank.newFolder("B", nullptr);
    UsfFolder* c = bank.newFolder("C", nullptr);
    UsfSamp* a1 = a->newSample("a1");
    UsfSamp* a2 = a->newSample("a2");
    UsfSamp* c1 = c->newSample("c1");
    a1->channels = 2;
    a2->channels = 1;
    c1->channels = 2;

    EXPECT_EQ(a->getData(), &handle);
    EXPECT_EQ(bank.findFolder("C"), c);
    EXPECT_EQ(bank.findFolder("D"), nullptr);

    std::vector<UsfSamp*> seen;
    // Null starts the walk, and each sample passed back leads to the next. Folder B is empty, so
    // a2 must lead straight to c1.
    for (UsfSamp* s = bank.nextSample(nullptr); s != nullptr; s = bank.nextSample(s))
        seen.push_back(s);
    EXPECT_EQ(seen, (std::vector<UsfSamp*> { a1, a2, c1 }));
    EXPECT_EQ(bank.getSampleCount(), 3);

    EXPECT_EQ(bank.numberSamples(), 3);
    EXPECT_EQ(c1->index, 2);
    // Each sample now advances the number by its channels: a1 takes 0 and 1, a2 takes 2, c1 takes
    // 3 and 4. The indexes from numberSamples are overwritten.
    EXPECT_EQ(bank.numberSampleChannels(), 5);
    EXPECT_EQ(a1->index, 0);
    EXPECT_EQ(a2->index, 2);
    EXPECT_EQ(c1->index, 3);
}

TEST(UsfBank, EmptyBankHasNoSamples)
{
    UsfBank bank;
    EXPECT_EQ(bank.nextSample(nullptr), nullptr);
    bank.newFolder("empty", nullptr);
    EXPECT_EQ(bank.nextSample(nullptr), nullptr);
}

TEST(UsfFolder, FindsSamplesByNameIdAndIndex)
{
    UsfFolder folder;
    UsfSamp* kick = folder.newSample("Kick");
    kick->id = 7;
    UsfSamp* numbered = folder.newSampleWithIndex(12);
    EXPECT_EQ(numbered->getName(), nullptr);
    EXPECT_EQ(folder.getSampleCount(), 2);
    EXPECT_EQ(folder.findSample("Kick"), kick);
    EXPECT_EQ(folder.findSampleById(7), kick);
    EXPECT_EQ(folder.findSampleByIndex(12), numbered);
    EXPECT_EQ(folder.findSampleById(8), nullptr);
    EXPECT_EQ(folder.findSample("Snare"), nullptr);
}

TEST(UsfBank, ProgramsReleaseSharedSamplesBeforeTheFoldersGo)
{
    auto* bank = new UsfBank;
    UsfFolder* folder = bank->newFolder("Samples", nullptr);
    UsfSamp* left = folder->newSample("L");
    UsfSamp* right = folder->newSample("R");
    for (const char* name : { "one", "two" }) {
        UsfProg* program = bank->newProgram(name);
        UsfProg* group = program->newChild("group");
        for (int zone = 0; zone < 2; ++zone) {
            UsfVoice* voice = group->newChild(nullptr)->makeVoice();
            voice->addSample(left);
            if (zone == 0)
                voice->newSample()->setName("own"); // the voice's own, shared with the copy below
            else
                voice->addSample(right);
            UsfProg* copy = group->newChild("copy");
            // The copy is already appended, so its source is the last child but one: index 0 of 2
            // in the first round, index 2 of 4 in the second.
            copy->copyFrom(*static_cast<UsfProg*>(group->getChild(group->getChildCount() - 2)));
        }
    }
    // Two programs, two zones and a copy of each zone give 8 uses of left. Right is only in the
    // second zone, so it has 4.
    EXPECT_EQ(left->useCount, 8);
    EXPECT_EQ(right->useCount, 4);
    // Deleting the programs takes back every use while the folder and its samples still exist, so
    // the counts can be read here.
    bank->getProgramTree().clear();
    EXPECT_EQ(left->useCount, 0);
    EXPECT_EQ(right->useCount, 0);
    // Deleting the rest frees each folder sample once; the sanitizers check.
    delete bank;
}
