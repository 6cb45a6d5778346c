#pragma once
#include "framework/core/ftypesstring.h"
#include "sampler/browser/archivecategorynode.h"
#include "sampler/browser/archivefolder.h"
#include "sampler/browser/archivelistnode.h"
#include "sampler/browser/archiveroot.h"
#include "sampler/browser/browsernodefilter.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/browserbase/importitems.h"

#include <cstdint>
#include <string>

class ArchiveInfo;
class ArchiveInfoCache;
class FFileArchive;

// The content information dialog over the descriptions, one pane each, the
// selected one (or none) shown first. Replaceable for tests.
using ArchiveAboutDialog = bool (*)(CmContainer& descriptions, const char* title, ArchiveInfo* selected);
void setArchiveAboutDialog(ArchiveAboutDialog dialog);
// Shows every archive of the list; false when there is none.
bool showArchiveAbout(ArchiveInfoCache* archiveList, const char* title, ArchiveInfo* selected);

// The archive programs of a category value from the file database.
void addArchiveNodesOfCategory(CmContainer& out, int32_t categoryValue, BrowserNode* parent);
// The name of a category node: "(No category)", the two long names, or
// "? Unknown Category: c,s".
std::string archiveCategoryName(int32_t categoryValue);

BrowserNode* makeArchiveRoot(BrowserNode* parent, FPath* path);
