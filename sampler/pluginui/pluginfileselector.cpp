#include "sampler/pluginui/pluginfileselector.h"

#include "framework/files/fnativefilesystem.h"

#include <algorithm>

PluginFileSelector::PluginFileSelector(CPlugIn* instrument)
    : instrument(instrument)
{
}

PluginFileSelector::~PluginFileSelector()
{
    for (int32_t i = 0; i < paths.getCount(); ++i)
        if (FNPath* p = paths.at(i))
            p->release();
}

bool PluginFileSelector::hostHasFileSelector()
{
    // The instrument drives no host's file selector: asked, a host that has
    // one would leave the user without any dialog. Our own dialogs open.
    return false;
}

FPath* PluginFileSelector::selectFile(const char* title, const CmTContainer<FFileType*>* filters)
{
    if (hostHasFileSelector() || !gFileSystem)
        return nullptr;
    return gFileSystem->chooseFile(title, filters, -1, nullptr);
}

int32_t PluginFileSelector::selectFiles(const char* title, CmTContainer<FNPath*>& result, const CmTContainer<FFileType*>* filters)
{
    if (hostHasFileSelector()) {
        for (int32_t i = 0; i < paths.getCount(); ++i)
            result.add(paths.at(i));
        paths.removeAll();
        return result.getCount();
    }
    if (!gFileSystem)
        return 0;
    return gFileSystem->chooseFiles(title, result, filters, -1, nullptr);
}
