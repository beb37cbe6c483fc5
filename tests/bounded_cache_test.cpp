#include <gtest/gtest.h>

#include <string>

#include "platform/BoundedCache.h"

// A record of answers worked out lately, as the page keeps its texts' measures and GDI its
// fonts: an answer asked for again is not worked out again, and however many new ones are
// asked for, the record keeps no more than its bound.

namespace {

constexpr std::size_t kMost = 8;

TEST(BoundedCacheTest, AnAnswerAskedForAgainIsNotWorkedOutAgain) {
    TBoundedCache<std::string, int, kMost> cache;
    int worked = 0;
    const auto work = [&] { return ++worked; };

    const int first = cache.Of("Joueur 1", work);
    const int again = cache.Of("Joueur 1", work);

    EXPECT_EQ(again, first);
    EXPECT_EQ(worked, 1);
}

TEST(BoundedCacheTest, KeepsNoMoreThanItsBoundHoweverManyNewAnswersAreAskedFor) {
    TBoundedCache<int, int, kMost> cache;
    std::size_t most = 0;
    for (int count = 0; count < 1000; ++count) {
        EXPECT_EQ(cache.Of(count, [count] { return 2 * count; }), 2 * count);
        most = std::max(most, cache.Size());
    }
    EXPECT_EQ(most, kMost);
}

}  // namespace
