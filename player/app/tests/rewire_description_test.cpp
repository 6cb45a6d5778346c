/*
 * These tests check a device description as an object, as text and as a file. They build channel
 * lists from output counts, write and parse the text form, and feed the reader input that it must
 * ignore, shorten or refuse. The last test goes through the process-wide description and the
 * bundle folder override, so it resets both before it ends. Tests that touch the disk work in a
 * temporary folder of their own.
 */
#include "player/app/rewiredevicedesc.h"
#include "platform/bundle/image.h"
#include "platform/fs/tests/savemode_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct DescriptionChannel
{
    const char* name;
    // 1 on the left channel of a pair, 0 on its right channel and on channels that stand alone.
    int stereo;
};

std::string descriptionFolder()
{
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array. On
    // failure the result is an empty string, which callers assert against before building paths
    // from it.
    char pattern[] = "/tmp/rwdef-test-XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

// Parses a text into a fresh description.
bool descriptionParse(ReWireDeviceDesc& desc, const std::string& text)
{
    // Cases reuse one object, so without this a value left by an earlier text could pass for a
    // result of the current one.
    desc.init();
    return desc.parse(text.data(), text.size());
}

std::string descriptionRoot(const std::string& inner)
{
    return "<ReWireDeviceDescription>" + inner + "</ReWireDeviceDescription>";
}

} // namespace

TEST(ReWireDeviceDesc, OutputsBuildTheChannelNamesAndPairs)
{
    ReWireDeviceDesc desc;
    desc.init("Synth", "SYNT");
    // One stereo, one mono and one 5.1 output give 2 + 1 + 6 = 9 channels, in that order.
    ASSERT_TRUE(desc.setOutputs(1, 1, 1, "X"));
    // A 5.1 output holds two pairs, front and rear, so the flag is set on both of its left
    // channels while Center and LFE stay single.
    const DescriptionChannel expected[] = {
        { "X St(1) L", 1 },        { "X St(1) R", 0 },        { "X Mono 1", 0 },
        { "X 5.1(1) Front L", 1 }, { "X 5.1(1) Front R", 0 }, { "X 5.1(1) Center", 0 },
        { "X 5.1(1) LFE", 0 },     { "X 5.1(1) Rear L", 1 },  { "X 5.1(1) Rear R", 0 },
    };
    ASSERT_EQ(desc.numChannels, 9);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_STREQ(desc.getChannel(i).name, expected[i].name) << i;
        EXPECT_EQ(desc.getChannel(i).stereo, expected[i].stereo) << i;
    }
    // Valid indices are 0 to 8. Reading just outside on either side gives a channel with an empty
    // name, and storing at 9 is refused.
    EXPECT_STREQ(desc.getChannel(-1).name, "");
    EXPECT_STREQ(desc.getChannel(9).name, "");
    EXPECT_FALSE(desc.setChannel(9, "Y", true));
    // Two stereo pairs number from 1.
    ASSERT_TRUE(desc.setOutputs(2, 0, 0, "P"));
    // The first pair takes channels 0 and 1, so index 2 is the left side of the second. The name
    // also shows that a new layout replaces the nine channels set before.
    EXPECT_STREQ(desc.getChannel(2).name, "P St(2) L");
}

TEST(ReWireDeviceDesc, InitNamesTheIpcObjectsAfterTheDevice)
{
    ReWireDeviceDesc desc;
    // The object is filled first so that the zero counts below prove init() clears old contents.
    desc.setOutputs(1, 0, 0, "A");
    desc.numMidiChannels = 3;
    desc.init("Synth");
    EXPECT_STREQ(desc.deviceName, "Synth");
    // With only a name given, the DLL name copies it, the IPC name adds "IPC" and the signature
    // stays empty.
    EXPECT_STREQ(desc.deviceDLLName, "Synth");
    EXPECT_STREQ(desc.deviceIPCName, "SynthIPC");
    EXPECT_STREQ(desc.deviceSignature, "");
    EXPECT_EQ(desc.numChannels, 0);
    EXPECT_EQ(desc.numMidiChannels, 0);
    EXPECT_FALSE(desc.loaded);
}

// The description written is one of the user's files: the mode new files
// get, or the one of the file it replaces.
TEST(ReWireDeviceDesc, AWrittenDescriptionHasTheModeOfANewFileOrKeepsItsOwn)
{
    const std::string folder = descriptionFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/ModesReWire.rwdef";
    savemode::expectSaveModes(path, [&](int round) {
        ReWireDeviceDesc desc;
        // The round number goes into the name, so each round writes different contents to the same
        // path.
        desc.init(("Synth " + std::to_string(round)).c_str());
        return desc.writeFile(path);
    });
}

TEST(ReWireDeviceDesc, WrittenAndReadBackGivesTheSameDescription)
{
    const std::string folder = descriptionFolder();
    ASSERT_FALSE(folder.empty());
    ReWireDeviceDesc desc;
    // Reserved characters travel escaped.
    desc.init("Synth & <Co>", "\"Q\"");
    desc.numMidiChannels = 16;
    ASSERT_TRUE(desc.setOutputs(1, 1, 1, "X"));
    const std::string path = folder + "/SynthReWire.rwdef";
    ASSERT_TRUE(desc.writeFile(path));
    ReWireDeviceDesc back;
    ASSERT_TRUE(back.readFile(path));
    EXPECT_STREQ(back.deviceName, "Synth & <Co>");
    EXPECT_STREQ(back.deviceDLLName, desc.deviceDLLName);
    EXPECT_STREQ(back.deviceIPCName, "Synth & <Co>IPC");
    EXPECT_STREQ(back.deviceSignature, "\"Q\"");
    EXPECT_EQ(back.numMidiChannels, 16);
    // The output counts and the channel list are written in separate sections, so both are
    // compared after reading.
    EXPECT_EQ(back.numStereoOutputs, 1);
    EXPECT_EQ(back.numMonoOutputs, 1);
    EXPECT_EQ(back.num51Outputs, 1);
    ASSERT_EQ(back.numChannels, 9);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_STREQ(back.getChannel(i).name, desc.getChannel(i).name);
        EXPECT_EQ(back.getChannel(i).stereo, desc.getChannel(i).stereo);
    }
    // The canonical layout, line by line.
    ReWireDeviceDesc plain;
    plain.init("S", "SIG");
    plain.setOutputs(0, 1, 0, "M");
    // The whole text is compared, so a change in tabs, blank lines, attribute order or the final
    // line break fails here.
    EXPECT_EQ(plain.write(), "<ReWireDeviceDescription>\n"
                             "\t<ReWireDeviceInfos>\n"
                             "\t\t<info name=\"deviceName\" value=\"S\"/>\n"
                             "\t\t<info name=\"deviceDLLName\" value=\"S\"/>\n"
                             "\t\t<info name=\"deviceIPCName\" value=\"SIPC\"/>\n"
                             "\t\t<info name=\"deviceSignature\" value=\"SIG\"/>\n"
                             "\t\t<info name=\"numMidiChannels\" value=\"0\"/>\n"
                             "\t</ReWireDeviceInfos>\n"
                             "\n"
                             "\t<VSTOutputInfos>\n"
                             "\t\t<info name=\"numStereoOutputs\" value=\"0\"/>\n"
                             "\t\t<info name=\"numMonoOutputs\" value=\"1\"/>\n"
                             "\t\t<info name=\"num51Outputs\" value=\"0\"/>\n"
                             "\t</VSTOutputInfos>\n"
                             "\n"
                             "\t<ReWireChannels numChannels=\"1\">\n"
                             "\t\t<channel name=\"M Mono 1\" stereo=\"0\"/>\n"
                             "\t</ReWireChannels>\n"
                             "</ReWireDeviceDescription>\n");
    std::filesystem::remove_all(folder);
}

TEST(ReWireDeviceDesc, TheReaderKeepsToItsSections)
{
    ReWireDeviceDesc desc;
    // A wrong root element is refused even though it contains a section with a known name.
    EXPECT_FALSE(descriptionParse(desc, "<ReWireDevice><ReWireDeviceInfos/></ReWireDevice>"));

    // An info outside the sections is ignored; one nested inside an unknown
    // element of a section is applied; numbers that are not read as 0.
    ASSERT_TRUE(descriptionParse(desc, descriptionRoot("<info name=\"deviceName\" value=\"Outside\"/>"
                                                       "<ReWireDeviceInfos><group>"
                                                       "<info name=\"deviceIPCName\" value=\"Nested\"/>"
                                                       "</group>"
                                                       "<info name=\"numMidiChannels\" value=\"abc\"/>"
                                                       "<info name=\"deviceSignature\"/>"
                                                       "<info name=\"Unknown\" value=\"1\"/>"
                                                       "</ReWireDeviceInfos>"
                                                       "<VSTOutputInfos><info name=\"deviceName\" value=\"Late\"/>"
                                                       "</VSTOutputInfos>")));
    EXPECT_STREQ(desc.deviceName, "Late") << "both sections take every name";
    EXPECT_STREQ(desc.deviceIPCName, "Nested");
    EXPECT_EQ(desc.numMidiChannels, 0);
    // An info without a value attribute leaves an empty text and is no error.
    EXPECT_STREQ(desc.deviceSignature, "");

    // numChannels 0 leaves the list empty and its channels store nothing;
    // a third channel under numChannels 2 is ignored; a missing name is empty.
    ASSERT_TRUE(descriptionParse(desc, descriptionRoot("<ReWireChannels numChannels=\"0\">"
                                                       "<channel name=\"A\" stereo=\"1\"/></ReWireChannels>")));
    // The declared count sets the size of the list; channel elements do not make it grow.
    EXPECT_EQ(desc.numChannels, 0);
    ASSERT_TRUE(descriptionParse(desc, descriptionRoot("<ReWireChannels numChannels=\"2\">"
                                                       "<channel stereo=\"7\"/><channel name=\"B\"/>"
                                                       "<channel name=\"C\" stereo=\"1\"/></ReWireChannels>")));
    ASSERT_EQ(desc.numChannels, 2);
    EXPECT_STREQ(desc.getChannel(0).name, "");
    // The text says 7 but 1 is stored, so the flag is reduced to 0 or 1. The second channel has no
    // stereo attribute and reads as 0.
    EXPECT_EQ(desc.getChannel(0).stereo, 1);
    EXPECT_STREQ(desc.getChannel(1).name, "B");
    EXPECT_EQ(desc.getChannel(1).stereo, 0);

    // Long texts are cut to 255 characters.
    const std::string longName(300, 'n');
    // A name of 300 characters is shortened and the parse still succeeds, unlike an excessive
    // channel count, which fails it.
    ASSERT_TRUE(descriptionParse(desc, descriptionRoot("<ReWireDeviceInfos><info name=\"deviceName\" value=\""
                                                       + longName + "\"/></ReWireDeviceInfos>")));
    EXPECT_EQ(std::string(desc.deviceName), longName.substr(0, 255));

    // More channels than a bridge serves, and broken text, are refused.
    EXPECT_FALSE(descriptionParse(desc, descriptionRoot("<ReWireChannels numChannels=\"100000\"/>")));
    // Both elements are left open, so the text ends before the root is closed.
    EXPECT_FALSE(descriptionParse(desc, "<ReWireDeviceDescription><ReWireDeviceInfos>"));
}

TEST(ReWireDeviceDesc, TheFileBesideTheProgramIsNamedAfterTheBundle)
{
    const std::string folder = descriptionFolder();
    const std::string contents = folder + "/Player.app/Contents";
    std::filesystem::create_directories(contents);
    platform::bundle::setContentsFolderOverride(contents);
    // The bundle folder "Player.app" gives the stem "Player", to which "ReWire.rwdef" is added.
    // The path is formed without the file having to exist.
    EXPECT_EQ(getReWireDeviceDescriptionPath(), contents + "/PlayerReWire.rwdef");
    EXPECT_FALSE(readReWireDeviceDescription()) << "no file";
    // The temporary stream closes at the end of the statement, so the empty file is in place
    // before the read.
    std::ofstream(contents + "/PlayerReWire.rwdef") << "";
    EXPECT_FALSE(readReWireDeviceDescription()) << "an empty file";
    ReWireDeviceDesc desc;
    desc.init("Player", "PLYR");
    desc.setOutputs(1, 0, 0, "P");
    ASSERT_TRUE(desc.writeFile(contents + "/PlayerReWire.rwdef"));
    EXPECT_TRUE(readReWireDeviceDescription());
    // The read fills the shared description, not the local one that was written, so the results
    // are checked through getReWireDeviceDesc().
    EXPECT_TRUE(getReWireDeviceDesc().loaded);
    EXPECT_STREQ(getReWireDeviceDesc().deviceSignature, "PLYR");
    // A folder of that name is not a file to read.
    std::filesystem::remove(contents + "/PlayerReWire.rwdef");
    // The folder can only be created once the file of the same name has been removed.
    std::filesystem::create_directory(contents + "/PlayerReWire.rwdef");
    EXPECT_FALSE(readReWireDeviceDescription());
    // The shared description and the override outlive this test, and later tests in the process
    // would otherwise see a loaded device and a deleted folder.
    getReWireDeviceDesc().init();
    platform::bundle::setContentsFolderOverride("");
    std::filesystem::remove_all(folder);
}
