// Counts that stop at the top of an int instead of overflowing: scores,
// kill counters and statistics of a long game (or of an edited save) stay
// at INT_MAX rather than wrapping to a negative number.
#pragma once

#include <climits>
#include <cstdint>

// value + amount, held within INT_MIN..INT_MAX.
inline int SaturatingAdd(int value, int amount) {
    const int64_t sum = static_cast<int64_t>(value) + amount;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

// Adds 1 unless the count is at INT_MAX already.
inline void SaturatingIncrement(int& count) {
    if (count < INT_MAX) ++count;
}
