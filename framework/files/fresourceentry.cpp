#include "framework/files/fresourceentry.h"

#include "framework/core/fcomponentregistry.h"
#include "framework/core/fstartup.h"
#include "framework/core/iprogresshook.h"
#include "framework/core/utranslator.h"
#include "framework/files/fcompressionstream.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fresourcearchive.h"
#include "framework/files/fvfilesystem.h"
#include "platform/dialogs/dialogs.h"

#include <algorithm>
#include <cstring>
#include <vector>

FResourceEntry::FResourceEntry(int32_t flags)
    : entryFlags(flags)
{
}
