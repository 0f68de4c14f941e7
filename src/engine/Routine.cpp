// The routine scheduler: one pass over the running routines per frame.
#include "engine/Routine.h"

#include <algorithm>

namespace engine {

RoutineHandle RoutineScheduler::start(Node& owner, Routine routine)
{
    if (routine.done())
        return {};
    auto& promise = routine.handle.promise();
    promise.time = &time;
    promise.scheduler = this;
    std::uint64_t id = nextId++;
    // Resumed before it joins the list, so a routine that starts another
    // one does not see the list move under it.
    promise.resumedInFrame = time.frameCount;
    routine.handle.resume();
    if (routine.done())
        return {};
    entries.push_back({id, NodeRef(owner), std::move(routine)});
    return {id};
}

void RoutineScheduler::stop(RoutineHandle handle)
{
    for (auto& entry : entries)
        if (entry.id == handle.id)
            entry.stopped = true;
}

bool RoutineScheduler::running(RoutineHandle handle) const
{
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
        return entry.id == handle.id && !entry.stopped && !entry.routine.done();
    });
}

std::size_t RoutineScheduler::count() const
{
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const Entry& entry) {
        return !entry.stopped && !entry.routine.done();
    }));
}

void RoutineScheduler::resume(Entry& entry)
{
    auto& promise = entry.routine.handle.promise();
    if (promise.resumedInFrame == time.frameCount)
        return;
    if (promise.readyToResume && !promise.readyToResume())
        return;
    promise.resumedInFrame = time.frameCount;
    entry.routine.handle.resume();
}

void RoutineScheduler::step()
{
    sweep();
    // By index and up to today's count: routines started during the pass
    // have run already and wait for the next frame. A routine is stopped,
    // never destroyed, during the pass, so a routine may stop itself.
    std::size_t today = entries.size();
    for (std::size_t i = 0; i < today; ++i) {
        Node* owner = entries[i].owner.get();
        if (owner == nullptr)
            entries[i].stopped = true;
        else if (!entries[i].stopped && !entries[i].routine.done() && owner->activeInHierarchy())
            resume(entries[i]);
    }
    sweep();
}

void RoutineScheduler::sweep()
{
    std::erase_if(entries, [](const Entry& entry) {
        return entry.stopped || entry.routine.done() || !entry.owner;
    });
}

} // namespace engine
