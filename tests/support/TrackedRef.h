// A Ref subclass that records its destruction, for ownership tests.
#pragma once

#include <vector>

#include "base/Ref.h"

namespace kitetest {

class TrackedRef : public kite::Ref {
public:
    // Appends `tag` to `log` when destroyed (log may be null).
    explicit TrackedRef(int tag = 0, std::vector<int>* log = nullptr) : _tag(tag), _log(log) {}
    ~TrackedRef() override {
        if (_log) _log->push_back(_tag);
    }
    int tag() const { return _tag; }

private:
    int _tag;
    std::vector<int>* _log;
};

} // namespace kitetest
