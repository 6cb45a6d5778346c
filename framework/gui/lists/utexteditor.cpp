/*
 * Makes the text editor value creatable by its class id, through a registration object built
 * during static initialisation, and holds the one shared description of the plain text file type.
 */
#include "framework/gui/lists/utexteditor.h"

#include "framework/core/fhostclasses.h"
#include "framework/files/ffiletype.h"
#include "framework/gui/views/uwindow.h"
#include "platform/spell/spelling.h"
#include "platform/text/language.h"
#include "platform/text/systemstring.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Components create a text editor value by its class id; it comes as its value face.
constexpr FUID kTextEditorValueClassId { 0x9CB036D5, 0xD1F34E26, 0x908E80AD, 0x78962E01 };

FUnknown* newTextEditorValue()
{
    // Converted to IValue2 first, so that the FUnknown handed out is that face of the object.
    return static_cast<IValue2*>(new UTextEditorValue);
}

void registerTextEditorHostClass()
{
    FHostClasses::registerClass(kTextEditorValueClassId, &newTextEditorValue);
}

FStartupRegistration gTextEditorHostClass(&registerTextEditorHostClass);

} // namespace

const FFileType& getTextEditorFileType()
{
    static const FFileType type("Text File", "TXT", "txt", "txt");
    return type;
}
