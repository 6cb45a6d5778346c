// Skins whose loops and template references multiply: a build stops at its
// limit with an error that names the template and the line, and a skin of
// ordinary size is not touched by it.
#include "description_builder_support.h"

#include <string>

namespace {

using DescriptionBuildLimit = DescriptionTest;

struct RunawayCase
{
    const char* name;
    std::string text;
    const char* templateName; // the template whose node passes the limit
    int32_t line;             // the line of that node; 0: any
};

std::string templateChain(int32_t templates, int32_t references)
{
    std::string text = "<skin><templates>\n";
    for (int32_t t = 0; t < templates; ++t) {
        text += "<template name=\"t" + std::to_string(t) + "\">";
        for (int32_t r = 0; r < references; ++r)
            text += t + 1 < templates ? "<view name=\"t" + std::to_string(t + 1) + "\"/>" : "<view/>";
        text += "</template>\n";
    }
    return text + "</templates></skin>";
}

std::string nestedLoops(int32_t depth, const char* range)
{
    std::string text = "<skin><templates>\n<template name=\"t0\">\n";
    for (int32_t i = 0; i < depth; ++i)
        text += "<for variable=\"v" + std::to_string(i) + "\" range=\"" + range + "\">";
    text += "<view/>";
    for (int32_t i = 0; i < depth; ++i)
        text += "</for>";
    return text + "\n</template></templates></skin>";
}

class RunawaySkins : public ::testing::TestWithParam<RunawayCase>
{
protected:
    void SetUp() override { UIWizard::destroyInstance(); }
    void TearDown() override { UIWizard::destroyInstance(); }
};

TEST_P(RunawaySkins, StopAtTheLimitAndNameTheTemplateAndLine)
{
    const RunawayCase& c = GetParam();
    UIWizard* wizard = builderLoad(c.text);
    BuilderController controller;
    UView* view = wizard->createView("t0", &controller, nullptr);
    EXPECT_EQ(view, nullptr);
    if (view)
        view->release();
    EXPECT_TRUE(wizard->wasBuildStopped());
    const std::string error = wizard->getErrorText();
    EXPECT_NE(error.find(std::string("\"") + c.templateName + "\""), std::string::npos) << error;
    if (c.line > 0) {
        EXPECT_NE(error.find("line " + std::to_string(c.line)), std::string::npos) << error;
        EXPECT_EQ(std::string(wizard->getErrorContext()), "Line " + std::to_string(c.line));
    }
    // The next build starts with the whole budget again.
    builderLoad("<skin><templates><template name=\"small\"><view/></template></templates></skin>");
    UView* small = wizard->createView("small", &controller, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getSubviewCount(), 1);
    EXPECT_FALSE(wizard->wasBuildStopped());
    small->release();
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RunawaySkins,
    ::testing::Values(
        RunawayCase { "OneLoopOverTheWholeRange",
                      "<skin><templates>\n<template name=\"t0\">\n<for variable=\"i\" range=\"0,2147483647\">"
                      "<view/></for>\n</template></templates></skin>",
                      "t0", 3 },
        RunawayCase { "OneLoopDownOverTheWholeRange",
                      "<skin><templates>\n<template name=\"t0\">\n\n<for variable=\"i\" range=\"2147483647,-2147483648\" "
                      "condition=\"never\" style=\"failskip\"></for>\n</template></templates></skin>",
                      "t0", 4 },
        RunawayCase { "TenTemplatesNamingTheNextTenTimes", templateChain(10, 10), "t9", 11 },
        RunawayCase { "NestedLoopsOfTwo", nestedLoops(190, "0,1"), "t0", 3 },
        RunawayCase { "ThreeNestedLoopsOfTenThousand", nestedLoops(3, "1,10000"), "t0", 3 }),
    [](const ::testing::TestParamInfo<RunawayCase>& i) { return std::string(i.param.name); });

// A loop and a chain of templates of a size real skins have build whole.
TEST_F(DescriptionBuildLimit, SkinsOfOrdinarySizeBuildWhole)
{
    UIWizard* wizard = builderLoad(nestedLoops(2, "0,99"));
    BuilderController controller;
    UView* view = wizard->createView("t0", &controller, nullptr);
    ASSERT_NE(view, nullptr) << wizard->getErrorText();
    EXPECT_EQ(view->getSubviewCount(), 100 * 100);
    EXPECT_FALSE(wizard->wasBuildStopped());
    view->release();

    wizard = builderLoad(templateChain(4, 10));
    view = wizard->createView("t0", &controller, nullptr);
    ASSERT_NE(view, nullptr) << wizard->getErrorText();
    EXPECT_EQ(view->getSubviewCount(), 10);
    view->release();
}

// A stopped build into a target leaves the target without the views made up
// to the limit.
TEST_F(DescriptionBuildLimit, AStoppedBuildIntoATargetLeavesItEmpty)
{
    UIWizard* wizard = builderLoad(nestedLoops(1, "0,2147483647"));
    BuilderController controller;
    auto* target = new UView(URect(0, 0, 10, 10));
    target->addView(new UView(URect(0, 0, 1, 1), "old"));
    EXPECT_EQ(wizard->createView("t0", &controller, target), nullptr);
    EXPECT_EQ(target->getSubviewCount(), 0);
    target->release();
}

} // namespace
