/*
 * Hands out the process-wide skin loader: the installed one, else a default built on first use.
 */
#include "framework/gui/app/uskinloader.h"

namespace {

USkinLoader* skinLoaderInstalled = nullptr;

} // namespace

USkinLoader* USkinLoader::instance()
{
    static USkinLoader defaultLoader;
    return skinLoaderInstalled ? skinLoaderInstalled : &defaultLoader;
}

void USkinLoader::setInstance(USkinLoader* loader)
{
    skinLoaderInstalled = loader;
}
