#pragma once
#include "platform/vst2/vst2.h"

#include <string>
#include <vector>

// A test instrument of the published interface that writes down what its
// host sends it and what the host answers, one line a call, numbers as
// they cross the interface (so a test can hold them against the published
// ones, not against our header's names):
//   host <opcode> <answer> [text]      a host-callback call and its answer
//   dispatch <opcode> <index> <value> <opt> [text]
//   events <count> {<status> <data1> <data2> <delta>}
//   process <replacing> <frames> <time flags> <sample position> <tempo>
//   counts <idle> <edit idle> <blocks>   when it is closed
// The first 16 blocks are written down, later ones only counted. Lines go
// to the file that BRISEL_VST2_PROBE_LOG names (appended, for a probe in
// another process) and to the record vst2ProbeLines answers in process.
// It has four outputs (two stereo pins), one program, two parameters (or as
// many as BRISEL_VST2_PROBE_PARAMETERS says when it is made, every one
// automatable), program chunks and a 320 x 200 editor, and plays a sine while
// a note is held.
AEffect* vst2ProbeMain(audioMasterCallback host);

// The lines of a probe this process made; empty for any other effect.
std::vector<std::string> vst2ProbeLines(AEffect* effect);

constexpr const char* kVst2ProbeLogVariable = "BRISEL_VST2_PROBE_LOG";
constexpr const char* kVst2ProbeParametersVariable = "BRISEL_VST2_PROBE_PARAMETERS";
