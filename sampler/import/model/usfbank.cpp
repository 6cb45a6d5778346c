/*
 * Builds and searches the result of an import: programs on one tree, folders with their samples on
 * another. New nodes are appended to their tree, which owns them, and the returned pointers are
 * borrowed. Walking all samples goes through nextSample, which steps along a folder's children and
 * then on to the next folder; both numbering methods rely on that order.
 */
#include "sampler/import/model/usfbank.h"

#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"

#include <cstring>

UsfSamp* UsfFolder::newSample(const char* text)
{
    auto* sample = new UsfSamp;
    sample->setName(text);
    appendChild(sample);
    return sample;
}

UsfSamp* UsfFolder::newSampleWithIndex(int32_t index)
{
    auto* sample = new UsfSamp;
    sample->setIndex(index);
    appendChild(sample);
    return sample;
}

UsfSamp* UsfFolder::findSample(const char* text) const
{
    // The cast is unchecked and holds only while nothing but UsfSamp nodes is appended to a
    // folder.
    return static_cast<UsfSamp*>(findChild(text));
}

UsfSamp* UsfFolder::findSampleById(int32_t id) const
{
    for (UsfNode* node = getFirstChild(); node != nullptr; node = node->getNext()) {
        auto* sample = static_cast<UsfSamp*>(node);
        if (sample->id == id)
            return sample;
    }
    return nullptr;
}

// The first match wins. numberSamples and numberSampleChannels overwrite the indices, so a lookup
// by the importer's own index has to come before them.
UsfSamp* UsfFolder::findSampleByIndex(int32_t index) const
{
    for (UsfNode* node = getFirstChild(); node != nullptr; node = node->getNext()) {
        auto* sample = static_cast<UsfSamp*>(node);
        if (sample->index == index)
            return sample;
    }
    return nullptr;
}

UsfBank::~UsfBank()
{
    programs.clear();
    folders.clear();
    delete[] name;
}

void UsfBank::setName(const char* text)
{
    delete[] name;
    name = nullptr;
    // Null and empty text both leave no name, which lets getName fall back to a single program.
    if (text == nullptr || text[0] == 0)
        return;
    size_t length = std::strlen(text);
    name = new char[length + 1];
    std::memcpy(name, text, length + 1);
}

const char* UsfBank::getName() const
{
    if (name != nullptr)
        return name;
    if (programs.count() == 1)
        return programs.first()->getName();
    // Reached with no program or with several, so callers have to expect null.
    return nullptr;
}

UsfProg* UsfBank::newProgram(const char* text)
{
    auto* program = new UsfProg;
    program->setName(text);
    programs.append(program);
    return program;
}

void UsfBank::addProgram(UsfProg* program)
{
    programs.append(program);
}

UsfProg* UsfBank::getProgram(int32_t index) const
{
    return static_cast<UsfProg*>(programs.at(index));
}

UsfFolder* UsfBank::newFolder(const char* text, void* data)
{
    auto* folder = new UsfFolder;
    folder->setName(text);
    if (data != nullptr)
        folder->setData(data);
    folders.append(folder);
    return folder;
}

UsfFolder* UsfBank::findFolder(const char* text) const
{
    for (UsfNode* node = folders.first(); node != nullptr; node = node->getNext()) {
        if (node->nameEquals(text))
            return static_cast<UsfFolder*>(node);
    }
    return nullptr;
}

UsfFolder* UsfBank::getFolder(int32_t index) const
{
    return static_cast<UsfFolder*>(folders.at(index));
}

UsfSamp* UsfBank::nextSample(UsfSamp* previous) const
{
    UsfNode* folder;
    if (previous == nullptr) {
        folder = folders.first();
    } else {
        // The position is held in the sample itself, so the walk needs no other state, but the
        // sample must still be linked in its folder.
        if (previous->getNext() != nullptr)
            return static_cast<UsfSamp*>(previous->getNext());
        // A sample outside any folder has no place in the order and ends the walk.
        if (previous->getParent() == nullptr)
            return nullptr;
        folder = previous->getParent()->getNext();
    }
    // Empty folders are passed over instead of ending the walk.
    for (; folder != nullptr; folder = folder->getNext()) {
        if (folder->getFirstChild() != nullptr)
            return static_cast<UsfSamp*>(folder->getFirstChild());
    }
    return nullptr;
}

int32_t UsfBank::getSampleCount() const
{
    int32_t n = 0;
    for (UsfNode* folder = folders.first(); folder != nullptr; folder = folder->getNext())
        n += folder->getChildCount();
    return n;
}

int32_t UsfBank::numberSamples()
{
    int32_t n = 0;
    for (UsfSamp* sample = nextSample(nullptr); sample != nullptr; sample = nextSample(sample))
        sample->setIndex(n++);
    return n;
}

int32_t UsfBank::numberSampleChannels()
{
    int32_t total = 0;
    for (UsfSamp* sample = nextSample(nullptr); sample != nullptr; sample = nextSample(sample)) {
        // Samples of 2, 1 and 2 channels get the indices 0, 2 and 3, and the total is 5.
        sample->setIndex(total);
        total += sample->channels;
    }
    return total;
}
