// Tweens: timed changes of a node's properties, run by the engine once per
// frame on the main thread. A tween reads its starting value when it starts
// (after its delay, or when its sequence reaches it) unless given one.
#pragma once

#include "engine/Node.h"
#include "engine/Time.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, InOutSine };
float applyEase(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

// Up to four numbers a tween drives (a position, a scale, an alpha).
using TweenValue = std::array<float, 4>;

class Tween {
public:
    // --- Settings, chained; set before the tween's first frame ------------
    Tween& setId(std::string value) { id = std::move(value); return *this; }
    Tween& setDelay(float seconds) { delay = seconds; return *this; }
    Tween& setEase(Ease value) { ease = value; return *this; }
    // `count` plays in all (-1: endless); a yoyo play runs back to the start.
    Tween& setLoops(int count, LoopType type = LoopType::Restart) { loops = count; loopType = type; return *this; }
    // Counts real seconds instead of scaled game time.
    Tween& setUpdate(bool realTime) { unscaled = realTime; return *this; }
    Tween& onComplete(std::function<void()> callback) { completed = std::move(callback); return *this; }
    // Starts from `value` instead of the property's value at the start.
    Tween& from(TweenValue value) { start = value; hasFrom = true; return *this; }
    Tween& from(float value) { return from(TweenValue{value, value, value, value}); }

    // --- Sequences -------------------------------------------------------
    // Appends `next` after everything already in this sequence.
    Tween& append(std::shared_ptr<Tween> next);
    // Runs `other` alongside the last appended part.
    Tween& join(std::shared_ptr<Tween> other);
    // Appends an empty wait.
    Tween& appendInterval(float seconds);
    Tween& appendCallback(std::function<void()> callback);

    const std::string& tweenId() const { return id; }
    Node* target() const { return targetNode.get(); }
    // True when this tween, or a part of this sequence, changes `node`.
    bool changes(const Node& node) const;
    bool isPlaying() const { return !finished && !killed; }
    bool isComplete() const { return finished; }
    // Length of one play.
    float duration() const { return length; }

    // Stops here; with `complete` the end value is applied first and the
    // completion callback runs.
    void kill(bool complete = false);

private:
    friend class TweenService;
    struct Part {
        float at;
        std::shared_ptr<Tween> tween;
    };

    bool advance(float seconds);
    // Moves to `t` seconds after the tween came into play (its delay
    // included); returns false once it has nothing more to do.
    bool advanceTo(float t);
    void applyAt(float playTime);
    void begin();
    void finish();

    std::string id;
    NodeRef targetNode;
    bool hasTarget = false;
    float length = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    std::function<void()> completed;

    // Property tweens.
    std::function<TweenValue(Node&)> get;
    std::function<void(Node&, const TweenValue&)> set;
    TweenValue start{};
    TweenValue end{};
    bool hasFrom = false;

    // Sequences.
    std::vector<Part> parts;
    float lastPartAt = 0;

    float elapsed = 0;
    int currentCycle = 0;
    bool begun = false;
    bool finished = false;
    bool killed = false;
};

using TweenPtr = std::shared_ptr<Tween>;

class TweenService {
public:
    explicit TweenService(const FrameTime& frameTime) : time(frameTime) {}

    // Positions relative to the parent (local) or to the anchor (anchored).
    Tween& moveLocal(Node& node, Vec3 to, float duration);
    Tween& moveLocalX(Node& node, float to, float duration);
    Tween& moveLocalY(Node& node, float to, float duration);
    Tween& moveAnchored(Node& node, Vec2 to, float duration);
    Tween& moveAnchoredX(Node& node, float to, float duration);
    Tween& moveAnchoredY(Node& node, float to, float duration);
    Tween& scale(Node& node, float to, float duration);
    Tween& scale(Node& node, Vec3 to, float duration);
    Tween& scaleX(Node& node, float to, float duration);
    Tween& scaleY(Node& node, float to, float duration);
    Tween& rotate(Node& node, Vec3 toEulerAngles, float duration);
    // The image's (or raw image's) colour alpha.
    Tween& fade(Node& node, float toAlpha, float duration);
    // The node's canvas group alpha.
    Tween& fadeGroup(Node& node, float toAlpha, float duration);
    Tween& fill(Node& node, float toAmount, float duration);
    // Runs `callback` after `seconds`; kill it like any tween.
    Tween& delayedCall(float seconds, std::function<void()> callback);
    // An empty sequence to append parts to; parts are built with `create*`
    // so that they run only inside it.
    Tween& sequence();

    // The same tweens, not yet running: parts for a sequence.
    TweenPtr createScale(Node& node, Vec3 to, float duration);
    TweenPtr createMoveLocal(Node& node, Vec3 to, float duration);
    TweenPtr createMoveLocalY(Node& node, float to, float duration);
    TweenPtr createMoveAnchoredY(Node& node, float to, float duration);

    // Kill every running tween with this id, or changing this node (a
    // sequence with a part on it included); returns how many. The killed
    // tweens make no further change.
    int kill(const std::string& id, bool complete = false);
    int kill(const Node& target, bool complete = false);
    // Running tweens with this id.
    int playingCount(const std::string& id) const;
    std::size_t count() const;

    // Advances every tween by this frame's time; a tween whose target was
    // destroyed ends without a word.
    void step();

private:
    static TweenPtr property(Node& node, float duration, std::function<TweenValue(Node&)> get,
                             std::function<void(Node&, const TweenValue&)> set, TweenValue to);
    Tween& play(TweenPtr tween);

    const FrameTime& time;
    std::vector<TweenPtr> running;
};

} // namespace engine
