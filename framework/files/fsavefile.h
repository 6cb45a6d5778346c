#pragma once
#include "framework/core/ftypesstring.h"

class FFileStream;
class FNPath;

// A save writes a new file beside the one it replaces and renames it over
// that file once complete. Each save gets a file of its own (made with a
// unique name, "<name>.XXXXXX.brisel-save", in the mode of the file it
// replaces or else the one new files get, locked while the save holds it),
// so two processes saving one file at once never write into the same file:
// the last complete save wins and a reader only ever sees a whole file.
//
// Opens that file beside finalPath for writing (buffered); tempPath receives
// a new path object naming it (one reference for the caller). Null when the
// file cannot be made.
FFileStream* openSaveStream(const char* finalPath, FNPath*& tempPath);

// Ends a save begun with openSaveStream: with success set, flushes the stream
// to the disk and renames the new file over finalPath; otherwise, or when
// that fails, removes the new file. Releases the stream and tempPath; true
// when the new file is in place.
bool finishSaveStream(FFileStream* stream, FNPath* tempPath, const char* finalPath, bool success);

// Removes what killed saves left in a folder (absolute path): their files,
// once stale and held by no save. Answers how many went.
int removeStaleSaveTemporaries(const char* folder);
