/*
 * Drives per-frame callbacks and interval timers for arbitrary targets from one update(dt) call
 * per frame. Per-frame entries live in three lists split by the sign of their priority, each in
 * ascending priority, with a map from target to its entry. Timers live in one record per target,
 * which holds a ktArray of Timer objects and is found through an index. While update runs,
 * removals of per-frame entries are deferred by a deletion mark, and salvaged flags keep the
 * running timer and target record alive, so callbacks may unschedule anything, themselves
 * included. Functions queued from other threads run on the updating thread after each frame.
 */
#include "base/Scheduler.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/Log.h"
#include "base/Macros.h"

namespace kite {

namespace {
// Room for the timers of a typical target before the array has to grow.
constexpr int64_t kInitialTimerCapacity = 10;
// Room in the hand-over queue before it has to grow.
constexpr size_t kInitialQueueCapacity = 30;
} // namespace

Scheduler::Scheduler() {
    _functionsToPerform.reserve(kInitialQueueCapacity);
}

Scheduler::~Scheduler() {
    KT_ASSERT(!_updateLocked, "Scheduler destroyed inside its own update");
    // Releases every timer and drops every per-frame entry; doing this inside update would pull
    // records out from under the running walk.
    unscheduleAll();
}

// ---------------------------------------------------------------------------
// The frame

void Scheduler::update(float dt) {
    KT_ASSERT(!_updateLocked, "Scheduler::update is not re-entrant");
    // Held for the whole frame: schedulePerFrame and unscheduleUpdate read it so that changes to
    // the update lists wait until removeMarkedUpdates.
    _updateLocked = true;
    ++_updatePass;

    // A scale of 0.5 turns a dt of 0.016 into 0.008 for every list and timer this frame.
    if (_timeScale != 1.0f) {
        dt *= _timeScale;
    }

    // Negative priorities run first, then zero, then positive, and each list is ascending, so -10
    // runs before -1, before 0, before 5.
    runUpdateList(_updatesNegative, dt);
    runUpdateList(_updatesZero, dt);
    runUpdateList(_updatesPositive, dt);

    // Timers run after every per-frame update of this frame, whatever their target's priority.
    runTimers(dt);

    // Marked entries were skipped by runUpdateList, and unlinking them is safe only now that no
    // list walk is active; the counter spares the three scans on frames with nothing marked.
    if (_markedUpdates > 0) {
        removeMarkedUpdates(_updatesNegative);
        removeMarkedUpdates(_updatesZero);
        removeMarkedUpdates(_updatesPositive);
    }

    // Cleared before the queued functions run, so scheduler calls they make take effect at once
    // instead of being deferred.
    _updateLocked = false;
    runQueuedFunctions();
}

void Scheduler::runUpdateList(UpdateList& list, float dt) {
    // Entries are never unlinked while the lock is held, so the successor
    // taken before the call stays valid whatever the callback does. An entry
    // linked in right behind the running one is therefore first called next
    // frame; one linked in further on (or in a later list) runs this frame.
    for (auto it = list.begin(); it != list.end();) {
        auto next = std::next(it);
        // A paused entry stays in place and keeps its turn; an entry marked by an earlier callback
        // of this same frame is not called.
        if (!it->paused && !it->markedForDeletion) {
            it->callback(dt);
        }
        it = next;
    }
}

void Scheduler::runTimers(float dt) {
    // Records are unlinked during the walk only when they are not the one
    // running (the running one is flagged instead), and the successor is
    // taken after its timers ran, so the walk survives any unscheduling done
    // by the callbacks. Records appended meanwhile are reached this frame.
    for (auto it = _timerRecords.begin(); it != _timerRecords.end();) {
        TimerRecord& record = *it;
        // Tells discardIfEmpty and removeAllTimersOfTarget not to erase this record while its
        // timers are being walked.
        _currentTarget = &record;
        _currentTargetSalvaged = false;

        // A paused target's timers are not updated this frame.
        if (!record.paused) {
            // The count is re-read every time: callbacks add and remove timers.
            for (record.timerIndex = 0; record.timerIndex < record.timers->num; ++record.timerIndex) {
                Timer* timer = static_cast<Timer*>(record.timers->arr[record.timerIndex]);
                record.currentTimer = timer;
                record.currentTimerSalvaged = false;

                // The callback may remove this timer or others of the record (removeTimerAt then
                // adjusts timerIndex) or add new ones, which this walk still reaches.
                timer->update(dt);

                const bool salvaged = record.currentTimerSalvaged;
                record.currentTimer = nullptr;
                record.currentTimerSalvaged = false;
                if (salvaged) {
                    // The extra reference taken when it was removed mid-run.
                    timer->release();
                }
            }
        }

        auto next = std::next(it);
        // Timers scheduled again after the record emptied keep it alive; it is dropped only if it
        // is still empty.
        const bool dropRecord = _currentTargetSalvaged && record.timers->num == 0;
        _currentTarget = nullptr;
        _currentTargetSalvaged = false;
        if (dropRecord) {
            // next was taken first, so erasing this record does not break the walk.
            eraseTimerRecord(it);
        }
        it = next;
    }
}

void Scheduler::removeMarkedUpdates(UpdateList& list) {
    for (auto it = list.begin(); it != list.end();) {
        auto next = std::next(it);
        if (it->markedForDeletion) {
            auto record = _updateRecords.find(it->target);
            KT_ASSERT(record != _updateRecords.end() && record->second.entry == it,
                      "per-frame entry without its record");
            removeUpdateRecord(record);
        }
        it = next;
    }
}

void Scheduler::runQueuedFunctions() {
    std::vector<std::function<void()>> functions;
    {
        // Emptiness is judged under the lock too, so an append racing with
        // this check is either taken now or next frame, never torn.
        std::lock_guard<std::mutex> lock(_performMutex);
        if (_functionsToPerform.empty()) return;
        // The swap leaves the queue empty for functions queued while these run; those wait for the
        // next frame.
        functions.swap(_functionsToPerform);
    }
    // Run without the lock so a function may queue more work (for the next
    // frame) without dead-locking.
    for (auto& fn : functions) {
        // An empty std::function in the queue is skipped rather than called.
        if (fn) fn();
    }
}

void Scheduler::performFunctionInKiteThread(std::function<void()> fn) {
    // Callable from any thread; the queue behind this mutex is all it shares with update. When the
    // push fails the function is dropped, not retried.
    std::lock_guard<std::mutex> lock(_performMutex);
    try {
        _functionsToPerform.push_back(std::move(fn));
    } catch (const std::bad_alloc&) {
        log("Scheduler: out of memory queuing a function for the main thread; it will not run");
    }
}

// ---------------------------------------------------------------------------
// Per-frame updates

void Scheduler::markForDeletion(UpdateEntry& entry) {
    // Idempotent, so _markedUpdates counts marked entries, not requests.
    if (!entry.markedForDeletion) {
        entry.markedForDeletion = true;
        _markedUpdates += 1;
    }
}

void Scheduler::clearDeletionMark(UpdateEntry& entry) {
    if (entry.markedForDeletion) {
        entry.markedForDeletion = false;
        _markedUpdates -= 1;
    }
}

void Scheduler::removeUpdateRecord(std::unordered_map<void*, UpdateRecord>::iterator record) {
    UpdateList* list = record->second.list;
    auto entry = record->second.entry;
    // Keeps _markedUpdates equal to the number of marked entries when a marked entry is removed
    // directly.
    if (entry->markedForDeletion) _markedUpdates -= 1;
    // The callback may own objects whose destruction calls back into the
    // scheduler; let it die only once the entry is fully gone.
    ktSchedulerFunc doomed = std::move(entry->callback);
    list->erase(entry);
    // doomed is destroyed on return, after the list and the map have both forgotten the target, so
    // a destructor that schedules the target again finds it absent.
    _updateRecords.erase(record);
}

void Scheduler::schedulePerFrame(const ktSchedulerFunc& callback, void* target, int priority, bool paused) {
    KT_ASSERT(target, "Scheduler::schedulePerFrame: target must not be null");
    KT_ASSERT(callback, "Scheduler::schedulePerFrame: callback must not be empty");
    // Debug builds assert; release builds ignore the request.
    if (!target || !callback) return;

    auto existing = _updateRecords.find(target);
    if (existing != _updateRecords.end()) {
        UpdateEntry& entry = *existing->second.entry;
        // The stored callback is kept, so a repeated call changes only paused and the deletion
        // mark; inside update the priority asked for is ignored as well.
        if (entry.priority == priority || _updateLocked) {
            // Keep the entry (and its place in the running order); a request
            // from inside the update must not move entries under the walk.
            clearDeletionMark(entry);
            entry.paused = paused;
            return;
        }
        // A different priority outside update removes the old entry, destroying its callback, and
        // links a new entry in its new place.
        removeUpdateRecord(existing);
    }

    try {
        UpdateList* list = &_updatesZero;
        auto position = _updatesZero.end();
        // Zero-priority entries are appended and so run in registration order. Other entries go
        // before the first entry of greater priority: -3 joins [-5, -1] between the two, and equal
        // priorities keep registration order.
        if (priority != 0) {
            list = priority < 0 ? &_updatesNegative : &_updatesPositive;
            position = std::find_if(list->begin(), list->end(),
                                    [priority](const UpdateEntry& e) { return e.priority > priority; });
        }
        auto entry = list->insert(position, UpdateEntry{callback, target, priority, paused, false});
        bool inserted = false;
        try {
            inserted = _updateRecords.emplace(target, UpdateRecord{list, entry}).second;
        } catch (...) {
            list->erase(entry);
            // Rethrown to the outer handler, so the failure is logged with the entry already
            // unlinked.
            throw;
        }
        if (!inserted) {
            // Only reachable when the destruction of a replaced callback
            // registered the same target again; that registration stands.
            list->erase(entry);
        }
    } catch (const std::bad_alloc&) {
        log("Scheduler: out of memory registering a per-frame update (priority %d)", priority);
    }
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!target) return;
    auto record = _updateRecords.find(target);
    if (record == _updateRecords.end()) return;
    // Inside update the entry is only marked: runUpdateList skips it from now on, and
    // removeMarkedUpdates unlinks it after the timers have run.
    if (_updateLocked) {
        markForDeletion(*record->second.entry);
    } else {
        removeUpdateRecord(record);
    }
}

void Scheduler::collectUpdateTargets(int minPriority, std::vector<void*>& targets) const {
    auto collect = [&](const UpdateList& list) {
        for (const UpdateEntry& e : list) {
            if (e.priority >= minPriority) targets.push_back(e.target);
        }
    };
    // Each list holds one sign of priority, so it is scanned only when minPriority can admit it;
    // minPriority 1 skips the negative and zero lists.
    if (minPriority < 0) collect(_updatesNegative);
    if (minPriority <= 0) collect(_updatesZero);
    collect(_updatesPositive);
}

// ---------------------------------------------------------------------------
// Timers

Scheduler::TimerRecord* Scheduler::findOrCreateTimerRecord(void* target, bool paused) {
    auto found = _timerRecordIndex.find(target);
    // An existing record keeps its paused state; the paused argument applies only to a newly made
    // record.
    if (found != _timerRecordIndex.end()) return &*found->second;

    // A null array means nothing has been added yet, so there is nothing to undo.
    ktArray* timers = ktArrayNew(kInitialTimerCapacity);
    if (!timers) {
        log("Scheduler: out of memory creating the timers of a target");
        return nullptr;
    }
    try {
        // Appended last, so a walk in progress reaches the new record this frame.
        _timerRecords.push_back(TimerRecord{target, timers, 0, nullptr, false, paused});
        try {
            _timerRecordIndex.emplace(target, std::prev(_timerRecords.end()));
        } catch (...) {
            // Undoes the push so the list and the index never disagree; the outer handler then
            // frees the array.
            _timerRecords.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        ktArrayFree(timers);
        log("Scheduler: out of memory adding a target's timers");
        return nullptr;
    }
    return &_timerRecords.back();
}

const Scheduler::TimerRecord* Scheduler::findTimerRecord(const void* target) const {
    auto found = _timerRecordIndex.find(target);
    return found == _timerRecordIndex.end() ? nullptr : &*found->second;
}

void Scheduler::addTimer(void* target, Timer* timer) {
    auto found = _timerRecordIndex.find(target);
    KT_ASSERT(found != _timerRecordIndex.end(), "addTimer needs the target's record");
    TimerRecord& record = *found->second;

    // If growing fails, the append leaves num unchanged, which the check below detects.
    ktArrayEnsureExtraCapacity(record.timers, 1);
    const int64_t before = record.timers->num;
    ktArrayAppendObject(record.timers, timer);  // retains
    if (record.timers->num == before) {
        log("Scheduler: out of memory adding a timer; it is not scheduled");
    }
    // When the append failed, this drops the timer's only reference and deletes it.
    timer->release();  // the array's reference is the only one now
    // A record made just for this timer is dropped again if the timer could not be stored.
    discardIfEmpty(found->second);
}

void Scheduler::discardIfEmpty(TimerRecordList::iterator record) {
    if (record->timers->num != 0) return;
    // runTimers holds an iterator to this record, so it is only flagged and is dropped after its
    // timers have run.
    if (&*record == _currentTarget) {
        _currentTargetSalvaged = true;
    } else {
        eraseTimerRecord(record);
    }
}

void Scheduler::eraseTimerRecord(TimerRecordList::iterator record) {
    ktArray* timers = record->timers;
    _timerRecordIndex.erase(record->target);
    _timerRecords.erase(record);
    // Releasing the timers may run arbitrary destructors (a callback's
    // captures); the record is already gone by then.
    ktArrayFree(timers);
}

void Scheduler::removeTimerAt(TimerRecordList::iterator record, int64_t index) {
    TimerRecord& r = *record;
    Timer* timer = static_cast<Timer*>(r.timers->arr[index]);
    // Only the first removal of the running timer takes the extra reference; the salvaged flag
    // stops a second retain.
    if (timer == r.currentTimer && !r.currentTimerSalvaged) {
        // It is running right now: keep it alive until its update returns.
        timer->retain();
        r.currentTimerSalvaged = true;
    }
    ktArrayRemoveObjectAtIndex(r.timers, index, false);  // its reference is ours now
    // Walking index 2 and removing index 1 (or 2 itself) sets timerIndex to 1, so the loop's
    // increment lands on the timer that moved into slot 2. The walk resets timerIndex to 0 before
    // reading it, so the value left behind by a removal outside a walk has no effect.
    if (r.timerIndex >= index) {
        // The walk over this target's timers must not skip the next one.
        r.timerIndex -= 1;
    }
    discardIfEmpty(record);
    // Drops the array's reference; a salvaged timer still holds the extra one, which runTimers
    // releases when its update returns.
    timer->release();
}

void Scheduler::removeTimer(Timer* timer, void* target) {
    auto found = _timerRecordIndex.find(target);
    if (found == _timerRecordIndex.end()) return;
    // A timer that is not among the target's timers, or a target without timers, is ignored.
    const int64_t index = ktArrayGetIndexOfObject(found->second->timers, timer);
    if (index < 0) return;
    removeTimerAt(found->second, index);
}

void Scheduler::removeAllTimersOfTarget(void* target) {
    auto found = _timerRecordIndex.find(target);
    if (found == _timerRecordIndex.end()) return;
    TimerRecord& record = *found->second;
    // Without this, the removal below would delete the running timer while its update is still on
    // the stack.
    if (record.currentTimer && !record.currentTimerSalvaged &&
        ktArrayContainsObject(record.timers, record.currentTimer)) {
        record.currentTimer->retain();
        record.currentTimerSalvaged = true;
    }
    // The current record must survive the walk, so it is emptied and flagged; runTimers erases it
    // unless new timers arrive first.
    if (&record == _currentTarget) {
        ktArrayRemoveAllObjects(record.timers);
        _currentTargetSalvaged = true;
    } else {
        eraseTimerRecord(found->second);
    }
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    KT_ASSERT(selector, "Scheduler::schedule: selector must not be null");
    KT_ASSERT(target, "Scheduler::schedule: target must not be null");
    if (!selector || !target) return;

    // May create the record; if the timer then cannot be made, the empty record is discarded
    // again.
    TimerRecord* record = findOrCreateTimerRecord(target, paused);
    if (!record) return;

    for (int64_t i = 0; i < record->timers->num; ++i) {
        auto* existing = dynamic_cast<TimerTargetSelector*>(record->timers->arr[i]);
        // One timer per selector and target: a repeated request changes only the interval, and
        // repeat, delay and paused stay as they were.
        if (existing && existing->getSelector() == selector) {
            existing->setInterval(interval);
            return;
        }
    }

    auto* timer = new (std::nothrow) TimerTargetSelector(this, selector, target, interval, repeat, delay);
    if (!timer) {
        log("Scheduler: out of memory creating a timer");
        discardIfEmpty(_timerRecordIndex.find(target)->second);
        return;
    }
    addTimer(target, timer);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, KT_REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedule(const ktSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    KT_ASSERT(callback, "Scheduler::schedule: callback must not be empty");
    KT_ASSERT(target, "Scheduler::schedule: target must not be null");
    KT_ASSERT(!key.empty(), "Scheduler::schedule: key must not be empty");
    if (!callback || !target || key.empty()) return;

    TimerRecord* record = findOrCreateTimerRecord(target, paused);
    if (!record) return;

    for (int64_t i = 0; i < record->timers->num; ++i) {
        auto* existing = dynamic_cast<TimerTargetCallback*>(record->timers->arr[i]);
        // Keys are unique per target only, so the same key on two targets names two timers.
        if (existing && existing->getKey() == key) {
            existing->setInterval(interval);
            return;
        }
    }

    TimerTargetCallback* timer = nullptr;
    try {
        timer = new TimerTargetCallback(this, callback, target, key, interval, repeat, delay);
    } catch (const std::bad_alloc&) {
        log("Scheduler: out of memory creating timer \"%s\"", key.c_str());
        discardIfEmpty(_timerRecordIndex.find(target)->second);
        return;
    }
    addTimer(target, timer);
}

void Scheduler::schedule(const ktSchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, KT_REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (!selector || !target) return;
    auto found = _timerRecordIndex.find(target);
    if (found == _timerRecordIndex.end()) return;
    ktArray* timers = found->second->timers;
    // Stops at the first match; schedule keeps at most one such timer per target.
    for (int64_t i = 0; i < timers->num; ++i) {
        auto* timer = dynamic_cast<TimerTargetSelector*>(timers->arr[i]);
        if (timer && timer->getSelector() == selector) {
            // Returns at once because removeTimerAt may have erased the record, so timers must not
            // be read again.
            removeTimerAt(found->second, i);
            return;
        }
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (key.empty() || !target) return;
    auto found = _timerRecordIndex.find(target);
    if (found == _timerRecordIndex.end()) return;
    ktArray* timers = found->second->timers;
    for (int64_t i = 0; i < timers->num; ++i) {
        auto* timer = dynamic_cast<TimerTargetCallback*>(timers->arr[i]);
        if (timer && timer->getKey() == key) {
            removeTimerAt(found->second, i);
            return;
        }
    }
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    const TimerRecord* record = findTimerRecord(target);
    // A null selector or a target without timers answers false.
    if (!selector || !record) return false;
    for (int64_t i = 0; i < record->timers->num; ++i) {
        auto* timer = dynamic_cast<TimerTargetSelector*>(record->timers->arr[i]);
        if (timer && timer->getSelector() == selector) return true;
    }
    return false;
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    const TimerRecord* record = findTimerRecord(target);
    if (key.empty() || !record) return false;
    for (int64_t i = 0; i < record->timers->num; ++i) {
        auto* timer = dynamic_cast<TimerTargetCallback*>(record->timers->arr[i]);
        if (timer && timer->getKey() == key) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Whole targets

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) return;
    // Timers first, then the per-frame entry, which inside update is only marked.
    removeAllTimersOfTarget(target);
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    // Work from snapshots of the targets: removing one target may destroy
    // callbacks whose captures call back into the scheduler.
    std::vector<void*> targets;
    try {
        targets.reserve(_timerRecords.size());
        for (const TimerRecord& record : _timerRecords) targets.push_back(record.target);
    } catch (const std::bad_alloc&) {
        log("Scheduler: out of memory removing all timers");
        return;
    }
    // Every target's timers go, whatever minPriority; only per-frame entries are filtered by
    // priority.
    for (void* target : targets) removeAllTimersOfTarget(target);

    targets.clear();
    try {
        collectUpdateTargets(minPriority, targets);
    } catch (const std::bad_alloc&) {
        log("Scheduler: out of memory removing per-frame updates");
        return;
    }
    // Inside update these entries are only marked; outside it they are removed at once.
    for (void* target : targets) unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

void Scheduler::pauseTarget(void* target) {
    if (!target) return;
    auto timers = _timerRecordIndex.find(target);
    // Pauses both kinds of scheduling; a target with neither is left unaffected, with nothing
    // recorded for it.
    if (timers != _timerRecordIndex.end()) timers->second->paused = true;
    auto update = _updateRecords.find(target);
    if (update != _updateRecords.end()) update->second.entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (!target) return;
    auto timers = _timerRecordIndex.find(target);
    if (timers != _timerRecordIndex.end()) timers->second->paused = false;
    auto update = _updateRecords.find(target);
    if (update != _updateRecords.end()) update->second.entry->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    // When a target has both kinds, the timer record's state gives the answer.
    if (const TimerRecord* record = findTimerRecord(target)) return record->paused;
    auto update = _updateRecords.find(target);
    if (update != _updateRecords.end()) return update->second.entry->paused;
    return false;
}

std::set<void*> Scheduler::pauseAllTargetsWithMinPriority(int minPriority) {
    std::set<void*> paused;
    try {
        for (TimerRecord& record : _timerRecords) {
            // Timer records are paused whatever minPriority, and only targets that this call
            // pauses are listed.
            if (!record.paused) {
                paused.insert(record.target);
                record.paused = true;
            }
        }
        auto pauseList = [&](UpdateList& list) {
            for (UpdateEntry& e : list) {
                // Marked entries are left alone because they are about to be removed.
                if (e.priority >= minPriority && !e.paused && !e.markedForDeletion) {
                    paused.insert(e.target);
                    e.paused = true;
                }
            }
        };
        if (minPriority < 0) pauseList(_updatesNegative);
        if (minPriority <= 0) pauseList(_updatesZero);
        pauseList(_updatesPositive);
    } catch (const std::bad_alloc&) {
        // Whatever was paused but could not be listed is resumed again, so
        // the caller is not left with targets it cannot wake.
        log("Scheduler: out of memory pausing all targets");
        for (void* target : paused) resumeTarget(target);
        paused.clear();
    }
    // Empty after a failure, since everything it had paused was resumed.
    return paused;
}

std::set<void*> Scheduler::pauseAllTargets() {
    return pauseAllTargetsWithMinPriority(PRIORITY_SYSTEM);
}

void Scheduler::resumeTargets(const std::set<void*>& targets) {
    for (void* target : targets) resumeTarget(target);
}

} // namespace kite
