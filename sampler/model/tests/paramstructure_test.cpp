/*
 * Checks how an XML parameter structure is loaded and walked, both directly and through the class
 * offered to hosts. Text goes through a memory stream into a VSTParamStructure, whose build then
 * calls a builder for the groups and parameters it meets, passing the value returned for a group
 * on to what lies inside it. ParamStructureRecorder uses that value as indentation and turns the
 * walk into text lines, so a test can compare a whole walk with one list. The last tests write
 * files to a temporary folder and load them from a bundle or from beside another file. A load must
 * succeed before build delivers anything.
 */
#include "framework/core/fhostclasses.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "platform/bundle/image.h"
#include "sampler/model/hostparamstructure.h"
#include "sampler/model/vstparamstructure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <deque>
#include <string>
#include <vector>

namespace {

// Records what a walk hands over: one line per parameter, group and warning.
class ParamStructureRecorder : public IVSTParamBuilder
{
public:
    // The context is read as a C string, the indentation of the line, so a walk that reaches this
    // builder must start with a real string and not null.
    void addParam(VSTXmlNodes::Param* param, int32_t id, VSTXmlNodes::ValueType* type, void* context) override
    {
        lines.push_back(std::string(static_cast<const char*>(context)) + "param " + param->name + " "
                        + std::to_string(id) + (type ? " type " + type->name : ""));
        // Keeps the node itself so a test can ask for attributes later. The recorder takes no
        // ownership, so these pointers are for use while the structure lives.
        params.push_back(param);
    }
    // Returns the context for the group's contents: the group's own indentation plus two spaces. A
    // parameter one group deep is therefore recorded as "  param p 18".
    void* addGroup(VSTXmlNodes::Group* group, VSTXmlNodes::Template* templ, void* context) override
    {
        lines.push_back(std::string(static_cast<const char*>(context)) + "group " + group->name
                        + (templ ? " template " + templ->name : ""));
        contexts.push_back(std::string(static_cast<const char*>(context)) + "  ");
        return const_cast<char*>(contexts.back().c_str());
    }
    void warning(const char* text) override { warnings.push_back(text); }

    std::vector<std::string> lines;
    std::vector<std::string> warnings;
    std::vector<VSTXmlNodes::Param*> params;

private:
    // The walk holds raw pointers into these strings. Adding at the end of a deque leaves existing
    // elements in place, whereas a growing vector would move short strings and leave the pointers
    // dangling.
    std::deque<std::string> contexts;
};

// Loads from text in memory and returns what load answers. The stream is reference counted, so it
// is let go with release and not delete, whether or not the load worked.
bool paramStructureLoad(VSTParamStructure& s, const std::string& text)
{
    FMemoryStream* stream = new FMemoryStream(const_cast<char*>(text.data()), int32_t(text.size()));
    bool ok = s.load(stream);
    stream->release();
    return ok;
}

// Loads, walks and returns the recorded lines. Only strings leave this function, because the
// structure and its nodes end with it; a test that needs the nodes has to keep its own structure.
std::vector<std::string> paramStructureWalk(const std::string& text, std::vector<std::string>* warnings = nullptr)
{
    VSTParamStructure s;
    EXPECT_TRUE(paramStructureLoad(s, text)) << s.getErrorText();
    ParamStructureRecorder r;
    // A writable array, since build takes the context as a plain void pointer and a string literal
    // is const.
    char top[] = "";
    EXPECT_TRUE(s.build(&r, top));
    if (warnings) *warnings = r.warnings;
    return r.lines;
}

} // namespace

// With base=16, other becomes 32, so base+2 gives 18 and other+1 gives 33. An unknown name counts
// as 0 without a warning, and so does base once the walk has left the group that defines it.
TEST(ParamStructure, IdsEvaluateOverTheVariablesOfEnclosingGroups)
{
    std::vector<std::string> warnings;
    auto lines = paramStructureWalk("<VSTParametersStructure>"
                                    "<Group name=\"g\" values=\"base=16; other = base*2\">"
                                    "<Param name=\"p\" id=\"base+2\"/>"
                                    "<Param name=\"q\" id=\"other+1\"/>"
                                    "<Param name=\"n\" id=\"7\"/>"
                                    "<Param name=\"u\" id=\"missing\"/>"
                                    "</Group>"
                                    "<Param name=\"outside\" id=\"base\"/>"
                                    "</VSTParametersStructure>",
                                    &warnings);
    std::vector<std::string> expected
        = { "group g", "  param p 18", "  param q 33", "  param n 7", "  param u 0", "param outside 0" };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(warnings.empty());
}

// Each variable is defined by the other, so evaluation has to notice the circle instead of
// following it for ever. The result is 0 with a single warning, which names the variable the id
// asked for. Definitions are separated by a comma here and by a semicolon in the test above.
TEST(ParamStructure, RecursiveVariablesWarnAndGiveZero)
{
    std::vector<std::string> warnings;
    auto lines = paramStructureWalk("<VSTParametersStructure><Group name=\"g\" values=\"a=b,b=a\">"
                                    "<Param name=\"p\" id=\"a\"/></Group></VSTParametersStructure>",
                                    &warnings);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "  param p 0");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Warning: Recursive definition of Variable 'a'!");
}

// A template's contents come before the group's own and are evaluated with the group's variables:
// x is unknown inside T but 3 in group a, so fromT gets 3. The template name "None" stands for no
// template. An unknown element hides its contents, and the nested structure is walked without
// extra indentation. The expected list ends with it, so "after" is not delivered.
TEST(ParamStructure, TemplatesNestedStructuresAndUnknownElements)
{
    auto lines = paramStructureWalk("<VSTPluginProperties>"
                                    "<Template name=\"T\"><Param name=\"fromT\" id=\"x\"/></Template>"
                                    "<Group name=\"a\" template=\"T\" values=\"x=3\"><Param name=\"own\" id=\"1\"/></Group>"
                                    "<Group name=\"b\" template=\"None\"><Param name=\"only\" id=\"2\"/></Group>"
                                    "<Unknown><Param name=\"hidden\" id=\"9\"/></Unknown>"
                                    "<VSTParametersStructure><Param name=\"inner\" id=\"4\"/></VSTParametersStructure>"
                                    "<Param name=\"after\" id=\"5\"/>"
                                    "</VSTPluginProperties>");
    std::vector<std::string> expected = { "group a template T", "  param fromT 3", "  param own 1", "group b",
                                          "  param only 2",     "param inner 4" };
    EXPECT_EQ(lines, expected);
}

// T holds two groups that use T again, so the number of groups doubles with each level and never
// ends by itself. The walk has to cut this off, staying below 300000 lines and warning once, not
// once for each branch it drops.
TEST(ParamStructure, SelfExpandingTemplatesStop)
{
    std::vector<std::string> warnings;
    auto lines = paramStructureWalk("<VSTParametersStructure><Template name=\"T\">"
                                    "<Group name=\"g\" template=\"T\"/><Group name=\"h\" template=\"T\"/>"
                                    "</Template><Group name=\"top\" template=\"T\"/></VSTParametersStructure>",
                                    &warnings);
    EXPECT_LT(lines.size(), 300000u);
    ASSERT_EQ(warnings.size(), 1u);
}

// Covers what a parameter answers about its states and how a value type maps between text and the
// range 0 to 1. getAttribute returns 0 when it knows the attribute and 1 when it doesn't.
TEST(ParamStructure, ValueTypesAndStates)
{
    VSTParamStructure s;
    ASSERT_TRUE(paramStructureLoad(s, "<VSTParametersStructure>"
                                      "<ValueType name=\"three\" label=\"Three\"><Entry name=\"A\"/><Entry name=\"B\"/>"
                                      "<Entry name=\"C\"/></ValueType>"
                                      "<ValueType name=\"five\"><Entry name=\"1\"/><Entry name=\"2\"/><Entry name=\"3\"/>"
                                      "<Entry name=\"4\"/><Entry name=\"5\"/></ValueType>"
                                      "<ValueType name=\"half\"><Entry name=\"low\" value=\"0,0.5[\"/>"
                                      "<Entry name=\"one\" value=\"[1\"/></ValueType>"
                                      "<Param name=\"s\" id=\"1\" type=\"switch\"/>"
                                      "<Param name=\"f\" id=\"2\" type=\"five\" numberOfStates=\"9\" defaultValue=\"0.5\"/>"
                                      "<Category name=\"Delay, Reverb;Nope\"/>"
                                      "</VSTParametersStructure>"));
    ParamStructureRecorder r;
    char top[] = "";
    ASSERT_TRUE(s.build(&r, top));
    ASSERT_EQ(r.params.size(), 2u);
    CmVariant v;
    // The built-in type "switch" needs no ValueType element and has two states.
    EXPECT_EQ(r.params[0]->getAttribute("numStates", v), 0);
    EXPECT_EQ(v.toInt64(), 2);
    // The five entries of the type win over the numberOfStates of 9 written on the parameter.
    EXPECT_EQ(r.params[1]->getAttribute("numStates", v), 0);
    EXPECT_EQ(v.toInt64(), 5);
    EXPECT_EQ(r.params[1]->getAttribute("defaultValue", v), 0);
    EXPECT_DOUBLE_EQ(v.toDouble(), 0.5);
    EXPECT_EQ(r.params[1]->getAttribute("other", v), 1);
    // Two of the three category names are known and add one bit each. "Nope" adds nothing and does
    // not make the load fail; comma and semicolon both separate names.
    EXPECT_EQ(s.getCategoryFlags(), 0x2u | 0x4000u);

    char text[16];
    // Types are looked up by their name attribute, while getName returns the label when there is
    // one: "three" is found and answers "Three".
    VSTValueType* three = s.getValueType(s.findValueType("three"));
    ASSERT_NE(three, nullptr);
    EXPECT_STREQ(three->getName(), "Three");
    // Three entries without values share the range equally. 0.5 lies between 1/3 and 2/3 and gives
    // B, and 1.0 still belongs to the last entry.
    ASSERT_TRUE(three->getText(0.5f, text, sizeof text));
    EXPECT_STREQ(text, "B");
    ASSERT_TRUE(three->getText(1.0f, text, sizeof text));
    EXPECT_STREQ(text, "C");
    float value = 0;
    // Text turns into the lower end of its entry's share, so C, the third of three, gives 2/3 and
    // not 1.
    EXPECT_TRUE(three->getValue("C", value));
    EXPECT_FLOAT_EQ(value, 2.0f / 3.0f);
    VSTValueType* half = s.getValueType(s.findValueType("half"));
    // The trailing bracket in "0,0.5[" leaves 0.5 out of the first entry, and the second starts at
    // 1, so 0.5 belongs to neither and there is no text.
    EXPECT_FALSE(half->getText(0.5f, text, sizeof text));
    // The size counts the terminator: with 2 bytes "low" is cut to "l", and the call still
    // succeeds.
    ASSERT_TRUE(half->getText(0.25f, text, 2));
    EXPECT_STREQ(text, "l");
    ASSERT_TRUE(half->getText(1.0f, text, sizeof text));
    EXPECT_STREQ(text, "one");
}

// A parameter may list several short names, and the longest one that fits the width is chosen
// after the blanks around it are trimmed.
TEST(ParamStructure, ShortNamesForAWidth)
{
    VSTParamStructure s;
    ASSERT_TRUE(paramStructureLoad(s, "<VSTParametersStructure><Param name=\"n\" shortName=\" Volume, Vol ,,V\"/>"
                                      "<Param name=\"plain\"/></VSTParametersStructure>"));
    auto* p = static_cast<VSTXmlNodes::Param*>(s.find("n", VSTXmlNodes::kParam));
    ASSERT_NE(p, nullptr);
    struct Case
    {
        int32_t width;
        const char* text;
        bool ok;
    };
    // Width 5 is too small for "Volume" (6), so "Vol" is chosen; width 2 leaves "V". Width 0 fits
    // nothing and fails with an empty result, while -1 gives the full "Volume".
    const Case cases[] = { { 4, "Vol", true },    { 5, "Vol", true },     { 1, "V", true }, { 2, "V", true },
                           { 6, "Volume", true }, { 9, "Volume", true }, { 0, "", false }, { -1, "Volume", true } };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(p->getShortName(c.width, out), c.ok) << c.width;
        EXPECT_EQ(out, c.text) << c.width;
    }
    auto* plain = static_cast<VSTXmlNodes::Param*>(s.find("plain", VSTXmlNodes::kParam));
    std::string out;
    // Without a shortName list the name itself is cut to the width, so "plain" becomes "pla" at 3.
    EXPECT_TRUE(plain->getShortName(3, out));
    EXPECT_EQ(out, "pla");
}

// One text is well formed under a wrong root, the other breaks off before its closing tag. Both
// must leave no root and an error that gives a line.
TEST(ParamStructure, WrongRootOrMalformedTextGivesNoTreeAndAnError)
{
    const char* texts[] = { "<Other><Param id=\"1\"/></Other>", "<VSTParametersStructure><Param id=\"1\">" };
    for (const char* t : texts) {
        VSTParamStructure s;
        EXPECT_FALSE(paramStructureLoad(s, t)) << t;
        EXPECT_EQ(s.getRoot(), nullptr);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(s.getErrorText().rfind("Failed to parse VST Parameters Structure:\n\n", 0), 0u) << s.getErrorText();
        EXPECT_NE(s.getErrorText().find("Context: Line "), std::string::npos);
        ParamStructureRecorder r;
        // The null context is fine here: without a tree, build fails before it would call the
        // recorder, which could not read it.
        EXPECT_FALSE(s.build(&r, nullptr));
    }
    VSTParamStructure s;
    EXPECT_FALSE(s.loadFile("/nonexistent/userparams.vstxml"));
}

namespace {

// A folder for one test, made on construction and removed with all its contents on destruction,
// also when an assertion ends the test early.
class ParamStructureTempFolder
{
public:
    ParamStructureTempFolder()
    {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/paramstructure-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "";
    }
    ~ParamStructureTempFolder()
    {
        // The error_code overload reports file system errors instead of throwing them out of the
        // destructor.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Creates the parent folders first, since opening an output file does not. The file is closed on
// return, so a load right after it sees the whole text.
void paramStructureWriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A host component's builder: counts what it is handed.
class ParamStructureHostBuilder : public FUnknownImplementation<Vst::IParamStructureBuilder>
{
public:
    // Writes "Gain=18:OnOff" for a typed parameter. The type's getName gives its label, whereas
    // ParamStructureRecorder prints the name attribute, "onoff".
    int32_t addParam(Vst::IXmlNode* param, int32_t id, Vst::IValueType* type, void*) override
    {
        names.push_back(std::string(param->getName()) + "=" + std::to_string(id) + (type ? ":" + std::string(type->getName()) : ""));
        return 0;
    }
    // Hands the group's context on unchanged. It is not read here, so these walks may start with
    // null.
    void* addGroup(Vst::IXmlNode* group, Vst::IXmlNode* templ, void* context) override
    {
        names.push_back(std::string("group ") + group->getName() + (templ ? " " + std::string(templ->getName()) : ""));
        return context;
    }
    std::vector<std::string> names;
};

// Shared by both file tests: with base=16 the parameter Gain gets id 18.
const char* const kParamStructureUserFile = "<VSTParametersStructure><ValueType name=\"onoff\" label=\"OnOff\">"
                                            "<Entry name=\"Off\"/><Entry name=\"On\"/></ValueType>"
                                            "<Group name=\"Zone\" values=\"base=16\"><Param name=\"Gain\" id=\"base+2\" "
                                            "type=\"onoff\"/></Group></VSTParametersStructure>";

} // namespace

TEST(ParamStructure, UserParamsAreReadFromTheBundleResources)
{
    ParamStructureTempFolder dir;
    platform::bundle::setContentsFolderOverride(dir.path + "/Brisel.bundle/Contents");
    VSTParamStructure missing;
    // The folder is set but the file is not yet written, so this load has to fail; the same call
    // succeeds once the file exists.
    EXPECT_FALSE(loadUserParamStructure(missing));
    paramStructureWriteFile(dir.path + "/Brisel.bundle/Contents/Resources/userparams.vstxml", kParamStructureUserFile);
    VSTParamStructure s;
    ASSERT_TRUE(loadUserParamStructure(s)) << s.getErrorText();
    ParamStructureRecorder r;
    char top[] = "";
    ASSERT_TRUE(s.build(&r, top));
    std::vector<std::string> expected = { "group Zone", "  param Gain 18 type onoff" };
    EXPECT_EQ(r.lines, expected);
    platform::bundle::setContentsFolderOverride("");
}

// Follows the host class from creation to the walk. A bundle is searched for
// Resources/Synth.vstxml, named after the bundle, and a plain file for a .vstxml of the same name
// beside it.
TEST(ParamStructure, HostClassLoadsFromABundleOrBesideAFileAndForwardsTheWalk)
{
    // The class has to be registered before createInstance can find it.
    registerParamStructureClasses();
    ParamStructureTempFolder dir;
    paramStructureWriteFile(dir.path + "/Synth.bundle/Contents/Resources/Synth.vstxml", kParamStructureUserFile);
    paramStructureWriteFile(dir.path + "/Other.vst", "x");
    paramStructureWriteFile(dir.path + "/Other.vstxml", kParamStructureUserFile);

    FUnknown* made = FHostClasses::createInstance(Vst::IParamStructure::iid);
    ASSERT_NE(made, nullptr);
    Vst::IParamStructure* host = nullptr;
    ASSERT_EQ(made->queryInterface(Vst::IParamStructure::iid, reinterpret_cast<void**>(&host)), kResultOk);
    // queryInterface added a reference for host, so the first one can go and the object lives on
    // until host is released.
    made->release();

    FNPath bundle((dir.path + "/Synth.bundle").c_str(), FPath::kFolder);
    FNPath file((dir.path + "/Other.vst").c_str(), FPath::kFile);
    FNPath none((dir.path + "/None.vst").c_str(), FPath::kFile);
    ParamStructureHostBuilder* builder = new ParamStructureHostBuilder();
    // Before a successful load, build answers 1 and calls nothing. The failed loads that follow
    // must leave it so, which is why build is tried again after the missing file.
    EXPECT_EQ(host->build(builder, nullptr), 1);
    EXPECT_EQ(host->load(builder, false), 2); // not a path
    EXPECT_EQ(host->load(&none, false), 1);
    EXPECT_EQ(host->build(builder, nullptr), 1);
    EXPECT_EQ(host->load(&bundle, true), 0);
    EXPECT_EQ(host->build(builder, nullptr), 0);
    // The second load replaces the first tree. If it added to it, the second build would deliver
    // more than the two names expected.
    EXPECT_EQ(host->load(&file, false), 0);
    EXPECT_EQ(host->build(builder, nullptr), 0);
    std::vector<std::string> expected = { "group Zone", "Gain=18:OnOff", "group Zone", "Gain=18:OnOff" };
    EXPECT_EQ(builder->names, expected);
    builder->release();
    host->release();
}
