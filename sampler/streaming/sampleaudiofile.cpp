/*
 * Keeps one integer/float converter for the whole process, counted by its uses. The first load
 * builds it under the mutex, and the unload that ends the last use releases it. getConverter takes
 * no mutex and just reads the atomic pointer, so it gives null before the first load and after the
 * last unload.
 */
#include "sampler/streaming/sampleaudiofile.h"

#include "sampler/files/intfloatconvertergeneric.h"
#include "sampler/files/optintfloatconvfactory.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace {

std::atomic<IntFloatConverter*> gDsConverter { nullptr };
std::atomic<int32_t> gDsConverterUses { 0 };
std::mutex gDsConverterLock;

} // namespace

void SampleAudioFile::loadConverter()
{
    std::lock_guard<std::mutex> guard(gDsConverterLock);
    if (!gDsConverter.load()) {
        // A relative name is looked for only beside the program image.
        OptIntFloatConvFactory factory(nullptr);
        IntFloatConverter* generic = new IntFloatConverterGeneric;
        IntFloatConverter* made = factory.createConverter(generic);
        if (made != generic) generic->release();
        gDsConverter.store(made);
    }
    gDsConverterUses.fetch_add(1);
}

void SampleAudioFile::unloadConverter()
{
    std::lock_guard<std::mutex> guard(gDsConverterLock);
    // An unload without a matching load stops here, so the count never falls below zero.
    if (gDsConverterUses.load() <= 0) return;
    if (gDsConverterUses.fetch_sub(1) == 1) {
        IntFloatConverter* c = gDsConverter.exchange(nullptr);
        if (c) {
            try {
                c->release();
            } catch (...) {
            }
        }
    }
}

bool SampleAudioFile::isConverterLoaded() { return gDsConverterUses.load() > 0 && gDsConverter.load(); }

IntFloatConverter* SampleAudioFile::getConverter() { return gDsConverter.load(std::memory_order_acquire); }
