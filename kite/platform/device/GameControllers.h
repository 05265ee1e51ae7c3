// The game controllers connected to the device, and the notices of their
// coming and going, as the phone's controller framework posted them. A
// window reports SDL's controllers; a touch script's `controlleradded` and
// `controllerremoved` lines and tests report others.
//
// Observers hear every connection and disconnection from the moment they
// are added; a controller that is already connected is not announced again
// (the phone posted the notice once, when it came).
//
// One process-wide instance; reset() forgets controllers and observers.
// The controller handed to an observer belongs to this list and stays valid
// during the call. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kite {
namespace device {

struct ControllerInfo {
    int id = 0; // unique among the connected controllers
    std::string name;
};

class GameControllers {
public:
    using Observer = std::function<void(const ControllerInfo& controller)>;

    static GameControllers& shared();

    // A controller came. One whose id is connected already is ignored.
    void connected(int id, const std::string& name);
    // A controller went. An id that is not connected is ignored.
    void disconnected(int id);
    const std::vector<ControllerInfo>& controllers() const { return _controllers; }

    // Forgets every controller without a notice (the device that knew them
    // went away: a window closed, a run ended). Observers stay.
    void forgetControllers() { _controllers.clear(); }

    // Returns a token for removeObserver. Either callback may be empty.
    int addObserver(Observer onConnected, Observer onDisconnected);
    void removeObserver(int token);

    void reset();

private:
    GameControllers() = default;

    struct Entry {
        int token;
        Observer onConnected;
        Observer onDisconnected;
    };
    void tell(const ControllerInfo& controller, bool connected);

    std::vector<ControllerInfo> _controllers;
    std::vector<Entry> _observers;
    int _nextToken = 1;
};

} // namespace device
} // namespace kite
