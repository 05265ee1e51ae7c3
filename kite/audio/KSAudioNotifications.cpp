/*
 * Keeps one process-wide list of named observers behind one mutex and delivers a posted name on
 * the calling thread. Adding stores the callback in a shared pointer. Posting copies the matching
 * pointers under the lock, then calls them with the lock released, so a callback may add or remove
 * observers without deadlock. Before each call the list is checked again, so an observer removed
 * by an earlier callback in the same post is skipped.
 */
#include "audio/KSAudioNotifications.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace kite {

const char* const kKSN_BadAlContext = "kKSN_BadAlContext";
const char* const kKSN_AsynchLoadComplete = "kKSN_AsynchLoadComplete";
const char* const kKSN_AudioManagerInitialised = "kKSN_AudioManagerInitialised";

namespace {

// One entry per add. Several entries may share an owner or a name, and removal by owner drops all
// of them.
struct Observer {
    const void* owner;
    std::string name;
    // Shared so a removal during delivery leaves the callback being run intact.
    std::shared_ptr<std::function<void()>> callback;
};

// Function-local statics build the mutex and the list on first use, whatever the order of static
// initialisation.
std::mutex& observersMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Observer>& observers() {
    static std::vector<Observer> list;
    return list;
}

} // namespace

void addAudioObserver(const void* owner, const std::string& name, std::function<void()> observer) {
    // An empty function is never stored, so delivery need not test for one.
    if (!observer) {
        return;
    }
    std::lock_guard<std::mutex> lock(observersMutex());
    observers().push_back(Observer{owner, name, std::make_shared<std::function<void()>>(std::move(observer))});
}

void removeAudioObserver(const void* owner) {
    std::lock_guard<std::mutex> lock(observersMutex());
    std::vector<Observer>& list = observers();
    // Erase-remove drops every entry of this owner in one pass. An owner with no entries leaves
    // the list unchanged.
    list.erase(std::remove_if(list.begin(), list.end(), [owner](const Observer& o) { return o.owner == owner; }),
               list.end());
}

void postAudioNotification(const std::string& name) {
    std::vector<std::shared_ptr<std::function<void()>>> due;
    {
        std::lock_guard<std::mutex> lock(observersMutex());
        for (const Observer& o : observers()) {
            if (o.name == name) {
                due.push_back(o.callback);
            }
        }
    }
    for (const auto& callback : due) {
        bool stillThere = false;
        {
            // Matched by pointer identity: a callback removed and re-added during this post is not
            // called, because the re-added entry holds a new pointer.
            std::lock_guard<std::mutex> lock(observersMutex());
            const std::vector<Observer>& list = observers();
            stillThere = std::any_of(list.begin(), list.end(),
                                     [&callback](const Observer& o) { return o.callback == callback; });
        }
        if (stillThere) {
            (*callback)();
        }
    }
}

} // namespace kite
