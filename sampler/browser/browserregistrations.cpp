// The start-up registrations of the browser's file types: which node class
// shows each type, and the types the file system names from extensions.
#include "sampler/browser/archivenodes.h"
#include "sampler/browser/audiofilenodes.h"
#include "sampler/browser/browsericons.h"
#include "sampler/browser/browserregistrations.h"
#include "sampler/browser/multigiganode.h"
#include "sampler/browser/usfnodes.h"
#include "sampler/browser/vstfilenodes.h"

#include "framework/core/fstartup.h"
#include "framework/files/ffiletype.h"
#include "sampler/browserbase/browserfiletypes.h"

namespace {

// The registry gets this as the maker for all the audio types of registerVstFileTypes; the path
// alone tells the node which file it stands for.
BrowserNode* browserRegistrationsAudio(BrowserNode* parent, FPath* path)
{
    return new AudioFileNode(parent, path);
}

BrowserNode* browserRegistrationsSampleList(BrowserNode* parent, FPath* path)
{
    return new KadriScriptNode(parent, path);
}

BrowserNode* browserRegistrationsGroove(BrowserNode* parent, FPath* path)
{
    return new ZeroXFileNode(parent, path);
}

// Wraps a registration whose own result is not used, so that the initializer gets a function
// answering bool.
bool browserRegistrationsUsf()
{
    registerUsfFileTypes();
    return true;
}

bool browserRegistrationsGiga()
{
    registerMultiGigaFileType();
    return true;
}

// The category icons start empty with the module and fill on first use.
bool browserRegistrationsArchive()
{
    resetArchiveCategoryIcons();
    return registerArchiveFileType();
}

// These objects are constructed in the order written when the module's statics are set up. They
// get only function pointers and names here.
const FInitializer gArchiveNodeInitializer(&browserRegistrationsArchive, "ArchiveNode");
const FInitializer gVstFileNodeInitializer(&registerVstFileTypes, "VstFileNode");
const FInitializer gZeroXFileNodeInitializer(&registerZeroXFileType, "ZeroXFileNode");
const FInitializer gUsfFileNodeInitializer(&browserRegistrationsUsf, "UsfFileNode");
const FInitializer gMultiGigaInitializer(&browserRegistrationsGiga, "MultiGigaFileNode");

} // namespace

// Enters the node maker alone: the null stands where banks and programs pass an accept function,
// and the type is not given to FFileType::registerType here.
bool registerArchiveFileType()
{
    registerFileType(&BrowserFileTypes::content(), makeArchiveRoot, nullptr);
    return true;
}

// Works in three steps: the detector for sample lists, the types known to the file system, then
// the node maker for each type. sampleList() gets a maker and an accept function but no
// registerType call here.
bool registerVstFileTypes()
{
    using namespace BrowserFileTypes;
    FFileType::registerDetector(sniffSampleList);
    // One array feeds both loops below, so an audio type added to it becomes known to the file
    // system and gets its node class together.
    FFileType* audio[] = {&wave(), &aiff(), &aifc(), &rex(), &rex2(), &soundDesigner2()};
    FFileType::registerType(&bank());
    FFileType::registerType(&program());
    for (FFileType* t : audio)
        FFileType::registerType(t);
    registerFileType(&bank(), makeVstBankNode, acceptBankFile);
    registerFileType(&program(), makeVstProgramNode, acceptProgramFile);
    registerFileType(&sampleList(), browserRegistrationsSampleList, acceptSampleListFile);
    for (FFileType* t : audio)
        registerFileType(t, browserRegistrationsAudio, nullptr);
    return true;
}

// Groove files need both calls: the first ties the type to its node maker, the second makes it
// known to the file system.
bool registerZeroXFileType()
{
    registerFileType(&BrowserFileTypes::groove(), browserRegistrationsGroove, nullptr);
    FFileType::registerType(&BrowserFileTypes::groove());
    return true;
}
