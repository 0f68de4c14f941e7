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

class TweenState;

// A handle to one tween, safe to keep for as long as one likes: once the
// tween has ended (completed, killed, or its node destroyed) the handle
// answers `isPlaying() == false`, and a kill through it does nothing. An
// empty handle (`Tween{}`) names no tween and does nothing.
//
// Settings are chained and return the handle; set them in the frame the
// tween is built, before its first frame.
class Tween {
public:
    Tween() = default;

    Tween setId(std::string value) const;
    Tween setDelay(float seconds) const;
    Tween setEase(Ease value) const;
    // `count` plays in all (-1: endless); a yoyo play runs back to the start.
    Tween setLoops(int count, LoopType type = LoopType::Restart) const;
    // Counts real seconds instead of scaled game time.
    Tween setUpdate(bool realTime) const;
    Tween onComplete(std::function<void()> callback) const;
    // Starts from `value` instead of the property's value at the start.
    Tween from(TweenValue value) const;
    Tween from(float value) const { return from(TweenValue{value, value, value, value}); }

    // --- Sequences (on a handle from TweenService::sequence) --------------
    // Appends `part` after everything already in this sequence. The part is
    // any tween built in this frame by the service (a move, scale, rotation,
    // fade, fill, delayed call or another sequence): the sequence takes it
    // over, so it no longer runs on its own and starts when the sequence
    // reaches it. A tween that is already part of a sequence, or that has
    // ended, is refused with a log line.
    Tween append(const Tween& part) const;
    // Runs `part` alongside the last appended part.
    Tween join(const Tween& part) const;
    // Appends an empty wait.
    Tween appendInterval(float seconds) const;
    Tween appendCallback(std::function<void()> callback) const;

    // True from the moment the tween is built until it completes or is
    // killed; false for an empty handle. A part of a sequence plays while
    // its sequence plays it or has still to reach it.
    bool isPlaying() const;
    // True once it has run to its end (a kill with `complete` included).
    bool isComplete() const;
    // Length of one play; 0 for an empty handle.
    float duration() const;
    // The id, empty when none was set.
    std::string tweenId() const;
    // True when this tween, or a part of this sequence, changes `node`.
    bool changes(const Node& node) const;

    // Stops here; with `complete` the end value is applied first and the
    // completion callback runs.
    void kill(bool complete = false) const;

    explicit operator bool() const { return state != nullptr; }

private:
    friend class TweenService;
    explicit Tween(std::shared_ptr<TweenState> tween) : state(std::move(tween)) {}

    // Shared with the service (or the sequence holding the part), so the
    // handle stays valid after the tween ends. An ended tween lets go of its
    // callbacks, so a handle kept inside one makes no cycle.
    std::shared_ptr<TweenState> state;
};

// The tween itself, owned by the service or by the sequence it is part of.
class TweenState {
public:
    bool isPlaying() const { return !finished && !killed; }
    bool changes(const Node& node) const;
    // True when this tween, or a part of this sequence, moves or turns
    // `node`: a layout group leaves such a child where the tween puts it.
    bool moves(const Node& node) const;
    void kill(bool complete);

private:
    friend class Tween;
    friend class TweenService;
    struct Part {
        float at;
        std::shared_ptr<TweenState> tween;
    };

    bool advance(float seconds);
    // Moves to `t` seconds after the tween came into play (its delay
    // included); returns false once it has nothing more to do.
    bool advanceTo(float t);
    void applyAt(float playTime);
    void begin();
    void finish();
    // Drops the completion callbacks of this tween and its parts.
    void release();
    void addPart(float at, std::shared_ptr<TweenState> part);

    std::string id;
    NodeRef targetNode;
    bool hasTarget = false;
    bool movesTarget = false; // a move or a rotation
    float length = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool inSequence = false; // taken over by a sequence: not run on its own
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

class TweenService {
public:
    explicit TweenService(const FrameTime& frameTime) : time(frameTime) {}

    // Every builder starts its tween at once (from the next tween pass) and
    // returns its handle; to make it a part of a sequence, append it to the
    // sequence in the same frame.

    // Positions relative to the parent (local) or to the anchor (anchored).
    Tween moveLocal(Node& node, Vec3 to, float duration);
    Tween moveLocalX(Node& node, float to, float duration);
    Tween moveLocalY(Node& node, float to, float duration);
    Tween moveAnchored(Node& node, Vec2 to, float duration);
    Tween moveAnchoredX(Node& node, float to, float duration);
    Tween moveAnchoredY(Node& node, float to, float duration);
    Tween scale(Node& node, float to, float duration);
    Tween scale(Node& node, Vec3 to, float duration);
    Tween scaleX(Node& node, float to, float duration);
    Tween scaleY(Node& node, float to, float duration);
    Tween rotate(Node& node, Vec3 toEulerAngles, float duration);
    // The image's (or raw image's, or text's) colour alpha.
    Tween fade(Node& node, float toAlpha, float duration);
    // The node's canvas group alpha.
    Tween fadeGroup(Node& node, float toAlpha, float duration);
    Tween fill(Node& node, float toAmount, float duration);
    // Runs `callback` after `seconds`; kill it like any tween.
    Tween delayedCall(float seconds, std::function<void()> callback);
    // An empty sequence to append parts to.
    Tween sequence();

    // Kill every running tween with this id, or changing this node (a
    // sequence with a part on it included); returns how many. The killed
    // tweens make no further change.
    int kill(const std::string& id, bool complete = false);
    int kill(const Node& target, bool complete = false);
    // Running tweens with this id.
    int playingCount(const std::string& id) const;
    std::size_t count() const;
    // True while a running tween (or a running sequence with a part on it)
    // moves or turns `node`.
    bool isMoving(const Node& node) const;

    // Advances every tween by this frame's time; a tween whose target was
    // destroyed ends without a word.
    void step();

private:
    Tween property(Node& node, float duration, bool moves, std::function<TweenValue(Node&)> get,
                   std::function<void(Node&, const TweenValue&)> set, TweenValue to);
    Tween play(std::shared_ptr<TweenState> tween);
    // Running on its own: not ended and not taken over by a sequence.
    static bool runsAlone(const TweenState& tween) { return tween.isPlaying() && !tween.inSequence; }

    const FrameTime& time;
    std::vector<std::shared_ptr<TweenState>> running;
};

} // namespace engine
