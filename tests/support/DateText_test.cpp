// Dates as German users type them, each read into the date meant or refused.
#include "support/DateText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
struct TTyped {
    const char *text;
    QDate date; // invalid: not a date
};

// The typed text names the case in the test list.
void PrintTo(const TTyped &row, std::ostream *os) { *os << '"' << row.text << '"'; }

class DateTextTest : public ::testing::TestWithParam<TTyped> {};

TEST_P(DateTextTest, GermanForms)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const TTyped &row = GetParam();
    EXPECT_EQ(ParseDateText(QString::fromUtf8(row.text), german), row.date) << row.text;
}

INSTANTIATE_TEST_SUITE_P(
    Typed, DateTextTest,
    ::testing::Values(
        TTyped{"30.03.2021", QDate(2021, 3, 30)}, TTyped{"30.3.2021", QDate(2021, 3, 30)},
        TTyped{"30.03.21", QDate(2021, 3, 30)}, TTyped{"30.3.21", QDate(2021, 3, 30)},
        TTyped{"1.2.21", QDate(2021, 2, 1)}, TTyped{"01.02.2021", QDate(2021, 2, 1)},
        TTyped{" 1.2.2021 ", QDate(2021, 2, 1)},
        // The century window: 00-68 this century, 69-99 the last.
        TTyped{"1.1.00", QDate(2000, 1, 1)}, TTyped{"31.12.68", QDate(2068, 12, 31)},
        TTyped{"1.1.69", QDate(1969, 1, 1)}, TTyped{"24.12.99", QDate(1999, 12, 24)},
        // Other separators and the ISO form.
        TTyped{"30/3/2021", QDate(2021, 3, 30)}, TTyped{"30-03-21", QDate(2021, 3, 30)},
        TTyped{"2021-03-30", QDate(2021, 3, 30)},
        // The month by name.
        TTyped{"30. März 2021", QDate(2021, 3, 30)},
        TTyped{"Dienstag, 30. März 2021", QDate(2021, 3, 30)},
        // Leap days.
        TTyped{"29.2.24", QDate(2024, 2, 29)}, TTyped{"29.2.23", QDate()},
        // Not dates: impossible days and months, missing or odd-length years, other text.
        TTyped{"31.02.2021", QDate()}, TTyped{"32.1.2021", QDate()}, TTyped{"1.13.2021", QDate()},
        TTyped{"0.1.2021", QDate()}, TTyped{"30.3.", QDate()}, TTyped{"30.3", QDate()},
        TTyped{"30.3.202", QDate()}, TTyped{"30.3.5", QDate()}, TTyped{"123.1.2021", QDate()},
        TTyped{"30.3.2021x", QDate()}, TTyped{"gestern", QDate()}, TTyped{"", QDate()},
        TTyped{"1.2.3.4", QDate()}));

TEST(DateText, OrderFollowsTheLocale)
{
    // The same digits mean another day where the month comes first.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(ParseDateText(QStringLiteral("3/30/21"), us), QDate(2021, 3, 30));
    EXPECT_EQ(ParseDateText(QStringLiteral("30/3/21"), us), QDate());
    EXPECT_EQ(ParseDateText(QStringLiteral("2021-03-30"), us), QDate(2021, 3, 30));
}
} // namespace
