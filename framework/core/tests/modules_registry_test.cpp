/*
 * Works on built-in components, which are registered with a plain function instead of coming from
 * a module. The registry is asked for them by category and name, index, number, id or the class of
 * an object, and the creating function then receives the caller's argument. Made counts its living
 * instances to show that rejected objects are released. Views take a similar route but are
 * searched in two passes, the exact class first and then base classes. Stored availability passes
 * through gDefaultPool.
 */
#include "framework/base/cmstring.h"
#include "framework/base/cmuid.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/iservice.h"
#include "framework/core/tests/modules_test_support.h"

#include <string>
#include <vector>

namespace {

// A built-in component: a CmObject that remembers the argument it was made with.
class Made : public CmObject
{
public:
    // The pointer is only remembered for comparison. It is not retained, so it must not be used
    // after the argument is gone.
    explicit Made(CmObject* argument = nullptr)
        : argument(argument)
    {
    }
    CmObject* argument;
    // Raised in makeMade and lowered in the destructor, so it is meaningful for objects that
    // makeMade created. Back at 0 means each of them was released.
    static int live;
    Made(const Made&) = default;
    ~Made() override { --live; }
    CM_DECLARE_CLASS_UNREGISTERED(Made, CmObject)
};
int Made::live = 0;

CmObject* makeMade(CmObject* argument, FComponentDescription*)
{
    ++Made::live;
    return new Made(argument);
}

// Base and Derived exist for their class names and their relation: the registry matches those
// names against the names components are registered under.
class Base : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(Base, CmObject)
};
class Derived : public Base
{
    CM_DECLARE_CLASS_UNREGISTERED(Derived, Base)
};

using ComponentRegistry = ModulesTest;

TEST_F(ComponentRegistry, AComponentFoundByCategoryAndNameIgnoringCaseIsCreated)
{
    FComponentRegistry registry;
    registry.registerComponent("Compression Engine", "Zlib Compressor", FComponentDescription::kManyInstances,
                               makeMade);
    FComponentDescription* d = registry.findDescription("Compression Engine", "zlib compressor");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->getName(), "Zlib Compressor");
    EXPECT_EQ(registry.findDescription("Compression Engine", "ZLIB COMPRESSOR"), d);
    // Case is ignored, but the whole name has to match; a leading part is not enough.
    EXPECT_EQ(registry.findDescription("Compression Engine", "Zlib"), nullptr);
    EXPECT_EQ(registry.findDescription("Other", "Zlib Compressor"), nullptr);

    CmString argument("x");
    CmObject* made = registry.createComponent(&argument, "Compression Engine", "ZLIB compressor");
    ASSERT_NE(made, nullptr);
    // The argument reaches the creating function as the same pointer, not as a copy.
    EXPECT_EQ(static_cast<Made*>(made)->argument, &argument);
    made->release();
    EXPECT_EQ(Made::live, 0);
}

TEST_F(ComponentRegistry, AvailabilityZeroMakesAComponentInactiveUntilAnInstanceIsCreated)
{
    // The stored 0 is in place before the component is registered. A component with no stored
    // value, like the other one, starts active.
    gDefaultPool->setInt("Components\\Category Compression Engine\\Available", "Zlib Compressor", 0);
    FUID id(1, 2, 3, 4);
    FComponentRegistry registry;
    registry.registerComponent("Compression Engine", "Zlib Compressor", 1, makeMade, &id);
    registry.registerComponent("Compression Engine", "Other Compressor", 1, makeMade);
    EXPECT_FALSE(registry.isActive(id));
    EXPECT_FALSE(registry.findDescription("Compression Engine", "Zlib Compressor")->active);
    EXPECT_TRUE(registry.findDescription("Compression Engine", "Other Compressor")->active);

    // Being inactive does not block creation by id, and a successful creation switches the
    // component on.
    CmObject* made = registry.createComponent(nullptr, id);
    ASSERT_NE(made, nullptr);
    made->release();
    EXPECT_TRUE(registry.isActive(id));

    // The user switches the other one off; the choice is remembered.
    registry.findDescription("Compression Engine", "Other Compressor")->active = false;
    registry.saveAvailability("Compression Engine");
    // Starts at a value that is never stored, so the 0 below must have been read from the pool.
    int32_t value = -1;
    EXPECT_TRUE(gDefaultPool->getInt("Components\\Category Compression Engine\\Available", "Other Compressor", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(gDefaultPool->getInt("Components\\Category Compression Engine\\Available", "Zlib Compressor", value));
    // This was 0 at the start. The creation above made the component active, and saveAvailability
    // writes the current state of the whole category.
    EXPECT_EQ(value, 1);
}

TEST_F(ComponentRegistry, CategoriesAreCountedAndIndexedInNameOrder)
{
    FComponentRegistry registry;
    registry.registerComponent("B", "beta", 1, makeMade);
    registry.registerComponent("A", "only", 1, makeMade);
    registry.registerComponent("B", "alpha", 1, makeMade);
    registry.registerComponent("C", "gamma", 1, makeMade);
    registry.registerComponent("B", "Gamma", 1, makeMade);

    EXPECT_EQ(registry.countClasses("B"), 3);
    EXPECT_EQ(registry.countClasses("A"), 1);
    EXPECT_EQ(registry.countClasses("Missing"), 0);
    EXPECT_EQ(registry.getClassName("Missing", 0), nullptr);
    std::vector<std::string> names;
    // The index runs until getClassName answers null, which is how a caller can walk a category
    // without asking for the count.
    for (int32_t i = 0; const char* n = registry.getClassName("B", i); ++i)
        names.push_back(n);
    // The order goes by character codes, so the capital G (71) comes before the small a (97).
    // Unlike the lookup by name, sorting does not ignore case.
    EXPECT_EQ(names, (std::vector<std::string> { "Gamma", "alpha", "beta" }));
    EXPECT_EQ(registry.getClassName("B", 3), nullptr);
    EXPECT_EQ(registry.getClassName("B", -1), nullptr);
    EXPECT_EQ(registry.getCardinality("B", 0), 1);
    // An index past the end gives 1 as well, so the cardinality cannot be used to test whether an
    // entry exists.
    EXPECT_EQ(registry.getCardinality("B", 7), 1);
}

TEST_F(ComponentRegistry, NumbersAreHandedOutOnFirstRequest)
{
    FComponentRegistry registry;
    FComponentDescription* a = registry.registerComponent("N", "a", 1, makeMade);
    FComponentDescription* b = registry.registerComponent("N", "b", 1, makeMade);
    // A description has no number, shown as -1, until somebody asks for one.
    EXPECT_EQ(a->number, -1);
    // b is asked first and gets the lower number although a was registered first. Later requests
    // return the same number.
    int32_t first = registry.getNumber(b);
    int32_t second = registry.getNumber(a);
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(registry.getNumber(b), first);
    EXPECT_EQ(registry.findDescriptionByNumber("N", second), a);
    // The number is known, but the category has to match too.
    EXPECT_EQ(registry.findDescriptionByNumber("M", second), nullptr);
}

TEST_F(ComponentRegistry, CreationOfAClassChecksTheKind)
{
    FComponentRegistry registry;
    registry.registerComponent("K", "made", 1, makeMade);
    registry.registerComponent("K", "none", 1, makeNothing);
    CmObject* ok = registry.createComponentOfClass("Made", nullptr, "K", "made");
    ASSERT_NE(ok, nullptr);
    ok->release();
    // The cast picks the overload that takes an index, since a bare 0 could also be a null name.
    // Index 0 is "made", which sorts before "none", so a Made really is created and then turned
    // down.
    EXPECT_EQ(registry.createComponentOfClass("CmString", nullptr, "K", int32_t(0)), nullptr);
    EXPECT_EQ(Made::live, 0) << "a component of the wrong class is released";
    EXPECT_EQ(registry.createComponent(nullptr, "K", "none"), nullptr);
    EXPECT_EQ(registry.createComponent(nullptr, "K", 5), nullptr);
    // Built-in components are no module classes.
    EXPECT_EQ(registry.createInstance("K", "made"), nullptr);
}

TEST_F(ComponentRegistry, ComponentsForObjectsPreferTheExactClass)
{
    FComponentRegistry registry;
    registry.registerComponent("Editor", "Base", 1, makeMade);
    registry.registerComponent("Editor", "Derived", 1, makeMade);
    Derived derived;
    Base base;
    // A Derived is also a kind of Base, and Base was registered first. The exact class name still
    // wins over the order of registration.
    EXPECT_STREQ(registry.findForObject(&derived, "Editor")->getName(), "Derived");
    EXPECT_STREQ(registry.findForObject(&base, "Editor")->getName(), "Base");
    CmString text("t");
    EXPECT_EQ(registry.findForObject(&text, "Editor"), nullptr);

    FComponentRegistry onlyBase;
    onlyBase.registerComponent("Editor", "Base", 1, makeMade);
    // With no component for the exact class, the base class is good enough.
    EXPECT_STREQ(onlyBase.findForObject(&derived, "Editor")->getName(), "Base");
    CmObject* made = onlyBase.createForObject(&derived, "Editor");
    ASSERT_NE(made, nullptr);
    // The object the component was looked up for is also handed over as its argument.
    EXPECT_EQ(static_cast<Made*>(made)->argument, &derived);
    made->release();
}

// The views are plain strings, so their text tells which function was called.
CmObject* viewOne(CmObject*, CmObject*)
{
    return new CmString("one");
}
CmObject* viewTwo(CmObject*, CmObject*)
{
    return new CmString("two");
}
CmObject* viewNone(CmObject*, CmObject*)
{
    return nullptr;
}

// Takes over the view: the text is copied out before the release, as it may not outlive the view.
std::string viewText(CmObject* view)
{
    if (!view)
        return "(none)";
    std::string t = static_cast<CmString*>(view)->text();
    view->release();
    return t;
}

TEST_F(ComponentRegistry, ViewsOfTheExactClassComeBeforeThoseOfBaseClasses)
{
    FComponentRegistry registry;
    registry.registerViewComponent("Base", "Inspector", "Base view", viewOne);
    registry.registerViewComponent("Derived", "Inspector", "Derived view", viewTwo);
    registry.registerViewComponent("Derived", "Other", "Elsewhere", viewOne);
    Derived derived;
    Base base;
    // Index 0 is the only match of the exact pass. The second pass goes on counting in
    // registration order: 1 is the Base view, 2 is the Derived view once more, and 3 is past the
    // end.
    EXPECT_EQ(viewText(registry.createView(&derived, nullptr, "Inspector", 0)), "two");
    // The second pass meets the exact class again before the base class.
    EXPECT_EQ(viewText(registry.createView(&derived, nullptr, "Inspector", 1)), "one");
    EXPECT_EQ(viewText(registry.createView(&derived, nullptr, "Inspector", 2)), "two");
    EXPECT_EQ(viewText(registry.createView(&derived, nullptr, "Inspector", 3)), "(none)");
    EXPECT_EQ(viewText(registry.createView(&base, nullptr, "Inspector", 0)), "one");
    // Here each matching view counts once, so the answer is 2 although createView accepts the
    // indexes 0 to 2.
    EXPECT_EQ(registry.countViews(&derived, "Inspector"), 2);
    EXPECT_EQ(registry.countViews(&base, "Inspector"), 1);
    // Titles are numbered in plain registration order, with the Base view at 0 and the Derived
    // view at 1. A title index is therefore not the same as a createView index.
    EXPECT_STREQ(registry.getViewTitle(&derived, "Inspector", 1), "Derived view");
    EXPECT_EQ(registry.getViewTitle(&derived, "Inspector", 2), nullptr);

    FComponentRegistry failing;
    failing.registerViewComponent("Derived", "Inspector", "t", viewNone);
    failing.registerViewComponent("Base", "Inspector", "t", viewOne);
    // An exact view that makes nothing lets the count run on into the kind-of pass.
    EXPECT_EQ(viewText(failing.createView(&derived, nullptr, "Inspector", 0)), "(none)");
    // Index 0 was the exact Derived entry and 1 is the same entry met again as a kind of itself,
    // so the Base view is reached at 2.
    EXPECT_EQ(viewText(failing.createView(&derived, nullptr, "Inspector", 2)), "one");
}

TEST_F(ComponentRegistry, TheFactoryFaceIsNotCountedAndPublishedAsAHostClass)
{
    FComponentRegistry registry;
    IComponentFactory* face = nullptr;
    ASSERT_EQ(registry.queryInterface(IComponentFactory::iid, reinterpret_cast<void**>(&face)), kResultOk);
    EXPECT_EQ(face, static_cast<IComponentFactory*>(&registry));
    // Both calls answer 1 because the face keeps no count. The registry here is a local variable,
    // and a release that deleted it would be fatal.
    EXPECT_EQ(face->addRef(), 1);
    EXPECT_EQ(face->release(), 1);
    // Starts non-null to show that a refused query clears the pointer.
    void* other = &registry;
    EXPECT_EQ(registry.queryInterface(IService::iid, &other), kNoInterface);
    EXPECT_EQ(other, nullptr);

    runStartupRegistrations();
    // The host class hands out this very registry, not a new object, so the result is valid only
    // as long as the registry lives.
    EXPECT_EQ(FHostClasses::createInstance(IComponentFactory::iid), static_cast<FUnknown*>(face));
    // The pool is compared by the FUnknown of its IDefaultPool2 side; the address depends on the
    // base it is reached through.
    EXPECT_EQ(FHostClasses::createInstance(IDefaultPool::iid), static_cast<FUnknown*>(static_cast<IDefaultPool2*>(gDefaultPool)));
}

TEST_F(ComponentRegistry, RegisteringAFactoryThatNoModuleHasAnswers2)
{
    FComponentRegistry registry;
    // A null factory is turned down as an invalid argument before any location matters.
    EXPECT_EQ(registry.registerFactory(nullptr, nullptr), kInvalidArgument);
}

} // namespace
