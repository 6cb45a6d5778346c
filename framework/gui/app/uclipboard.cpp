/*
 * Keeps the process's one package of copied objects and mirrors their text onto the platform's
 * clipboard, through the converter and a memory stream.
 */
#include "framework/gui/app/uclipboard.h"

#include "framework/base/fstring.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/app/uconverter.h"
#include "platform/text/systemstring.h"
#include "platform/ui/ui.h"

#include <cstring>
#include <memory>

CM_IMPLEMENT_CLASS(UClipboard, UDataPackage)

namespace {
UClipboard uClipboardInstance;
} // namespace

UDataPackage* gClipboard = &uClipboardInstance;

void UClipboard::removeAll()
{
    platform::ui::backend().setClipboardText(std::string());
    UDataPackage::removeAll();
}

bool UClipboard::add(CmObject* object)
{
    const FFileType& text = UConverter::getTextFileType();
    // Without a converter that can write the object as text, the system clipboard keeps what it
    // had; so it does when the text is empty or its conversion fails.
    if (object && gConverter && gConverter->canWrite(object, &text)) {
        auto* stream = new FMemoryStream;
        stream->setFileType(text);
        // The text filter ends the text with a zero.
        if (gConverter->writeObject(object, stream) && stream->getSize() > 0 && stream->getData()[0]) {
            // strnlen stops at the zero but never goes past the stream's size.
            FString bytes(stream->getData(), int32_t(strnlen(stream->getData(), size_t(stream->getSize()))));
            std::unique_ptr<platform::text::SystemString> unicode(bytes.toCFString());
            std::string utf8;
            if (unicode && unicode->getBytes(platform::text::Encoding::UTF8, utf8))
                platform::ui::backend().setClipboardText(utf8);
        }
        stream->release();
    }
    return UDataPackage::add(object);
}
