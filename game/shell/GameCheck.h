// GAME_CHECK: the game's always-on guard for programming errors. A failed
// check writes "<where>: assertion failed: <condition>" to standard error and
// aborts, in every build type, because the containers and singletons it
// guards would otherwise corrupt memory silently. Ordinary bad input never
// reaches one of these: it is handled with a log line where it is read.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace game_check_detail {

[[noreturn]] inline void fail(const char* where, const char* condition) {
    std::fprintf(stderr, "%s: assertion failed: %s\n", where, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace game_check_detail

// `where` names the operation ("List::Remove"); the message quotes the
// condition's source text.
#define GAME_CHECK(cond, where)                                   \
    do {                                                          \
        if (!(cond)) game_check_detail::fail((where), #cond);     \
    } while (0)
