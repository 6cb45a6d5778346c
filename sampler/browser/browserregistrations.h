#pragma once

// The functions of the start-up initializers "ArchiveNode", "VstFileNode" and
// "ZeroXFileNode": each enters its file types with their node classes into the
// browser's registry (and the file system's known types). Each answers true.
bool registerArchiveFileType();
bool registerVstFileTypes();
bool registerZeroXFileType();
