/*
 * Describes, plays and imports a single sample of a library program. The node holds a zone of the
 * model and a channel index, and reaches the importer through its parents. Information comes from
 * the model first and, for two library types, is completed from the audio file outside the
 * library. Preview and import each create a short-lived job that does the actual work.
 */
#include "sampler/browser/usfsamplenode.h"

#include "framework/base/cmlinkedlist.h"
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodes.h"
#include "sampler/browser/usfnodesshared.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/import/core/usflib.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

// No bank is passed, since the node has no model of its own to load. It is a leaf of the tree.
UsfSampleNode::UsfSampleNode(BrowserNode* parent, const char* name, int32_t channel, UsfProg* zone)
    : UsfBaseNode(parent, name, nullptr)
    , channel(channel)
    , zone(zone)
{
    subNodeLevel = kLevelNever;
}

int32_t UsfSampleNode::queryInterface(const FUID& id, void** object)
{
    if (usfnodes::usfNodeQuery<IImportItem>(this, id, object) == kResultOk) return kResultOk;
    if (usfnodes::usfNodeQuery<ISampleNode>(this, id, object) == kResultOk) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

bool UsfSampleNode::openInImporter(UsfImport* importer)
{
    auto* p = cmCast<UsfBaseNode>(getParent());
    return p ? p->openInImporter(importer) : false;
}

// Fields are filled as the method goes, so info may already be changed when the answer is false.
bool UsfSampleNode::getSampleInfo(SampleInfo& info)
{
    UsfVoice* voice = zone ? zone->getVoice() : nullptr;
    if (!getImporter() || !voice) return false;
    info.tune = uint8_t(voice->getFineTune());
    info.loopMode = voice->hasLoop() ? 1 : 0;
    // Negative positions are raised to 0 first. Converted directly to unsigned, -1 would become
    // 4294967295.
    info.loopStart = uint32_t(std::max(voice->getLoopStart(channel), 0));
    info.loopEnd = uint32_t(std::max(voice->getLoopEnd(channel), 0));
    info.rootKey = uint8_t(std::clamp(voice->getRootKey(), 0, 127));
    info.sampleRate = float(voice->getSampleRate());
    info.firstFrame = uint32_t(std::max(voice->getStart(channel), 0));
    info.lastFrame = uint32_t(std::max(voice->getEnd(channel), 0));
    info.bitsPerSample = uint8_t(voice->getBitsPerSample());
    info.channels = uint8_t(voice->getChannelCount());
    const int32_t code = getFileTypeCode();
    // For other types the model's values are final. These two need an external file, and without a
    // readable one the answer is false.
    if (code != kUsfFileKontakt && code != kUsfFileExs) return true;
    UsfSamp* sample = voice->getSample(channel);
    if (!sample || !sample->isExternal()) return false;
    char text[UsfImport::kPathSize] = {};
    if (sample->getFilePath(text, sizeof text) <= 0) return false;
    std::string file = text;
    std::replace(file.begin(), file.end(), ':', '\\');
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return false;
    VstPath p(file.c_str());
    auto* audio = new AudioFile(&p, 0);
    const bool ok = audio->getHandler() != nullptr;
    if (ok) {
        // The end given by the model is kept. Only when it is 0 does the file's length take its
        // place.
        if (info.lastFrame == 0) info.lastFrame = uint32_t(audio->getFrames());
        info.channels = uint8_t(audio->getChannels());
        info.sampleRate = audio->getSampleRate();
        info.bitsPerSample = uint8_t(audio->getBitsPerSample());
    }
    // Released on both paths, after the last value has been read from it.
    audio->release();
    return ok;
}

// The job serves this one call, so the user is asked for neither folder nor options.
bool UsfSampleNode::playPreview(VstSampler* sampler, float start, float volume, int32_t flag)
{
    UsfImport* importer = getImporter();
    UsfVoice* voice = zone ? zone->getVoice() : nullptr;
    if (!importer || !voice) return false;
    UsfImportJob job(importer, sampler, getFileTypeCode());
    return job.playPreview(voice, start, volume, flag);
}

// The user is asked before the selection is sorted, so after a cancel nothing has been added to
// rest.
bool UsfSampleNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    UsfImport* importer = getImporter();
    if (!importer) return false;
    UsfImportJob job(importer, options.sampler, getFileTypeCode());
    if (!usfnodes::usfNodePrepareJob(job, options, true)) return false;
    CmLinkedList samples;
    for (int32_t i = 0; i < pending.getCount(); ++i) {
        CmObject* item = pending.at(i);
        if (cmCast<UsfSampleNode>(item))
            samples.add(item);
        else
            rest.add(item);
    }
    // Group folders are program nodes by inheritance, so both casts are needed to find the real
    // program. A sample in "Folder 2" of "Piano" is imported under "Piano". Without such a parent
    // the name of the direct parent is used, or an empty one.
    const char* programName = getParent() ? getParent()->getName() : "";
    for (BrowserNode* n = getParent(); n; n = n->getParent())
        if (cmCast<UsfProgramNode>(n) && !cmCast<UsfProgramFolderNode>(n)) {
            programName = n->getName();
            break;
        }
    return job.importSamples(samples, programName);
}
