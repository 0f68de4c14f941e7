// Timed routines: waits in scaled and real time, stopping, ownership.
#include "EngineFixture.h"

#include "engine/Controller.h"

namespace engine::testing {
namespace {

// Counts how far its routine has come; the routine is chosen per test.
class Waiter : public Controller {
public:
    int stage = 0;
    RoutineHandle handle;

    Routine scaledThenReal()
    {
        co_await WaitForSeconds{1};
        stage = 1;
        co_await WaitForSecondsRealtime{1};
        stage = 2;
    }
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
    Routine stopsItself()
    {
        stage = 1;
        co_await NextFrame{};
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
    Waiter* waiter = nullptr;
};

TEST_F(RoutineTest, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot)
{
    engine.setTimeScale(0.5f);
    waiter->handle = waiter->startRoutine(waiter->scaledThenReal());
    run(1.5);
    EXPECT_EQ(waiter->stage, 0);
    run(0.55);
    EXPECT_EQ(waiter->stage, 1);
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
    EXPECT_EQ(waiter->stage, 1);
    frames(3);
    EXPECT_EQ(waiter->stage, 4);
    waiter->stopRoutine(waiter->handle);
    EXPECT_FALSE(waiter->handle);
    frames(3);
    EXPECT_EQ(waiter->stage, 4);
}

TEST_F(RoutineTest, ARoutineWaitsForAnAsynchronousResult)
{
    AsyncResult<int> result;
    waiter->startRoutine(waiter->awaitResult(result));
    frames(5);
    EXPECT_EQ(waiter->stage, 0);
    engine.post([result] { result.resolve(200); });
    frames(1);
    EXPECT_EQ(waiter->stage, 200);
}

TEST_F(RoutineTest, ARoutineMayStopItself)
{
    waiter->handle = waiter->startRoutine(waiter->stopsItself());
    frames(3);
    EXPECT_EQ(waiter->stage, 2);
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
    EXPECT_EQ(waiter->stage, 2);
    engine.destroy(node);
    frames(1);
    EXPECT_EQ(engine.routines().count(), 0u);
}

} // namespace
} // namespace engine::testing
