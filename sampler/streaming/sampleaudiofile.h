#pragma once
#include "sampler/files/audiofile.h"

#include <cstdint>

class IntFloatConverter;
class VstPath;

// An audio file read through the page cache. Owns the process-wide
// integer/float converter that turns raw page bytes into floats.
class SampleAudioFile : public AudioFile
{
public:
    SampleAudioFile(const VstPath* path, int32_t mode)
        : AudioFile(path, mode)
    {
    }
    // Reads through the stream of the other, open file.
    SampleAudioFile(const SampleAudioFile& open, bool shareStream)
        : AudioFile(open, shareStream)
    {
    }
    virtual void openForStreaming() { }
    virtual void closeForStreaming() { }

    // One use of the converter more; the first builds it.
    static void loadConverter();
    static void unloadConverter();
    static bool isConverterLoaded();
    // The converter; null while not loaded. Safe on the render thread.
    static IntFloatConverter* getConverter();
};
