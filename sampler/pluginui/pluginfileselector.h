#pragma once
#include "framework/base/cmtarray.h"
#include "sampler/pluginbase/cplugin.h"

#include <cstdint>
#include <vector>

class FFileType;
class FNPath;
class FPath;

// What the editor's import and repair commands ask the user for files with:
// the host's own selector when it offers one (an Audio Unit host does not),
// else the toolkit's dialogs. Lives on the caller's stack.
class PluginFileSelector
{
public:
    explicit PluginFileSelector(CPlugIn* instrument);
    ~PluginFileSelector();
    PluginFileSelector(const PluginFileSelector&) = delete;
    PluginFileSelector& operator=(const PluginFileSelector&) = delete;

    bool hostHasFileSelector();
    // One file's path (the caller releases it), or null; filters may be null.
    FPath* selectFile(const char* title, const CmTContainer<FFileType*>* filters);
    // Paths join the result (the caller owns them); answers the result's
    // count with a host selector, else how many were added.
    int32_t selectFiles(const char* title, CmTContainer<FNPath*>& result, const CmTContainer<FFileType*>* filters);

private:
    CPlugIn* instrument;
    CmTArray<FNPath*> paths;
};
