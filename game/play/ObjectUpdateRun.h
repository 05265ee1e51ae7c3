// ObjectUpdateRun: the per-frame updates of many nodes under one scheduler
// entry. The play layer's pooled objects (hundreds on a busy field, joining
// and leaving every frame) are updated through one, instead of each holding
// its own entry in the scheduler's lists.
//
// The run calls every member's update(dt) in the order the scheduler would
// have called them had each member been scheduled on its own at the run's
// priority, and members join and leave as they would have been scheduled
// and unscheduled there:
// - members are called in the order they joined;
// - a member that leaves while the scheduler is inside its update is only
//   skipped from then on; joining again within the same pass keeps its
//   place (and so is not called twice in that pass); outside the pass, or in
//   a later one, leaving drops it and joining again puts it last;
// - a member that joins while the run is calling its members is first
//   called in this same pass unless it joined behind the member being called
//   when that one was the last (the scheduler takes each entry's successor
//   before calling it).
// The game's random numbers are drawn by the objects' updates, so this
// order is what keeps a seeded game the same.
//
// Ownership: the run neither owns nor retains its members: a member must
// leave, or be forgotten, before it is destroyed. It retains the scheduler it registered with
// until it is destroyed, and unregisters itself there. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kite {
class Node;
class Scheduler;
} // namespace kite

class ObjectUpdateRun {
public:
    explicit ObjectUpdateRun(int priority);
    ~ObjectUpdateRun();
    ObjectUpdateRun(const ObjectUpdateRun&) = delete;
    ObjectUpdateRun& operator=(const ObjectUpdateRun&) = delete;

    // Makes `node` a member (see above for its place) and registers the
    // run with `scheduler` at the run's priority. All members must share
    // one scheduler.
    void Join(kite::Node* node, kite::Scheduler* scheduler);
    // Ends the membership; nothing for a node that is not a member.
    void Leave(kite::Node* node);
    // For a node being destroyed: never called again, and its place is not
    // kept for another node that may come to live at the same address.
    void Forget(kite::Node* node);
    // Whether the node is a member that will still be called.
    bool IsMember(const kite::Node* node) const;
    // Members that will still be called.
    size_t GetMemberCount() const;
    int GetPriority() const { return m_priority; }

private:
    struct Entry {
        kite::Node* node;      // null: dropped, a gap until the entries are compacted
        uint64_t leftInPass;   // 0 while a member; else the scheduler pass it left in
    };

    // The scheduler's callback.
    void Run(float dt);
    // Whether the scheduler is inside the update pass `pass`.
    bool InsidePass(uint64_t pass) const;
    // Drops entries that left in an earlier pass; closes the gaps dropped
    // entries leave once there are enough of them.
    void Compact();
    // The slot of the first entry after `slot` that is not dropped, or the
    // number of entries.
    size_t NextInList(size_t slot) const;
    void Drop(size_t slot);

    int m_priority;
    kite::Scheduler* m_scheduler = nullptr;  // retained while set
    std::vector<Entry> m_entries;
    std::unordered_map<const kite::Node*, size_t> m_slots;
    size_t m_dropped = 0;
    bool m_running = false;
};
