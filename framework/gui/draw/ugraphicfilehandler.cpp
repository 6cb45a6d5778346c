/*
 * Keeps a registry from file type to image handler and runs bitmap loads and saves through it.
 * Loads register the built-in handlers, pick one by the path's type or the stream's first bytes,
 * fall back to the meta type's handler and ask for 32 bits. Saves go by the stream's type with the
 * BMP handler as fallback, optionally after the format's options have been confirmed. The variants
 * that take a path open the stream themselves and close it whatever the result.
 */
#include "framework/gui/draw/ugraphicfilehandler.h"

#include "framework/base/cmdictionary.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "framework/gui/draw/ubitmapfilehandler.h"
#include "framework/gui/draw/udibitmap.h"
#include "platform/dialogs/dialogs.h"

CM_IMPLEMENT_CLASS_ABSTRACT(UGraphicFileHandler, CmObject)
CM_IMPLEMENT_CLASS(UGraphicFormat, CmObject)

// The registry and the types below are objects of the module, not of the
// heap: a plug-in that is unloaded takes them, their keys and handlers along.
FFileType* getMetaImageFileType()
{
    static FFileType meta("Meta Bitmap Importer", "****", "*", "*", "image/***");
    return &meta;
}

namespace {

struct GraphicFileHandlerRegistry : CmDictionary
{
    // The dictionary releases the keys and handlers it drops, so whoever needs a handler past its
    // removal must hold a reference of its own.
    GraphicFileHandlerRegistry() { ownership = CmContainer::kTakesOver; }
};

} // namespace

CmDictionary* getGraphicFileHandlers()
{
    static GraphicFileHandlerRegistry handlers;
    return &handlers;
}

bool registerGraphicFileHandler(const FFileType& type, UGraphicFileHandler* handler)
{
    // The key is a heap copy because the dictionary takes it over, while the caller's type may
    // live anywhere. With a null handler the add is skipped and just this copy is released; a
    // refused add releases both.
    auto* key = new FFileType(type);
    if (!handler || !getGraphicFileHandlers()->add(key, handler)) {
        key->release();
        if (handler)
            handler->release();
        return false;
    }
    return true;
}

UGraphicFileHandler* findGraphicFileHandler(const FFileType& type)
{
    return static_cast<UGraphicFileHandler*>(getGraphicFileHandlers()->valueFor(&type));
}

UGraphicFileHandler* removeGraphicFileHandler(const FFileType& type)
{
    CmDictionary* handlers = getGraphicFileHandlers();
    CmAssociation* pair = handlers->findAssociation(&type);
    if (!pair)
        return nullptr;
    auto* handler = static_cast<UGraphicFileHandler*>(pair->value);
    // Taken before the removal, which drops the registry's own reference and could otherwise
    // destroy the handler being returned.
    handler->incRef();
    handlers->remove(pair->key);
    return handler;
}

void collectGraphicFileTypes(CmLinkedList* list, bool writableOnly)
{
    registerImageFileHandlers();
    if (!list)
        return;
    CmIterator* it = getGraphicFileHandlers()->newIterator();
    while (!it->isDone()) {
        // The iterator steps on before the two filters, so a skipped entry cannot stall the loop.
        auto* pair = static_cast<CmAssociation*>(it->next());
        auto* type = static_cast<FFileType*>(pair->key);
        auto* handler = static_cast<UGraphicFileHandler*>(pair->value);
        if (writableOnly && !handler->canWrite())
            continue;
        if (type->matches(*getMetaImageFileType()))
            continue;
        list->append(type);
    }
    delete it;
}

bool readBitmapFromPath(UDIBitmap* bitmap, FPath* path)
{
    if (!bitmap || !path)
        return false;
    registerImageFileHandlers();
    // The fallback steps in when the type has no handler, not when a handler was found and its
    // read failed.
    UGraphicFileHandler* handler = findGraphicFileHandler(path->getFileType());
    if (!handler)
        handler = findGraphicFileHandler(*getMetaImageFileType());
    if (!handler)
        return false;
    FStream* stream = gFileSystem->openRead(path, kFileOpenRead);
    if (!stream)
        return false;
    bool ok = handler->read(bitmap, stream, 32, 0, nullptr);
    gFileSystem->closeStream(stream);
    return ok;
}

bool readBitmapFromStream(UDIBitmap* bitmap, FStream* stream)
{
    if (!bitmap || !stream)
        return false;
    registerImageFileHandlers();
    // Detection reads from the stream, so the position is put back for the handler; it need not be
    // 0 when the image sits inside a larger stream.
    int64_t start = stream->tell();
    FFileType* detected = FFileType::detectFromStream(*stream);
    stream->seek(start, kSeekSet);
    stream->setFileType(detected ? *detected : *getMetaImageFileType());
    UGraphicFileHandler* handler = detected ? findGraphicFileHandler(*detected) : nullptr;
    if (!handler)
        handler = findGraphicFileHandler(*getMetaImageFileType());
    return handler && handler->read(bitmap, stream, 32, 0, nullptr);
}

namespace {
GraphicOptionsRunner gGraphicOptionsRunner = nullptr;
} // namespace

void setGraphicOptionsRunner(GraphicOptionsRunner runner)
{
    gGraphicOptionsRunner = runner;
}

bool writeBitmap(UDIBitmap* bitmap, FStream* stream, bool showOptions, int32_t flags)
{
    if (!bitmap || !stream)
        return false;
    registerImageFileHandlers();
    UGraphicFileHandler* handler = stream->hasFileType() ? findGraphicFileHandler(stream->getFileType()) : nullptr;
    if (!handler)
        handler = findGraphicFileHandler(getBitmapFileType());
    if (!handler)
        return false;
    if (showOptions)
        if (CmObject* view = handler->getOptionsView()) {
            // The runner takes over the view, so it is released here just when no runner is
            // installed, and the save then goes ahead. A refusal returns before anything is
            // encoded and shows no alert.
            if (!gGraphicOptionsRunner)
                view->release();
            else if (!gGraphicOptionsRunner(view))
                return false;
        }
    if (handler->write(bitmap, stream, flags))
        return true;
    if (showOptions) {
        const char* text = handler->getErrorText();
        if (text && *text)
            platform::dialogs::showAlert(text);
    }
    return false;
}

bool writeBitmapToFile(UDIBitmap* bitmap, FPath* path, bool showOptions, int32_t flags)
{
    if (!bitmap || !path)
        return false;
    FStream* stream = gFileSystem->openWrite(path, kFileOpenWrite);
    if (!stream)
        return false;
    // writeBitmap picks the handler by the stream's type, so the path's type has to be on the
    // stream before the call.
    stream->setFileType(path->getFileType());
    bool ok = writeBitmap(bitmap, stream, showOptions, flags);
    gFileSystem->closeStream(stream);
    return ok;
}
