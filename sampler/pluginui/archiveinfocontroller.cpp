/*
 * Feeds the dialog for an archive's description and carries its edits back. The constructor copies
 * the texts into named values, the skin's view asks for conditions and picture views, and the
 * destructor writes the texts back when editing is allowed. The GUID and the pictures take another
 * path: update() puts them into the description at once. buildView() joins controller and
 * template, and the two static entry points run the result in a modal dialog, alone or as panes
 * behind a menu.
 */
#include "sampler/pluginui/archiveinfocontroller.h"

#include "framework/base/cmcontainer.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ugraphicfilehandler.h"
#include "framework/gui/draw/usystemimagehandlers.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/lists/umultipane.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uimage.h"
#include "platform/dialogs/dialogs.h"
#include "platform/image/png.h"
#include "sampler/files/archiveinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The texts the dialog edits and writes back; "Path" is shown only.
const char* const kArchiveInfoTexts[] = { "FriendlyName", "ShortName", "Manufacturer", "Comment", "Website" };

// The description must not be null; callers that may have none check first.
std::string archiveInfoText(ArchiveInfo* description, const char* key)
{
    FTypes::String text;
    description->getValue(text, key);
    return text.text();
}

std::string archiveInfoPathText(ArchiveInfo* description)
{
    FTypes::String text;
    if (description && description->getPath())
        description->getPath()->getFullPath(text);
    return text.text();
}

UBitmap* archiveInfoBitmap(ArchiveInfo* description, const char* name)
{
    return description ? cmCast<UBitmap>(description->getBitmap(name)) : nullptr;
}

// Returns a new bitmap whose one reference belongs to the caller, or null for a null or empty
// stream or data that is not a readable PNG.
CmObject* archiveInfoDecodePng(FStream* stream)
{
    if (!stream)
        return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[8192];
    // Reads until a call delivers nothing, so the stream's length need not be known. From full
    // reads, 20000 bytes arrive as 8192, 8192 and 3616, and the fourth call ends the loop. A read
    // error that delivers nothing ends it too, and readPng judges what has arrived.
    for (;;) {
        int32_t got = 0;
        stream->read(chunk, int32_t(sizeof chunk), &got);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    platform::image::Pixels pixels;
    std::string error;
    if (bytes.empty() || !platform::image::readPng(bytes.data(), bytes.size(), pixels, error))
        return nullptr;
    auto* bitmap = new UDIBitmap;
    if (!bitmap->setFromPixels(pixels)) {
        bitmap->release();
        return nullptr;
    }
    return bitmap;
}

// Pictures go into archives and the archive list as PNG files.
bool archiveInfoEncodePng(CmObject* object, FStream* stream)
{
    // Only a UDIBitmap with a real area is written; any other object gives false before the stream
    // is touched.
    auto* bitmap = cmCast<UDIBitmap>(object);
    if (!bitmap || !stream || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
        return false;
    // The stream is marked as PNG before writing, since the writeBitmap call itself names no
    // format.
    stream->setFileType(getPngFileType());
    return writeBitmap(bitmap, stream, false, 0);
}

} // namespace

ArchiveInfoController::ArchiveInfoController(ArchiveInfo* description, int32_t flags)
    : description(description)
    , flags(flags)
{
    if (description)
        description->incRef();
    auto text = [description](const char* key) {
        return description ? archiveInfoText(description, key) : std::string();
    };
    // Values added with a null listener and tag 0 never reach update(); their texts are only read
    // again in the destructor. The ones added with this object and a tag from 100 up act as soon
    // as they change.
    addValue(new UStringValue(text("FriendlyName").c_str()), nullptr, 0, "FriendlyName");
    addValue(new UStringValue(text("ShortName").c_str()), nullptr, 0, "ShortName");
    addValue(new UStringValue(text("Manufacturer").c_str()), nullptr, 0, "Manufacturer");
    addValue(new UStringValue(), this, kTagGuid, "GUID");
    addValue(new UStringValue(text("Comment").c_str()), nullptr, 0, "Comment");
    addValue(new UStringValue(archiveInfoPathText(description).c_str()), nullptr, 0, "Path");
    addValue(new UStringValue(text("Website").c_str()), nullptr, 0, "Website");
    addValue(new UValue, this, kTagSelectImage, "selectImage");
    addValue(new UValue, this, kTagSelectIcon, "selectIcon");
    // Comes after the values are added, because showGuid() finds its value by name.
    showGuid();
    // The general state is set first and the two exceptions after it, or it would overwrite them.
    // "GUID" stays enabled without kCanEdit too; update() then puts back whatever is typed.
    enableAll((flags & kCanEdit) != 0);
    setEnabledOf("Path", (flags & kPathEditable) != 0);
    setEnabledOf("GUID", true);
}

ArchiveInfoController::~ArchiveInfoController()
{
    // The texts must go back before the reference is dropped below, as that may delete the
    // description. "Path" and "GUID" are not in the list and are not written here.
    if (description && (flags & kCanEdit)) {
        for (const char* key : kArchiveInfoTexts)
            if (auto* value = static_cast<UStringValue*>(UValueContainer::findValue(key)))
                description->setValue(key, value->getString().text());
    }
    if (description)
        description->decRef();
}

void ArchiveInfoController::showGuid()
{
    auto* value = static_cast<UStringValue*>(UValueContainer::findValue("GUID"));
    if (!value || !description)
        return;
    FTypes::String text;
    // The text is taken from the description each time, so whatever was typed is replaced by what
    // is really stored.
    description->getGuidText(text, true);
    value->setText(text.text());
}

bool ArchiveInfoController::checkCondition(const char* condition)
{
    if (!condition)
        return false;
    // The flags are bit masks turned into bool: with flags 3, "extended" tests 3 & 2 and is true.
    // Names not known here are false.
    if (std::strcmp(condition, "extended") == 0)
        return flags & kExtended;
    if (std::strcmp(condition, "canEdit") == 0)
        return flags & kCanEdit;
    if (std::strcmp(condition, "hasWebsite") == 0)
        return description && !archiveInfoText(description, "Website").empty();
    // The condition and the picture resource share one name, so the condition is passed on as the
    // key.
    if (std::strcmp(condition, "archive-image") == 0 || std::strcmp(condition, "archive-icon") == 0)
        return archiveInfoBitmap(description, condition) != nullptr;
    return false;
}

UView* ArchiveInfoController::createView(const char* name, const URect& rect)
{
    if (!name)
        return nullptr;
    const bool icon = std::strcmp(name, "archive-icon") == 0;
    if (!icon && std::strcmp(name, "archive-image") != 0)
        return nullptr;
    UBitmap* bitmap = archiveInfoBitmap(description, name);
    auto* view = new UImage(rect, bitmap);
    // The view is remembered so that choosePicture() can take its size and show a new picture in
    // it.
    if (icon) {
        iconView = view;
    } else {
        imageView = view;
        // Only a read-only image view gets the label; in an editable one a picture may still be
        // chosen. The icon view stays blank.
        if (!bitmap && !(flags & kCanEdit))
            view->addView(new ULabel(FTypes::Rect(0, 0, rect.getWidth(), rect.getHeight()), "[No Image]", 0, 0));
    }
    return view;
}

UView* ArchiveInfoController::createControl(FViewNode* node, CmObject*)
{
    const char* name = node ? node->getName() : nullptr;
    return name ? createView(name, node->getRect()) : nullptr;
}

void ArchiveInfoController::update(CmObject* sender, int32_t message)
{
    auto* value = dynamic_cast<UValue*>(sender);
    // 100 is the lowest tag that update() handles, so the plain text values fall out here along
    // with senders that are not values.
    if (!value || message != kChanged || value->getTag() < 100)
        return;
    switch (value->getTag()) {
    case kTagGuid: {
        if (flags & kCanEdit) {
            FTypes::String typed;
            value->toString(typed);
            std::string text = typed.text();
            const size_t first = text.find_first_not_of(" \t\r\n");
            const size_t last = text.find_last_not_of(" \t\r\n");
            // Cuts blanks at both ends: for " {A} " first is 1 and last is 3, which leaves the
            // three characters "{A}". A text of blanks only has no first character and becomes
            // empty.
            text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
            FUID id;
            if (ArchiveInfo::parseBracedGuid(id, text.c_str()))
                description->setValue("GUID", text.c_str());
        }
        // A text that does not parse is undone.
        showGuid();
        break;
    }
    case kTagSelectImage:
    case kTagSelectIcon:
        // Only a change to a non-zero value opens the file dialog; a change back to 0 does
        // nothing.
        if (value->getValue() != 0)
            choosePicture(value->getTag() == kTagSelectIcon);
        break;
    default:
        break;
    }
}

void ArchiveInfoController::choosePicture(bool icon)
{
    if (!description)
        return;
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::OpenFile;
    request.title = "Select Image...";
    const std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty())
        return;
    const std::string& file = chosen.front();
    auto* bitmap = new UDIBitmap(file.c_str(), 32);
    // A bitmap no larger than 1 x 1 is taken as a failed load. Both sides must be that small, so a
    // picture of 1 x 20 passes.
    if (bitmap->getWidth() <= 1 && bitmap->getHeight() <= 1) {
        bitmap->release();
        // The message shows the file name without its folders: "/a/b/pic.png" gives "pic.png". A
        // text longer than the buffer is cut short.
        const size_t slash = file.find_last_of('/');
        char text[1200];
        std::snprintf(text, sizeof text, "Failed to load image %s!",
                      (slash == std::string::npos ? file : file.substr(slash + 1)).c_str());
        UAlert::show(text);
        return;
    }
    UView* view = icon ? iconView : imageView;
    const int32_t side = icon ? kIconSide : kImageSide;
    // The view's frame sets the largest size; with no view yet it is 16 x 16 for the icon and 128
    // x 128 for the image.
    const int32_t width = view ? view->getFrame().getWidth() : side;
    const int32_t height = view ? view->getFrame().getHeight() : side;
    // One side too large is enough. The whole picture is then drawn into the full frame, so 400 x
    // 100 becomes 128 x 128 and its proportions change. Smaller pictures keep their size.
    if (bitmap->getWidth() > width || bitmap->getHeight() > height) {
        char text[300];
        std::snprintf(text, sizeof text,
                      "Image too big, size will be adjusted to %d x %d. Resizing leads to loss of image quality.\n\n"
                      "Do you want to continue?",
                      width, height);
        // Any answer but 1 cancels, and the description keeps the picture it had.
        if (UAlert::ask(text, "Continue", "Cancel") != 1) {
            bitmap->release();
            return;
        }
        auto* scaled = new UDIBitmap(UPoint(width, height), 24);
        auto* device = new UOffscreen(scaled);
        device->drawBitmapPart(bitmap, FTypes::Rect(0, 0, bitmap->getWidth(), bitmap->getHeight()),
                               FTypes::Rect(0, 0, width, height), 0);
        // The drawing device goes first, then the source picture; from here on bitmap stands for
        // the scaled copy, and the code below treats both cases alike.
        device->release();
        bitmap->release();
        bitmap = scaled;
    }
    // A scaled copy is 24 bits deep, so this concerns pictures kept at their own size. Every pixel
    // becomes opaque, whatever alpha the file had.
    if (bitmap->getDepth() == 32)
        bitmap->setAlpha(255);
    auto* resource = new ArchiveResource;
    resource->setName(icon ? "archive-icon" : "archive-image");
    resource->setBitmap(bitmap);
    description->addResource(resource, true);
    if (auto* image = cmCast<UImage>(view))
        image->setBitmap(bitmap);
    // The reference from creation is dropped last, after the resource and the view have been given
    // the bitmap.
    bitmap->release();
}

UView* ArchiveInfoController::buildView(ArchiveInfo* description, int32_t flags)
{
    UIWizard* wizard = UIWizard::getInstance();
    if (!wizard)
        return nullptr;
    auto* controller = new ArchiveInfoController(description, flags);
    UView* view = wizard->createView("ArchiveInfoDialog", controller, nullptr);
    // The view's controller holds what it needs.
    controller->decRef();
    return view;
}

bool ArchiveInfoController::editArchiveInfo(ArchiveInfo* description, const char* title, int32_t flags)
{
    UView* view = buildView(description, flags);
    if (!view)
        return false;
    return UModalDialog::runView(view, 0, (flags & kCanEdit) != 0, title);
}

bool ArchiveInfoController::showArchiveInfos(CmContainer& descriptions, const char* title, int32_t flags,
                                             ArchiveInfo* selected)
{
    if (descriptions.getCount() == 0)
        return false;
    auto* choice = new UStringListValue;
    auto* panes = new UMultiPane(FTypes::Rect(0, 0, 300, 200), 0);
    // Counts the descriptions listed so far, which is also the position of the next menu entry.
    // Objects of another type are skipped without using up a number.
    int32_t index = 0;
    int32_t selectedIndex = -1;
    CmIterator* it = descriptions.newIterator();
    while (CmObject* item = it ? it->next() : nullptr) {
        auto* description = cmCast<ArchiveInfo>(item);
        if (!description)
            continue;
        // An archive with a path gets its file name added, as in "Strings - strings.dat", so
        // entries with the same short name can be told apart.
        std::string entry = archiveInfoText(description, "ShortName");
        if (FPath* path = description->getPath()) {
            entry += " - ";
            entry += path->getName();
        }
        choice->addString(entry.c_str());
        // Compares the objects themselves, not their names. If the selected one is not in the
        // list, the index stays -1 and no pane is chosen here.
        if (description == selected)
            selectedIndex = index;
        if (UView* view = buildView(description, flags)) {
            view->setName(archiveInfoText(description, "ShortName").c_str());
            panes->addView(view);
        }
        ++index;
    }
    delete it;
    // Panes and menu share this one value, so a choice in the menu switches the pane.
    panes->setValue(choice);
    panes->sizeToFit(0, 0);
    // The tabs divide the width evenly but are never narrower than 20: a width of 400 gives 133
    // for three panes and 20 for thirty.
    if (index > 1)
        panes->setTabWidth(std::max(20, panes->getFrame().getWidth() / index));
    const URect& area = panes->getFrame();
    // The extra 25 hold a gap of 5 and the menu, 20 high, below the panes.
    auto* container = new UView(FTypes::Rect(0, 0, area.getWidth(), area.getHeight() + 25));
    container->addView(panes);
    container->addView(new UOptionMenu(FTypes::Rect(0, area.bottom + 5, area.getWidth(), area.bottom + 25), 0, choice,
                                       nullptr, 0));
    container->sizeToFit(10, 10);
    if (selectedIndex >= 0) {
        choice->setValue(selectedIndex);
        // The value's notice would reach the panes only after the dialog opened.
        panes->setActivePane(selectedIndex);
    }
    const bool answer = UModalDialog::runView(container, 0, false, title);
    // Released only after the dialog has ended, since the panes and the menu work with it until
    // then.
    choice->release();
    return answer;
}

void installArchivePictureCodecs()
{
    // Both directions are set together, so pictures that are read as PNG are also written as PNG.
    ArchiveResource::setPictureDecoder(&archiveInfoDecodePng);
    ArchiveResource::setPictureEncoder(&archiveInfoEncodePng);
}
