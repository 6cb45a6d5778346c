/*
 * Edits the tool modifier assignments through a working copy of the global pool. createView makes
 * the copy, the page changes it, applyEdit writes it back and closeEdit drops it. Registration
 * with the class registry and the pool happens during static initialisation, and a terminator
 * releases the saved defaults at shutdown.
 */
#include "framework/editor/geditmodifierpreference.h"

#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/editor/geditmodifierpreferenceshared.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uvalue.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"

#include <cstdio>

GEditModifierPool* gEditModifierDefaults = nullptr;

CM_IMPLEMENT_CLASS(GEditModifierPreference, GPreference)

namespace {

bool editModifierShutdown()
{
    if (gEditModifierDefaults)
        gEditModifierDefaults->release();
    gEditModifierDefaults = nullptr;
    return true;
}

const FTerminator gEditModifierTerminator(&editModifierShutdown, "GEditModifierPreference");
// The comma expression exists to run the call while statics are initialised; the bool itself
// carries no information.
[[maybe_unused]] const bool gEditModifierMakerSet =
    (GEditModifierPool::setPreferenceMaker(&GEditModifierPreference::registerPreference), true);

// The class registry's entry for the page: an empty view.
FClassRegistry::FClassWrapper gEditModifierViewClass;
[[maybe_unused]] const bool gEditModifierViewRegistered =
    (FClassRegistry::registerClass(&gEditModifierViewClass, "GEditModifierView", &CmObject::classInfo,
                                   []() -> CmObject* { return new GEditModifierView; }, sizeof(GEditModifierView), 0),
     true);

constexpr const char* kEditModifiersFile = "Edit Modifiers";
constexpr const char* kEditModifiersRoot = "EditModifiers";

} // namespace

namespace editmodifierpreference {

void editModifierKeysText(int32_t bits, FTypes::String& text)
{
    UKeyCode key;
    key.character = 0;
    key.virtualKey = 0;
    // Only the low eight bits survive the cast; the key has neither character nor virtual key, so
    // the text shows modifiers alone.
    key.modifiers = uint8_t(bits);
    key.toString(text, true, true);
}

} // namespace editmodifierpreference

GEditModifierPreference::GEditModifierPreference()
    : GPreference(translateLiteral("Tool Modifiers"))
{
}

GEditModifierPreference::GEditModifierPreference(const GEditModifierPreference& other)
    : GPreference(other)
{
}

GEditModifierPreference::~GEditModifierPreference()
{
    if (workingCopy)
        workingCopy->release();
}

void GEditModifierPreference::registerPreference()
{
    if (!gPreferenceManager)
        return;
    FString editing(translateLiteral("Editing"));
    const char* path[] = { editing.text(), nullptr };
    gPreferenceManager->addPreference(new GEditModifierPreference, path, nullptr);
}

// While the page is open this writes the working copy, including changes not yet applied;
// otherwise the global pool.
bool GEditModifierPreference::storeAttributes(FAttributes& list) const
{
    const GEditModifierPool* pool = workingCopy ? workingCopy : &gEditModifierPool;
    return pool->storeAttributes(list);
}

bool GEditModifierPreference::loadAttributes(FAttributes& list)
{
    // The copy must be taken before the first load changes the pool. Later loads find it set and
    // keep it.
    if (!gEditModifierDefaults)
        gEditModifierDefaults = new GEditModifierPool(gEditModifierPool);
    GEditModifierPool* pool = workingCopy ? workingCopy : &gEditModifierPool;
    pool->loadAttributes(list);
    if (view)
        view->redraw();
    return true;
}

// Changes just the working copy, so the global pool keeps its assignments until applyEdit. Needs
// an open page and defaults saved by an earlier load.
void GEditModifierPreference::resetToDefault()
{
    if (!gEditModifierDefaults || !workingCopy)
        return;
    FAttributes temp;
    gEditModifierDefaults->storeAttributes(temp);
    workingCopy->loadAttributes(temp);
    // Passing the pool as sender makes the view redraw its table.
    if (view)
        view->update(workingCopy, 1);
}

void GEditModifierPreference::applyEdit()
{
    if (!workingCopy)
        return;
    FAttributes temp;
    workingCopy->storeAttributes(temp);
    gEditModifierPool.loadAttributes(temp);
}

// Reuses a working copy that already exists, so unsaved changes survive a second call. The page is
// at least 350 wide: a rectangle from 10 to 210 is extended to 360.
UView* GEditModifierPreference::createView(const FTypes::Rect& rect)
{
    if (!workingCopy)
        workingCopy = new GEditModifierPool(gEditModifierPool);
    FTypes::Rect r = rect;
    if (r.getWidth() < 350)
        r.right = r.left + 350;
    view = new GEditModifierView(r, workingCopy);
    return view;
}

// Releases the copy and forgets the view without deleting it. After this, loading and storing work
// on the global pool again.
void GEditModifierPreference::closeEdit()
{
    if (workingCopy)
        workingCopy->release();
    workingCopy = nullptr;
    view = nullptr;
}

bool GEditModifierPreference::getAttributeName(FString& out) const
{
    out.assign("Edit Modifiers");
    return true;
}

void GEditModifierPreference::storeDefaults()
{
    saveSettingsXml(kEditModifiersFile, kEditModifiersRoot, this, false);
}

void GEditModifierPreference::loadDefaults()
{
    loadSettingsXml(kEditModifiersFile, kEditModifiersRoot, this);
}
