#pragma once
#include "sampler/browser/audiofilenode.h"
#include "sampler/browser/kadriscriptnode.h"
#include "sampler/browser/vstfilenodes.h"
#include "sampler/browser/zeroxfilenode.h"
#include "sampler/browser/zeroxslicenode.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"

#include <cstdint>
#include <vector>

class VstSample;
class ZeroXFile;

// The load of audio files, program files and sample lists picked together:
// audio files first, then the programs, through the editor's file import.
bool loadSelectedNodes(CmContainer& pending, CmContainer& rest, ImportOptions& options);
