/*
 * Renders imported banks as plain text and drives an importer over a file to do so. usfDumpFile
 * picks the importer, usfDumpImporter loads the wanted programs into banks, and usfFormatBank
 * turns a bank into lines. Programs are printed as trees indented by depth, then the folders with
 * their samples. Text is appended to the caller's string, and failures show up both there and in
 * the status number.
 */
#include "sampler/import/core/usfprint.h"

#include "sampler/import/core/usfimport.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

void usfPrintLine(std::string& out, int32_t indent, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Formats into a fixed buffer, so text beyond 511 characters is cut; the indent is added outside
// that limit and must not be negative.
void usfPrintLine(std::string& out, int32_t indent, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out.append(static_cast<size_t>(indent), ' ');
    out += line;
    out += '\n';
}

const char* usfPrintName(const UsfNode* node)
{
    return node->getName() != nullptr ? node->getName() : "No name";
}

void usfPrintSample(std::string& out, int32_t indent, const UsfSamp& s)
{
    usfPrintLine(out, indent,
                 "Sample: %s rate %" PRIu32 " bits %u channels %u frames %" PRId32 " range %" PRId32 "-%" PRId32
                 " root %" PRId32 " tune %d loop %" PRId32 " %" PRId32 "-%" PRId32 " offset %" PRId64
                 " storage %" PRId32,
                 usfPrintName(&s), s.sampleRate, unsigned(s.bitsPerSample), unsigned(s.channels), s.frameCount,
                 s.start, s.end, s.rootKey, s.tune - s.tuneOffset, s.loopType, s.loopStart, s.loopEnd,
                 static_cast<int64_t>(s.dataOffset), s.storage);
}

// Prints this node alone; usfPrintBelow supplies its descendants. A node sits at 4 columns per
// depth, its voice 2 further in and the samples 4 further in, so depth 2 gives columns 8, 10 and
// 12. A node without a voice gets just its own line.
void usfPrintProg(std::string& out, int32_t depth, UsfProg& p)
{
    int32_t keyLow, keyHigh, velLow, velHigh;
    p.getKeyRange(keyLow, keyHigh);
    p.getVelocityRange(velLow, velHigh);
    usfPrintLine(out, 4 * depth, "[%s] key %" PRId32 "-%" PRId32 " vel %" PRId32 "-%" PRId32 " tune %" PRId32
                 " transpose %" PRId32 " volume %.4f pan %.4f",
                 usfPrintName(&p), keyLow, keyHigh, velLow, velHigh, p.getTune(), p.getTranspose(),
                 double(p.getVolume()), double(p.getPan()));
    UsfVoice* voice = p.getVoice();
    if (voice == nullptr)
        return;
    char name[256];
    voice->makeSampleName(-1, name, sizeof name - 1);
    usfPrintLine(out, 4 * depth + 2, "Voice: %s root %" PRId32 " fine %" PRId32 " frames %" PRId32 " loop %" PRId32
                 " %" PRId32 "-%" PRId32,
                 name, voice->getRootKey(), voice->getFineTune(), voice->getFrameCount(-1), voice->getLoopType(-1),
                 voice->getLoopStart(-1), voice->getLoopEnd(-1));
    for (int32_t i = 0; i < voice->getSampleCount(); ++i) {
        if (const UsfSamp* s = voice->getSample(i))
            usfPrintSample(out, 4 * depth + 4, *s);
    }
}

// Every node below top, depth first, as a loop.
void usfPrintBelow(std::string& out, UsfProg* top)
{
    UsfNode* n = top->getFirstChild();
    int32_t depth = 1;
    while (n != nullptr) {
        usfPrintProg(out, depth, *static_cast<UsfProg*>(n));
        if (n->getFirstChild() != nullptr) {
            n = n->getFirstChild();
            ++depth;
            continue;
        }
        // Climbs until an ancestor has a next sibling. With A (child A1) and B below top, A1 has
        // no sibling, so the walk returns to A at depth 1 and moves on to B; from B it climbs to
        // top and stops.
        while (n != nullptr && n->getNext() == nullptr) {
            n = n->getParent();
            // The stop at top comes before its own sibling is looked at; without it the walk would
            // run on into the nodes beside top and print them as if they were below it.
            if (--depth < 1 || n == top)
                n = nullptr;
        }
        if (n != nullptr)
            n = n->getNext();
    }
}

} // namespace

std::string usfFormatBank(UsfBank& bank)
{
    std::string out;
    usfPrintLine(out, 0, "****************************************");
    if (bank.getName() != nullptr)
        usfPrintLine(out, 0, "* UsfBank: %s", bank.getName());
    else
        usfPrintLine(out, 0, "* UsfBank");
    usfPrintLine(out, 0, "****************************************");
    for (int32_t i = 0; i < bank.getProgramCount(); ++i) {
        UsfProg* program = bank.getProgram(i);
        usfPrintProg(out, 0, *program);
        usfPrintBelow(out, program);
    }
    for (int32_t i = 0; i < bank.getFolderCount(); ++i) {
        UsfFolder* folder = bank.getFolder(i);
        usfPrintLine(out, 0, "**************************************************");
        usfPrintLine(out, 0, "* %s", usfPrintName(folder));
        usfPrintLine(out, 0, "**************************************************");
        // The children of a folder are taken to be UsfSamp nodes; the cast has no check, so
        // another node type in a folder would be misread here.
        for (UsfNode* s = folder->getFirstChild(); s != nullptr; s = s->getNext())
            usfPrintSample(out, 0, *static_cast<UsfSamp*>(s));
    }
    return out;
}

// Requires that the importer already has its file open. A failed program is reported by its result
// text and sets the status to 1, but the loop goes on to the remaining programs.
int32_t usfDumpImporter(UsfImport& importer, const char* path, int32_t only, std::string& out)
{
    usfPrintLine(out, 0, "%s - %s (format %" PRId32 ", version %" PRId32 ")", path, importer.getFormatName(),
                 importer.getFormatCode(), importer.getFormatVersion());
    int32_t status = 0;
    int32_t programs = importer.UsfGetProgramCount();
    for (int32_t i = 0; i < programs; ++i) {
        // A negative number selects all programs. One past the last matches none, so just the
        // heading is printed and the answer is 0.
        if (only >= 0 && i != only)
            continue;
        // Made anew for each program, so one program's nodes don't show up in the next one's text.
        UsfBank bank;
        int32_t result = importer.UsfLoadProgram(i, &bank);
        const char* name = importer.UsfGetProgramName(i);
        usfPrintLine(out, 0, "Program %" PRId32 " \"%s\": %s", i, name != nullptr ? name : "",
                     UsfImport::getResultText(result));
        if (result < 0)
            status = 1;
        else
            out += usfFormatBank(bank);
    }
    return status;
}

int32_t usfDumpFile(const UsfDumpMaker* makers, size_t count, const char* path, int32_t only, std::string& out)
{
    for (size_t m = 0; m < count; ++m) {
        if (makers[m] == nullptr)
            continue;
        std::unique_ptr<UsfImport> importer(makers[m]());
        // A refusing importer is destroyed before the next is made. The first that opens the file
        // is final: if its programs then fail to load, no other is tried, so the order of makers
        // matters.
        if (!importer || importer->UsfOpenFile(path) < 0)
            continue;
        return usfDumpImporter(*importer, path, only, out);
    }
    usfPrintLine(out, 0, "usfdump: no importer reads %s", path);
    return 2;
}
