#include "sampler/model/vstsample.h"

void VstSample::setParameter(int32_t, float) { }
float VstSample::getParameter(int32_t) const
{
    return 0;
}
void VstSample::getParameterName(int32_t, char* text) const
{
    text[0] = 0;
}
void VstSample::getParameterLabel(int32_t, char* text) const
{
    text[0] = 0;
}
void VstSample::getParameterDisplay(int32_t, char* text) const
{
    text[0] = 0;
}
bool VstSample::stringToParameter(int32_t, const char*, float&) const
{
    return false;
}
