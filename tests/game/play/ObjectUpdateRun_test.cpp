// The play field's update run calls its members exactly as the scheduler
// calls nodes that each hold their own per-frame entry at the same priority:
// every case is played twice, once through the scheduler alone and once
// through a run, with the same joins and leaves made at the same moments
// (inside members' updates, from callbacks before and after the run in the
// same pass, and between passes), and the calls must match pass by pass.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "base/Scheduler.h"
#include "play/ObjectUpdateRun.h"

namespace {

constexpr int kPriority = -2;
using Journal = std::vector<std::string>;

// A node whose update writes its name and runs the hook for this pass.
class Member : public kite::Node {
public:
    Member(std::string name, Journal* journal, std::function<void(const std::string&)>* hook)
        : _name(std::move(name)), _journal(journal), _hook(hook) {}
    void update(float /*dt*/) override {
        _journal->push_back(_name);
        if (*_hook) (*_hook)(_name);
    }

private:
    std::string _name;
    Journal* _journal;
    std::function<void(const std::string&)>* _hook;
};

// Joins and leaves, the way each mode makes them.
class Field {
public:
    explicit Field(bool throughRun) : _scheduler(new kite::Scheduler()), _throughRun(throughRun) {
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            _members[name] = std::make_unique<Member>(name, &journal, &hook);
        }
        // A callback before the members (as the engine's actions) and one
        // after them (as the play layer's own update), in every pass.
        _scheduler->schedulePerFrame([this](float) { if (before) before(); }, &before, kPriority - 3, false);
        _scheduler->schedulePerFrame([this](float) { if (after) after(); }, &after, 0, false);
    }
    ~Field() {
        for (auto& member : _members) leave(member.first);
        _run.reset();
        _scheduler->release();
    }

    void join(const std::string& name) {
        Member* member = _members.at(name).get();
        if (_throughRun) {
            _run->Join(member, _scheduler);
        } else {
            _scheduler->scheduleUpdate(member, kPriority, false);
        }
    }
    void leave(const std::string& name) {
        Member* member = _members.at(name).get();
        if (_throughRun) {
            _run->Leave(member);
        } else {
            _scheduler->unscheduleUpdate(member);
        }
    }
    // One scheduler pass; the members called in it.
    Journal pass() {
        journal.clear();
        _scheduler->update(1.0f / 60.0f);
        return journal;
    }

    Journal journal;
    std::function<void(const std::string&)> hook;  // inside a member's update, with its name
    std::function<void()> before, after;           // in the pass, around the members

private:
    kite::Scheduler* _scheduler;
    bool _throughRun;
    std::unique_ptr<ObjectUpdateRun> _run = std::make_unique<ObjectUpdateRun>(kPriority);
    std::map<std::string, std::unique_ptr<Member>> _members;
};

// A case: joins to start with, then per pass (1, 2, ...) what happens
// between passes, before, inside and after the members.
struct Case {
    const char* name;
    std::function<void(Field&, int pass)> between;
    std::function<void(Field&, int pass, const std::string& member)> inside;
    std::function<void(Field&, int pass)> before;
    std::function<void(Field&, int pass)> after;
    // The calls the scheduler makes in pass 1 and 2, stated so that the
    // case shows what it is about.
    Journal firstPass;
    Journal secondPass;
};

std::vector<Journal> play(const Case& c, bool throughRun, int passes) {
    Field field(throughRun);
    for (const char* name : {"a", "b", "c"}) field.join(name);
    int pass = 0;
    field.hook = [&](const std::string& member) {
        if (c.inside) c.inside(field, pass, member);
    };
    field.before = [&] {
        if (c.before) c.before(field, pass);
    };
    field.after = [&] {
        if (c.after) c.after(field, pass);
    };
    std::vector<Journal> calls;
    for (pass = 1; pass <= passes; ++pass) {
        if (c.between) c.between(field, pass);
        calls.push_back(field.pass());
    }
    return calls;
}

const Case kCases[] = {
    {"joined in order", nullptr, nullptr, nullptr, nullptr, {"a", "b", "c"}, {"a", "b", "c"}},
    {"left and joined between passes goes last",
     [](Field& f, int pass) {
         if (pass == 2) {
             f.leave("a");
             f.join("a");
         }
     },
     nullptr, nullptr, nullptr, {"a", "b", "c"}, {"b", "c", "a"}},
    {"left and joined inside a member's update keeps its place",
     nullptr,
     [](Field& f, int pass, const std::string& m) {
         if (pass == 1 && m == "a") {
             f.leave("b");
             f.join("b");
         }
     },
     nullptr, nullptr, {"a", "b", "c"}, {"a", "b", "c"}},
    {"left inside the pass is skipped at once",
     nullptr,
     [](Field& f, int pass, const std::string& m) {
         if (pass == 1 && m == "a") f.leave("c");
     },
     nullptr, nullptr, {"a", "b"}, {"a", "b"}},
    {"joined behind the last member waits for the next pass",
     nullptr,
     [](Field& f, int pass, const std::string& m) {
         if (pass == 1 && m == "c") f.join("d");
     },
     nullptr, nullptr, {"a", "b", "c"}, {"a", "b", "c", "d"}},
    {"joined while an earlier member runs is called in the same pass",
     nullptr,
     [](Field& f, int pass, const std::string& m) {
         if (pass == 1 && m == "a") f.join("d");
     },
     nullptr, nullptr, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
    {"a member that leaves and joins itself is not called twice",
     nullptr,
     [](Field& f, int pass, const std::string& m) {
         if (pass == 1 && m == "b") {
             f.leave("b");
             f.join("b");
             f.leave("a");
             f.join("a");
         }
     },
     nullptr, nullptr, {"a", "b", "c"}, {"a", "b", "c"}},
    {"left and joined after the members, in the same pass, keeps its place",
     nullptr, nullptr, nullptr,
     [](Field& f, int pass) {
         if (pass == 1) {
             f.leave("a");
             f.join("a");
         }
     },
     {"a", "b", "c"}, {"a", "b", "c"}},
    {"left after the members and joined in the next pass goes last",
     nullptr, nullptr,
     [](Field& f, int pass) {
         if (pass == 2) f.join("a");
     },
     [](Field& f, int pass) {
         if (pass == 1) f.leave("a");
     },
     {"a", "b", "c"}, {"b", "c", "a"}},
    {"joined before the members in the pass is called in it",
     nullptr, nullptr,
     [](Field& f, int pass) {
         if (pass == 1) f.join("e");
     },
     nullptr, {"a", "b", "c", "e"}, {"a", "b", "c", "e"}},
    {"left before the members and joined inside them keeps its place",
     nullptr,
     [](Field& f, int pass, const std::string& m) {
         if (pass == 1 && m == "b") f.join("a");
     },
     [](Field& f, int pass) {
         if (pass == 1) f.leave("a");
     },
     nullptr, {"b", "c"}, {"a", "b", "c"}},
    {"a gap left by a member that went does not make the member before it last",
     [](Field& f, int pass) {
         if (pass == 1) {
             f.join("d");
             f.join("e");
         }
         if (pass == 2) f.leave("e");
     },
     [](Field& f, int pass, const std::string& m) {
         if (pass == 2 && m == "d") {
             f.leave("a");
             f.join("e");
         }
     },
     nullptr, nullptr, {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d"}},
    {"churn: members leave, join and bring others in every pass",
     [](Field& f, int pass) {
         if (pass % 3 == 0) f.leave("b");
         if (pass % 4 == 0) f.join("b");
     },
     [](Field& f, int pass, const std::string& m) {
         if (m == "a" && pass % 2 == 0) f.join("d");
         if (m == "d" && pass % 3 == 1) {
             f.leave("d");
             f.join("e");
         }
         if (m == "c" && pass % 5 == 0) {
             f.leave("c");
             f.join("c");
             f.leave("e");
         }
     },
     [](Field& f, int pass) {
         if (pass % 7 == 0) f.leave("a");
     },
     [](Field& f, int pass) {
         if (pass % 7 == 0) f.join("a");
         if (pass % 6 == 0) f.leave("d");
     },
     {"a", "b", "c"}, {"a", "b", "c", "d"}},
};

class ObjectUpdateRunOrder : public ::testing::TestWithParam<Case> {};

TEST_P(ObjectUpdateRunOrder, CallsMembersAsTheSchedulerCallsOwnEntries) {
    const Case& c = GetParam();
    constexpr int kPasses = 30;
    const std::vector<Journal> scheduled = play(c, false, kPasses);
    const std::vector<Journal> run = play(c, true, kPasses);
    ASSERT_EQ(scheduled.size(), run.size());
    EXPECT_EQ(scheduled[0], c.firstPass);
    EXPECT_EQ(scheduled[1], c.secondPass);
    for (size_t pass = 0; pass < scheduled.size(); ++pass) {
        EXPECT_EQ(run[pass], scheduled[pass]) << "pass " << pass + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectUpdateRunOrder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

TEST(ObjectUpdateRun, CountsMembersAndLetsThemGoWhenDestroyed) {
    kite::Scheduler* scheduler = new kite::Scheduler();
    Journal journal;
    std::function<void(const std::string&)> hook;
    Member a("a", &journal, &hook), b("b", &journal, &hook);
    {
        ObjectUpdateRun run(kPriority);
        run.Join(&a, scheduler);
        run.Join(&b, scheduler);
        run.Join(&a, scheduler);  // already a member: nothing more
        EXPECT_EQ(run.GetMemberCount(), 2u);
        EXPECT_TRUE(run.IsMember(&a));
        run.Leave(&a);
        EXPECT_FALSE(run.IsMember(&a));
        EXPECT_EQ(run.GetMemberCount(), 1u);
        scheduler->update(0.1f);
        EXPECT_EQ(journal, (Journal{"b"}));
    }
    // The run unregistered itself: nothing is called any more.
    journal.clear();
    scheduler->update(0.1f);
    EXPECT_TRUE(journal.empty());
    scheduler->release();
}

// A member destroyed during a pass forgets itself (as a game object's
// destructor does): the rest of that pass does not call it (the sanitizer
// build stops at any call on the destroyed object), and the next pass goes
// on without it.
TEST(ObjectUpdateRun, AMemberDestroyedDuringAPassIsNotReachedAgain) {
    kite::Scheduler* scheduler = new kite::Scheduler();
    Journal journal;
    std::function<void(const std::string&)> hook;
    std::vector<std::unique_ptr<Member>> members;
    for (int i = 0; i < 12; ++i) members.push_back(std::make_unique<Member>(std::to_string(i), &journal, &hook));
    {
        ObjectUpdateRun run(kPriority);
        for (const auto& member : members) run.Join(member.get(), scheduler);
        // The first member's update destroys every odd one: whatever its
        // distance, some destroyed entry lies that far ahead of a live one.
        hook = [&](const std::string& name) {
            if (name != "0") return;
            for (size_t i = 1; i < members.size(); i += 2) {
                run.Forget(members[i].get());
                members[i].reset();
            }
        };
        scheduler->update(0.1f);
        EXPECT_EQ(journal, (Journal{"0", "2", "4", "6", "8", "10"}));
        hook = nullptr;
        journal.clear();
        scheduler->update(0.1f);
        EXPECT_EQ(journal, (Journal{"0", "2", "4", "6", "8", "10"}));
        EXPECT_EQ(run.GetMemberCount(), 6u);
    }
    scheduler->release();
}

} // namespace
