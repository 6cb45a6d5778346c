/*
 * Turns the items or zones of a drag, the held modifiers and the row under the pointer into import
 * options and a label. Each drawing runs chooseOptions first, which sets the options and then has
 * the subclass rebuild the label from them, and afterwards stores the row found as the target. The
 * base class owns one reference to the items; the samples variant holds another on its pack.
 */
#include "sampler/editor/views/listviewdragfeedback.h"

#include "framework/files/fnpath.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/editor/views/vslistview.h"
#include "sampler/model/vstsample.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

// A program among the items: a program node, or a path to a program file.
bool listDragHoldsPrograms(ImportItems* items)
{
    // One program among the items is enough for true, and a null or empty list gives false. A null
    // entry is skipped.
    if (!items)
        return false;
    CmLinkedList& list = items->getItems();
    for (int32_t i = 0; i < list.getCount(); ++i) {
        CmObject* item = list.at(i);
        if (!item)
            continue;
        void* face = nullptr;
        // The query hands out a reference, which is given back at once because only the presence
        // of the interface counts.
        if (item->queryInterface(IProgramItem::iid, &face) == kResultOk && face) {
            static_cast<FUnknown*>(face)->release();
            return true;
        }
        auto* pathItem = cmCast<PathImportItem>(item);
        auto* path = pathItem ? cmCast<FNPath>(pathItem->getPath()) : nullptr;
        if (!path)
            continue;
        FTypes::String name;
        path->getFullPath(name);
        const std::string text = name.text();
        const size_t dot = text.find_last_of('.');
        const size_t slash = text.find_last_of('/');
        // A dot in front of the last slash belongs to a folder: "/kits.v2/drums" has no extension
        // and is skipped.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            continue;
        // Three characters after the dot are compared in lower case, so "Kit.FXP" counts as a
        // program.
        std::string extension = text.substr(dot + 1, 3);
        for (char& c : extension)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (extension == "fxp")
            return true;
    }
    return false;
}

} // namespace

ListViewDragFeedback::ListViewDragFeedback(VstSampler* sampler, ImportItems* i)
    : options(sampler)
    , items(i)
    , programs(listDragHoldsPrograms(i))
{
    brush = UBrush(1);
}

ListViewDragFeedback::~ListViewDragFeedback()
{
    if (items)
        items->decRef();
}

void ListViewDragFeedback::chooseOptions(UDragPack* package, int32_t modifiers)
{
    copy = package && package->isCopy(modifiers);
    options.copyZones = copy;
    const bool command = (modifiers & UKeyCode::kCommand) != 0;
    const bool shift = (modifiers & UKeyCode::kShift) != 0;
    // Command takes precedence over Shift for the merge choice. Without modifiers samples merge
    // and programs replace; Shift swaps the two.
    options.intoNewFolder = command;
    // Programs replace the target unless Shift is held; anything else merges.
    options.merge = command ? false : (shift ? programs : !programs);
    // This has to come last: the label is built from the copy flag and the options set above, and
    // the override for zones sets merge again.
    updateText();
}

void ListViewDragFeedback::drawDecoration(UDragPack* package, UView* view, const FTypes::Point& where)
{
    chooseOptions(package, gController ? gController->getKeyModifiers() : 0);
    auto* list = dynamic_cast<VsListView*>(view);
    CRect outline;
    // Over another kind of view, or where the list has no row, the target is null and nothing is
    // outlined.
    VstSamplerPatch* target = list ? list->rowAt(UPoint(where.x, where.y), &outline) : nullptr;
    if (target) {
        UDrawPort port(view);
        port.setPen(UPen(UColor(1)));
        port.frameRect(outline);
        if (drawnArea.isEmpty())
            drawnArea = outline;
        else
            drawnArea.join(outline);
    }
    // Stored when null as well, so a row passed earlier in the drag does not remain the target.
    options.targetPatch = target;
}

// The base starts with null items because the pack needs its references before it can be wrapped;
// programs therefore stays false.
ListViewSamplesFeedback::ListViewSamplesFeedback(VstSampler* sampler, VstSamplesPack* p)
    : ListViewDragFeedback(sampler, nullptr)
    , pack(p)
{
    if (pack) {
        // One reference for the feedback, one the items take over.
        pack->incRef();
        pack->incRef();
        items = ImportItems::holding(pack);
    }
    updateText();
}

ListViewSamplesFeedback::~ListViewSamplesFeedback()
{
    if (pack)
        pack->decRef();
}

void ListViewSamplesFeedback::updateText()
{
    const int32_t count = pack ? int32_t(pack->zones.size()) : 0;
    char line[160];
    // A null pack counts as zero zones and takes the plural form. A null zone leaves the name
    // empty. The longest verb takes 12 characters, so with a name of 127 the text still fits the
    // line of 160.
    if (count == 1) {
        char name[128] = {};
        if (pack->zones[0])
            pack->zones[0]->getName(name);
        std::snprintf(line, sizeof line, copy ? "Copy Sample %s" : "Move Sample %s", name);
    } else {
        std::snprintf(line, sizeof line, copy ? "Copy %d Samples" : "Move %d Samples", int(count));
    }
    std::string label = line;
    if (options.intoNewFolder)
        label += "\ninto new folder";
    setText(label.c_str());
    // Zones always join the target.
    options.merge = true;
}

ListViewImportFeedback::ListViewImportFeedback(VstSampler* sampler, ImportItems* items)
    : ListViewDragFeedback(sampler, items)
{
    // The first text comes from the options as constructed, before any modifiers are known;
    // chooseOptions replaces it.
    updateText();
}

void ListViewImportFeedback::updateText()
{
    std::string label = "Import";
    const int32_t count = items ? items->countItems() : 0;
    if (items) {
        char line[64];
        if (count == 1)
            std::snprintf(line, sizeof line, "Import 1 item");
        else
            std::snprintf(line, sizeof line, "Import %d items", int(count));
        label = line;
    }
    // The new folder is tested first because Command also clears merge, which would otherwise read
    // as a replacement.
    if (options.intoNewFolder)
        label += "\ninto new folder";
    else if (options.merge)
        label += "\n(Merge)";
    else
        label += "\n(Replace)";
    setText(label.c_str());
}
