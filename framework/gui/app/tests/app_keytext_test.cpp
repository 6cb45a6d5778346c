/*
 * Checks how a key's text becomes a character byte and a virtual key, and how a data package
 * answers a request for its text. Both run without an application, on plain values and messages.
 */
#include "framework/base/cmstring.h"
#include "framework/base/fstring.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/udatapackage.h"
#include "framework/gui/app/ueventhandler.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyText, ComposedUtf8BecomesOneByteOfTheDefaultEncoding)
{
    uint8_t character = 0, virtualKey = 0;
    ASSERT_TRUE(UEventHandler::translateKey(0xe9, "\xC3\xA9", character, virtualKey));
    // The expected byte is taken from FString's own conversion, so the test holds for whatever the
    // default encoding is.
    FString expected;
    expected.setFromUTF8("\xC3\xA9");
    ASSERT_EQ(expected.length(), 1);
    EXPECT_EQ(character, uint8_t(expected.text()[0]));
    EXPECT_EQ(virtualKey, 0);
    // Control letters carry their letter; Return carries its key only.
    ASSERT_TRUE(UEventHandler::translateKey('a', "\x01", character, virtualKey));
    EXPECT_EQ(character, 'a');
    ASSERT_TRUE(UEventHandler::translateKey(0xff0d, "\r", character, virtualKey));
    EXPECT_EQ(character, 0);
    EXPECT_EQ(virtualKey, 4);
}

TEST(KeyText, PackagesAnswerTheTextOfTheirFirstString)
{
    UDataPackage package;
    FMessage ask("Get Text Item");
    // An empty package leaves the request unanswered.
    EXPECT_EQ(package.receiveMessage(&ask), 0);
    auto* text = new CmString("dropped");
    package.add(text);
    // The text is still read below, so the package must hold its own reference.
    text->release();
    EXPECT_EQ(package.receiveMessage(&ask), 1);
    EXPECT_STREQ(ask.getString("Text"), "dropped");
}

} // namespace
