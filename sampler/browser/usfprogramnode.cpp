/*
 * Loads one program of a library on demand, lists its model tree as folder and sample nodes, and
 * starts the import of selected programs. Listing first loads the program through the parent and
 * the shared bank, then prepares the model once, then walks one level of it. Folder nodes made on
 * the way point into the same model and reuse the same listing for the next level. The model is
 * changed in place by the preparation, so the nodes must be made after it.
 */
#include "sampler/browser/usfprogramnode.h"

#include "framework/base/cmlinkedlist.h"
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodes.h"
#include "sampler/browser/usfnodesshared.h"
#include "sampler/browserbase/filenodebase.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfvoice.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

UsfProgramNode::UsfProgramNode(BrowserNode* parent, const char* name, int32_t programIndex, UsfBankHolder* bank)
    : UsfBaseNode(parent, name, bank)
    , programIndex(programIndex)
{
    subNodeLevel = kLevelLeaves;
}

int32_t UsfProgramNode::queryInterface(const FUID& id, void** object)
{
    if (usfnodes::usfNodeQuery<IImportItem>(this, id, object) == kResultOk) return kResultOk;
    if (usfnodes::usfNodeQuery<IProgramItem>(this, id, object) == kResultOk) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

// The parent must first bring the importer to its own place, because programIndex counts within
// that place. A failed load leaves the program null, so the next call tries again.
bool UsfProgramNode::loadProgram()
{
    if (program) return true;
    auto* p = cmCast<UsfBaseNode>(getParent());
    UsfImport* importer = getImporter();
    if (!p || !importer) return false;
    try {
        if (!p->openInImporter(importer)) return false;
    } catch (...) {
        return false;
    }
    encrypted = false;
    program = ensureBank()->loadProgram(importer, programIndex, encrypted);
    prepared = false;
    return program != nullptr;
}

// A zone gives at most two sample nodes. A stereo pair gives one, for channel 0, while two
// unpaired samples give two nodes with the same name and the channels 0 and 1. A missing sample is
// passed over.
void UsfProgramNode::listModelNode(UsfProg* node, CmContainer& out)
{
    if (!node) return;
    auto sampleNodes = [&](UsfProg* zone) {
        UsfVoice* voice = zone->getVoice();
        if (!voice) return;
        const std::string name = usfVoiceDisplayName(*voice);
        for (int32_t i = 0; i < voice->getSampleCount() && i < 2; ++i) {
            if (!voice->getSample(i)) continue;
            if (i == 1 && voice->getSampleCount() == 2 && voice->isStereoPair()) continue;
            out.add(new UsfSampleNode(this, name.c_str(), i, zone));
        }
    };
    // The position counts zones as well as groups, so an unnamed group after two zones is called
    // "Folder 3".
    int32_t position = 0;
    for (UsfNode* c = node->getFirstChild(); c; c = c->getNext()) {
        auto* child = static_cast<UsfProg*>(c);
        ++position;
        if (child->getVoice()) {
            sampleNodes(child);
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "Folder %d", int(position));
            const char* name = child->getName() && *child->getName() ? child->getName() : text;
            out.add(new UsfProgramFolderNode(this, name, child, bank));
        }
    }
    // Samples held by the node itself come after those of its children.
    if (node->getVoice()) sampleNodes(node);
}

// The program must not be null. The dimension test comes after the empty leaves are gone, and
// flattening comes before the split into folders.
void prepareUsfProgram(UsfProg* program)
{
    try {
        program->splitStereoPairs();
        program->removeEmptyLeaves();
        if (program->hasDims()) {
            program->flatten();
            program->splitByDimensions();
        }
    } catch (...) {
    }
}

// The flag is set before the preparation runs, so a model is not reworked on a second listing,
// even if the first attempt broke off halfway.
void UsfProgramNode::getSubNodes(CmContainer& out)
{
    if (!loadProgram()) return;
    if (!prepared) {
        prepared = true;
        prepareUsfProgram(program);
    }
    listModelNode(program, out);
}

// Asking for information does not load the program, so the notes about dimensions and encryption
// can appear only after it has been opened.
bool UsfProgramNode::getInfo(FTypes::String& out)
{
    UsfImport* importer = getImporter();
    std::string text = importer && importer->getFormatName() ? importer->getFormatName() : "";
    auto add = [&](const char* part) {
        if (!text.empty()) text += " - ";
        text += translateLiteral(part);
    };
    if (program) {
        if (cmCast<UsfProgramFolderNode>(this)) add("Subfolder");
        if (program->hasDims()) add("Has Plexor");
    }
    if (encrypted) add("Encrypted");
    out = text.c_str();
    return true;
}

// Called on one node for the whole selection: it takes the program nodes, group folders included,
// and hands the others back through rest. The lists are sorted before the user is asked, so rest
// is filled even when the import is cancelled.
bool UsfProgramNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    UsfImport* importer = getImporter();
    if (!importer) return false;
    CmLinkedList programs;
    for (int32_t i = 0; i < pending.getCount(); ++i) {
        CmObject* item = pending.at(i);
        if (cmCast<UsfProgramNode>(item))
            programs.add(item);
        else
            rest.add(item);
    }
    UsfImportJob job(importer, options.sampler, getFileTypeCode());
    if (!usfnodes::usfNodePrepareJob(job, options, false)) return false;
    return job.importPrograms(programs, false);
}

// A group has no index of its own, hence -1. With the program already set, loadProgram returns at
// once, and the prepared flag keeps a part of the model from being prepared a second time.
UsfProgramFolderNode::UsfProgramFolderNode(BrowserNode* parent, const char* name, UsfProg* group, UsfBankHolder* bank)
    : UsfProgramNode(parent, name, -1, bank)
{
    program = group;
    prepared = true;
}
