/*
 * Checks that the exception keeps its code unchanged and at most 254 characters of its message,
 * with a null message read as empty text.
 */
#include "framework/core/fexception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ValueException, MessageKeepsAtMost254Characters)
{
    const std::string long300(300, 'm');
    // The message is copied into a std::string while the temporary exception still lives; it is
    // gone at the end of the full expression.
    EXPECT_EQ(std::string(FException(1, long300.c_str()).getMessage()), std::string(254, 'm'));
    const std::string exact254(254, 'e');
    EXPECT_EQ(std::string(FException(1, exact254.c_str()).getMessage()), exact254);
    EXPECT_STREQ(FException(1, "short").getMessage(), "short");
    EXPECT_STREQ(FException(1, nullptr).getMessage(), "");
}

TEST(ValueException, CodeIsKeptAndTheExceptionIsCaughtByReference)
{
    for (int32_t code : { 0, 7, -1, INT32_MIN, INT32_MAX }) {
        try {
            throw FException(code, "aborted");
        } catch (const FException& e) {
            EXPECT_EQ(e.getCode(), code);
            EXPECT_STREQ(e.getMessage(), "aborted");
        }
    }
}

} // namespace
