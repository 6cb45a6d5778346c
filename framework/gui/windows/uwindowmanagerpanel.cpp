/*
 * Runs the workspace organizer: registers the panel's values, builds its views from a skin
 * template and turns value changes into window manager calls. While the template is built, the
 * controller callbacks createControl and viewCreated create the two lists and catch the layouts
 * title, so the values must exist before that. Afterwards everything arrives in update(): a
 * message from the manager refreshes both lists, and a message from a value runs the action of its
 * tag. Rows are positions in the manager's own lists, so row counts have to follow the manager
 * after each change.
 */
#include "framework/gui/windows/uwindowmanagerpanel.h"

#include "framework/core/fdefaults.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/windows/uwindowmanager.h"
#include "framework/gui/windows/uwindowmanagerpanelshared.h"

#include <cstdio>
#include <cstring>
#include <vector>

CM_IMPLEMENT_CLASS(UWindowManagerPanel, UPanel)

namespace {

// The names here are the link to the code: createControl looks for "workspaceList" and
// "layoutList", viewCreated for "layoutsTitle", and the buttons and checkboxes carry the names
// listed in kPanelValues. A name changed on one side only leaves that control without its list or
// value.
const char* const kWindowManagerPanelTemplate = R"skin(<skin>
<template name="WindowManagerPanel" size="0,0,560,330">
 <label name="workspacesTitle" size="8,8,270,16" title="Workspaces"/>
 <view name="workspaceList" size="8,28,270,200"/>
 <label name="layoutsTitle" size="286,8,266,16" title="Workspace Presets (Global)"/>
 <view name="layoutList" size="286,28,266,200"/>
 <button name="newWorkspace" size="8,236,84,22" title="New"/>
 <button name="removeWorkspace" size="100,236,84,22" title="Remove"/>
 <button name="activateWorkspace" size="192,236,86,22" title="Activate"/>
 <button name="newLayout" size="286,236,84,22" title="New"/>
 <button name="removeLayout" size="378,236,84,22" title="Remove"/>
 <button name="restoreLayout" size="470,236,82,22" title="Apply"/>
 <button name="workspace2layout" size="8,266,170,22" title="Workspace to Preset"/>
 <button name="layout2workspace" size="286,266,170,22" title="Preset to Workspace"/>
 <checkbox name="useIDs" size="8,298,130,16" title="Use IDs"/>
 <checkbox name="keepOpen" size="140,298,130,16" title="Keep Open"/>
 <checkbox name="projectLayouts" size="286,298,130,16" title="Project Presets"/>
 <checkbox name="autoInstantiateLayouts" size="420,298,132,16" title="Auto Instantiate"/>
 <button name="ok" size="470,266,82,22" title="OK"/>
</template>
</skin>)skin";

struct PanelValueName
{
    int32_t tag;
    const char* name;
};

// Joins each tag that update() switches on to the name under which findValue() hands the value to
// the template's control.
const PanelValueName kPanelValues[] = {
    { UWindowManagerPanel::kNewWorkspace, "newWorkspace" },
    { UWindowManagerPanel::kRemoveWorkspace, "removeWorkspace" },
    { UWindowManagerPanel::kActivateWorkspace, "activateWorkspace" },
    { UWindowManagerPanel::kNewLayout, "newLayout" },
    { UWindowManagerPanel::kRemoveLayout, "removeLayout" },
    { UWindowManagerPanel::kRestoreLayout, "restoreLayout" },
    { UWindowManagerPanel::kUseIDs, "useIDs" },
    { UWindowManagerPanel::kKeepOpen, "keepOpen" },
    { UWindowManagerPanel::kProjectLayouts, "projectLayouts" },
    { UWindowManagerPanel::kOk, "ok" },
    { UWindowManagerPanel::kLayoutToWorkspace, "layout2workspace" },
    { UWindowManagerPanel::kWorkspaceToLayout, "workspace2layout" },
    { UWindowManagerPanel::kAutoInstantiate, "autoInstantiateLayouts" },
};

// The view the template builds, with the panel's own template added to the
// skin in force when that has none.
UView* panelBuildTemplate(IController* controller)
{
    // The first attempt lets a skin supply its own version. If the second one fails too, the null
    // reaches the constructor, which then leaves the panel without content and both list pointers
    // null; hence the null checks on the lists elsewhere.
    UIWizard* wizard = UIWizard::getInstance();
    if (UView* view = wizard->createView("WindowManagerPanel", controller, nullptr))
        return view;
    if (!wizard->loadTemplateText(kWindowManagerPanelTemplate))
        return nullptr;
    return wizard->createView("WindowManagerPanel", controller, nullptr);
}

} // namespace

namespace windowmanagerpanel {

// Returns the rows in ascending order, and an empty list for a null view. It is a copy, so callers
// can loop over it while manager calls change the view or its selection.
std::vector<int32_t> panelSelectedRows(UMatrixView* view)
{
    std::vector<int32_t> rows;
    for (int32_t row = 0; view && row < view->getRowCount(); ++row)
        if (view->isSelected(row))
            rows.push_back(row);
    return rows;
}

} // namespace windowmanagerpanel

const char* UWindowManagerPanel::getDefaultTemplate()
{
    return kWindowManagerPanelTemplate;
}

UWindowManagerPanel::UWindowManagerPanel()
    : UPanel(FTypes::Rect(100, 100, 400, 400), 0x430D3, translateLiteral("Organize Workspaces"))
{
    // The values are added and set before the template is built, because createListView and
    // viewCreated look them up during the build.
    UWindowManager* manager = UWindowManager::instance();
    for (const PanelValueName& entry : kPanelValues)
        values.addBoolValue(this, entry.tag, entry.name);
    values.setValueOf(kUseIDs, manager->usesLayoutIDs() ? 1 : 0);
    values.setValueOf(kKeepOpen, 1);
    values.setValueOf(kProjectLayouts, manager->usesProjectLayouts() ? 1 : 0);
    values.setValueOf(kAutoInstantiate, manager->autoInstantiates() ? 1 : 0);

    if (UView* content = panelBuildTemplate(this)) {
        addView(content);
        UScheme* scheme = getScheme();
        // Without a scheme each metric counts as 0, and the limits below shrink to their constant
        // parts: 60 and 140 across, 150 and 10000 down.
        auto metric = [scheme](int32_t n) { return scheme ? scheme->getMetric(n) : 0; };
        int32_t m0 = metric(0);
        sizeToFit(m0, m0);
        content->setAttachment(0xF00);
        // Left and right are the horizontal limits, top and bottom the vertical ones. With
        // metric(0) at 10 and metric(2) at 80 the horizontal pair is 60 + 300 = 360 and 100 + 600
        // + 20 = 720.
        setSizeLimits(FTypes::Rect(6 * m0 + 3 * (metric(2) + 20), 12 * m0 + 2 * metric(1) + 2 * metric(9) + 150,
                                   10 * m0 + 6 * (metric(2) + 20) + 20, 10000));
    }
    // Registered last, so a message from the manager finds the lists already built. The destructor
    // undoes it.
    manager->addDependent(this);
}

UWindowManagerPanel::UWindowManagerPanel(const UWindowManagerPanel& other)
    : UPanel(other)
    , IController(other)
    , workspaceList(other.workspaceList)
    , layoutList(other.layoutList)
    , layoutsTitle(other.layoutsTitle)
    , values(other.values)
{
}

UWindowManagerPanel::~UWindowManagerPanel()
{
    if (gDefaultPool)
        if (UValue* keep = values.findValueByTag(kKeepOpen))
            gDefaultPool->setInt("Window Manager", "Keep Open", keep->getValue());
    // existing() may give null, in which case there is no manager left to leave.
    if (UWindowManager* manager = UWindowManager::existing())
        manager->removeDependent(this);
    // The built views know the panel as their controller: they go while it is whole.
    workspaceList = nullptr;
    layoutList = nullptr;
    layoutsTitle = nullptr;
    // The list sources hold a pointer to the "Keep Open" value, which is destroyed with the values
    // member right after this body.
    removeAllViews();
}

// Called back by the wizard for template nodes. Only the two list names get a view made here, and
// it is remembered in its member; other nodes, and those without a name, get null.
UView* UWindowManagerPanel::createControl(FViewNode* node, CmObject* /*description*/)
{
    const char* name = node ? node->getName() : nullptr;
    if (!name)
        return nullptr;
    if (std::strcmp(name, "workspaceList") == 0)
        return workspaceList = createListView(node->getRect(), true);
    if (std::strcmp(name, "layoutList") == 0)
        return layoutList = createListView(node->getRect(), false);
    return nullptr;
}

UView* UWindowManagerPanel::viewCreated(UView* view, FViewNode* node)
{
    const char* name = node ? node->getName() : nullptr;
    // The kind is checked before the cast because a skin may use this name for another sort of
    // view. The title is set at once, so it matches the project option from the start rather than
    // the template's text.
    if (name && std::strcmp(name, "layoutsTitle") == 0 && view && view->isKindOf("ULabel")) {
        layoutsTitle = static_cast<ULabel*>(view);
        UValue* project = values.findValueByTag(kProjectLayouts);
        titleLayouts(project ? project->getValue() : 0);
    }
    return view;
}

void UWindowManagerPanel::titleLayouts(int32_t projectLayouts)
{
    if (layoutsTitle)
        layoutsTitle->setName(translateLiteral(projectLayouts > 0 ? "Workspace Presets (in Project)"
                                                                  : "Workspace Presets (Global)"));
}

// Makes a list with its columns and data source. The name has to stay column 1, since update()
// takes that column's span for the name editor.
UMatrixView* UWindowManagerPanel::createListView(const FTypes::Rect& frame, bool workspaces)
{
    UWindowManager* manager = UWindowManager::instance();
    auto* columns = new UColumnList(2);
    columns->addColumn(25, "#", 15);
    columns->addColumn(185, translateLiteral("Name"), 50);
    columns->addColumn(55, translateLiteral("Locked"), 15);
    if (workspaces)
        columns->addColumn(25, translateLiteral("ID"), 15);
    auto* definition = new UWindowManagerDef(workspaces);
    auto* view = new UMatrixView(frame, 0x0908001A, definition, columns);
    // The rows must exist before one of them can be selected. A negative index from the manager
    // means nothing is selected.
    view->setRowCount(workspaces ? manager->getWorkspaceCount() : manager->getLayoutCount());
    int32_t selected = workspaces ? manager->getActiveWorkspaceIndex() : manager->getCurrentLayoutIndex();
    if (selected >= 0)
        view->select(selected);
    definition->setKeepOpen(values.findValueByTag(kKeepOpen));
    return view;
}

void UWindowManagerPanel::refreshList(UMatrixView* view)
{
    if (!view)
        return;
    auto* definition = static_cast<UWindowManagerDef*>(view->getDefinition());
    UWindowManager* manager = UWindowManager::instance();
    int32_t wanted = definition && definition->listsWorkspaces() ? manager->getWorkspaceCount()
                                                                  : manager->getLayoutCount();
    // A changed count means positions may now stand for other entries, so the selection is
    // dropped. With an equal count, as after a rename, only the drawing is renewed and the
    // selection stays.
    if (wanted != view->getRowCount()) {
        view->setRowCount(wanted);
        view->deselectAll();
    } else {
        view->invalidate();
    }
}

void UWindowManagerPanel::removeSelected(bool workspaces)
{
    UMatrixView* view = workspaces ? workspaceList : layoutList;
    if (!view)
        return;
    UWindowManager* manager = UWindowManager::instance();
    // The rows are collected before anything is removed: if the manager notifies the panel during
    // a removal, refreshList may clear the selection, but not this copy. With rows 1 and 3
    // selected, 3 goes first; the other way round the old row 3 would have moved to 2.
    std::vector<int32_t> rows = windowmanagerpanel::panelSelectedRows(view);
    // From the last row, so the earlier positions stay valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (!workspaces) {
            // A refused workspace brings up the alert and the loop goes on with the remaining
            // rows.
            manager->removeLayout(*it);
        } else if (!manager->removeWorkspace(*it)) {
            FString message(translateLiteral("The active workspace cannot be removed!"));
            FString ok(translateLiteral("OK"));
            UAlert::show(message.text(), ok.text());
        }
    }
    view->setRowCount(workspaces ? manager->getWorkspaceCount() : manager->getLayoutCount());
    view->deselectAll();
}

// Handles messages from the manager and from the panel's own values; anything else, or a value
// change once the manager is gone, goes to UPanel.
void UWindowManagerPanel::update(CmObject* sender, int32_t message)
{
    UWindowManager* manager = UWindowManager::existing();
    if (sender && sender == manager) {
        refreshList(layoutList);
        refreshList(workspaceList);
        redrawWindow(true);
        return;
    }
    auto* value = cmCast<UValue>(sender);
    if (!value || !manager)
        return UPanel::update(sender, message);
    int32_t tag = value->getTag();
    // The tags listed here are handled at any value, so a checkbox acts when switched off as well
    // as on. The others are push buttons and act only at their maximum: with a range of 0 to 1 the
    // press to 1 acts and the return to 0 is ignored. kKeepOpen has no case below because its
    // value is read when it is needed.
    bool option = tag == kUseIDs || tag == kKeepOpen || tag == kProjectLayouts || tag == kOk || tag == kAutoInstantiate;
    if (!option && value->getValue() != value->getMax())
        return;
    switch (tag) {
    case kNewWorkspace:
    case kNewLayout: {
        bool workspaces = tag == kNewWorkspace;
        UMatrixView* view = workspaces ? workspaceList : layoutList;
        if (!view)
            break;
        int32_t row = workspaces ? manager->newWorkspace(false) : manager->newLayout(false);
        if (row < 0)
            break;
        // The new row has to be counted by the view before it can be scrolled to, selected or
        // edited.
        refreshList(view);
        view->makeCellVisible(1, row);
        view->deselectAll();
        view->select(row);
        int32_t start = 0;
        int32_t end = 0;
        if (view->getColumnList())
            view->getColumnList()->getColumnSpan(1, start, end);
        int32_t h = view->getRowHeight();
        // The editor opens over the name cell so the new entry can be named at once. With a row
        // height of 18, row 3 gives top 54 and bottom 72.
        if (auto* definition = static_cast<UWindowManagerDef*>(view->getDefinition()))
            definition->editName(FTypes::Rect(start, row * h, end, (row + 1) * h), row);
        break;
    }
    case kRemoveWorkspace:
    case kRemoveLayout:
        removeSelected(tag == kRemoveWorkspace);
        break;
    case kActivateWorkspace:
    case kRestoreLayout: {
        bool workspaces = tag == kActivateWorkspace;
        UMatrixView* view = workspaces ? workspaceList : layoutList;
        if (!view)
            break;
        // Only the first selected row is used, even when several are selected.
        int32_t first = view->getFirstSelected();
        if (first >= 0) {
            if (workspaces)
                manager->activateWorkspace(first);
            else
                manager->applyLayout(first);
        }
        // The panel closes when "Keep Open" is off or its value is missing, and does so even if no
        // row was selected.
        UValue* keep = values.findValueByTag(kKeepOpen);
        if (!keep || keep->getValue() == 0)
            postClose();
        break;
    }
    case kUseIDs:
        manager->setUseLayoutIDs(value->getValue() > 0);
        // Only the workspace list has an ID column, so it alone is redrawn.
        if (workspaceList)
            workspaceList->invalidate();
        break;
    case kProjectLayouts:
        manager->setUseProjectLayouts(value->getValue() > 0);
        // The option can change which layouts the manager counts, so the row count is fetched
        // again and the title follows.
        refreshList(layoutList);
        titleLayouts(value->getValue());
        break;
    case kOk:
        manager->updateMenus();
        postClose();
        break;
    case kLayoutToWorkspace:
        // The selected rows are copied once before the loop, so it is unaffected if
        // layoutToWorkspace notifies the panel and the lists are refreshed.
        if (workspaceList && layoutList)
            for (int32_t row : windowmanagerpanel::panelSelectedRows(layoutList))
                manager->layoutToWorkspace(row);
        break;
    case kWorkspaceToLayout:
        if (workspaceList && layoutList)
            for (int32_t row : windowmanagerpanel::panelSelectedRows(workspaceList))
                manager->workspaceToLayout(row);
        break;
    case kAutoInstantiate:
        manager->setAutoInstantiate(value->getValue() > 0);
        break;
    default:
        break;
    }
}
