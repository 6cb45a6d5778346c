/*
 * Turns a groove file's markers into zones that all play one wave file, each with its own start
 * and end offset. Both paths are resolved before the program is touched, so a file that can't be
 * read leaves its zones and name alone. One loop then hands out keys and velocity layers together,
 * and the program's samples are loaded once at the end. The sampler is optional: without it names
 * go straight to the model and nothing is selected or announced.
 */
#include "sampler/engine/vstsamplergroove.h"

#include "framework/files/fnpath.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/zeroxfile.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <algorithm>
#include <string>

int32_t importGrooveFile(FPath* path, VstSamplerPatch* program, VstSampler* sampler, VstZoneRanges& range,
    bool merge, const std::vector<int32_t>* slices)
{
    if (!path || !program || !cmCast<FNPath>(path)) return 0;
    VstSamplesPool* pool = program->getPool();
    if (!pool) return 0;
    ZeroXFile* groove = new ZeroXFile;
    if (!groove->read(path)) {
        groove->release();
        return 0;
    }
    FNPath* wavePath = groove->findWaveFile(true);
    if (!wavePath) {
        groove->release();
        return 0;
    }
    FTypes::String name;
    path->getBaseName(name, false);
    if (!merge) {
        // Replacing empties the program and renames it after the file; a merge renames it only
        // when it holds no samples yet.
        program->clearPatch(false);
        if (sampler) sampler->setPatchName(program, name.text());
        else program->setName(name.text());
    } else if (program->getTotalSampleCount() == 0) {
        if (sampler) sampler->setPatchName(program, name.text());
        else program->setName(name.text());
    }

    const std::vector<ZeroXFile::Marker>& markers = groove->getMarkers();
    const int32_t m = int32_t(markers.size());
    // Splits the velocities by marker count: 128 markers or fewer give span 127, one full layer.
    // With 300, 300 / 129 + 1 is 3, so span is 42 and the layers run 0-42, 43-85 and 86-127, the
    // last one capped from 128.
    const int32_t span = m == 0 ? 127 : 127 / (m / 129 + 1);
    const int32_t step = span + 1;
    // The range belongs to the caller, who gets the chosen key back. A base key in the file wins
    // over the key passed in.
    if (range.keyLow == -1) range.keyLow = range.keyHigh = 36;
    if (groove->getBaseKey() != -1) range.keyLow = range.keyHigh = groove->getBaseKey();
    const int32_t start = range.keyLow;
    VstZoneRanges z{start, start, 0, span};
    VstPathFromFNPath wave(*wavePath);

    auto nextLayer = [&] {
        z.velocityLow = std::clamp(z.velocityLow + step, 0, 127);
        z.velocityHigh = std::min(z.velocityHigh + step, 127);
    };
    int32_t count = 0;
    // Slice p ends at marker p + 1, so the last marker only closes a slice, and fewer than two
    // markers make no zone.
    for (int32_t p = 0; p < m - 1; ++p) {
        // Wraps past the top key: from 36, count 92 gives key 0. The second modulo keeps a
        // negative sum in range.
        const int32_t key = ((count + start) % 128 + 128) % 128;
        z.keyLow = z.keyHigh = key;
        int32_t next = count + 1;
        const bool wanted = !slices || std::find(slices->begin(), slices->end(), p) != slices->end();
        if (wanted) {
            VstSample* zone = pool->newSample(program);
            if (!zone) break;
            if (zone->setSampleFile(&wave, z, false, true)) {
                if (p > 0 && key == start) nextLayer();
                zone->loadAudio(false);
                zone->setStartOffset(markers[size_t(p)].position);
                zone->setEndOffset(markers[size_t(p) + 1].position);
                // Needed although setSampleFile was given z: nextLayer may have moved the
                // velocities since.
                zone->setZoneRange(z, key);
                zone->unloadAudio(false);
                zone->position = p;
                program->addSample(zone);
                if (sampler) {
                    sampler->setSampleName(zone, markers[size_t(p)].name.c_str());
                    sampler->setSampleSelected(zone, true, true);
                    sampler->setCurrentSample(zone);
                } else {
                    zone->setName(markers[size_t(p)].name.c_str());
                }
            } else {
                pool->deleteSample(zone);
                // The key was not used, so the next slice takes it.
                next = count;
            }
        } else if (p > 0 && key == start) {
            nextLayer();
        }
        count = next;
    }
    program->loadSamples(false, false);
    if (sampler) sampler->patchChanged(program, true);
    wavePath->release();
    groove->release();
    return count;
}

int32_t VstSampler::importGrooveFile(VstSamplerPatch* patch, const VstPath& path, VstZoneRanges& ranges, bool merge)
{
    const char* text = path.getCString();
    if (!patch || !text || !*text) return 0;
    FNPath* native = new FNPath(text, FPath::kFile);
    // The leading :: reaches the free function, which this member's name would otherwise hide.
    const int32_t count = ::importGrooveFile(native, patch, this, ranges, merge, nullptr);
    native->release();
    return count;
}
