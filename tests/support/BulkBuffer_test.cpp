#include "support/BulkBuffer.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(BulkBuffer, HoldsWhatIsWrittenMappedOrFromTheHeap)
{
    // Below and above the size from which the pages are mapped in one call, and resized
    // from one to the other.
    TBulkBuffer<int> buffer;
    EXPECT_EQ(buffer.size(), 0u);
    for (const size_t count : {size_t(1), size_t(1000), size_t(3) << 20, size_t(7), size_t(0), size_t(1) << 18}) {
        buffer.Resize(count);
        ASSERT_EQ(buffer.size(), count);
        std::iota(buffer.begin(), buffer.end(), 17);
        long long sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += buffer[i];
        const long long n = static_cast<long long>(count);
        EXPECT_EQ(sum, n * 17 + n * (n - 1) / 2) << count;
    }
}
