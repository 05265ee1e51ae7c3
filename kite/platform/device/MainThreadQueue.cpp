/*
 * Holds posted tasks in one function-local vector guarded by one mutex. Posting appends under the
 * lock; running swaps the whole vector out under the lock and then calls the tasks without it.
 */
#include "platform/device/MainThreadQueue.h"

#include <mutex>
#include <utility>
#include <vector>

namespace kite {
namespace device {

namespace {

std::mutex& queueMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> tasks;
    return tasks;
}

} // namespace

void postToMainThread(std::function<void()> task) {
    // An empty function is dropped here, so the run loop never calls an empty std::function.
    if (!task) {
        return;
    }
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().push_back(std::move(task));
}

size_t runMainThreadTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        // The swap empties the shared queue, so a task posted by a running task lands there and
        // waits; the lock is already released when tasks run.
        tasks.swap(queue());
    }
    for (auto& task : tasks) {
        task();
    }
    return tasks.size();
}

} // namespace device
} // namespace kite
