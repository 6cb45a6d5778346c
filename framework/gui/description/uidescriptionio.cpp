#include "framework/core/iprogresshook.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uidescription.h"
#include "framework/xml/fxmlwriter.h"

#include <vector>

namespace {

// A record holds at most this many levels; deeper streams are damaged ones.
constexpr int32_t kMaxRecordDepth = 200;

void ioWriteNode(FXmlWriter& writer, const FTagNode* node)
{
    if (node->getType() == FCommentNode::kType) {
        writer.writeComment(node->getName());
        return;
    }
    UIAttributes list;
    node->writeAttributes(list);
    if (node->isKindOf(FViewNode::kType))
        for (UIAttributes::Pair& p : list.pairs)
            if (UISyntax::namesEqual(p.name.text(), "title") || UISyntax::namesEqual(p.name.text(), "tip"))
                p.value = UISyntax::untranslateText(p.value.text());
    std::vector<const char*> names;
    std::vector<const char*> values;
    for (const UIAttributes::Pair& p : list.pairs)
        if (!p.value.isEmpty()) {
            names.push_back(p.name.text());
            values.push_back(p.value.text());
        }
    const char* tag = FTagNode::getTagName(node->getType());
    const char* text = node->getText();
    bool isEmpty = node->children.empty() && !text;
    writer.startElement(tag, int32_t(names.size()), names.data(), values.data(), isEmpty);
    if (isEmpty)
        return;
    if (text && *text)
        writer.writeText(text, 1);
    for (const FTagNode* child : node->children)
        ioWriteNode(writer, child);
    writer.endElement(tag);
}

FTagNode* ioReadRecord(FStream& stream, int32_t depth)
{
    int32_t marker = 0;
    int32_t type = 0;
    if (depth > kMaxRecordDepth || !stream.readInt32(marker) || marker != UIDescription::kNodeMarker
        || !stream.readInt32(type))
        return nullptr;
    FTagNode* node = FTagNode::createTagNode(type);
    if (!node)
        return nullptr;
    int32_t count = 0;
    if (!node->read(stream) || !stream.readInt32(count) || count < 0) {
        delete node;
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        FTagNode* child = ioReadRecord(stream, depth + 1);
        if (!child)
            break;
        node->addChild(child);
    }
    if (node->getChildCount() != count) {
        delete node;
        return nullptr;
    }
    return node;
}

} // namespace

bool UIDescription::saveXml(FPath* target, IProgressHook* hook)
{
    FStream* stream = gFileSystem ? gFileSystem->openWrite(target, kFileOpenWrite) : nullptr;
    if (!stream)
        return false;
    bool ok = writeXml(stream, hook);
    gFileSystem->closeStream(stream);
    return ok;
}

bool UIDescription::writeXml(FStream* stream, IProgressHook* hook)
{
    FXmlWriter writer(stream, FXmlWriter::kEscapeValues);
    bool cancel = false;
    if (hook) {
        hook->setCancelFlag(&cancel);
        hook->begin();
        hook->setMin(0);
        hook->setMax(1);
    }
    for (const FTagNode* child : root->children) {
        if (child->getType() == FTemplatesNode::kType) {
            for (const FTagNode* node : child->children) {
                ioWriteNode(writer, node);
                stream->writeInt8('\r');
            }
        } else {
            ioWriteNode(writer, child);
        }
        stream->writeInt8('\r');
    }
    if (hook) {
        hook->addValue(1);
        hook->end();
    }
    return true;
}

void UIDescription::writeNodeElement(const FTagNode* node, FTypes::String& out)
{
    UIAttributes list;
    node->writeAttributes(list);
    out.append('<');
    out.append(FTagNode::getTagName(node->getType()));
    for (const UIAttributes::Pair& p : list.pairs)
        if (!p.value.isEmpty()) {
            out.append(' ');
            out.append(p.name);
            out.append("=\"");
            out.append(p.value);
            out.append('"');
        }
    out.append("/>");
}

bool UIDescription::writeNodeRecord(FStream& stream, const FTagNode* node)
{
    if (!stream.writeInt32(kNodeMarker) || !stream.writeInt32(node->getType()) || !node->write(stream)
        || !stream.writeInt32(node->getChildCount()))
        return false;
    for (const FTagNode* child : node->children)
        if (!writeNodeRecord(stream, child))
            return false;
    return true;
}

FTagNode* UIDescription::readNodeRecord(FStream& stream)
{
    return ioReadRecord(stream, 0);
}
