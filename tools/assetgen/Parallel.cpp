/*
 * The caller and threads - 1 extra threads each claim the next index from one atomic counter; a
 * failed task clears a shared flag, but every task still runs.
 */
#include "Parallel.h"

#include <atomic>
#include <thread>

namespace assetgen {

bool runParallel(const std::vector<std::function<bool()>>& tasks, unsigned threads) {
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto worker = [&] {
        for (size_t i = next++; i < tasks.size(); i = next++) {
            if (!tasks[i]()) ok = false;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    return ok;
}

} // namespace assetgen
