#include "sampler/import/formats/usfimportexs.h"

#include "sampler/import/core/usfdata.h"

#include <cstring>

namespace {

struct UsfExsBeat
{
    int32_t numerator;
    int32_t denominator;
    int32_t flag;
};

constexpr UsfExsBeat kUsfExsBeats[34] = {
    {1, 128, 1}, {1, 64, 0}, {1, 64, 1}, {1, 32, 0}, {1, 32, 1}, {3, 64, 0}, {1, 16, 0}, {1, 12, 0}, {3, 32, 0},
    {1, 8, 0},   {1, 6, 0},  {3, 16, 0}, {1, 4, 0},  {1, 3, 0},  {3, 8, 0},  {1, 2, 0},  {2, 3, 0},  {3, 4, 0},
    {1, 0, 0},   {4, 3, 0},  {3, 2, 0},  {2, 0, 0},  {3, 0, 0},  {4, 0, 0},  {5, 0, 0},  {6, 0, 0},  {8, 0, 0},
    {10, 0, 0},  {12, 0, 0}, {16, 0, 0}, {20, 0, 0}, {24, 0, 0}, {28, 0, 0}, {32, 0, 0},
};

// Entry value - 34; entry 66 is out of order as the format has it.
constexpr float kUsfExsRates[94] = {
    0.0f,   0.125f, 0.135f, 0.14f,  0.15f, 0.16f,  0.17f,  0.18f,  0.19f,  0.2f,   0.21f,  0.225f, 0.24f,  0.25f,
    0.27f,  0.285f, 0.3f,   0.32f,  0.34f, 0.36f,  0.38f,  0.4f,   0.425f, 0.45f,  0.48f,  0.51f,  0.54f,  0.57f,
    0.6f,   0.64f,  0.68f,  0.72f,  0.76f, 0.81f,  0.86f,  0.91f,  0.96f,  1.0f,   1.08f,  1.15f,  1.22f,  1.3f,
    1.36f,  1.45f,  1.53f,  1.62f,  1.72f, 1.83f,  1.92f,  2.0f,   2.1f,   2.3f,   2.43f,  2.6f,   2.73f,  2.89f,
    3.0f,   3.2f,   3.43f,  3.64f,  3.86f, 4.0f,   4.3f,   4.6f,   4.8f,   5.15f,  4.45f,  5.78f,  6.12f,  6.5f,
    6.8f,   7.3f,   7.7f,   8.0f,   8.66f, 9.2f,   9.7f,   10.3f,  11.0f,  11.5f,  12.25f, 13.0f,  13.75f, 14.5f,
    15.5f,  16.0f,  17.0f,  18.5f,  20.0f, 22.0f,  24.5f,  27.5f,  30.0f,  35.0f,
};

} // namespace

UsfImportExs::UsfImportExs()
{
    setFormat(17, "EXS24", 0);
    addExtension(".exs", 17);
}

UsfImportExs::~UsfImportExs() = default;

int32_t UsfImportExs::OpenFile(const char* path)
{
    programCount = 0;
    programName[0] = 0;
    if (data == nullptr || path == nullptr || !data->openSource(path))
        return kUsfCannotOpen;
    data->setSwap(false);
    initSearchFolders();

    // The leaf name without its extension; a shorter name stays whole.
    const char* leaf = fileNameOfPath(path);
    size_t length = std::strlen(leaf);
    if (length >= 4)
        length -= 4;
    if (length >= sizeof programName)
        length = sizeof programName - 1;
    std::memcpy(programName, leaf, length);
    programName[length] = 0;

    uint8_t first = 0;
    uint32_t magic = 0;
    if (!readSourceAt(0, &first, 1, 1))
        return kUsfInvalidFile;
    data->setSwap(first == 0);
    if (!readSourceAt(16, &magic, 4, 1) || !isMagic(magic))
        return kUsfInvalidFile;
    programCount = 1;
    return kUsfOk;
}

float UsfImportExs::lfoRateFromValue(int32_t value)
{
    if (value < 0 || value > 127)
        return -1.0f;
    if (value == 34)
        return 0.0f;
    if (value < 34) {
        const UsfExsBeat& row = kUsfExsBeats[value];
        if (row.flag == 1)
            return 0.0f;
        return row.denominator != 0 ? float(row.numerator * 4) / float(row.denominator) : float(row.numerator * 4);
    }
    return kUsfExsRates[value - 34];
}
