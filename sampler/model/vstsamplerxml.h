#pragma once
#include "sampler/files/xmlsmalltokenizer.h"
#include "sampler/model/vstsample.h"

#include <cstdint>
#include <string>

class VstSamplerPatch;

// The program-exchange text ("vst-xml") that the clipboard and drag and drop
// carry between instances and other programs.
namespace VstExchangeXml {

// Frequency of a key in equal temperament (69 = 440 Hz), in 32-bit floats.
float pitchOfKey(int32_t key);
// The key nearest below a frequency as the exchange reads it; -1 below key 0.
int32_t keyOfPitch(double pitch);
// Appends text with & < > " and control characters as references, so names
// and paths survive any XML reader.
void appendEscaped(std::string& out, const char* text);
// The three header items, with the given originator line.
void appendHeader(std::string& out, const std::string& originator);
// The originator line alone (what a paste looks for).
std::string originatorLine(const char* originatorToken);
void appendRegion(std::string& out, VstSample& zone);
void appendFooter(std::string& out);

} // namespace VstExchangeXml

// Reads exchange text into a patch: each region becomes a zone by importing
// its file (an empty zone holding the path when the file is missing), then
// takes the region's values.
class VstSamplerXMLParser : public XmlSmallTokenizer
{
public:
    VstSamplerXMLParser(VstSamplerPatch* target, const char* text, int32_t length, const VstZoneRanges* ranges,
        bool merge);

    bool onText(const char* text) override;
    bool onElement(const char* name, bool isEmpty, int32_t count, const char* const* names,
        const char* const* values) override;

    bool importedAnything() const { return imported; }

private:
    struct LoopState
    {
        int32_t mode = 0;
        double start = -1.0;
        double end = -1.0;
        int32_t fade = -1;
    };
    struct RegionState
    {
        std::string name;
        std::string path;
        bool hasName = false;
        int32_t start = 0;
        int32_t end = 0;
        double pitch = -1.0;
        double volume = -1.0;
        int32_t keyLow = -1;
        int32_t keyHigh = -1;
        int32_t rootKey = -1;
        int32_t velocityLow = -1;
        int32_t velocityHigh = -1;
        int32_t octave = 0;
        int32_t coarse = 0;
        int32_t cent = 0;
        LoopState loops[2];
        int32_t conditionValue[3] = { 0, 0, 0 };
        int32_t conditionMin[3] = { 0, 0, 0 };
        int32_t conditionMax[3] = { 127, 127, 127 };
        int32_t playIf[4] = { 0, 0, 0, 0 };
        int32_t combination[4] = { 0, 0, 0, 0 };
        int32_t logic = 0;
        bool triggerSeen = false;
        bool join = false;
    };

    void walk(const char* name, bool isEmpty);
    void finishRegion();
    void applyRegion(VstSample* zone);

    VstSamplerPatch* target;
    VstSamplerPatch* destination = nullptr;
    VstZoneRanges ranges { -1, -1, 0, 127 };
    RegionState region;
    LoopState* loop = nullptr;
    const char* element = nullptr;
    bool inSegment = false;
    bool merge;
    bool imported = false;
};
