/*
 * Holds a skin description as a tree of nodes and turns those nodes into live objects such as
 * bitmaps, cursors, fonts, window shapes and scripts. A lookup by name finds the node; the object
 * is made at the first request, from a file of the attached file system or from another resource,
 * and then kept on the node for later requests. setFileSystem therefore has to come before
 * anything that reads a file, and without it those steps do nothing or give null. Script
 * compiling, custom view settings, theme bitmaps and presets go through static hooks that stay
 * null until a setter installs them.
 */
#include "framework/gui/description/uidescription.h"

#include "framework/core/iprogresshook.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/udelegatedbitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/views/uanimation.h"
#include "framework/gui/views/ufilmstripanimation.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowshape.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlarchive.h"

#include <cstring>
#include <vector>

uint32_t gDescriptionOptions = kDescriptionDefaultOptions;

// Hooks shared by all descriptions. With no sink loadPresets does nothing, and with no maker a
// theme bitmap shows its source unchanged.
static UIDescription::PresetSink gPresetSink = nullptr;
static UIDescription::ThemeBitmapMaker gThemeBitmapMaker = nullptr;

CM_IMPLEMENT_CLASS(UIDescription, CmObject)

namespace {

// A path of the description's file system: its texts name files from the
// file system's root.
FPath* descriptionFilePath(const char* text)
{
    // "img/a.png" becomes "/img/a.png", "/img/a.png" stays as it is, and null or empty text gives
    // "/". The caller releases the path.
    FTypes::String full(text && *text == '/' ? "" : "/");
    full.append(text ? text : "");
    return new FPath(full.text(), FPath::kFile);
}

} // namespace

UIDescription::UIDescription()
    : root(new FSkinNode)
{
    root->description = this;
}

UIDescription::UIDescription(const UIDescription& other)
    : CmObject(other)
    , root(new FSkinNode)
{
    // A copy starts with an empty tree of its own; the nodes, file system and path of the other
    // description are not taken over.
    root->description = this;
}

UIDescription::~UIDescription()
{
    delete root;
    if (fileSystem)
        fileSystem->release();
    if (path)
        path->release();
}

void UIDescription::setFileSystem(FFileSystem* system, const FPath* source)
{
    // The new system gets its reference before the old one loses its own, so setting the same
    // system again cannot destroy it in between.
    if (system)
        system->addRef();
    if (fileSystem)
        fileSystem->release();
    fileSystem = system;
    if (path)
        path->release();
    // The path is a copy, and after this call it is not null: without a source it is an empty
    // path.
    path = source ? new FPath(*source) : new FPath;
}

FTemplateNode* UIDescription::findTemplate(const char* name) const
{
    FTagNode* node = root->getTemplates()->findChildIndexed(name, 0);
    // The search is made with type 0 and the kind is checked afterwards, so a node of another kind
    // under this name gives null rather than a wrong cast.
    return node && node->getType() == FTemplateNode::kType ? static_cast<FTemplateNode*>(node) : nullptr;
}

bool UIDescription::getColor(const char* name, UColor& out) const
{
    // The search is limited to colour nodes, which is what makes the cast valid. When the name is
    // absent the output keeps its value, so a caller can preset a default.
    auto* node = static_cast<FColorNode*>(root->getScheme()->findChild(name, FColorNode::kType, false));
    if (!node)
        return false;
    out = node->color;
    return true;
}

void UIDescription::setColor(const char* name, const UColor& color)
{
    auto* node = static_cast<FColorNode*>(root->getScheme()->findChild(name, FColorNode::kType, false));
    if (!node) {
        node = new FColorNode;
        node->setName(name);
        root->getScheme()->addChild(node);
    }
    node->color = color;
}

bool UIDescription::getDefine(const char* name, int32_t& out) const
{
    auto* node =
        static_cast<FDefinitionNode*>(root->getDefinitions()->findChild(name, FDefinitionNode::kType, false));
    if (!node)
        return false;
    out = node->value;
    return true;
}

FInfoNode* UIDescription::findInfoNode(const char* name) const
{
    if (!root->peekHeader())
        return nullptr;
    return static_cast<FInfoNode*>(root->peekHeader()->findChild(name, FInfoNode::kType, false));
}

bool UIDescription::getHeaderInfo(const char* name, FTypes::String& out) const
{
    if (!root->peekHeader())
        return false;
    if (FInfoNode* info = findInfoNode(name)) {
        out = info->value;
        return true;
    }
    // An info node wins over a bitmap node of the same name; for the bitmap the answer is its file
    // path, not the image.
    auto* bitmap = static_cast<FBitmapNode*>(root->peekHeader()->findChild(name, FBitmapNode::kType, false));
    if (!bitmap)
        return false;
    out = bitmap->path;
    return true;
}

bool UIDescription::setHeaderInfo(const char* name, const char* value, bool create)
{
    FInfoNode* info = findInfoNode(name);
    if (!info) {
        if (!create)
            return false;
        info = new FInfoNode;
        info->setName(name);
        // getHeader is used here and not peekHeader, because findInfoNode also gives null when
        // there is no header yet.
        root->getHeader()->addChild(info);
    }
    info->value = value ? value : "";
    return true;
}

FScriptNode* UIDescription::findScriptNode(const char* name) const
{
    return static_cast<FScriptNode*>(root->getScripts()->findChild(name, FScriptNode::kType, false));
}

namespace {

UIDescription::ScriptCompiler gDescriptionScriptCompiler = nullptr;
UIDescription::CustomSettingsMaker gDescriptionSettingsMaker = nullptr;

} // namespace

void UIDescription::setScriptCompiler(ScriptCompiler compiler)
{
    gDescriptionScriptCompiler = compiler;
}

CmObject* UIDescription::getScript(const char* name)
{
    FScriptNode* node = name && *name ? findScriptNode(name) : nullptr;
    if (!node)
        return nullptr;
    // Compiled once and kept on the node, so the caller gets no reference of its own. If the
    // compiler gives null, the next request tries again.
    if (!node->compiled && gDescriptionScriptCompiler)
        node->compiled = gDescriptionScriptCompiler(this, node);
    return node->compiled;
}

void UIDescription::setCustomSettingsMaker(CustomSettingsMaker maker)
{
    gDescriptionSettingsMaker = maker;
}

CmObject* UIDescription::getCustomViewSettings(const char* name)
{
    if (!gDescriptionSettingsMaker || !name || !*name)
        return nullptr;
    FTagNode* node = root->getResources()->findChildIndexed(name, FCustomSettingsNode::kType);
    // Unlike getScript nothing is kept: the maker runs on each request and the result carries a
    // reference that the caller releases, as controlClassCustomView does.
    return node ? gDescriptionSettingsMaker(this, node) : nullptr;
}

FBitmapNode* UIDescription::findBitmapNode(const char* name) const
{
    return static_cast<FBitmapNode*>(root->getResources()->findChildIndexed(name, FBitmapNode::kType));
}

FShapeNode* UIDescription::findShapeNode(const char* name) const
{
    return static_cast<FShapeNode*>(root->getResources()->findChildIndexed(name, FShapeNode::kType));
}

bool UIDescription::hasSchemeSection() const
{
    // A scheme section without children counts as none, so an empty one does not make the
    // description appear to bring its own colours.
    for (FTagNode* child : root->children)
        if (child->getType() == FSchemeNode::kType && !child->children.empty())
            return true;
    return false;
}

// Takes over the other description: its nodes move here and the caller's reference to it is
// released at the end, so the caller must not use it afterwards without a further reference.
void UIDescription::merge(UIDescription* other)
{
    if (!other)
        return;
    auto moveAll = [](FTagNode* from, FTagNode* to, bool sorted) {
        std::vector<FTagNode*> moving;
        // The source list is emptied before the nodes get their new parent, so no node stands in
        // two lists and the other tree does not delete it along with itself.
        moving.swap(from->children);
        for (FTagNode* node : moving)
            sorted ? to->addChildSorted(node) : to->addChild(node);
    };
    FSkinNode* theirs = other->root;
    moveAll(theirs->getHeader(), root->getHeader(), false);
    // Templates and resources are inserted in sorted order because they are the sections searched
    // with findChildIndexed; the others are searched with findChild and are simply appended to.
    moveAll(theirs->getTemplates(), root->getTemplates(), true);
    moveAll(theirs->getResources(), root->getResources(), true);
    moveAll(theirs->getScheme(), root->getScheme(), false);
    moveAll(theirs->getDefinitions(), root->getDefinitions(), false);
    other->release();
}

void UIDescription::resolveTemplates()
{
    for (FTagNode* child : root->getTemplates()->children)
        if (child->getType() == FTemplateNode::kType)
            child->resolve();
}

int32_t UIDescription::collectIncludes(std::vector<FPath*>& list) const
{
    if (!root->peekHeader())
        return 0;
    for (FTagNode* child : root->peekHeader()->children) {
        if (child->getType() != FIncludeNode::kType || child->name.isEmpty())
            continue;
        auto* include = static_cast<FIncludeNode*>(child);
        // A condition can drop an include only when a wizard instance exists to evaluate it;
        // without one the include is taken.
        if (!include->condition.isEmpty())
            if (UIWizard* wizard = UIWizard::peekInstance())
                if (!wizard->evaluateCondition(include->condition.text(), nullptr))
                    continue;
        list.push_back(descriptionFilePath(include->getName()));
    }
    // This is the length of the whole list, entries the caller had already put in it included. The
    // caller releases the paths.
    return int32_t(list.size());
}

int32_t UIDescription::collectTranslations(std::vector<FPath*>& list) const
{
    if (!root->peekHeader())
        return 0;
    for (FTagNode* child : root->peekHeader()->children)
        if (child->getType() == FTranslationsNode::kType && !child->name.isEmpty())
            list.push_back(descriptionFilePath(child->getName()));
    return int32_t(list.size());
}

void UIDescription::loadTranslations()
{
    if (!fileSystem || !gTranslator)
        return;
    std::vector<FPath*> paths;
    collectTranslations(paths);
    for (FPath* p : paths) {
        int64_t size = fileSystem->getSize(p);
        // The size is checked before the buffer is made: an empty or unreadable file, or one above
        // the dictionary limit, is skipped and the loop goes on with the next path.
        if (size > 0 && size <= UTranslator::kMaxDictionarySize)
            if (FStream* stream = fileSystem->openRead(p, kFileOpenRead)) {
                std::vector<char> bytes(static_cast<size_t>(size));
                int64_t n = stream->readRaw(bytes.data(), size);
                // Only the bytes actually read are parsed. They are passed with their length,
                // since the buffer has no terminating zero.
                if (n > 0)
                    gTranslator->parseText(bytes.data(), int32_t(n), true);
                fileSystem->closeStream(stream);
            }
        p->release();
    }
}

void UIDescription::setThemeBitmapMaker(ThemeBitmapMaker maker)
{
    gThemeBitmapMaker = maker;
}

void UIDescription::setPresetSink(PresetSink sink)
{
    gPresetSink = sink;
}

void UIDescription::loadPresets()
{
    if (!fileSystem || !gPresetSink)
        return;
    for (FTagNode* child : root->getResources()->children) {
        if (child->getType() != FPresetNode::kType)
            continue;
        auto* node = static_cast<FPresetNode*>(child);
        FPath* p = descriptionFilePath(node->path.text());
        if (FStream* stream = fileSystem->openRead(p, kFileOpenRead)) {
            // The root tag is the node's data followed by "Preset": data "Synth" looks for
            // "SynthPreset", and a node without data looks for plain "Preset".
            FTypes::String rootTag(node->getData() ? node->getData() : "");
            rootTag.append("Preset");
            FAttributes list;
            FXmlArchive archive(stream, false);
            if (archive.read(rootTag.text(), list))
                if (CmObject* preset = list.takeObject("Preset", "CmObject"))
                    gPresetSink(node->getData(), node->getName(), preset, (node->flags & 1) == 0);
            fileSystem->closeStream(stream);
        }
        p->release();
    }
}

void UIDescription::loadSchemeCursors()
{
    if (!fileSystem)
        return;
    // These cursors belong to the scheme section. getCursor searches the resources only, so it
    // does not find them by name.
    for (FTagNode* child : root->getScheme()->children)
        if (child->getType() == FCursorNode::kType)
            loadCursorFile(static_cast<FCursorNode*>(child));
}

void UIDescription::applyScheme(UScheme* scheme)
{
    if (!scheme)
        return;
    for (FTagNode* child : root->getScheme()->children) {
        switch (child->getType()) {
        case FColorNode::kType: {
            auto* node = static_cast<FColorNode*>(child);
            // A colour name the scheme knows sets the indexed colour, and any other non-empty name
            // is kept as a named colour. Sizes and fonts have no such fallback: an unknown name is
            // ignored.
            int32_t index = UScheme::findColorIndex(node->getName());
            if (index >= 0)
                scheme->setColor(index, node->color);
            else if (!node->name.isEmpty())
                scheme->setNamedColor(node->getName(), node->color);
            break;
        }
        case FSizeNode::kType: {
            int32_t index = UScheme::findMetricIndex(child->getName());
            if (index >= 0)
                scheme->setMetric(index, static_cast<FSizeNode*>(child)->value);
            break;
        }
        case FFontNode::kType: {
            int32_t index = UScheme::findFontIndex(child->getName());
            UFont font;
            // The font is written to the scheme only when the node could produce one, so a node
            // that fails leaves the scheme's present font in place.
            if (index >= 0 && static_cast<FFontNode*>(child)->getFont(font))
                scheme->getFont(index) = font;
            break;
        }
        default:
            break;
        }
    }
}

bool UIDescription::fileExists(const char* text) const
{
    // Every missing piece answers false, so callers that test a path here first need no check of
    // their own for a null file system or empty text.
    if (!fileSystem || !text || !*text)
        return false;
    FPath* p = descriptionFilePath(text);
    bool exists = fileSystem->fileExists(p);
    p->release();
    return exists;
}

// The bitmap belongs to its node and comes without a reference for the caller; one who keeps it
// has to add a reference.
UBitmap* UIDescription::getBitmap(const char* name, bool withMask)
{
    if (!name || !*name)
        return nullptr;
    FBitmapNode* node = findBitmapNode(name);
    return node ? getNodeBitmap(node, withMask) : nullptr;
}

UBitmap* UIDescription::getNodeBitmap(FBitmapNode* node, bool withMask)
{
    if (!node)
        return nullptr;
    // What was built first is what later calls get, whatever they pass for withMask. The flag
    // itself is handed on to section nodes only.
    if (node->bitmap)
        return node->bitmap;
    switch (node->getType()) {
    case FFilmStripNode::kType:
        return makeFilmStrip(static_cast<FFilmStripNode*>(node));
    case FDynamicBitmapNode::kType:
        return makeDynamicBitmap(static_cast<FDynamicBitmapNode*>(node));
    case FThemeBitmapNode::kType:
        return makeThemeBitmap(static_cast<FThemeBitmapNode*>(node));
    case FSectionNode::kType:
        return makeSection(static_cast<FSectionNode*>(node), withMask);
    default:
        return loadBitmapFile(node, true);
    }
}

UBitmap* UIDescription::loadBitmapFile(FBitmapNode* node, bool applyMask)
{
    // A successful fileExists also proves that there is a file system, which the lines below use
    // without a check.
    if (!node || node->bitmap || !fileExists(node->path.text()))
        return node ? node->bitmap : nullptr;
    FPath* p = descriptionFilePath(node->path.text());
    if (FStream* stream = fileSystem->openRead(p, kFileOpenRead)) {
        auto* loaded = new UDIBitmap(stream, 32);
        fileSystem->closeStream(stream);
        // A bitmap without pixels that is at most 1 by 1 counts as a failed load and is dropped,
        // so the node stays empty and a later request tries again.
        if (loaded->getPixels() || loaded->getWidth() > 1 || loaded->getHeight() > 1) {
            // An alpha of -1 means the node sets none, so the loaded bitmap keeps its own.
            if (node->alpha != -1)
                loaded->setAlpha(node->alpha);
            if (applyMask && node->mask)
                loaded->setTransparentColor(*node->mask);
            node->setBitmap(loaded);
        } else {
            loaded->release();
        }
    }
    p->release();
    return node->bitmap;
}

// The bitmap a derived node is made from, with a reference for the caller:
// its file when there is one, else the bitmap resource its path names.
UBitmap* UIDescription::makeFromSource(FBitmapNode* node, bool fileWithMask, bool& fromFile)
{
    fromFile = fileExists(node->path.text());
    if (fromFile) {
        // The file is loaded through a temporary node because loadBitmapFile stores its result on
        // the node it is given, and the real node's slot is meant for the derived bitmap.
        auto* plain = new FBitmapNode;
        plain->path = node->path;
        plain->alpha = node->alpha;
        if (node->mask)
            plain->mask = new UColor(*node->mask);
        UBitmap* loaded = loadBitmapFile(plain, fileWithMask);
        // The temporary node holds the bitmap, so the caller's reference has to be added before
        // that node is deleted.
        if (loaded)
            loaded->addRef();
        delete plain;
        return loaded;
    }
    // A node naming itself would recurse for ever.
    if (UISyntax::namesEqual(node->path.text(), node->getName()))
        return nullptr;
    UBitmap* other = getBitmap(node->path.text(), true);
    if (other)
        other->addRef();
    return other;
}

UBitmap* UIDescription::makeFilmStrip(FFilmStripNode* node)
{
    bool fromFile = false;
    UBitmap* source = makeFromSource(node, true, fromFile);
    if (!source)
        return nullptr;
    // The node takes over the new strip. The reference from makeFromSource was only for the time
    // of building and is dropped right after.
    node->setBitmap(
        new UFilmStrip(source, node->framecount, node->framealign, node->interval, node->defaultframe));
    source->release();
    return node->bitmap;
}

UBitmap* UIDescription::makeDynamicBitmap(FDynamicBitmapNode* node)
{
    bool fromFile = false;
    UBitmap* source = makeFromSource(node, true, fromFile);
    if (!source)
        return nullptr;
    node->setBitmap(new UDynamicBitmap(source, uint32_t(node->style), node->center));
    source->release();
    return node->bitmap;
}

UBitmap* UIDescription::makeThemeBitmap(FThemeBitmapNode* node)
{
    // Without the skins layer the node shows its source as it is.
    bool fromFile = false;
    UBitmap* source = makeFromSource(node, true, fromFile);
    if (!source)
        return nullptr;
    // A bitmap loaded from a file is a UDIBitmap already. A named resource may be another kind,
    // such as a film strip, and is refused here.
    if (!fromFile && !cmCast<UDIBitmap>(static_cast<CmObject*>(source))) {
        source->release();
        return nullptr;
    }
    UBitmap* tinted = gThemeBitmapMaker ? gThemeBitmapMaker(source, node->group.text()) : nullptr;
    // The plain source is also shown, through a delegating bitmap, when a maker is installed but
    // gives nothing for this group.
    node->setBitmap(tinted ? tinted : new UDelegatedBitmap(source));
    source->release();
    return node->bitmap;
}

UBitmap* UIDescription::makeSection(FSectionNode* node, bool withMask)
{
    bool fromFile = fileExists(node->path.text());
    UBitmap* result = nullptr;
    if (fromFile) {
        // From a file, the node's alpha, and its mask if asked for, are applied to the whole image
        // before the section is cut, which is why only the other branch sets them on the result.
        UBitmap* source = makeFromSource(node, withMask, fromFile);
        if (source) {
            result = source->createSection(node->rect);
            source->release();
        }
    } else {
        if (UISyntax::namesEqual(node->path.text(), node->getName()))
            return nullptr;
        UBitmap* other = getBitmap(node->path.text(), withMask);
        if (!other)
            return nullptr;
        if (node->isReference()) {
            // A reference section is a UBitmapSection over the other bitmap instead of a piece cut
            // out by createSection, and it returns before the node's own mask and alpha are looked
            // at.
            node->setBitmap(new UBitmapSection(other, node->rect));
            return node->bitmap;
        }
        result = other->createSection(node->rect);
        if (result) {
            if (node->mask)
                result->setTransparentColor(*node->mask);
            if (node->alpha != -1)
                if (auto* dib = cmCast<UDIBitmap>(static_cast<CmObject*>(result)))
                    dib->setAlpha(node->alpha);
        }
    }
    if (result)
        node->setBitmap(result);
    return node->bitmap;
}

UBitmap* UIDescription::getPreviewBitmap()
{
    if (!root->peekHeader())
        return nullptr;
    auto* node =
        static_cast<FBitmapNode*>(root->peekHeader()->findChild("Preview-Bitmap", FBitmapNode::kType, false));
    return node ? getNodeBitmap(node, true) : nullptr;
}

bool UIDescription::detachBitmap(UBitmap* bitmap)
{
    // Only the direct children of the resources are searched, so a bitmap whose node sits inside a
    // collection is not found and gives false.
    for (FTagNode* child : root->getResources()->children)
        if (child->isKindOf(FBitmapNode::kType) && static_cast<FBitmapNode*>(child)->bitmap == bitmap) {
            static_cast<FBitmapNode*>(child)->detachBitmap();
            return true;
        }
    return false;
}

UCursor* UIDescription::getCursor(const char* name)
{
    auto* node = static_cast<FCursorNode*>(root->getResources()->findChildIndexed(name, FCursorNode::kType));
    if (!node) {
        // A name without a cursor node is tried as a built-in cursor. In both cases the caller
        // gets the pointer without a reference.
        UCursor* builtIn = UCursor::get(name);
        if (builtIn)
            builtIn->release(); // the cache keeps its own reference
        return builtIn;
    }
    return loadCursorFile(node);
}

UCursor* UIDescription::loadCursorFile(FCursorNode* node)
{
    if (!node || node->cursor || !fileSystem)
        return node ? node->cursor : nullptr;
    FPath* p = descriptionFilePath(node->path.text());
    if (FStream* stream = fileSystem->openRead(p, kFileOpenRead)) {
        node->cursor = UCursor::newFromStream(stream);
        fileSystem->closeStream(stream);
    }
    p->release();
    return node->cursor;
}

UBitmapCollection* UIDescription::getBitmapCollection(const char* name)
{
    auto* node =
        static_cast<FCollectionNode*>(root->getResources()->findChildIndexed(name, FCollectionNode::kType));
    if (!node)
        return nullptr;
    // The collection is created with the first bitmap that loads, so if none does the result is
    // null and the next request tries again. Bitmaps that fail are left out, which shifts the
    // positions of those after them.
    if (!node->collection)
        for (FTagNode* child : node->children) {
            if (!child->isKindOf(FBitmapNode::kType))
                continue;
            UBitmap* b = getNodeBitmap(static_cast<FBitmapNode*>(child), true);
            if (!b)
                continue;
            // The node keeps its own reference to the bitmap; this one is for the collection.
            b->addRef();
            if (!node->collection)
                node->collection = new UBitmapCollection(b);
            else
                node->collection->appendBitmap(b);
        }
    return node->collection;
}

UComplexWindowShape* UIDescription::getWindowShape(const char* name)
{
    FShapeNode* node = findShapeNode(name);
    if (!node)
        return nullptr;
    if (!node->shape && !node->children.empty()) {
        // The shape is made before its areas are checked, so if every area is skipped the result
        // is an empty shape rather than null, and it is kept.
        node->shape = new UComplexWindowShape;
        for (FTagNode* child : node->children) {
            if (child->getType() != FAreaNode::kType)
                continue;
            auto* area = static_cast<FAreaNode*>(child);
            FBitmapNode* bitmapNode = findBitmapNode(area->bitmapName.text());
            // The mask is the colour that the window shape is derived from, so an area whose
            // bitmap has none cannot contribute.
            if (!bitmapNode || !bitmapNode->mask)
                continue;
            UBitmap* b = getNodeBitmap(bitmapNode, false);
            if (!b)
                continue;
            FTypes::Point offset(area->offset.x, area->offset.y);
            node->shape->addArea(new UWindowShape(b, *bitmapNode->mask), int16_t(area->attach), &offset);
        }
    }
    return node->shape;
}

UBitmapFont* UIDescription::getBitmapFont(const char* name)
{
    auto* node = static_cast<FBitmapFontNode*>(root->getResources()->findChild(name, FBitmapFontNode::kType, false));
    if (!node)
        return nullptr;
    if (!node->font) {
        UBitmap* b = getBitmap(node->bitmapName.text(), true);
        if (!b)
            return nullptr;
        // The font is made only once its bitmap is there; a missing bitmap leaves the node
        // untouched and the next request tries again. Widths and the fallback font are set in the
        // same step, so a later call returns the font complete.
        node->font = new UBitmapFont(b, node->chars.text(), node->columns, node->givenwidth);
        node->parseCharWidths(node->font);
        delete node->fallbackFont;
        node->fallbackFont = node->makeFallbackFont();
        if (node->fallbackFont)
            node->font->setFont(*node->fallbackFont);
    }
    return node->font;
}

UAnimation* UIDescription::createAnimation(const char* name, CmObject* view, UBitmap* animated)
{
    auto* node =
        static_cast<FAnimationNode*>(root->getResources()->findChildIndexed(name, FAnimationNode::kType));
    if (node && node->getBitmapName()) {
        UBitmap* b = getBitmap(node->getBitmapName(), true);
        if (auto* strip = cmCast<UFilmStrip>(static_cast<CmObject*>(b))) {
            auto* animation = new UFilmStripAnimation(view, strip);
            // The low byte of the flags comes from the node's mode and the high byte stays: flags
            // 0x1203 with mode 0x05 give 0x1205.
            animation->setFlags(uint16_t((animation->getFlags() & 0xFF00) | (node->mode & 0xFF)));
            return animation;
        }
    }
    // Reached when no node has the name, the node names no bitmap, or that bitmap is missing or
    // not a film strip; the name is then left to UAnimation.
    return UAnimation::create(name, view, animated);
}

void UIDescription::loadAllResources()
{
    // Temporary bitmaps are collected and dropped only after the loop, because sections, film
    // strips or collections further on may still be built from them. A later request for such a
    // node builds its bitmap again.
    std::vector<FBitmapNode*> temporary;
    for (FTagNode* child : root->getResources()->children) {
        if (child->isKindOf(FBitmapNode::kType)) {
            auto* node = static_cast<FBitmapNode*>(child);
            getNodeBitmap(node, true);
            if (node->isTemporary())
                temporary.push_back(node);
        } else if (child->getType() == FCursorNode::kType) {
            loadCursorFile(static_cast<FCursorNode*>(child));
        } else if (child->getType() == FBitmapFontNode::kType) {
            getBitmapFont(child->getName());
        } else if (child->getType() == FCollectionNode::kType) {
            getBitmapCollection(child->getName());
        }
    }
    for (FBitmapNode* node : temporary)
        node->setBitmap(nullptr);
    // The preview bitmap stands in the header, so the loop over the resources does not reach it.
    getPreviewBitmap();
}
