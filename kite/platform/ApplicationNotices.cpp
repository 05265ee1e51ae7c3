/*
 * Keeps every observer in one process-wide vector in registration order, with ids from a counter
 * that starts at 1 and only grows. post delivers a notice to each observer in that order.
 */
#include "platform/ApplicationNotices.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kite {

namespace {

struct Observer {
    int id;
    std::function<void(ApplicationNotice)> callback;
};

std::vector<Observer>& observers() {
    static std::vector<Observer> list;
    return list;
}

int& nextObserverId() {
    static int id = 1;
    return id;
}

} // namespace

int ApplicationNotices::addObserver(std::function<void(ApplicationNotice)> observer) {
    // The id is used up even for an empty function, which is not stored, so removing that id later
    // matches nothing.
    const int id = nextObserverId()++;
    if (observer) {
        observers().push_back(Observer{id, std::move(observer)});
    }
    return id;
}

void ApplicationNotices::removeObserver(int id) {
    std::vector<Observer>& list = observers();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Observer& o) { return o.id == id; }),
               list.end());
}

void ApplicationNotices::post(ApplicationNotice notice) {
    // Callbacks may change the list while it is walked, so the loop runs over a copy. Each entry
    // is checked against the live list first, so an observer removed earlier in this post is
    // skipped. One added during the post is called only from the next post.
    const std::vector<Observer> copy = observers();
    for (const Observer& o : copy) {
        const bool stillThere = std::any_of(observers().begin(), observers().end(),
                                            [&o](const Observer& current) { return current.id == o.id; });
        if (stillThere) {
            o.callback(notice);
        }
    }
}

} // namespace kite
