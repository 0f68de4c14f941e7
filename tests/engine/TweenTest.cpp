// Tween timing, easing-free values, loops, sequences and kills.
#include "EngineFixture.h"

namespace engine::testing {
namespace {

// Plays tweens on a small loaded scene and reads node fields to see how far each tween has got.
// SetUp loads one node with an image and a canvas group, so that fades and fills have a part to
// write to, and keeps a pointer to it in box. A test starts tweens through tweens(), moves time on
// with run(seconds), and then compares positions, scales, callback flags or the service's count of
// tweens. Values in mid-flight are compared exactly only where the easing is set to linear.
class TweenTest : public EngineFixture {
protected:
    void SetUp() override
    {
        loadSceneWith([](Node& root) {
            Node& node = root.addChild("box");
            node.addImage();
            node.addCanvasGroup();
        });
        box = engine.findObject("box");
    }
    TweenService& tweens() { return engine.tweens(); }
    Node* box = nullptr;
};

TEST_F(TweenTest, MovesReachTheirEndAtTheirDurationAndNotBefore)
{
    // The midpoint check below depends on linear easing: 0.25 s of 0.5 s is half the way, so x is
    // 50 of 100.
    tweens().moveLocal(*box, {100, 0, 0}, 0.5f).setEase(Ease::Linear);
    run(0.25);
    EXPECT_NEAR(box->localPosition.x, 50, 1e-3);
    run(0.25);
    EXPECT_FLOAT_EQ(box->localPosition.x, 100);
    // A finished tween leaves the service, so the count falls back to zero without a kill.
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, EachPropertyTweenDrivesItsProperty)
{
    struct Case {
        const char* what;
        std::function<void(TweenService&, Node&)> start;
        std::function<float(Node&)> read;
        float end;
    };
    const Case cases[] = {
        {"moveLocalY", [](TweenService& t, Node& n) { t.moveLocalY(n, -30, 0.2f); }, [](Node& n) { return n.localPosition.y; }, -30},
        {"moveAnchoredY", [](TweenService& t, Node& n) { t.moveAnchoredY(n, 40, 0.2f); }, [](Node& n) { return n.anchoredPosition().y; }, 40},
        {"scale", [](TweenService& t, Node& n) { t.scale(n, 1.5f, 0.2f); }, [](Node& n) { return n.localScale.z; }, 1.5f},
        {"scaleX", [](TweenService& t, Node& n) { t.scaleX(n, 0.5f, 0.2f); }, [](Node& n) { return n.localScale.x; }, 0.5f},
        {"rotate", [](TweenService& t, Node& n) { t.rotate(n, {0, 0, 45}, 0.2f); }, [](Node& n) { return n.localEulerAngles.z; }, 45},
        {"fade", [](TweenService& t, Node& n) { t.fade(n, 0.25f, 0.2f); }, [](Node& n) { return n.image->color.a; }, 0.25f},
        {"fadeGroup", [](TweenService& t, Node& n) { t.fadeGroup(n, 0, 0.2f); }, [](Node& n) { return n.canvasGroup->alpha; }, 0},
        {"fill", [](TweenService& t, Node& n) { t.fill(n, 0.3f, 0.2f); }, [](Node& n) { return n.image->fillAmount; }, 0.3f},
    };
    // The cases share one box and leave their end values on it, so each reads only the property it
    // has just driven. No easing is set, so only the end is compared, 0.25 s into a 0.2 s tween.
    for (const Case& c : cases) {
        c.start(tweens(), *box);
        run(0.25);
        EXPECT_NEAR(c.read(*box), c.end, 1e-4) << c.what;
    }
}

TEST_F(TweenTest, FromSetsTheStartAndDelayHoldsItBack)
{
    // The end value 1 is also the scale the box already has, so from() supplies the distance to
    // travel. After 0.25 + 0.35 = 0.6 s, the 0.5 s delay is over and 0.1 s of the 0.2 s has
    // played: 0.4 + 0.6 * 0.5 = 0.7.
    tweens().scale(*box, 1, 0.2f).from(0.4f).setDelay(0.5f).setEase(Ease::Linear);
    run(0.25);
    EXPECT_FLOAT_EQ(box->localScale.x, 1); // still waiting: untouched
    run(0.35);
    EXPECT_NEAR(box->localScale.x, 0.4f + 0.6f * 0.5f, 1e-3);
}

TEST_F(TweenTest, RealTimeTweensIgnoreTheTimeScale)
{
    engine.setTimeScale(0);
    // setUpdate(true) puts this tween on real time. The tween on the other node lacks it and acts
    // as the control: with a time scale of 0 it must not move at all.
    tweens().moveLocalX(*box, 10, 0.5f).setUpdate(true);
    Node& other = engine.sceneRoot().addChild("other");
    tweens().moveLocalX(other, 10, 0.5f);
    run(0.5);
    EXPECT_FLOAT_EQ(box->localPosition.x, 10);
    EXPECT_FLOAT_EQ(other.localPosition.x, 0);
}

TEST_F(TweenTest, AnEndlessYoyoPulsesUntilKilledById)
{
    // Each leg lasts 0.6 s: up to 1.1 at 0.6 s, back to 1.0 at 1.2 s, and at 1.5 s halfway up
    // again at 1.05.
    tweens().scale(*box, {1.1f, 1.1f, 1}, 0.6f).setLoops(-1, LoopType::Yoyo).setEase(Ease::Linear).setId("Ready");
    run(0.6);
    EXPECT_NEAR(box->localScale.x, 1.1f, 1e-3);
    run(0.6);
    EXPECT_NEAR(box->localScale.x, 1.0f, 1e-3);
    run(0.3);
    EXPECT_NEAR(box->localScale.x, 1.05f, 1e-3);
    // A minute is a hundred legs, and the tween must still be playing after them. kill then
    // returns how many tweens it stopped.
    run(60);
    EXPECT_EQ(tweens().playingCount("Ready"), 1);
    EXPECT_EQ(tweens().kill("Ready"), 1);
    // A plain kill leaves the property where it was, neither going back to the start nor jumping
    // to the end.
    float held = box->localScale.x;
    run(0.3);
    EXPECT_FLOAT_EQ(box->localScale.x, held);
    EXPECT_EQ(tweens().playingCount("Ready"), 0);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatNodesTweens)
{
    Node& other = engine.sceneRoot().addChild("other");
    tweens().moveLocalX(*box, 10, 1);
    tweens().scale(*box, 2, 1);
    tweens().moveLocalX(other, 10, 1);
    // Both tweens on the box count, the move and the scale. No frame has run yet, so the box must
    // still be at x 0 afterwards.
    EXPECT_EQ(tweens().kill(*box), 2);
    run(1);
    EXPECT_FLOAT_EQ(box->localPosition.x, 0);
    EXPECT_FLOAT_EQ(other.localPosition.x, 10);
}

TEST_F(TweenTest, KillByTargetAlsoStopsASequenceMovingThatNode)
{
    // A trick card's sweep, then its hiding: a new flight cancels both.
    bool hidden = false;
    tweens().sequence().append(tweens().moveLocal(*box, {500, 0, 0}, 0.2f)).appendCallback([&] { hidden = true; });
    run(0.1);
    // The sequence and the move inside it count as one. It is killed halfway through the 0.2 s
    // move, so the callback queued behind the move must never run.
    EXPECT_EQ(tweens().kill(*box), 1);
    run(0.5);
    EXPECT_FALSE(hidden);
    EXPECT_LT(box->localPosition.x, 500);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndRunsTheCallback)
{
    bool done = false;
    tweens().moveLocalX(*box, 10, 1).setId("fly").onComplete([&] { done = true; });
    run(0.1);
    // With true as the second argument, kill writes the end value and calls onComplete before it
    // returns; no frame runs between it and the checks.
    tweens().kill("fly", true);
    EXPECT_FLOAT_EQ(box->localPosition.x, 10);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, ATweenOnADestroyedNodeEndsQuietly)
{
    bool done = false;
    tweens().moveLocalX(*box, 10, 1).onComplete([&] { done = true; });
    // The node goes before the tween's first frame. The run then passes the 1 s duration, so a
    // tween still alive would have ended and set done.
    engine.destroy(*box);
    run(1.5);
    EXPECT_FALSE(done);
    EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, SequencesAppendAndJoin)
{
    // The seat picture of the waiting room: scale 0.5 -> 1.3 -> 1 while the
    // height goes -150 -> 10 -> 0.
    std::vector<float> calls;
    Tween sequence = tweens().sequence();
    sequence.append(tweens().scale(*box, {1.3f, 1.3f, 1.3f}, 0.4f));
    // join starts this part together with the one appended last, while append waits for the end of
    // what is there. The 0.3 s move fits inside the 0.4 s scale, so the length is 0.4 + 0.4 = 0.8
    // s.
    sequence.join(tweens().moveLocalY(*box, 10, 0.3f));
    sequence.append(tweens().scale(*box, {1, 1, 1}, 0.4f));
    sequence.appendCallback([&] { calls.push_back(box->localScale.x); });
    box->localScale = {0.5f, 0.5f, 0.5f};
    box->localPosition.y = -150;
    EXPECT_FLOAT_EQ(sequence.duration(), 0.8f);
    run(0.4);
    EXPECT_NEAR(box->localScale.x, 1.3f, 1e-3);
    EXPECT_NEAR(box->localPosition.y, 10, 1e-3);
    run(0.4);
    EXPECT_NEAR(box->localScale.x, 1.0f, 1e-3);
    run(0.1);
    // This compares the number of calls as well as the value: the callback must run once, after
    // the last scale has written exactly 1.
    EXPECT_EQ(calls, (std::vector<float>{1.0f}));
}

TEST_F(TweenTest, ALoopingSequenceFinishesEveryPlay)
{
    int plays = 0;
    tweens().sequence().append(tweens().moveLocal(*box, {100, 0, 0}, 0.5f)).appendCallback([&] { ++plays; }).setLoops(-1);
    // Times between the plays' ends, so that no frame lands on an end.
    run(0.45);
    EXPECT_EQ(plays, 0);
    run(0.1);
    EXPECT_EQ(plays, 1);
    EXPECT_LT(box->localPosition.x, 50); // the second play has begun
    // Plays end at 0.5, 1.0, 1.5 and 2.0 s. The clock now stands at 0.45 + 0.1 + 1.5 = 2.05 s, so
    // four have ended.
    run(1.5);
    EXPECT_EQ(plays, 4);
}

TEST_F(TweenTest, EveryKindOfTweenPlaysAsAPartOfASequence)
{
    // Each part waits for the one before: after the first 0.2 s only the
    // first has run, and at the end every property holds its end value.
    struct Case {
        const char* what;
        std::function<Tween(TweenService&, Node&)> make;
        std::function<float(Node&)> read;
        float end;
    };
    const Case cases[] = {
        {"moveLocal", [](TweenService& t, Node& n) { return t.moveLocal(n, {30, 0, 0}, 0.2f); }, [](Node& n) { return n.localPosition.x; }, 30},
        {"moveLocalX", [](TweenService& t, Node& n) { return t.moveLocalX(n, 60, 0.2f); }, [](Node& n) { return n.localPosition.x; }, 60},
        {"moveLocalY", [](TweenService& t, Node& n) { return t.moveLocalY(n, -30, 0.2f); }, [](Node& n) { return n.localPosition.y; }, -30},
        {"moveAnchored", [](TweenService& t, Node& n) { return t.moveAnchored(n, {5, 5}, 0.2f); }, [](Node& n) { return n.anchoredPosition().x; }, 5},
        {"moveAnchoredX", [](TweenService& t, Node& n) { return t.moveAnchoredX(n, 7, 0.2f); }, [](Node& n) { return n.anchoredPosition().x; }, 7},
        {"moveAnchoredY", [](TweenService& t, Node& n) { return t.moveAnchoredY(n, 40, 0.2f); }, [](Node& n) { return n.anchoredPosition().y; }, 40},
        {"scale", [](TweenService& t, Node& n) { return t.scale(n, 1.5f, 0.2f); }, [](Node& n) { return n.localScale.z; }, 1.5f},
        {"scaleX", [](TweenService& t, Node& n) { return t.scaleX(n, 0.5f, 0.2f); }, [](Node& n) { return n.localScale.x; }, 0.5f},
        {"scaleY", [](TweenService& t, Node& n) { return t.scaleY(n, 0.7f, 0.2f); }, [](Node& n) { return n.localScale.y; }, 0.7f},
        {"rotate", [](TweenService& t, Node& n) { return t.rotate(n, {0, 0, 45}, 0.2f); }, [](Node& n) { return n.localEulerAngles.z; }, 45},
        {"fade", [](TweenService& t, Node& n) { return t.fade(n, 0.25f, 0.2f); }, [](Node& n) { return n.image->color.a; }, 0.25f},
        {"fadeGroup", [](TweenService& t, Node& n) { return t.fadeGroup(n, 0, 0.2f); }, [](Node& n) { return n.canvasGroup->alpha; }, 0},
        {"fill", [](TweenService& t, Node& n) { return t.fill(n, 0.3f, 0.2f); }, [](Node& n) { return n.image->fillAmount; }, 0.3f},
    };
    // The leading move has its own node, so that it cannot disturb the property under test on the
    // box.
    Node& first = engine.sceneRoot().addChild("first");
    for (const Case& c : cases) {
        // Earlier cases leave their values on the box, so the starting value is read afresh for
        // each one.
        float before = c.read(*box);
        bool called = false;
        tweens()
            .sequence()
            .append(tweens().moveLocalX(first, first.localPosition.x + 1, 0.2f))
            .append(c.make(tweens(), *box))
            .append(tweens().delayedCall(0.1f, [&] { called = true; }));
        // At 0.15 s the leading 0.2 s move is still under way. The parts last 0.2 + 0.2 + 0.1 =
        // 0.5 s, so by 0.55 s the closing call has run too.
        run(0.15);
        EXPECT_FLOAT_EQ(c.read(*box), before) << c.what << " ran before its turn";
        run(0.4);
        EXPECT_NEAR(c.read(*box), c.end, 1e-4) << c.what;
        EXPECT_TRUE(called) << c.what;
        EXPECT_EQ(tweens().count(), 0u) << c.what;
    }
}

TEST_F(TweenTest, AHandleKeptPastTheEndAnswersThatTheTweenNoLongerRuns)
{
    // The handle outlives the service's own record of the tween: asking it,
    // setting through it and killing through it are all safe (ASan watches).
    Tween flight = tweens().moveLocalX(*box, 10, 0.2f);
    Tween part = tweens().scale(*box, 2, 0.2f);
    Tween sequence = tweens().sequence().append(part);
    EXPECT_TRUE(flight.isPlaying());
    // A part still answers as playing through its own handle after a sequence has taken it in.
    EXPECT_TRUE(part.isPlaying());
    run(0.3);
    for (const Tween& ended : {flight, part, sequence}) {
        EXPECT_FALSE(ended.isPlaying());
        EXPECT_TRUE(ended.isComplete());
        // On an ended tween these calls change nothing: the count stays 0 and x stays at 10.
        ended.kill(true);
        ended.setId("late").setLoops(3);
    }
    EXPECT_EQ(tweens().count(), 0u);
    EXPECT_FLOAT_EQ(box->localPosition.x, 10);

    Tween killed = tweens().moveLocalX(*box, 20, 1);
    run(0.1);
    tweens().kill(*box);
    EXPECT_FALSE(killed.isPlaying());
    // Being killed is not being complete, so a caller can tell a cancelled flight from one that
    // arrived.
    EXPECT_FALSE(killed.isComplete());
    // A default-made handle refers to no tween; it answers false, and kill on it does nothing.
    Tween none;
    EXPECT_FALSE(none.isPlaying());
    none.kill();
}

TEST_F(TweenTest, APartOfAKilledSequenceStopsToo)
{
    Tween part = tweens().moveLocalX(*box, 100, 1);
    // The interval holds the part back, so at 0.5 s it is 0.4 s into its 1 s move when the
    // sequence is killed.
    Tween sequence = tweens().sequence().appendInterval(0.1f).append(part);
    run(0.5);
    sequence.kill();
    EXPECT_FALSE(part.isPlaying());
    // A tween that is in a sequence already is not taken by another one.
    Tween again = tweens().moveLocalY(*box, 5, 0.2f);
    Tween first = tweens().sequence().append(again);
    Tween second = tweens().sequence().append(again);
    // The refused part adds no time to the second sequence, and the first keeps its full 0.2 s.
    EXPECT_FLOAT_EQ(second.duration(), 0);
    EXPECT_FLOAT_EQ(first.duration(), 0.2f);
}

TEST_F(TweenTest, DelayedCallsRunOnceAfterTheirDelayInScaledTime)
{
    int calls = 0;
    tweens().delayedCall(1, [&] { ++calls; });
    engine.setTimeScale(0.5f);
    // At half speed 1.5 s counts as 0.75 s, short of the 1 s delay; after 2.1 s it is 1.05 s and
    // the call has run. The last 5 s show that it does not repeat.
    run(1.5);
    EXPECT_EQ(calls, 0);
    run(0.6);
    EXPECT_EQ(calls, 1);
    run(5);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace engine::testing
