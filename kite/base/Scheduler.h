// kite::Scheduler: the engine's per-frame clock. The director hands it each
// frame's delta time (update); it then calls every per-frame update by
// priority, runs every interval timer of every target, and last runs the
// functions other threads queued for the main thread.
//
// Targets are identified only by their address: pass the same pointer for a
// target everywhere (for kite::Ref objects, the object's own pointer as its
// most derived class or as kite::Ref, which are the same address for the
// engine's single-inheritance classes).
//
// Ownership: the scheduler retains nothing it is given. Targets must stay
// alive while they have a per-frame update or timers; an object removes its
// own with unscheduleAllForTarget before it dies (nodes do this in cleanup).
// Callbacks are copied and kept until their entry or timer is removed.
// Timers are owned by the scheduler (see base/Timer.h). The director owns the
// one scheduler of the engine; tests may make their own with `new Scheduler`
// and drop it with release().
//
// Threads: everything except performFunctionInKiteThread is main-thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/Timer.h"
#include "base/ktArray.h"  // each target's timers

namespace kite {

class Scheduler : public Ref {
public:
    // Priority of the director's action manager: runs before everything else.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    // Lowest priority meant for anything other than the engine's own managers.
    static constexpr int PRIORITY_NON_SYSTEM_MIN = INT_MIN + 1;

    Scheduler();
    ~Scheduler() override;

    // Multiplies every frame's delta time. 1.0 leaves it untouched, bit for bit.
    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // One frame: per-frame updates (negative priorities, then 0, then
    // positive; equal priorities in order of registration), then every
    // target's timers in the order the targets first got a timer, then the
    // functions queued by performFunctionInKiteThread. Paused targets are
    // skipped. Removals requested meanwhile take effect at once for what is
    // still to run but are carried out after the updates, so callbacks may
    // unschedule anything, themselves included. Not re-entrant.
    void update(float dt);

    // Whether update() is running now (its callbacks are being called), and
    // how many update passes have begun. Code that calls per-frame work of
    // its own under one entry uses them to follow the entries' rules above.
    bool isUpdating() const { return _updateLocked; }
    uint64_t getUpdatePass() const { return _updatePass; }

    // ---- Per-frame updates (at most one per target) ----

    // Calls target->update(dt) every frame.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }

    // Registers callback to run every frame for target. When the target
    // already has an entry, that entry is kept (with its callback and
    // priority) if the priority is the same or if this runs inside update;
    // its pending removal is cancelled and its paused flag set to `paused`.
    // A different priority outside update replaces the entry.
    void schedulePerFrame(const ktSchedulerFunc& callback, void* target, int priority, bool paused);

    // Removes the target's per-frame entry. Inside update the entry is
    // skipped from then on and removed after the updates. Null or unknown
    // targets are ignored.
    void unscheduleUpdate(void* target);

    // ---- Interval timers ----

    // Calls (target->*selector)(elapsed) after `delay` seconds (0: none),
    // then every `interval` seconds (0: every frame), repeat + 1 times in all
    // (KT_REPEAT_FOREVER: until unscheduled). The first frame after
    // scheduling only starts the timer. `paused` applies only when the target
    // has no timers yet; otherwise the target keeps its paused state. When the
    // selector is already scheduled for the target, only its interval changes.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    // The same, repeating forever without delay.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

    // Keyed form: the timer calls `callback` and is known within its target
    // by `key`. Same rules as above; an existing key only changes its interval.
    void schedule(const ktSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const ktSchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);

    // Removes one timer. A timer may remove itself from its own callback: the
    // callback finishes and the target's remaining timers still run this
    // frame. Null target, null selector, empty key or unknown timer: nothing.
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unschedule(const std::string& key, void* target);

    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    bool isScheduled(const std::string& key, const void* target) const;

    // ---- Whole targets ----

    // Removes all timers and the per-frame entry of the target. Null: nothing.
    void unscheduleAllForTarget(void* target);
    // Removes every timer (timers have no priority) and every per-frame entry
    // whose priority is at least minPriority; entries below it stay.
    void unscheduleAllWithMinPriority(int minPriority);
    // Removes everything, the system-priority entries included.
    void unscheduleAll();

    // Pause or resume both the timers and the per-frame entry of a target.
    // Nothing for targets without either.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    // Whether the target's timers (or, without timers, its per-frame entry)
    // are paused; false for unknown targets.
    bool isTargetPaused(void* target) const;

    // Pauses every target's timers and every per-frame entry of priority at
    // least minPriority. Returns the targets that had something running and
    // now are paused, so that resumeTargets on the result leaves targets that
    // were already paused before as they were.
    std::set<void*> pauseAllTargetsWithMinPriority(int minPriority);
    std::set<void*> pauseAllTargets();
    void resumeTargets(const std::set<void*>& targets);

    // ---- Hand-over from other threads ----

    // Queues fn to run on the main thread at the end of the next update.
    // Callable from any thread, and from a queued function (which then runs a
    // frame later).
    void performFunctionInKiteThread(std::function<void()> fn);

private:
    friend class Timer;  // cancel() removes the timer through removeTimer

    struct UpdateEntry {
        ktSchedulerFunc callback;
        void* target;
        int priority;
        bool paused;
        bool markedForDeletion;
    };
    using UpdateList = std::list<UpdateEntry>;
    struct UpdateRecord {
        UpdateList* list;
        UpdateList::iterator entry;
    };

    struct TimerRecord {
        void* target;
        ktArray* timers;         // kite::Timer objects, retained
        int64_t timerIndex;      // position of the timer being run
        Timer* currentTimer;     // the timer being run, or null
        bool currentTimerSalvaged; // it was removed while running; release it after
        bool paused;
    };
    using TimerRecordList = std::list<TimerRecord>;

    void runUpdateList(UpdateList& list, float dt);
    void runTimers(float dt);
    void removeMarkedUpdates(UpdateList& list);
    void runQueuedFunctions();

    void markForDeletion(UpdateEntry& entry);
    void clearDeletionMark(UpdateEntry& entry);
    void removeUpdateRecord(std::unordered_map<void*, UpdateRecord>::iterator record);
    void collectUpdateTargets(int minPriority, std::vector<void*>& targets) const;

    TimerRecord* findOrCreateTimerRecord(void* target, bool paused);
    const TimerRecord* findTimerRecord(const void* target) const;
    void addTimer(void* target, Timer* timer);
    void removeTimerAt(TimerRecordList::iterator record, int64_t index);
    void removeTimer(Timer* timer, void* target);
    void removeAllTimersOfTarget(void* target);
    void eraseTimerRecord(TimerRecordList::iterator record);
    void discardIfEmpty(TimerRecordList::iterator record);

    float _timeScale = 1.0f;

    UpdateList _updatesNegative;  // priority < 0, ascending
    UpdateList _updatesZero;      // priority 0, registration order
    UpdateList _updatesPositive;  // priority > 0, ascending
    std::unordered_map<void*, UpdateRecord> _updateRecords;
    size_t _markedUpdates = 0;    // entries waiting for removal after this update

    TimerRecordList _timerRecords;  // in the order targets got their first timer
    std::unordered_map<const void*, TimerRecordList::iterator> _timerRecordIndex;
    TimerRecord* _currentTarget = nullptr;  // record whose timers are running
    bool _currentTargetSalvaged = false;    // it lost its last timer meanwhile

    bool _updateLocked = false;  // inside update: removals are deferred
    uint64_t _updatePass = 0;    // update passes begun

    std::vector<std::function<void()>> _functionsToPerform;
    std::mutex _performMutex;  // guards _functionsToPerform
};

} // namespace kite
