#include "content/LineEnds.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Byte by byte: a CR ends a line, a LF ends one unless a CR stands right before it.
qint64 PlainCount(const std::string &s, bool afterCr)
{
    qint64 count = 0;
    bool prevCr = afterCr;
    for (char c : s) {
        if (c == '\r' || (c == '\n' && !prevCr))
            ++count;
        prevCr = c == '\r';
    }
    return count;
}

} // namespace

TEST(LineEnds, CountAgreesWithThePlainRuleOnRandomBytes)
{
    std::mt19937 rng(2207);
    const char bytes[] = {'\r', '\n', 'a', '\0', char(0x8D), char(0x8A)};
    for (int round = 0; round < 4000; ++round) {
        // Lengths around the 16- and 32-byte steps, pairs split by every step edge.
        const size_t length = rng() % (round % 10 == 0 ? 2000 : 100);
        const unsigned kinds = 2 + rng() % 5;
        std::string s(length, 'a');
        for (char &c : s)
            c = bytes[rng() % kinds];
        for (bool afterCr : {false, true})
            ASSERT_EQ(CountLineEnds(s.data(), s.size(), afterCr), PlainCount(s, afterCr))
                << "round " << round << " afterCr " << afterCr;
    }
    // The pair across a step edge, and a LF after the CR of the bytes before.
    const std::string edge = std::string(31, 'a') + "\r\n" + std::string(30, 'b') + "\r";
    EXPECT_EQ(CountLineEnds(edge.data(), edge.size(), false), 2);
    EXPECT_EQ(CountLineEnds("\nx", 2, true), 0);
    EXPECT_EQ(CountLineEnds("\nx", 2, false), 1);
}
