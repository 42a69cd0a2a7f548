#include <gtest/gtest.h>

#include "request/Money.h"

using namespace tovan;

namespace {

// The expected value is 64 bits wide because the largest row, 9999999999 fen, does not fit into 32
// bits.
struct FenCase {
    std::string yuan;
    std::int64_t fen;
};

class YuanToFenTest : public testing::TestWithParam<FenCase> {};

TEST_P(YuanToFenTest, RoundsHalfToEvenOnTheBinaryValue) { EXPECT_EQ(YuanToFen(GetParam().yuan), GetParam().fen); }

INSTANTIATE_TEST_SUITE_P(
    Amounts, YuanToFenTest,
    testing::Values(FenCase{"12.345", 1234},  // the binary value lies just below the half
                    FenCase{"12.3", 1230}, FenCase{"0.01", 1}, FenCase{"100", 10000}, FenCase{"2.675", 268},
                    FenCase{"0.125", 12},    // exactly half: to even
                    FenCase{"0.375", 38},    // exactly half: to even
                    FenCase{"1.005", 100}, FenCase{"8.8", 880}, FenCase{"1e2", 10000}, FenCase{" 5 ", 500},
                    FenCase{".5", 50}, FenCase{"-3.2", -320}, FenCase{"0", 0}, FenCase{"99999999.99", 9999999999}));

class InvalidAmountTest : public testing::TestWithParam<std::string> {};

// Texts such as "12.3.4" and "5元" begin with a valid number, so a parser that stops at the first
// bad character would accept them. "1e400" is well formed but exceeds the range of a double.
TEST_P(InvalidAmountTest, IsReportedNotGuessed) { EXPECT_THROW(YuanToFen(GetParam()), InvalidAmount); }

INSTANTIATE_TEST_SUITE_P(Texts, InvalidAmountTest,
                         testing::Values("abc", "", ".", "1,5", "12.3.4", "0x10", "inf", "nan", "1e400", "--1", "5元"));

// The readers of amounts arriving as text, for every page: the same numbers as YuanToFen, either
// sign, nothing for what is no amount or lies beyond the fen range.
struct ReadCase {
    std::string text;
    std::optional<std::int64_t> fromYuan, fromFen;
};

class ReadAmountTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadAmountTest, ReadsAmountsAndRefusesTheRest) {
    EXPECT_EQ(ReadYuan(GetParam().text), GetParam().fromYuan);
    EXPECT_EQ(ReadFen(GetParam().text), GetParam().fromFen);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadAmountTest,
    testing::Values(ReadCase{"12.3", 1230, 12}, ReadCase{"-3.2", -320, -3}, ReadCase{"8850", 885000, 8850},
                    ReadCase{" 0.125 ", 12, 0}, ReadCase{"2.5", 250, 2}, ReadCase{"3.5", 350, 4},
                    ReadCase{"1e2", 10000, 100}, ReadCase{"999999999999999", std::nullopt, 999999999999999},
                    ReadCase{"-9999999999999.99", -999999999999999, -10000000000000},
                    ReadCase{"1e400", std::nullopt, std::nullopt}, ReadCase{"inf", std::nullopt, std::nullopt},
                    ReadCase{"nan", std::nullopt, std::nullopt}, ReadCase{"", std::nullopt, std::nullopt},
                    ReadCase{"12元", std::nullopt, std::nullopt}, ReadCase{"true", std::nullopt, std::nullopt},
                    ReadCase{"0x10", std::nullopt, std::nullopt}));

// For -5 the whole yuan part is 0 and carries no sign, so the minus has to be written separately
// to get "-0.05".
TEST(FenToYuanText, WritesTwoDecimals) {
    EXPECT_EQ(FenToYuanText(1230), "12.30");
    EXPECT_EQ(FenToYuanText(1), "0.01");
    EXPECT_EQ(FenToYuanText(-5), "-0.05");
}

TEST(StatementType, MapsTheThreeCodesAndKeepsTheRest) {
    EXPECT_EQ(StatementType("0"), "ALL");
    EXPECT_EQ(StatementType("1"), "SUCCESS");
    EXPECT_EQ(StatementType("2"), "REFUND");
    EXPECT_EQ(StatementType("3"), "3");
    EXPECT_EQ(StatementType(""), "");
}

}  // namespace
