#include "framework/gui/app/upathselectorview.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/utranslator.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ufileselector.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"

CM_IMPLEMENT_CLASS(UPathSelectorView, UView)

namespace {

int32_t pathSelectorKind(int32_t flags)
{
    return (flags & UPathSelectorView::kKindMask) == UPathSelectorView::kFileKind ? FPath::kFile : FPath::kFolder;
}

FTypes::String pathSelectorText(const UValue* value)
{
    FTypes::String text;
    if (value)
        value->toString(text);
    return text;
}

bool pathSelectorExists(FPath* candidate, int32_t kind)
{
    if (!gFileSystem || !candidate)
        return false;
    return kind == FPath::kFolder ? gFileSystem->folderExists(candidate) : gFileSystem->fileExists(candidate);
}

} // namespace

UPathSelectorView::UPathSelectorView() = default;

UPathSelectorView::UPathSelectorView(const FTypes::Rect& frame, int32_t flags, FPath* given, const char* label,
                                     const char* buttonTitle, UValue* value)
    : UView(frame)
    , flags(flags)
{
    int32_t kind = pathSelectorKind(flags);
    FPath* start = nullptr;
    if (value) {
        textValue = value;
        textValue->addRef();
        FTypes::String text = pathSelectorText(value);
        start = text.isEmpty() ? new FNPath(kind) : new FNPath(text.text(), kind);
    } else {
        textValue = new UStringValue;
        if (given) {
            start = given;
            start->addRef();
        } else {
            start = new FNPath(kind);
        }
    }
    setPath(start);
    start->release();
    textValue->addDependent(this);

    UScheme* scheme = getScheme();
    int32_t fieldHeight = scheme ? scheme->getMetric(3) : 16;
    int32_t buttonHeight = scheme ? scheme->getMetric(1) : 20;
    int32_t margin = scheme ? scheme->getMetric(0) : 4;
    int32_t w = getWidth();

    int32_t fieldLeft = 0;
    int32_t fieldTop = 0;
    if (label) {
        auto* text = new ULabel(FTypes::Rect(0, 0, 10, fieldHeight), label, ULabel::kLeft, 0);
        text->sizeToFit(0, 0);
        addView(text);
        const FTypes::Rect& f = text->getFrame();
        if (flags & kLabelTop)
            fieldTop = margin / 2 + f.bottom;
        else
            fieldLeft = margin + f.right;
    }
    int32_t fieldRight = w;
    if (buttonTitle && scheme) {
        UView* made = scheme->createControl(0, FTypes::Rect(0, 0, 0, buttonHeight), 0, nullptr, buttonTitle);
        if (made && made->isKindOf("UControl")) {
            browseButton = static_cast<UControl*>(made);
            browseButton->sizeToFit(0, 0);
            int32_t bw = browseButton->getWidth();
            browseButton->setFrame(FTypes::Rect(w - bw, fieldTop, w, fieldTop + browseButton->getHeight()), false);
            browseButton->setTarget(this, kBrowseTag);
            addView(browseButton);
            browseButton->setAttachment(int16_t(kAttachRight));
            browseButton->setEnabled(textValue->isEnabled());
            fieldRight = w - bw - margin;
        } else if (made) {
            made->release();
        }
    }
    int32_t top = fieldTop;
    if (browseButton && fieldHeight < buttonHeight)
        top += (buttonHeight - fieldHeight) / 2;
    auto* field = new UTextEdit(FTypes::Rect(fieldLeft, top, fieldRight, top + fieldHeight),
                                (flags & kPlainEdit) ? 137 : 129, textValue, nullptr, 0);
    field->setJustification(1);
    field->setAttachment(int16_t(kAttachLeft | kAttachRight));
    addView(field);
}

UPathSelectorView::UPathSelectorView(const UPathSelectorView& other)
    : UView(other)
    , flags(other.flags)
    , path(other.path)
    , textValue(other.textValue)
{
    // The copy has no subviews of its own, so no button either.
    if (path)
        path->addRef();
    if (textValue) {
        textValue->addRef();
        textValue->addDependent(this);
    }
    if (other.fileTypes)
        for (int32_t i = 0; i < other.fileTypes->getCount(); i++)
            if (auto* type = cmCast<FFileType>(other.fileTypes->at(i)))
                addFileType(*type);
}

UPathSelectorView::~UPathSelectorView()
{
    if (textValue) {
        textValue->removeDependent(this);
        textValue->release();
        textValue = nullptr;
    }
    if (path)
        path->release();
    path = nullptr;
    if (fileTypes)
        fileTypes->release();
    fileTypes = nullptr;
}

const char* UPathSelectorView::getBrowseText()
{
    return translateLiteral("Browse...");
}

void UPathSelectorView::setPath(FPath* newPath)
{
    if (!newPath)
        return;
    if (newPath != path) {
        newPath->addRef();
        if (path)
            path->release();
        path = newPath;
    }
    updateText();
}

void UPathSelectorView::updateText()
{
    FTypes::String full;
    if (path)
        path->getFullPath(full);
    if (textValue)
        textValue->fromString(full.text());
    changed(1);
}

bool UPathSelectorView::hasPath() const
{
    FTypes::String full;
    return path && path->getFullPath(full) && !full.isEmpty();
}

bool UPathSelectorView::isAcceptable(FPath* candidate) const
{
    if (!(flags & kMustExist))
        return true;
    return pathSelectorExists(candidate, pathSelectorKind(flags));
}

void UPathSelectorView::addFileType(const FFileType& type)
{
    if (!fileTypes) {
        fileTypes = new CmLinkedList;
        fileTypes->ownership = CmContainer::kTakesOver;
    }
    fileTypes->append(new FFileType(type));
}

void UPathSelectorView::setEnabled(bool on)
{
    if (textValue)
        textValue->setEnabled(on);
    if (browseButton)
        browseButton->setEnabled(on);
}

bool UPathSelectorView::isEnabled() const
{
    return textValue && textValue->isEnabled();
}

void UPathSelectorView::applyTypedText()
{
    if (!path || !textValue)
        return;
    FTypes::String text = pathSelectorText(textValue);
    FNPath typed(text.text(), pathSelectorKind(flags));
    if (isAcceptable(&typed)) {
        if (auto* native = cmCast<FNPath>(path))
            native->assign(typed);
        else
            path->setFullPath(text.text(), typed.getKind());
    } else {
        // Refused: the field shows the path it had.
        FTypes::String full;
        path->getFullPath(full);
        textValue->fromString(full.text());
    }
}

void UPathSelectorView::browse()
{
    applyTypedText();
    bool existing = flags & kMustExist;
    int32_t mode = (flags & kFileKind) ? (existing ? UFileSelector::kOpenFile : UFileSelector::kSaveFile)
                                       : (existing ? UFileSelector::kChooseFolder
                                                   : UFileSelector::kChooseOrCreateFolder);
    UFileSelector selector(mode, nullptr, fileTypes, 0, path);
    if (UWindow* window = getWindow())
        selector.setParentWindow(window);
    if (selector.run() <= 0)
        return;
    FPath* chosen = selector.getResult(0);
    if (!chosen || !path)
        return;
    if (auto* native = cmCast<FNPath>(path))
        native->assign(*chosen);
    else {
        FTypes::String full;
        chosen->getFullPath(full);
        path->setFullPath(full.text(), chosen->getKind());
    }
    updateText();
}

void UPathSelectorView::update(CmObject* sender, int32_t message)
{
    if (sender && sender == textValue) {
        if (message == kChanged) {
            if (browseButton)
                browseButton->setEnabled(textValue->isEnabled());
            applyTypedText();
            changed(1);
        }
        return;
    }
    auto* pressed = cmCast<UValue>(sender);
    if (pressed && pressed->getTag() == kBrowseTag) {
        if (pressed->getValue() != 0)
            browse();
        return;
    }
    UView::update(sender, message);
}

void UPathSelectorView::sizeToFit(int32_t marginRight, int32_t marginBottom)
{
    bool held = getFlags() & kNoChildLayout;
    setNoChildLayout(true);
    UView::sizeToFit(marginRight, marginBottom);
    setNoChildLayout(held);
}
