#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browser/usfbankholder.h"
#include "sampler/browser/usfbasenode.h"
#include "sampler/browser/usfdevicenode.h"
#include "sampler/browser/usfdiscfilenode.h"
#include "sampler/browser/usffilenode.h"
#include "sampler/browser/usffoldernode.h"
#include "sampler/browser/usfimagefilenode.h"
#include "sampler/browser/usfprogramfoldernode.h"
#include "sampler/browser/usfprogramnode.h"
#include "sampler/browser/usfsamplenode.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/import/core/usfimport.h"

#include <cstdint>
#include <memory>
#include <string>

class FNPath;
class UsfProg;
class UsfVoice;

// The name of a zone's sound as the browser shows it: the first sample's
// name, without the left-channel mark of a stereo pair; at most 64 characters.
std::string usfVoiceDisplayName(const UsfVoice& voice);

// A loaded program made ready for listing and conversion: stereo pairs split,
// empty leaves dropped, and a program with dimensions flattened and split into
// one level of named folders per dimension ("Modwheel[0:63]"). A reader's
// fault on the way leaves the program as far as it got.
void prepareUsfProgram(UsfProg* program);

// Whether the import library opens the file as a sampler disc image.
bool isSamplerDiscImage(FPath* path);
// The library and image file types with their nodes; once per process.
void registerUsfFileTypes();
// The folder the last import chose (the import page's remembered target).
FNPath& usfImportTargetFolder();
