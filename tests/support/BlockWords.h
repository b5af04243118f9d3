// BlockWords.h - compares the words a block read brought with the words expected there, and names
// the first one that differs: for the tests that check every block read holds its own block.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace testsupport {

// Success when words[w] == expected(w) for every w in [from, to); else a failure naming the first
// word that differs, what it holds and what it should.
template <typename Words, typename Expected>
::testing::AssertionResult WordsAre(const Words &words, int from, int to, Expected expected)
{
    for (int w = from; w < to; ++w) {
        const auto got = static_cast<int64_t>(words[static_cast<std::size_t>(w)]);
        const auto want = static_cast<int64_t>(expected(w));
        if (got != want)
            return ::testing::AssertionFailure() << "word " << w << " holds " << got << ", not " << want;
    }
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
