/*
 * Resolves each active row's numbers to slot pointers once, so that evaluating the matrix takes no
 * lookup, and rests unused rows on the sink.
 */
#include "sampler/engine/vsvoicemodmatrix.h"

VsVoiceModMatrix::VsVoiceModMatrix()
{
    for (int32_t i = 0; i < kRows; ++i) {
        rowSource[i] = &modSources[kSourceOff];
        rowAmount[i] = &modSources[kSourceOff];
        rowTarget[i] = &modSources[kSourceOff];
    }
}

void VsVoiceModMatrix::bindRows(const uint8_t* sources, const uint8_t* amounts, const uint8_t* targets, int32_t count)
{
    rowCount = count < 0 ? 0 : (count > kRows ? kRows : count);
    for (int32_t i = 0; i < rowCount; ++i) {
        rowSource[i] = &source(sources[i]);
        rowAmount[i] = &source(amounts[i]);
        rowTarget[i] = &target(targets[i]);
        *rowTarget[i] = 0.0f;
    }
    for (int32_t i = rowCount; i < kRows; ++i) rowSource[i] = rowAmount[i] = rowTarget[i] = &modSources[kSourceOff];
}

void VsVoiceModMatrix::evaluate()
{
    // An amount of 0.5 cancels the source, 1 adds it whole and 0 subtracts it. A row driving an
    // amount slot affects later rows in the same pass.
    for (int32_t i = 0; i < rowCount; ++i) *rowTarget[i] += (2.0f * *rowAmount[i] - 1.0f) * *rowSource[i];
}

void VsVoiceModMatrix::setAmounts(const float* values, int32_t count)
{
    for (int32_t i = 0; i < kRows && i < count; ++i) modAmounts[i] = values[i];
}
