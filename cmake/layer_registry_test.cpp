// Linked into the test executable of every layer that stands on the root class.
// A unit that the link leaves out takes its class registrations with it and
// nothing else notices, so this reads the layer's own units for the classes
// they register and asks the registry for each. Compiled once for all those
// programs; each names its layer in a small generated unit.
#include "framework/base/cmobject.h"
#include "framework/core/fclassregistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

// The layer's folder and the test suite's name, from the program's own unit.
extern const char briselRegistryLayerDir[];
extern const char briselRegistrySuite[];

namespace {

struct Registration
{
    std::string unit;
    std::string name;
    std::string parent;
    bool abstract;
};

std::vector<Registration> registrationsOfTheLayer()
{
    namespace fs = std::filesystem;
    static const std::regex implement(R"(^\s*CM_IMPLEMENT_CLASS(_ABSTRACT|_VERSION)?\s*\(\s*(\w+)\s*,\s*(\w+))");
    std::vector<Registration> found;
    for (const auto& entry : fs::directory_iterator(fs::path(brisel_source_dir()) / briselRegistryLayerDir)) {
        if (entry.path().extension() != ".cpp")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_search(line, m, implement))
                found.push_back({ entry.path().filename().string(), m[2], m[3], m[1] == "_ABSTRACT" });
        }
    }
    return found;
}

class LayerRegistryTest : public testing::Test
{
    void TestBody() override;
};

// Registered under the layer's suite name, which a TEST() could only take
// from the compile line.
const bool layerRegistryRegistered = (testing::RegisterTest(briselRegistrySuite,
                                                            "EveryClassTheLayerRegistersIsInTheRegistry", nullptr,
                                                            nullptr, __FILE__, __LINE__,
                                                            []() -> testing::Test* { return new LayerRegistryTest; }),
                                      true);

} // namespace

void LayerRegistryTest::TestBody()
{
    std::vector<Registration> registrations = registrationsOfTheLayer();
    if (registrations.empty())
        GTEST_SKIP() << briselRegistryLayerDir << " registers no class";
    for (const Registration& r : registrations) {
        SCOPED_TRACE(r.unit + ": " + r.name);
        const FClassRegistry::FClassWrapper* c = FClassRegistry::findClass(r.name.c_str());
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->getParent(), nullptr);
        EXPECT_STREQ(c->getParent()->getName(), r.parent.c_str());
        EXPECT_TRUE(c->isKindOf("CmObject"));
        CmObject* o = c->createInstance();
        if (r.abstract) {
            EXPECT_EQ(o, nullptr);
            continue;
        }
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getRefCount(), 1);
        EXPECT_EQ(o->getClass(), c);
        EXPECT_TRUE(o->isTypeOf(r.name.c_str()));
        // A class whose objects live as long as the application (the desktop,
        // a controller) counts nothing: its maker deletes it.
        if (o->addRef() == 2) {
            o->release();
            o->release();
        } else {
            delete o;
        }
    }
}
