/*
 * Holds what the archive nodes have in common: access to the file system that mounts archives, the
 * about dialog, the category names and the database query behind the category nodes. The dialog is
 * reached through an atomic function pointer, so it can be exchanged while the callers stay the
 * same. Categories travel as one 32-bit value and are split into a pair just where a name is
 * looked up.
 */
#include "sampler/browser/archivenodes.h"

#include "framework/base/cmarray.h"
#include "framework/core/utranslator.h"
#include "sampler/browser/archivenodesshared.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/autobrowsenode.h"
#include "sampler/browser/sqlite.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/archiveinfocache.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/pluginui/archiveinfocontroller.h"

#include <atomic>
#include <cstdio>

namespace {

bool archiveNodesShowDialog(CmContainer& descriptions, const char* title, ArchiveInfo* selected)
{
    return ArchiveInfoController::showArchiveInfos(descriptions, title, 0, selected);
}

std::atomic<ArchiveAboutDialog> gArchiveAboutDialog {&archiveNodesShowDialog};

} // namespace

namespace archivenodes {

FVstFileSystem* archiveNodesFileSystem()
{
    // Null when there is no such file system or it is of another type, so callers have to check.
    return dynamic_cast<FVstFileSystem*>(vstFileSystem());
}

} // namespace archivenodes

void setArchiveAboutDialog(ArchiveAboutDialog dialog)
{
    // Null brings the standard dialog back; the stored pointer is thus never null and
    // showArchiveAbout can call it unchecked.
    gArchiveAboutDialog.store(dialog ? dialog : &archiveNodesShowDialog);
}

bool showArchiveAbout(ArchiveInfoCache* archiveList, const char* title, ArchiveInfo* selected)
{
    if (!archiveList) return false;
    CmArray descriptions;
    descriptions.ownership = CmContainer::kRetains;
    archiveList->copyTo(descriptions);
    if (descriptions.getCount() == 0) return false;
    return gArchiveAboutDialog.load()(descriptions, title, selected);
}

std::string archiveCategoryName(int32_t value)
{
    if (value == 0) return translateLiteral("(No category)");
    VsPatchCategory pair;
    // The value 196610 splits into category 3 and subcategory 2. The 16-bit casts keep the sign,
    // so a half of 0xFFFF reads as -1.
    pair.category = int16_t(value >> 16);
    pair.subcategory = int16_t(value & 0xFFFF);
    const char* category = VsPatchCategory::getCategoryName(pair, false);
    const char* sub = VsPatchCategory::getName(pair, false);
    char text[256];
    // Both names must be found; if one is missing, the text shows the raw numbers of the pair.
    if (category && sub)
        std::snprintf(text, sizeof text, "%s - %s", category, sub);
    else
        std::snprintf(text, sizeof text, translateLiteral("? Unknown Category: %d,%d"), int(pair.category),
            int(pair.subcategory));
    return text;
}

void addArchiveNodesOfCategory(CmContainer& out, int32_t categoryValue, BrowserNode* parent)
{
    AutoBrowseDB* db = AutoBrowseDB::instance();
    if (!db || !db->getDatabase()) return;
    // The rows are copied out and the query and its transaction closed before nodes are built, so
    // creating a node never runs inside them. The column text has to be copied anyway, as it does
    // not outlive the next step.
    std::vector<std::pair<std::string, int32_t>> rows;
    {
        Sqlite::Query q(*db->getDatabase(),
            "select path, categ from files where path like 'archive:%' and categ = ? order by path", true);
        // SQLite counts bound parameters from 1 but result columns from 0.
        q.bindInt(1, categoryValue);
        Sqlite::Transaction t(q);
        while (q.step())
            if (const char* text = q.columnText(0)) rows.emplace_back(text, q.columnInt(1));
    }
    for (const auto& [text, categ] : rows) {
        FPath* path = pathFromText(text.c_str(), false);
        if (!path) continue;
        if (BrowserNode* node = createAutoBrowseNode(path, categ, parent)) out.add(node);
        // The reference from pathFromText is given back whether or not a node came of it.
        path->decRef();
    }
}

BrowserNode* makeArchiveRoot(BrowserNode* parent, FPath* path)
{
    return new ArchiveRoot(parent, path);
}
