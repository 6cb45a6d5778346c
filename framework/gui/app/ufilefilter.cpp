/*
 * Matches objects to a filter's class and runs an export from the choice of the file to the
 * clean-up. exportObject lends the opened stream to the filter through setStream, calls the
 * subclass's write, then takes the stream back and closes it. A failed open and a failed write end
 * in the same alert and file removal.
 */
#include "framework/gui/app/ufilefilter.h"

#include "framework/base/cmstring.h"
#include "framework/core/fclassregistry.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "framework/files/furlpathfilters.h"
#include "framework/files/uobjectfilter.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uconverter.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

CM_IMPLEMENT_CLASS(UFileFilter, CmObject)

UFileFilter::UFileFilter() = default;

UFileFilter::UFileFilter(FStream* stream, const char* className, const FFileType& fileType)
    : stream(stream)
    , fileType(fileType)
    , className(className ? className : "")
{
}

UFileFilter::UFileFilter(const UFileFilter& other)
    : CmObject(other)
    , stream(other.stream)
    , fileType(other.fileType)
    , className(other.className)
{
}

bool UFileFilter::accepts(CmObject* object) const
{
    return object && object->isTypeOf(className.text());
}

bool UFileFilter::exportObject(CmObject* object, FPath* path)
{
    if (!canWrite() || !gFileSystem)
        return false;
    FPath* chosen = path;
    if (!chosen) {
        FTypes::String title(translateLiteral("Export"));
        title.append(" ").append(fileType.getName());
        chosen = gFileSystem->chooseSaveFileOfType(title.text(), &fileType, nullptr);
        if (!chosen)
            return false;
    } else {
        // The caller's path gets one more reference here, so the release at the end fits a given
        // path as well as a chosen one.
        chosen->incRef();
    }
    bool ok = false;
    if (FStream* out = gFileSystem->openWrite(chosen, 0)) {
        setStream(out);
        try {
            ok = write(object);
        } catch (...) {
            // An exception counts as a failed write, so the shared filter still loses its stream
            // and the file is closed before it is deleted.
            ok = false;
        }
        setStream(nullptr);
        gFileSystem->closeStream(out);
    }
    if (!ok) {
        FTypes::String text(translateLiteral("Could not export"));
        text.append(" ").append(chosen->getName());
        UAlert::show(text.text());
        gFileSystem->deleteFile(chosen);
    }
    chosen->release();
    return ok;
}
