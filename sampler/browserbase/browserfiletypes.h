#pragma once
#include <cstdint>

class FFileType;
class FPath;

// The file types the browser shows: the sampler's own files and the audio and
// groove files it imports. Static objects that live as long as the module;
// registries point to them without owning them.
namespace BrowserFileTypes {

FFileType& content();    // "Brisel Content File"
FFileType& bank();       // "Effect Bank"
FFileType& program();    // "Effect Program"
FFileType& sampleList(); // "Kadri/Pelto File"
FFileType& wave();
FFileType& aiff();
FFileType& aifc();
FFileType& rex();
FFileType& rex2();
FFileType& soundDesigner2();
FFileType& unknown();
FFileType& groove();

} // namespace BrowserFileTypes

// Whether a file's first bytes are those of a sample list: "vst samples" and
// at least two bytes more.
bool isSampleListHead(const uint8_t* data, int32_t count);

// The further tests of the registry entries. Native program and bank files
// must be this sampler's own; inside content archives every one passes
// unread. A text file is a sample list only when its head says so; one that
// is not gets the unknown type, so it no longer passes as text.
bool acceptBankFile(FPath* path);
bool acceptProgramFile(FPath* path);
bool acceptSampleListFile(FPath* path);

// The content test the file system asks for files it cannot name by their
// extension: the sample-list type for "vst samples", else null.
FFileType* sniffSampleList(const uint8_t* data, int32_t count);
