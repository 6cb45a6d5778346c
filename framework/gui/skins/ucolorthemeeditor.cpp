/*
 * Lets UColorThemeManager find and open the editor's window through two function pointers handed
 * over during static initialisation, so the manager needs no knowledge of the panel class.
 */
#include "framework/gui/skins/ucolorthemeeditor.h"

#include "framework/core/utranslator.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/skins/ucolortheme.h"
#include "framework/gui/skins/ucolorthemeeditorshared.h"

#include <climits>
#include <string>

namespace {

UWindow* findThemePanel()
{
    return gDesktop ? gDesktop->findWindow("UColorThemePanel") : nullptr;
}

void openThemePanel()
{
    auto* panel = new UColorThemePanel;
    panel->moveOnScreen();
    panel->show();
}

// Exists for its initialiser alone, which sets the hooks before they are first used from the menu.
[[maybe_unused]] const bool gThemeEditorHooksSet
    = (UColorThemeManager::setEditorHooks({ &findThemePanel, &openThemePanel }), true);

} // namespace

namespace colorthemeeditor {

// The texts stand in the order of the shared header's enum; the index is not range checked.
const char* themeEditorText(int32_t which)
{
    static const char* texts[] = { translateLiteral("Color Theme"), translateLiteral("Close"),
                                   translateLiteral("Add Item"), translateLiteral("Rename Item"),
                                   translateLiteral("Name:") };
    return texts[which];
}

} // namespace colorthemeeditor
