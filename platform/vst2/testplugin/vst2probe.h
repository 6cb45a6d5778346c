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
// a note is held. Where BRISEL_VST2_PROBE_PLAYED names a file, it appends
// what it is given to play, for a render of the same elsewhere: for each
// block, the MIDI events that came before it, "midi <delta> <status> <data1>
// <data2>", then "block <frames> <sample position> <time flags> <ppq position>
// <tempo>" as the host's time answers.
AEffect* vst2ProbeMain(audioMasterCallback host);

// The probe as a watcher of the host's blocks, named kVst2GridProbeName: an
// effect of two channels in and out that passes its input on unchanged, with
// its two parameters whatever BRISEL_VST2_PROBE_PARAMETERS says. Where
// BRISEL_VST2_PROBE_GRID names a file, it appends "grid <position modulo
// frames> <frames>" to it whenever that changes while the host's transport
// plays, which tells where the host's blocks fall in its timeline. Where
// BRISEL_VST2_PROBE_BLOCKS names a file, it appends what it is given as the
// probe's BRISEL_VST2_PROBE_PLAYED does: the MIDI that passes it, and a
// "block" line for every block, stopped or playing.
AEffect* vst2GridProbeMain(audioMasterCallback host);

// The lines of a probe this process made; empty for any other effect.
std::vector<std::string> vst2ProbeLines(AEffect* effect);

constexpr const char* kVst2ProbeLogVariable = "BRISEL_VST2_PROBE_LOG";
constexpr const char* kVst2ProbeParametersVariable = "BRISEL_VST2_PROBE_PARAMETERS";
constexpr const char* kVst2ProbeGridVariable = "BRISEL_VST2_PROBE_GRID";
constexpr const char* kVst2ProbeBlocksVariable = "BRISEL_VST2_PROBE_BLOCKS";
constexpr const char* kVst2ProbePlayedVariable = "BRISEL_VST2_PROBE_PLAYED";
constexpr const char* kVst2GridProbeName = "Grid Probe";
