/*
 * Turns the element, text and comment callbacks of the XML parser into a tree of description
 * nodes. An element with content is read by calling parse again from its start callback, so
 * section and insertion can be saved in local variables and restored once the element ends. From
 * the section and the tag type, place decides which parent receives a node, or deletes a node that
 * serves only as a marker. The description belongs to the parser until takeDescription hands it
 * over; after that, endElement and comment leave it alone.
 */
#include "framework/gui/description/uiparser.h"

#include "framework/base/cmarray.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uscheme.h"

#include <vector>

namespace {

UIAttributes parserAttributes(CmArray* attributes)
{
    // A null array yields an empty list, and members that are not FXmlAttribute are passed over.
    UIAttributes list;
    for (int32_t i = 0; attributes && i < attributes->getCount(); ++i)
        if (auto* a = cmCast<FXmlAttribute>(attributes->at(i)))
            list.pairs.push_back({ FString(a->getName()), FString(a->getValue()) });
    return list;
}

} // namespace

UIParser::UIParser(const char* text, int32_t length)
    : FXmlParser(nullptr)
    , description(new UIDescription)
{
    auto* stream = new FMemoryStream;
    if (text && length > 0)
        stream->writeRaw(text, length);
    // Writing leaves the position at the end, so the stream goes back to its start before the
    // parser reads it.
    stream->rewind();
    setStream(stream);
    stream->release();
    if (gDescriptionOptions & kDescriptionKeepComments)
        setOptions(getOptions() | kDeliverComments);
}

UIParser::UIParser(FStream* stream, FFileSystem* system)
    : FXmlParser(stream)
    , description(new UIDescription)
{
    if (system)
        description->setFileSystem(system, nullptr);
    if (gDescriptionOptions & kDescriptionKeepComments)
        setOptions(getOptions() | kDeliverComments);
}

UIParser::~UIParser()
{
    // Only a description that nobody took is still owned here.
    if (description)
        description->release();
}

UIDescription* UIParser::takeDescription(bool finish)
{
    UIDescription* taken = description;
    // Clearing the member passes ownership to the caller and keeps the destructor from releasing
    // the description.
    description = nullptr;
    if (taken && finish)
        taken->resolveTemplates();
    return taken;
}

FTagNode* UIParser::createNode(const char* tag, CmArray* attributes)
{
    FTagNode* node = FTagNode::createTagNode(FTagNode::findTag(tag));
    if (node)
        node->readAttributes(parserAttributes(attributes));
    return node;
}

bool UIParser::fail()
{
    // The false result travels up through the nested readContent calls and ends the reading.
    error = kErrorUnknownTag;
    return false;
}

bool UIParser::skipContent(bool isEmpty, void* userData)
{
    if (isEmpty)
        return true;
    // While the flag is set, readElement makes no nodes but still parses down through the nested
    // elements, so the reading resumes behind the skipped element's end.
    bool was = skipping;
    skipping = true;
    bool ok = parse(userData);
    skipping = was;
    return ok;
}

bool UIParser::readContent(bool isEmpty, void* userData)
{
    return isEmpty || parse(userData);
}

bool UIParser::startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData)
{
    // Every nested element is a nested parse: hostile depth must not exhaust the stack.
    if (nesting >= kMaxNesting) {
        // With the limit at 200, an element on level 201 is refused. Skipped elements count too,
        // since they are parsed by the same recursion.
        error = kErrorMalformed;
        return false;
    }
    ++nesting;
    bool ok = readElement(name, attributes, isEmpty, userData);
    --nesting;
    return ok;
}

bool UIParser::readElement(const char* name, CmArray* attributes, bool isEmpty, void* userData)
{
    if (skipping)
        return readContent(isEmpty, userData);
    int32_t type = FTagNode::findTag(name);
    FTagNode* node = FTagNode::createTagNode(type);
    if (!node)
        return skipContent(isEmpty, userData);
    node->readAttributes(parserAttributes(attributes));
    node->line = getLine() + 1;
    // A node that lacks what its type needs is dropped together with its content, and the reading
    // goes on behind it.
    if (!node->isValid()) {
        delete node;
        return skipContent(isEmpty, userData);
    }
    // Both values hold for this element's content only. Restoring them lets the next sibling see
    // the state its parent set up, whatever place changed.
    Section savedSection = section;
    FTagNode* savedInsertion = insertion;
    bool ok = place(node, type, isEmpty, userData);
    section = savedSection;
    insertion = savedInsertion;
    return ok;
}

// Places a fresh node by the current section and reads its content.
bool UIParser::place(FTagNode* node, int32_t type, bool isEmpty, void* userData)
{
    FSkinNode* root = description->getRoot();
    // The node becomes the insertion point before its content is read, so that nested elements and
    // script text can attach to it.
    auto keep = [&](FTagNode* target, bool sorted) {
        sorted ? target->addChildSorted(node) : target->addChild(node);
        insertion = node;
        return readContent(isEmpty, userData);
    };
    // In the header, scheme and scripts sections a variant falls through to the switch and is
    // refused as misplaced; in templates it meets the same test as the other tags there.
    if (type == FVariantNode::kType && section != kTemplates && section != kHeader && section != kScheme
        && section != kScripts) {
        // A conditional block: its content stands in its place, or is skipped.
        auto* wizard = static_cast<UIWizard*>(userData);
        // The condition is the node's name, so it has to be evaluated before the node is deleted.
        bool holds = !wizard || wizard->evaluateCondition(node->getName(), nullptr);
        delete node;
        return holds ? readContent(isEmpty, userData) : skipContent(isEmpty, userData);
    }
    switch (section) {
    case kNone:
        switch (type) {
        // These two tags only wrap others. The section stays kNone, so a template inside them
        // still reaches the FTemplateNode case below.
        case FSkinNode::kType:
        case FTemplatesNode::kType:
            delete node;
            insertion = nullptr;
            return readContent(isEmpty, userData);
        case FHeaderNode::kType:
        case FResourcesNode::kType:
        case FSchemeNode::kType:
        case FScriptsNode::kType:
        case FDefinitionsNode::kType:
            delete node;
            insertion = nullptr;
            section = type == FHeaderNode::kType      ? kHeader
                      : type == FResourcesNode::kType ? kResources
                      : type == FSchemeNode::kType    ? kScheme
                      : type == FScriptsNode::kType   ? kScripts
                                                      : kDefinitions;
            // The root's section exists from here on, also when left empty.
            if (type == FHeaderNode::kType)
                root->getHeader();
            else if (type == FResourcesNode::kType)
                root->getResources();
            else if (type == FSchemeNode::kType)
                root->getScheme();
            else if (type == FScriptsNode::kType)
                root->getScripts();
            else
                root->getDefinitions();
            return readContent(isEmpty, userData);
        case FCustomSettingsNode::kType:
            // Custom settings may stand outside a resources element. They are filed under the
            // resources all the same, and the section changes so that their items are accepted.
            section = kResources;
            return keep(root->getResources(), true);
        case FTemplateNode::kType:
            section = kTemplates;
            return keep(root->getTemplates(), true);
        default:
            break;
        }
        break;
    case kHeader:
        if (type == FInfoNode::kType || type == FIncludeNode::kType || type == FBitmapNode::kType
            || type == FTranslationsNode::kType)
            return keep(root->getHeader(), false);
        break;
    case kResources:
        switch (type) {
        case FBitmapNode::kType:
        case FFilmStripNode::kType:
        case FDynamicBitmapNode::kType:
        case FThemeBitmapNode::kType:
        case FSectionNode::kType:
            // Inside another resource node the element becomes that node's child, unsorted.
            // Directly under the section insertion is null, and the element is sorted into the
            // section's list.
            return insertion ? keep(insertion, false) : keep(root->getResources(), true);
        case FCollectionNode::kType:
        case FCursorNode::kType:
        case FAnimationNode::kType:
        case FBitmapFontNode::kType:
        case FShapeNode::kType:
        case FPresetNode::kType:
        case FCustomSettingsNode::kType:
            return keep(root->getResources(), true);
        case FAreaNode::kType:
            // An area that does not stand directly in a shape is dropped without an error, and its
            // content is read as if it stood in the section itself.
            if (insertion && insertion->getType() == FShapeNode::kType)
                return keep(insertion, false);
            delete node;
            insertion = nullptr;
            return readContent(isEmpty, userData);
        case FCustomItemNode::kType:
        case FCustomGroupNode::kType:
            if (insertion && insertion->getType() == FCustomSettingsNode::kType)
                return keep(insertion, false);
            delete node;
            insertion = nullptr;
            return readContent(isEmpty, userData);
        default:
            break;
        }
        break;
    case kScheme:
        if (type == FCursorNode::kType || type == FColorNode::kType || type == FSizeNode::kType
            || type == FFontNode::kType)
            return keep(root->getScheme(), false);
        break;
    case kTemplates:
        // The test relies on the order of the type numbers: only types above FFrameNode's are
        // taken into a template, so a new node type must be numbered with this in mind.
        if (type > FFrameNode::kType && insertion)
            return keep(insertion, false);
        break;
    case kScripts:
        if (type == FScriptNode::kType)
            return keep(root->getScripts(), false);
        break;
    case kDefinitions:
        if (type == FDefinitionNode::kType)
            return keep(root->getDefinitions(), false);
        break;
    }
    // The tag is not allowed in this section. The node was not attached to a parent, so it is
    // deleted here before the reading fails.
    delete node;
    return fail();
}

// The tests go by section and not by tag, so the end of a child element triggers them too. The
// scheme and the translations can therefore be applied several times while their section is being
// read.
bool UIParser::endElement(const char* /*name*/, void* /*userData*/)
{
    if (skipping || !description)
        return true;
    if (section == kScheme && description->hasSchemeSection())
        if (UScheme* scheme = UScheme::getApplicationScheme())
            description->applyScheme(scheme);
    if (section == kHeader)
        description->loadTranslations();
    return true;
}

void UIParser::characters(const char* data, int32_t length, void* /*userData*/)
{
    // Text is kept only inside a script node; between other elements it is ignored.
    if (skipping || length <= 0 || !insertion || insertion->getType() != FScriptNode::kType)
        return;
    // The buffer is sized for the raw text plus a zero, since an entity decodes to fewer
    // characters than it takes: an ampersand entity goes from five to one.
    std::vector<char> decoded(size_t(length) + 1, 0);
    FXmlTextRecord record;
    record.options = FXmlTextRecord::kDecodeEntities;
    record.output = decoded.data();
    int32_t n = normalizeText(record, data, length);
    static_cast<FScriptNode*>(insertion)->appendText(decoded.data(), n);
}

void UIParser::comment(const char* text, void* /*userData*/, int32_t isLast)
{
    if (!description)
        return;
    // A long comment can arrive in pieces. They are appended to the node made for the first piece
    // until one is marked as the last.
    if (pendingComment) {
        pendingComment->appendName(text);
        if (isLast)
            pendingComment = nullptr;
        return;
    }
    FSkinNode* root = description->getRoot();
    // The comment goes under the node being filled. Without one it goes to the resources or scheme
    // node, and for the other sections to the root.
    FTagNode* target = insertion ? insertion
                       : section == kResources ? root->getResources()
                       : section == kScheme    ? root->getScheme()
                                               : root;
    auto* node = new FCommentNode(text);
    target->addChild(node);
    if (!isLast)
        pendingComment = node;
}
