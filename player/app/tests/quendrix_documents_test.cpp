// Program and bank files given at launch or handed over by a second start,
// over the sine test instrument: loaded by what their record is, in order,
// before a render's song plays; what the instrument does not take is one
// line with the reason.
#include "framework/base/cmstring.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/ucontroller.h"
#include "player/app/quendrixapplication.h"
#include "player/app/quendrixdocuments.h"
#include "player/app/quendrixhandover.h"
#include "player/app/vstplughost.h"
#include "platform/audio/audiodevice.h"
#include "platform/audio/nulldevice.h"
#include "platform/bundle/image.h"
#include "platform/fs/tests/savemode_check.h"
#include "platform/vst2/testplugin/vst2sine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The files the tests hand over, written by the sine itself: a bank whose
// two programs are renamed and changed, and a program of its own.
struct SineFiles
{
    std::string bank;
    std::string program;
};

SineFiles writeSineFiles(const std::string& folder)
{
    SineFiles files { folder + "/changed.fxb", folder + "/single.fxp" };
    VstPlugHost host;
    VstPlug* plug = host.loadPluginEntry("Sine", &vst2SineMain);
    if (!plug) {
        ADD_FAILURE() << "no sine";
        return files;
    }
    Vst2SineState* state = vst2SineState(plug->getEffect());
    std::strcpy(state->programNames[0], "Bank One");
    std::strcpy(state->programNames[1], "Bank Two");
    state->parameters[0][0] = 0.875f;
    state->parameters[1][2] = 0.625f;
    EXPECT_EQ(plug->saveBankTo(files.bank), 1);
    std::strcpy(state->programNames[0], "Single");
    state->parameters[0][1] = 0.125f;
    EXPECT_EQ(plug->saveProgramTo(files.program), 1);
    host.closePlugin(plug);
    return files;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the player said on stderr, without its line about the audio device.
std::string documentLines(const std::string& errors)
{
    std::string lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);)
        if (line.find("no audio device found") == std::string::npos)
            lines += line + "\n";
    return lines;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class QuendrixDocuments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        platform::audio::System::instance().setDevices({ std::make_shared<platform::audio::NullDevice>() });
        contents = environment->home + "/Player.app/Contents";
        const std::string linux = contents + "/plugin.vst/Contents/Linux";
        std::filesystem::create_directories(linux);
        std::filesystem::copy_file(std::string(brisel_binary_dir()) + "/deliverables/player/modules/quendrix_sine_module.so",
                                   linux + "/plugin.so");
        platform::bundle::setContentsFolderOverride(contents);
        if (!gCommandManager)
            new GCommandManager;
        QuendrixApplication::setSetupDialogOpener([](QuendrixApplication*) {});
        files = writeSineFiles(environment->home);
    }

    void TearDown() override
    {
        if (app)
            app->release();
        app = nullptr;
        QuendrixApplication::setSetupDialogOpener(nullptr);
        platform::bundle::setContentsFolderOverride("");
        platform::audio::System::instance().setDevices({});
        environment.reset();
    }

    void makeApplication(bool render = false)
    {
        app = new QuendrixApplication("Test Standalone");
        app->setRenderMode(render);
        gController->setMenuBar(app->createMenuBar());
    }

    Vst2SineState* sine() const { return vst2SineState(app->getPlug()->getEffect()); }

    // A hand-over as the second start's service posts it.
    static QuendrixHandOver* postHandOver(QuendrixApplication* target, const std::vector<std::string>& documents)
    {
        auto* request = new QuendrixHandOver(documents);
        request->incRef();
        auto* message = new FMessage(QuendrixApplication::kHandOverMessage);
        message->setObject("HandOver", request, 1);
        FMessenger::getMain()->post(target, message);
        return request;
    }

    std::unique_ptr<AppTestEnvironment> environment;
    std::string contents;
    SineFiles files;
    QuendrixApplication* app = nullptr;
};

} // namespace

// What the file holds decides, whatever its name says; anything else is one
// reason and leaves the instrument as it was.
TEST_F(QuendrixDocuments, AFileIsLoadedByItsRecordOrRefusedWithItsReason)
{
    const std::string home = environment->home;
    const std::string bank = readFile(files.bank);
    writeFile(home + "/program-named.fxb", readFile(files.program));
    writeFile(home + "/cut.fxb", bank.substr(0, bank.size() - 3));
    writeFile(home + "/notes.fxb", "not a bank, only text\n");
    writeFile(home + "/empty.fxp", "");
    std::string foreign = bank;
    foreign[16] ^= 0x20;
    writeFile(home + "/foreign.fxb", foreign);
    std::string effects = bank;
    std::memcpy(effects.data() + 8, "FxEf", 4);
    writeFile(home + "/other-form.fxb", effects);
    std::filesystem::create_directories(home + "/folder.fxb");
    ASSERT_EQ(mkfifo((home + "/fifo.fxb").c_str(), 0600), 0);

    VstPlugHost host;
    VstPlug* plug = host.loadPluginEntry("Sine", &vst2SineMain);
    ASSERT_NE(plug, nullptr);
    Vst2SineState* state = vst2SineState(plug->getEffect());
    const struct
    {
        const char* file;
        std::string reason;
    } refused[] = {
        { "missing.fxb", "No such file or directory" },
        { "folder.fxb", "is a folder" },
        { "fifo.fxb", "is not a regular file" },
        { "notes.fxb", "is not a VST program or bank file" },
        { "empty.fxp", "is not a VST program or bank file" },
        { "other-form.fxb", "is not a VST program or bank file" },
        { "cut.fxb", "is cut short: its record needs " + std::to_string(bank.size()) + " bytes, the file has "
                         + std::to_string(bank.size() - 3) },
        { "foreign.fxb", "is a bank of another plug-in (id '" + foreign.substr(16, 4) + "')" },
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file);
        EXPECT_EQ(quendrixLoadDocument(*plug, home + "/" + r.file), r.reason);
        EXPECT_STREQ(state->programNames[0], "Sine");
        EXPECT_FLOAT_EQ(state->parameters[0][0], 0.5f);
    }
    // The instrument is told the file by its whole path: one it cannot be
    // told is not loaded.
    std::string deep = home;
    while (deep.size() < size_t(kVstChunkFilePathSize))
        deep += "/" + std::string(200, 'd');
    std::filesystem::create_directories(deep);
    const std::string far = deep + "/changed.fxb";
    std::filesystem::copy_file(files.bank, far);
    EXPECT_EQ(quendrixLoadDocument(*plug, far), "the path is too long: its full path has " + std::to_string(far.size())
                                                    + " characters; the instrument names a file by at most 1023 characters");
    EXPECT_STREQ(state->programNames[0], "Sine");

    EXPECT_EQ(quendrixLoadDocument(*plug, files.bank), "");
    EXPECT_STREQ(state->programNames[0], "Bank One");
    EXPECT_STREQ(state->programNames[1], "Bank Two");
    EXPECT_FLOAT_EQ(state->parameters[0][0], 0.875f);
    EXPECT_FLOAT_EQ(state->parameters[1][2], 0.625f);
    // A program under a bank's name goes to the current program only.
    EXPECT_EQ(quendrixLoadDocument(*plug, home + "/program-named.fxb"), "");
    EXPECT_STREQ(state->programNames[0], "Single");
    EXPECT_FLOAT_EQ(state->parameters[0][1], 0.125f);
    EXPECT_STREQ(state->programNames[1], "Bank Two");
    EXPECT_EQ(host.getCurrentFile(), "") << "cleared after the read";
    host.closePlugin(plug);
}

// A program or bank saved from the player is one of the user's files: the
// mode new files get, or the one of the file it replaces.
TEST_F(QuendrixDocuments, SavedProgramsAndBanksHaveTheModeOfANewFileOrKeepTheirOwn)
{
    VstPlugHost host;
    VstPlug* plug = host.loadPluginEntry("Sine", &vst2SineMain);
    ASSERT_NE(plug, nullptr);
    Vst2SineState* state = vst2SineState(plug->getEffect());
    for (const bool bank : { false, true }) {
        const std::string path = environment->home + (bank ? "/modes.fxb" : "/modes.fxp");
        savemode::expectSaveModes(path, [&](int round) {
            state->parameters[0][0] = 0.125f * float(round);
            return (bank ? plug->saveBankTo(path) : plug->saveProgramTo(path)) == 1;
        });
    }
    host.closePlugin(plug);
}

// The files of the command line, in their order, once the instrument and
// its window are there; one that is not taken is told and the others load.
TEST_F(QuendrixDocuments, LaunchFilesLoadInOrderAtStartUpAndAFaultyOneIsToldWithItsName)
{
    makeApplication();
    app->addLaunchDocument(files.bank, "changed.fxb");
    app->addLaunchDocument(environment->home + "/gone.fxb", "gone.fxb");
    app->addLaunchDocument(files.program, "single.fxp");
    testing::internal::CaptureStderr();
    app->startup();
    const std::string errors = documentLines(testing::internal::GetCapturedStderr());
    ASSERT_NE(app->getPlug(), nullptr);
    EXPECT_EQ(errors, "quendrix: gone.fxb: No such file or directory\n");
    EXPECT_STREQ(sine()->programNames[0], "Single");
    EXPECT_STREQ(sine()->programNames[1], "Bank Two");
    EXPECT_FLOAT_EQ(sine()->parameters[1][2], 0.625f);
    EXPECT_FALSE(app->hasDocumentFailed());
    EXPECT_FALSE(gController->isQuitting());
    EXPECT_TRUE(app->isAudioStarted());
    EXPECT_NE(app->getHost()->getEditorWindow(app->getPlug()), nullptr);
}

// A render plays what its files hold, or does not start: the audio (and
// with it the song) never starts after a file that is not taken.
TEST_F(QuendrixDocuments, ARenderEndsAtItsFirstFileThatIsNotTakenBeforeTheAudioStarts)
{
    writeFile(environment->home + "/notes.fxb", "text\n");
    makeApplication(true);
    app->addLaunchDocument(environment->home + "/notes.fxb", "notes.fxb");
    app->addLaunchDocument(files.bank, "changed.fxb");
    testing::internal::CaptureStderr();
    app->startup();
    const std::string errors = documentLines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(errors, "quendrix: notes.fxb: is not a VST program or bank file\n");
    EXPECT_TRUE(app->hasDocumentFailed());
    EXPECT_TRUE(gController->isQuitting());
    EXPECT_FALSE(app->isAudioStarted());
    ASSERT_NE(app->getPlug(), nullptr);
    EXPECT_STREQ(sine()->programNames[0], "Sine") << "nothing after it was loaded";
}

TEST_F(QuendrixDocuments, ARenderLoadsItsFilesBeforeTheAudioStarts)
{
    makeApplication(true);
    app->addLaunchDocument(files.bank, "changed.fxb");
    app->startup();
    ASSERT_NE(app->getPlug(), nullptr);
    EXPECT_FALSE(app->hasDocumentFailed());
    EXPECT_TRUE(app->isAudioStarted());
    EXPECT_STREQ(sine()->programNames[1], "Bank Two");
}

// A second start's files reach the application as "AppStartedTwice"; while
// it is still starting they wait for the launch files, then the answer
// holds the lines of those not taken and nothing of the launch files.
TEST_F(QuendrixDocuments, HandedOverFilesAreOpenedAfterTheLaunchFilesAndAnsweredWithTheirFaults)
{
    makeApplication();
    app->addLaunchDocument(environment->home + "/launch-gone.fxb", "launch-gone.fxb");
    QuendrixHandOver* early = postHandOver(app, { files.program, environment->home + "/early-gone.fxp" });
    FMessenger::getMain()->deliverPosted();
    std::string answer;
    EXPECT_FALSE(early->wait(0, answer)) << "kept until the instrument is there";
    testing::internal::CaptureStderr();
    app->startup();
    const std::string errors = documentLines(testing::internal::GetCapturedStderr());
    ASSERT_TRUE(early->wait(0, answer));
    const std::string earlyLine = "quendrix: " + environment->home + "/early-gone.fxp: No such file or directory\n";
    EXPECT_EQ(answer, earlyLine);
    EXPECT_EQ(errors, "quendrix: launch-gone.fxb: No such file or directory\n" + earlyLine);
    EXPECT_STREQ(sine()->programNames[0], "Single");
    early->release();

    QuendrixHandOver* later = postHandOver(app, { files.bank });
    FMessenger::getMain()->deliverPosted();
    ASSERT_TRUE(later->wait(0, answer));
    EXPECT_EQ(answer, "");
    EXPECT_STREQ(sine()->programNames[0], "Bank One");
    later->release();

    // Straight to the application's own receiver, as the toolkit names it.
    FMessage twice("AppStartedTwice");
    twice.setObject("CommandLine", new CmString(("  \"" + files.program + "\" ").c_str()), 1);
    EXPECT_EQ(app->receiveMessage(&twice), 1);
    EXPECT_STREQ(sine()->programNames[0], "Single");
}

// The player quits before it could open what a second start handed over:
// that start hears so instead of waiting for its time to run out.
TEST_F(QuendrixDocuments, AHandOverStillWaitingWhenThePlayerGoesIsAnswered)
{
    makeApplication();
    QuendrixHandOver* request = postHandOver(app, { files.bank });
    FMessenger::getMain()->deliverPosted();
    app->release();
    app = nullptr;
    std::string answer;
    ASSERT_TRUE(request->wait(0, answer));
    EXPECT_EQ(answer, "quendrix: the running player quit before it opened the documents\n");
    request->release();
}
