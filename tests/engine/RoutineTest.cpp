// Timed routines: waits in scaled and real time, stopping, ownership.
#include "EngineFixture.h"

#include "engine/Controller.h"

namespace engine::testing {
namespace {

// Counts how far its routine has come; the routine is chosen per test.
class Waiter : public Controller {
public:
    int stage = 0;
    // Kept here so that a test, or the routine itself, can stop what was started.
    RoutineHandle handle;

    Routine scaledThenReal()
    {
        co_await WaitForSeconds{1};
        stage = 1;
        co_await WaitForSecondsRealtime{1};
        stage = 2;
    }
    // Has no end of its own: it runs until it is stopped or its node is destroyed.
    Routine everyFrame()
    {
        for (;;) {
            ++stage;
            co_await NextFrame{};
        }
    }
    Routine awaitResult(AsyncResult<int> result)
    {
        int value = co_await result;
        stage = value;
    }
    Routine waitsFor(RoutineHandle other)
    {
        co_await other;
        stage = 100;
    }
    Routine waitsForTween(Tween tween)
    {
        co_await tween;
        stage = 200;
    }
    Routine stopsItself()
    {
        stage = 1;
        co_await NextFrame{};
        // Stopping does not cut the routine off in mid-step. It runs on to its next wait, so stage
        // still becomes 2, but it is never resumed to set 3.
        stopRoutine(handle);
        stage = 2;
        co_await NextFrame{};
        stage = 3;
    }
};

class RoutineTest : public EngineFixture {
protected:
    void SetUp() override
    {
        loadSceneWith([](Node& root) { root.addChild("w").addController<Waiter>(); });
        waiter = engine.findObject("w")->getController<Waiter>();
    }
    // Owned by its node, so it must not be used once that node is destroyed.
    Waiter* waiter = nullptr;
};

TEST_F(RoutineTest, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot)
{
    engine.setTimeScale(0.5f);
    waiter->handle = waiter->startRoutine(waiter->scaledThenReal());
    // At half speed 1.5 seconds count as 0.75, short of the one-second wait; with 0.55 more they
    // make 1.025.
    run(1.5);
    EXPECT_EQ(waiter->stage, 0);
    run(0.55);
    EXPECT_EQ(waiter->stage, 1);
    // Zero scale freezes scaled time only. The real wait began about 0.05 seconds ago, so 0.9 more
    // falls just short of a second and a further 0.15 completes it.
    engine.setTimeScale(0);
    run(0.9);
    EXPECT_EQ(waiter->stage, 1);
    run(0.15);
    EXPECT_EQ(waiter->stage, 2);
    EXPECT_FALSE(engine.routines().running(waiter->handle));
}

TEST_F(RoutineTest, ARoutineRunsToItsFirstWaitAtOnceAndThenOncePerFrame)
{
    waiter->handle = waiter->startRoutine(waiter->everyFrame());
    // The first step ran inside startRoutine, before any frame; the three frames then add one step
    // each.
    EXPECT_EQ(waiter->stage, 1);
    frames(3);
    EXPECT_EQ(waiter->stage, 4);
    waiter->stopRoutine(waiter->handle);
    // Stopping also clears the handle that was passed in.
    EXPECT_FALSE(waiter->handle);
    frames(3);
    EXPECT_EQ(waiter->stage, 4);
}

// Starts its routine in a start phase or a per-frame call, as scene
// controllers do, and counts the routine's steps per frame.
class FrameStarter : public Controller {
public:
    bool inUpdate = false;
    std::vector<long> resumedInFrames;
    void onStart() override
    {
        if (!inUpdate)
            startRoutine(stepEveryFrame());
    }
    void onUpdate() override
    {
        // The first step records its frame during startRoutine itself, so the list is no longer
        // empty at the next update and no second routine is started.
        if (inUpdate && resumedInFrames.empty())
            startRoutine(stepEveryFrame());
    }
    Routine stepEveryFrame()
    {
        for (int i = 0; i < 3; ++i) {
            resumedInFrames.push_back(engine().time().frameCount);
            co_await NextFrame{};
        }
    }
};

TEST_F(RoutineTest, NextFrameWaitsForTheNextFrameWhereverTheRoutineStarted)
{
    for (bool inUpdate : {false, true}) {
        auto& starter = engine.sceneRoot().addChild("starter").addController<FrameStarter>();
        // Setting this after the controller is added still works, since onStart and onUpdate wait
        // for the next frame.
        starter.inUpdate = inUpdate;
        frames(4);
        ASSERT_EQ(starter.resumedInFrames.size(), 3u) << inUpdate;
        long first = starter.resumedInFrames[0];
        // A routine resumed again within its starting frame would show the same number twice.
        EXPECT_EQ(starter.resumedInFrames, (std::vector<long>{first, first + 1, first + 2})) << inUpdate;
        engine.destroy(starter.node());
    }
}

TEST_F(RoutineTest, ARoutineWaitsForAnotherRoutineAndForATween)
{
    RoutineHandle slow = waiter->startRoutine(waiter->scaledThenReal());
    waiter->startRoutine(waiter->waitsFor(slow));
    run(1.5);
    EXPECT_EQ(waiter->stage, 1); // the slow one is half way
    run(0.6);
    // Both routines write stage: the slow one sets 2 as it ends at two seconds, then its waiter
    // resumes and overwrites that with 100.
    EXPECT_EQ(waiter->stage, 100);

    Node& box = engine.sceneRoot().addChild("box");
    Tween move = engine.tweens().moveLocalX(box, 10, 0.5f);
    waiter->startRoutine(waiter->waitsForTween(move));
    run(0.4);
    EXPECT_EQ(waiter->stage, 100);
    run(0.2);
    EXPECT_EQ(waiter->stage, 200);
    // An ended routine or tween lets the waiter go in the next frame.
    waiter->startRoutine(waiter->waitsFor(RoutineHandle{}));
    // An empty handle counts as ended, yet the waiter does not run straight through: stage keeps
    // the tween's 200 until a frame has passed.
    EXPECT_EQ(waiter->stage, 200);
    frames(1);
    EXPECT_EQ(waiter->stage, 100);
}

TEST_F(RoutineTest, ARoutineWaitsForAnAsynchronousResult)
{
    AsyncResult<int> result;
    waiter->startRoutine(waiter->awaitResult(result));
    frames(5);
    EXPECT_EQ(waiter->stage, 0);
    // Copies of the result share one state, so resolving the lambda's copy wakes the routine that
    // holds another. Posted work runs early enough for the routine to resume in the same frame.
    engine.post([result] { result.resolve(200); });
    frames(1);
    EXPECT_EQ(waiter->stage, 200);
}

TEST_F(RoutineTest, ARoutineMayStopItself)
{
    waiter->handle = waiter->startRoutine(waiter->stopsItself());
    frames(3);
    EXPECT_EQ(waiter->stage, 2);
    // A routine stopped from within is also removed from the list, not just left suspended.
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, RoutinesPauseWhileTheirNodeIsInactiveAndDieWithIt)
{
    waiter->startRoutine(waiter->everyFrame());
    Node& node = waiter->node();
    node.setActive(false);
    frames(3);
    EXPECT_EQ(waiter->stage, 1);
    node.setActive(true);
    frames(1);
    // The routine goes on where it paused, with one step for this frame and none for the three it
    // missed.
    EXPECT_EQ(waiter->stage, 2);
    engine.destroy(node);
    frames(1);
    EXPECT_EQ(engine.routines().count(), 0u);
}

} // namespace
} // namespace engine::testing
