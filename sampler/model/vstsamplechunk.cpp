#include "sampler/model/vstsample.h"

bool VstSample::write(VstFileStream&)
{
    return false;
}

bool VstSample::read(VstFileStream&, bool)
{
    return false;
}

bool VstSample::readOld(VstFileStream&, bool)
{
    return false;
}
