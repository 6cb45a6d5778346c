// A program tree built by the bytes (children, ranges, dimensions, voices,
// names), prepared as the content browser does and regrouped; links, voices
// on leaves, zones without dimensions and safe file names must hold.
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Walks in preorder through the links alone, without a stack: down to the first child, else to the
// next sibling of the nearest ancestor that has one. The climb stops at root, so a sibling of root
// is not visited. It trusts the parent links of nodes whose parent the check has already compared.
const UsfNode* usfFuzzNext(const UsfNode* root, const UsfNode* n)
{
    if (n->getFirstChild() != nullptr)
        return n->getFirstChild();
    while (n != root) {
        if (n->getNext() != nullptr)
            return n->getNext();
        n = n->getParent();
    }
    return nullptr;
}

void usfFuzzCheck(const UsfProg& program, bool noZoneDims)
{
    for (const UsfNode* n = &program; n != nullptr; n = usfFuzzNext(&program, n)) {
        const UsfNode* previous = nullptr;
        for (const UsfNode* c = n->getFirstChild(); c != nullptr; c = c->getNext()) {
            // The first child must answer null for its previous sibling and each later one the
            // child before it, so a link broken in either direction shows here.
            if (c->getParent() != n || c->getPrev() != previous)
                abort();
            previous = c;
        }
        const auto* node = static_cast<const UsfProg*>(n);
        if (node->getVoice() != nullptr && n->getFirstChild() != nullptr)
            abort();
        // A zone may keep dimensions until splitByDimensions has run, so the caller says when this
        // rule applies.
        if (noZoneDims && node->getVoice() != nullptr && node->isSet(UsfProg::kHasDims))
            abort();
        const char* name = n->getName();
        if (name != nullptr && (std::strchr(name, '/') != nullptr || !std::strcmp(name, ".") || !std::strcmp(name, "..")))
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each turn of the loop below uses at least one byte, so this also limits the number of steps
    // and the size of the tree.
    if (size > 4096)
        return 0;
    size_t at = 0;
    // Past the end it answers 0, so an operation cut short still runs, with zeros as its remaining
    // operands.
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };

    UsfBank bank;
    UsfFolder* folder = bank.newFolder("Folder/", nullptr);
    UsfProg* program = bank.newProgram("Program");
    UsfProg* current = program;
    while (at < size) {
        // The remainder picks the operation, so bytes 3, 13 and 23 all add a dimension.
        switch (next() % 10) {
        case 0:
            // Importers hang voices on leaves only: a zone gets a sibling.
            current = (current->getVoice() != nullptr ? current->getParentProg() : current)->newChild("n");
            break;
        case 1:
            // The climb ends at the program, which keeps current non-null and inside the tree.
            if (current != program)
                current = current->getParentProg();
            break;
        case 2: {
            // Read into a variable first: C++ leaves the order of evaluating arguments open, and
            // two reads in one call could swap low and high between builds.
            int low = next();
            current->setKeyRange(low, next());
            break;
        }
        case 3: {
            int type = next();
            int low = next();
            current->addDimension(type == 0 ? kUsfCtlKeySwitch : type, low, next());
            break;
        }
        case 4: {
            // The program itself and inner nodes get no voice. Together with case 0, which adds no
            // child below a voice, this keeps the rule that usfFuzzCheck tests.
            if (current == program || current->getFirstChild() != nullptr)
                break;
            int pick = next();
            // Below 128 an existing sample is shared between voices: pick 5 with three samples
            // takes child 2. The count is tested first, since a remainder by zero is undefined.
            UsfSamp* s = folder->getSampleCount() > 0 && pick < 128
                             ? static_cast<UsfSamp*>(folder->getChild(pick % folder->getSampleCount()))
                             : folder->newSample("s");
            s->channels = uint16_t(next() % 3);
            s->setRange(next() * 10, 0, 0);
            current->makeVoice()->addSample(s);
            break;
        }
        case 5: {
            if (current == program || current->getFirstChild() != nullptr)
                break;
            UsfSamp* s = current->makeVoice()->newSample();
            if (s != nullptr) {
                s->channels = 1;
                // Gives -128 to 127, so negative indexes occur too.
                s->setIndex(next() - 128);
            }
            break;
        }
        case 6:
            current->setTune(next() - 128);
            current->setVolume(float(next()) / 64.0f);
            break;
        case 7: {
            // At most 47 raw bytes, slashes, dots and zeros among them; c_str() hands on a text
            // that ends at the first zero.
            size_t length = size_t(next() % 48);
            std::string text;
            while (length-- > 0 && at < size)
                text += char(data[at++]);
            if (current->getVoice() != nullptr && current->getVoice()->getSample(0) != nullptr)
                current->getVoice()->getSample(0)->setFileName(text.c_str());
            else
                current->setName(text.c_str());
            break;
        }
        case 8:
            current->addEnvelope(kUsfEnvGiga, next() % 3)->addStage(next() % 5, next() / 255.0, next() / 16.0);
            break;
        case 9:
            current->setPan(float(next() % 3) - 1.0f);
            break;
        }
    }

    program->splitStereoPairs();
    program->removeEmptyLeaves();
    usfFuzzCheck(*program, false);
    // Asked before flatten and splitByDimensions change the tree; the same answer then decides
    // whether the second check demands zones without dimensions.
    bool dims = program->hasDims();
    if (dims) {
        program->flatten();
        program->splitByDimensions();
    }
    usfFuzzCheck(*program, dims);

    char name[80];
    for (UsfNode* leaf = program->nextLeaf(nullptr); leaf != nullptr; leaf = program->nextLeaf(leaf)) {
        const UsfVoice* voice = static_cast<UsfProg*>(leaf)->getVoice();
        if (voice == nullptr)
            continue;
        for (int32_t channel = -1; channel < 2; ++channel) {
            // Room is 0 to 63, so the guard byte at room + 1 is at most name[64] and stays inside
            // the 80 bytes.
            int32_t room = int32_t(size % 64);
            std::memset(name, 0x5A, sizeof name);
            int32_t n = voice->makeSampleName(channel, name, room);
            // The terminator may stand at name[room] at the latest. With room 0 only name[0] may
            // be written, and name[1] must still hold the fill value.
            if (n < 0 || n > room || name[n] != 0 || name[room + 1] != 0x5A)
                abort();
            if (std::strchr(name, '/') != nullptr || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
                abort();
        }
    }

    program->groupBySimilarity(UsfProg::kSimilarDims | UsfProg::kSimilarAmpEnv | UsfProg::kSimilarFilterEnv, 0.1);
    program->groupByKeyRange(true);
    // Regrouping reshapes the tree, so links, voices and names are checked once more.
    usfFuzzCheck(*program, false);
    return 0;
}
