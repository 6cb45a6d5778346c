/*
 * Lets a scripted host claim or deny that it can edit files, then compares what the menus offer
 * and which paths reach the host's callback. The fixture installs identity and callbacks together,
 * and its record of requests travels through the callbacks' user data. Menus are built anew for
 * each look and flattened to text lines, while commands are sent by name straight to the editor.
 * The last test copies one zone's parameters and pastes them through the program menu's command
 * and through a zone's own.
 */
#include "controllers_full_support.h"

#include "platform/aukit/component.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The zone commands that hand a zone's file to the host and paste copied
// zone parameters, with the kit's test host saying what it can do.

namespace controllerstest {

namespace {

// Filled by the edit callback: one path per request, in order. The answer is what the callback
// returns to the sampler.
struct EditRequests
{
    std::vector<std::string> paths;
    int32_t answer = aukit::kNoErr;
};

aukit::Status hostEditRecordsFile(void* user, const char* path)
{
    auto* requests = static_cast<EditRequests*>(user);
    // A null path is stored as an empty string, since std::string must not be built from null; the
    // request still counts.
    requests->paths.push_back(path ? path : "");
    return requests->answer;
}

aukit::Status hostEditProductName(void*, char* text)
{
    // Writes ten bytes with the terminator, so the caller's buffer must hold at least that many.
    std::strcpy(text, "Tape Desk");
    return aukit::kNoErr;
}

class HostEdit : public FullEditorFixture
{
protected:
    void SetUp() override
    {
        FullEditorFixture::SetUp();
        bind(0, 0);
    }

    // The host answers the can-do texts listed, names itself and records
    // every file it is asked to edit.
    void hostCan(std::vector<std::string> texts)
    {
        // Replaces the whole identity, so a second call drops the texts of the first.
        aukit::HostIdentity identity;
        identity.canDo = std::move(texts);
        aukit::setHostIdentity(identity);
        aukit::HostCallbacks callbacks;
        callbacks.userData = &requests;
        callbacks.editFile = &hostEditRecordsFile;
        callbacks.productName = &hostEditProductName;
        // A fatal assertion returns from the function it stands in, so this helper has to return
        // void.
        ASSERT_EQ(host.setHostCallbacks(callbacks), aukit::kNoErr);
    }

    std::vector<std::string> sampleMenu(VstSample* zone, bool wave)
    {
        auto* menu = new UMenu;
        if (wave)
            full()->buildWaveSampleMenu(menu, zone);
        else
            full()->buildSampleMenu(menu, zone);
        // The lines are copied out before the release that gives up the menu made here.
        std::vector<std::string> lines;
        flattenMenu(menu, lines);
        menu->release();
        return lines;
    }

    std::vector<std::string> programMenu()
    {
        auto* menu = new UMenu;
        full()->buildProgramMenu(menu, program);
        std::vector<std::string> lines;
        flattenMenu(menu, lines);
        menu->release();
        return lines;
    }

    // Compares whole lines, so a longer label that merely contains the text does not count.
    static bool has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    EditRequests requests;
};

} // namespace

TEST_F(HostEdit, AHostThatEditsFilesIsOfferedTheZonesFileByItsName)
{
    VstSample* zone = addZone(200, 10, 20);
    hostCan({ "editFile" });
    openEditor();
    for (bool wave : { false, true }) {
        const std::vector<std::string> lines = sampleMenu(zone, wave);
        EXPECT_TRUE(has(lines, "Edit in Tape Desk")) << wave;
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("Edit in External"), std::string::npos) << line;
    }
    // The menu shows the host's product name, but the command keeps the fixed name "Edit in Host".
    EXPECT_TRUE(full()->sampleCommand(zone, "Sample", "Edit in Host"));
    ASSERT_EQ(requests.paths.size(), 1u);
    EXPECT_EQ(requests.paths[0], zone->getSamplePath()->getCString());
}

TEST_F(HostEdit, AHostWithoutTheCapabilityIsNeverAsked)
{
    VstSample* zone = addZone(200, 10, 20);
    openEditor();
    // The second list has "editfile", which differs from "editFile" by one capital, so the match
    // must respect case.
    for (const std::vector<std::string>& texts :
         { std::vector<std::string>(), std::vector<std::string> { "openFileSelector", "editfile" } }) {
        hostCan(texts);
        for (bool wave : { false, true })
            for (const std::string& line : sampleMenu(zone, wave))
                EXPECT_EQ(line.find("Edit in Tape Desk"), std::string::npos) << line;
        EXPECT_EQ(sampler->canHostDo("editFile"), 0);
    }
    EXPECT_TRUE(requests.paths.empty());
}

TEST_F(HostEdit, AZoneInsideAContentFileIsNotHandedToTheHost)
{
    VstSample* zone = addZone(200, 10, 20);
    VstPath inArchive("archive://token/samples/a.wav");
    zone->setSamplePath(&inArchive);
    hostCan({ "editFile" });
    openEditor();
    // The command answers true even here, so the empty request list is what shows that the host
    // was left out.
    EXPECT_TRUE(full()->sampleCommand(zone, "Sample", "Edit in Host"));
    EXPECT_TRUE(requests.paths.empty());
}

TEST_F(HostEdit, PasteParametersGoesToTheZoneOrEverySelectedZone)
{
    VstSample* source = addZone(200, 10, 20);
    VstSample* a = addZone(200, 30, 40);
    VstSample* b = addZone(200, 50, 60);
    VstSample* untouched = addZone(200, 70, 80);
    openEditor();
    // Selects exactly a and b, then reports whether the program menu offers the paste. The
    // selection stays behind and is what the program command below works on.
    const auto othersOffer = [&]() {
        for (VstSample* z : { source, a, b, untouched })
            z->setSelected(z == a || z == b);
        return has(programMenu(), "> Paste Parameters");
    };
    EXPECT_FALSE(othersOffer()) << "nothing copied yet";

    // Read before the source is changed. New zones start with equal values, so these also serve as
    // the expected values of the untouched zone.
    const float volume = source->getParameter(0);
    const float filter = source->getParameter(11);
    source->setParameter(0, 0.25f);
    source->setParameter(11, 1.0f);
    EXPECT_TRUE(full()->sampleCommand(source, "Sample", "Copy Parameters"));
    EXPECT_TRUE(othersOffer());
    EXPECT_TRUE(full()->programCommand(program, "Program", "Paste Parameters"));
    for (VstSample* z : { a, b }) {
        EXPECT_FLOAT_EQ(z->getParameter(0), 0.25f);
        EXPECT_FLOAT_EQ(z->getParameter(11), 1.0f);
    }
    EXPECT_FLOAT_EQ(untouched->getParameter(0), volume);
    EXPECT_FLOAT_EQ(untouched->getParameter(11), filter);
    // The source starts at key 10, so 30 shows that the key range was not part of the paste.
    EXPECT_EQ(a->keyLow, 30) << "a zone keeps its own keys";

    // This zone was left unselected; a zone command pastes into the zone it is given.
    EXPECT_TRUE(full()->sampleCommand(untouched, "Sample", "Paste Parameters"));
    EXPECT_FLOAT_EQ(untouched->getParameter(0), 0.25f);
}

} // namespace controllerstest
