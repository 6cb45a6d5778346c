/*
 * Keeps the import items of a drag together with the options a drop would use, boils the held keys
 * down to a small modifier word, and posts the import with whatever options were chosen last.
 */
#include "sampler/editor/views/keyimportfeedback.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/uscheme.h"
#include "sampler/engine/vstsampler.h"

KeyImportFeedback::KeyImportFeedback(ImportItems* i, VstSampler* sampler)
    : items(i)
    , options(sampler)
{
    options.targetPatch = sampler ? sampler->getFocusPatch() : nullptr;
    options.useRootKey = false;
    UScheme* scheme = UScheme::getCurrent();
    UScheme::getColorOrRGB(scheme, "keyboardDrag1", 0xFF9C13, drag1);
    UScheme::getColorOrDefault(scheme, "keyboardDrag2", 0, drag2);
}

KeyImportFeedback::~KeyImportFeedback()
{
    // Balances the reference that the constructor took over without adding one of its own.
    if (items)
        items->decRef();
}

int32_t KeyImportFeedback::heldModifiers()
{
    if (!gController)
        return 0;
    const int32_t m = gController->getKeyModifiers();
    return ((m & UKeyCode::kShift) ? 1 : 0) | ((m & UKeyCode::kCommand) ? 4 : 0);
}

std::string KeyImportFeedback::describe() const
{
    FTypes::String text;
    options.getDescription(text);
    return text.text() ? text.text() : "";
}

int32_t KeyImportFeedback::postImport()
{
    if (!items || !options.targetPatch)
        return 0;
    // Set after the null tests, so a refused drop leaves the options as the drawing chose them.
    options.mappingChosen = true;
    return ImportOptions::post(items, options) ? 2 : 0;
}
