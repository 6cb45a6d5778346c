#pragma once
#include "framework/files/fmemorystream.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiparser.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uscheme.h"

#include <gtest/gtest.h>

#include <string>

// A text of the tree: per node its tag and every attribute it writes, the
// children indented below it. Two trees with the same text hold the same
// nodes with the same fields (as far as attributes carry them).
inline void descriptionDump(const FTagNode* node, std::string& out, int depth = 0)
{
    out.append(size_t(depth) * 2, ' ');
    const char* tag = FTagNode::getTagName(node->getType());
    out += tag ? tag : "?";
    UIAttributes list;
    node->writeAttributes(list);
    for (const UIAttributes::Pair& p : list.pairs)
        if (!p.value.isEmpty())
            out += std::string(" ") + p.name.text() + "=" + p.value.text();
    if (node->getText() && *node->getText())
        out += std::string(" text=") + node->getText();
    out += "\n";
    for (const FTagNode* child : node->children)
        descriptionDump(child, out, depth + 1);
}

inline std::string descriptionDump(UIDescription* description)
{
    std::string out;
    descriptionDump(description->getRoot(), out);
    return out;
}

// Reads a text as the skin reader does, with the wizard as its context.
struct DescriptionRead
{
    DescriptionRead(const std::string& text, UIWizard* context = nullptr, bool finish = true)
    {
        UIParser parser(text.data(), int32_t(text.size()));
        ok = parser.parse(context);
        error = parser.getErrorText();
        FTypes::String line;
        parser.getErrorLine(line);
        errorLine = line.text();
        if (ok)
            description = parser.takeDescription(finish);
    }
    ~DescriptionRead()
    {
        if (description)
            description->release();
    }
    DescriptionRead(const DescriptionRead&) = delete;
    DescriptionRead& operator=(const DescriptionRead&) = delete;

    FTagNode* templates() const { return description->getRoot()->getTemplates(); }
    FTagNode* resources() const { return description->getRoot()->getResources(); }

    bool ok = false;
    std::string error;
    std::string errorLine;
    UIDescription* description = nullptr;
};

// The global builder is made fresh for a test and goes with it.
class DescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UIWizard::destroyInstance();
        gDescriptionOptions = kDescriptionDefaultOptions;
        UScheme::setApplicationScheme(nullptr);
    }
    void TearDown() override
    {
        UIWizard::destroyInstance();
        gDescriptionOptions = kDescriptionDefaultOptions;
        UScheme::setApplicationScheme(nullptr);
    }
};
