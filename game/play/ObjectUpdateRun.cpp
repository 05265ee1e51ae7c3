#include "play/ObjectUpdateRun.h"

#include <cstdint>

#include "2d/Node.h"
#include "base/Macros.h"
#include "base/Scheduler.h"

namespace {

// The pass mark of a forgotten entry: no pass ever has this number.
constexpr uint64_t kForgotten = UINT64_MAX;

} // namespace

ObjectUpdateRun::ObjectUpdateRun(int priority) : m_priority(priority) {}

ObjectUpdateRun::~ObjectUpdateRun() {
    if (m_scheduler == nullptr) return;
    m_scheduler->unscheduleUpdate(this);
    m_scheduler->release();
}

bool ObjectUpdateRun::InsidePass(uint64_t pass) const {
    return m_scheduler != nullptr && m_scheduler->isUpdating() && m_scheduler->getUpdatePass() == pass;
}

void ObjectUpdateRun::Join(kite::Node* node, kite::Scheduler* scheduler) {
    KT_ASSERT(node != nullptr && scheduler != nullptr, "ObjectUpdateRun::Join: a node and a scheduler are needed");
    KT_ASSERT(m_scheduler == nullptr || m_scheduler == scheduler, "ObjectUpdateRun::Join: one scheduler per run");
    if (node == nullptr || scheduler == nullptr) return;
    if (m_scheduler == nullptr) {
        scheduler->retain();
        m_scheduler = scheduler;
    }
    // Kept (with its place) when already registered, as a member's own entry
    // would be.
    m_scheduler->schedulePerFrame([this](float dt) { Run(dt); }, this, m_priority, false);

    const auto found = m_slots.find(node);
    if (found != m_slots.end()) {
        Entry& entry = m_entries[found->second];
        if (entry.leftInPass == 0) return;
        if (InsidePass(entry.leftInPass)) {
            entry.leftInPass = 0;  // left and joined within one pass: keeps its place
            return;
        }
        Drop(found->second);
    }
    m_slots[node] = m_entries.size();
    m_entries.push_back(Entry{node, 0});
}

void ObjectUpdateRun::Leave(kite::Node* node) {
    const auto found = m_slots.find(node);
    if (found == m_slots.end()) return;
    Entry& entry = m_entries[found->second];
    if (entry.leftInPass != 0) return;
    if (m_scheduler != nullptr && m_scheduler->isUpdating()) {
        // Still in place until the pass is over: it may join again.
        entry.leftInPass = m_scheduler->getUpdatePass();
        return;
    }
    Drop(found->second);
}

void ObjectUpdateRun::Forget(kite::Node* node) {
    const auto found = m_slots.find(node);
    if (found == m_slots.end()) return;
    // Skipped by the walk, and dropped (not revived) once the pass is over.
    m_entries[found->second].leftInPass = kForgotten;
    m_slots.erase(found);
}

bool ObjectUpdateRun::IsMember(const kite::Node* node) const {
    const auto found = m_slots.find(node);
    return found != m_slots.end() && m_entries[found->second].leftInPass == 0;
}

size_t ObjectUpdateRun::GetMemberCount() const {
    size_t count = 0;
    for (const Entry& entry : m_entries) {
        if (entry.node != nullptr && entry.leftInPass == 0) ++count;
    }
    return count;
}

void ObjectUpdateRun::Drop(size_t slot) {
    Entry& entry = m_entries[slot];
    // A forgotten entry's node has no slot any more (its address may be a
    // new member's).
    const auto found = m_slots.find(entry.node);
    if (found != m_slots.end() && found->second == slot) m_slots.erase(found);
    entry.node = nullptr;
    entry.leftInPass = 0;
    ++m_dropped;
}

void ObjectUpdateRun::Compact() {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        if (entry.node != nullptr && entry.leftInPass != 0 && !InsidePass(entry.leftInPass)) Drop(i);
    }
    // Closing the gaps renumbers the slot of every entry behind the first
    // one: on a busy field something leaves every frame, so the gaps are
    // kept (and skipped by the walk) until they are a quarter of the entries.
    if (m_dropped == 0 || m_dropped * 4 < m_entries.size()) return;
    size_t kept = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].node == nullptr) continue;
        auto found = m_slots.find(m_entries[i].node);
        if (found != m_slots.end() && found->second == i) found->second = kept;
        m_entries[kept++] = m_entries[i];
    }
    m_entries.resize(kept);
    m_dropped = 0;
}

void ObjectUpdateRun::Run(float dt) {
    KT_ASSERT(!m_running, "ObjectUpdateRun::Run is not re-entrant");
    // Entries that left in an earlier pass are dropped now; during the walk
    // nothing is dropped (leaving only marks), so the entries other than the
    // dropped ones are exactly what the scheduler's own list would hold.
    Compact();
    m_running = true;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry entry = m_entries[i];
        if (entry.node == nullptr) continue;  // dropped: not in the list at all
        // The scheduler takes an entry's successor before calling it: what
        // joins behind the last entry waits for the next pass.
        const bool last = NextInList(i) == m_entries.size();
        if (entry.leftInPass == 0) entry.node->update(dt);
        if (last) break;
    }
    m_running = false;
}

size_t ObjectUpdateRun::NextInList(size_t slot) const {
    size_t next = slot + 1;
    while (next < m_entries.size() && m_entries[next].node == nullptr) ++next;
    return next;
}
