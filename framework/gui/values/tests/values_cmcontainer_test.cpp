/*
 * Checks the lifetime of CmValueContainer through values whose reference count can still be read
 * once the container is gone. A watched value has two references after addValue(): the one from
 * new, now the container's, and the test's own. A count of 2 therefore means that the container
 * still lives, and 1 that it has been deleted.
 */
#include "framework/gui/values/cmvaluecontainer.h"
#include "framework/gui/values/uvalue.h"

#include <gtest/gtest.h>

namespace {

// A value whose last release is seen through an extra reference the test keeps.
UValue* watchedValue()
{
    auto* v = new UValue;
    v->incRef();
    return v;
}

TEST(ValueValueContainer, LivesUntilTheLastViewDetaches)
{
    UValue* value = watchedValue();
    auto* container = new CmValueContainer;
    container->addValue(value, nullptr, 3, "value");
    // The calls go through the controller interface, as a view makes them, while the count they
    // change is the one read through the container.
    IController* controller = container;
    controller->attach(); // first view
    controller->attach(); // second view
    // One reference from new and two from attach() make 3, so this release leaves the 2 expected
    // below.
    container->release(); // the creator lets go
    EXPECT_EQ(container->getRefCount(), 2);
    EXPECT_EQ(controller->findValue("value"), value);
    controller->detach();
    EXPECT_EQ(value->getRefCount(), 2); // still held by the container
    controller->detach();
    EXPECT_EQ(value->getRefCount(), 1); // the container and its values are gone
    value->release();
}

TEST(ValueValueContainer, NeverAttachedIsDeletedByItsCreatorsRelease)
{
    UValue* value = watchedValue();
    auto* container = new CmValueContainer;
    container->addValue(value, nullptr, 0, "v");
    container->release();
    EXPECT_EQ(value->getRefCount(), 1);
    value->release();
}

TEST(ValueValueContainer, ControllerListHoldsItWhileRegistered)
{
    UValue* value = watchedValue();
    auto* container = new CmValueContainer;
    container->addValue(value, nullptr, 0, "zoom");
    {
        // The list's reference is the last one after the release below, so the end of this scope
        // deletes the container and its value.
        FControllerList list;
        list.addController("viewSettings", container);
        container->release();
        EXPECT_EQ(list.findController("viewSettings"), static_cast<IController*>(container));
        EXPECT_EQ(list.findController("viewSettings")->findValue("zoom"), value);
        EXPECT_EQ(value->getRefCount(), 2);
    }
    EXPECT_EQ(value->getRefCount(), 1);
    value->release();
}

TEST(ValueValueContainer, LooksValuesUpByNameAndTag)
{
    auto* container = new CmValueContainer;
    UValue* first = container->addValue(new UValue, nullptr, 1, "same");
    container->addValue(new UValue, nullptr, 2, "same");
    // An empty name is accepted here but cannot be looked up, which leaves the tag as the way to
    // find this value.
    UValue* unnamed = container->addValue(new UValue, nullptr, 3, "");
    EXPECT_EQ(container->findValue("same"), first);
    EXPECT_EQ(container->findValue(""), nullptr);
    EXPECT_EQ(container->findValue("other"), nullptr);
    EXPECT_EQ(container->findValueByTag(3), unnamed);
    EXPECT_EQ(container->findValueByTag(9), nullptr);
    // Identity stays that of CmObject.
    EXPECT_STREQ(container->getClassName(), "CmObject");
    container->release();
}

} // namespace
