/*
 * Keeps the process-wide list of connected controllers and the observers told of changes.
 * connected and disconnected update the list first and then call tell, which walks a snapshot of
 * the observers and calls the matching callback of each one still registered. Tokens from
 * addObserver count up from 1, and removeObserver finds an entry by its token alone.
 */
#include "platform/device/GameControllers.h"

#include <algorithm>
#include <utility>

namespace kite {
namespace device {

GameControllers& GameControllers::shared() {
    static GameControllers controllers;
    return controllers;
}

void GameControllers::connected(int id, const std::string& name) {
    // A repeated id is dropped with no notice, so observers hear of each controller once per
    // connection.
    const bool known = std::any_of(_controllers.begin(), _controllers.end(),
                                   [id](const ControllerInfo& c) { return c.id == id; });
    if (known) {
        return;
    }
    _controllers.push_back(ControllerInfo{id, name});
    // A copy: an observer may connect or disconnect more.
    const ControllerInfo controller = _controllers.back();
    tell(controller, true);
}

void GameControllers::disconnected(int id) {
    auto it = std::find_if(_controllers.begin(), _controllers.end(),
                           [id](const ControllerInfo& c) { return c.id == id; });
    if (it == _controllers.end()) {
        return;
    }
    // Copied before the erase, because the erase invalidates it; observers then see a list that no
    // longer holds it.
    const ControllerInfo controller = *it;
    _controllers.erase(it);
    tell(controller, false);
}

int GameControllers::addObserver(Observer onConnected, Observer onDisconnected) {
    const int token = _nextToken++;
    _observers.push_back(Entry{token, std::move(onConnected), std::move(onDisconnected)});
    return token;
}

void GameControllers::removeObserver(int token) {
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                    [token](const Entry& e) { return e.token == token; }),
                     _observers.end());
}

void GameControllers::tell(const ControllerInfo& controller, bool connected) {
    // Observers may add or remove observers while they are told: each one
    // still registered when its turn comes hears the notice.
    const std::vector<Entry> copy = _observers;
    for (const Entry& entry : copy) {
        // A linear search per entry, so an observer removed by an earlier one in this same notice
        // is skipped.
        const bool stillThere = std::any_of(_observers.begin(), _observers.end(),
                                            [&entry](const Entry& e) { return e.token == entry.token; });
        // Either callback may be empty, and an empty one is skipped rather than called.
        const Observer& observer = connected ? entry.onConnected : entry.onDisconnected;
        if (stillThere && observer) {
            observer(controller);
        }
    }
}

void GameControllers::reset() {
    _controllers.clear();
    // _nextToken is not rewound, so a token kept from before the reset never matches an observer
    // added after it.
    _observers.clear();
}

} // namespace device
} // namespace kite
