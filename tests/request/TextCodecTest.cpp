/*
 * Pins GBK and UTF-8 conversion both ways, including what stands in for a character that can't be
 * converted, and how reply bytes of either encoding end up as UTF-8.
 */
#include <gtest/gtest.h>

#include "request/TextCodec.h"

using namespace tovan;

TEST(TextCodec, ConvertsBetweenGbkAndUtf8) {
    EXPECT_EQ(Utf8ToGbk("商家"), "\xC9\xCC\xBC\xD2");
    EXPECT_EQ(GbkToUtf8("\xC9\xCC\xBC\xD2"), "商家");
    EXPECT_EQ(GbkToUtf8("abc"), "abc");
    EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b");  // GBK cannot hold it
    EXPECT_EQ(GbkToUtf8("a\xC9"), "a\xEF\xBF\xBD");  // a character cut short
}

TEST(TextCodec, ReplyBytesDropTheBomAndFallBackToGbk) {
    EXPECT_EQ(ReplyBytesToUtf8("\xEF\xBB\xBF{\"a\":1}"), "{\"a\":1}");
    EXPECT_EQ(ReplyBytesToUtf8("{\"msg\":\"商家\"}"), "{\"msg\":\"商家\"}");
    // C9 starts a two-byte UTF-8 character, but CC can't continue one, so these bytes are read as
    // GBK.
    EXPECT_EQ(ReplyBytesToUtf8("{\"msg\":\"\xC9\xCC\xBC\xD2\"}"), "{\"msg\":\"商家\"}");
}

TEST(TextCodec, ValidatesUtf8) {
    EXPECT_TRUE(IsValidUtf8("商 ok"));
    EXPECT_FALSE(IsValidUtf8("\xC9\xCC"));
    EXPECT_FALSE(IsValidUtf8("\xE5\x95"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // a surrogate
}
