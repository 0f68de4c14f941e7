// Tween timing, sequences and the per-frame tween service.
#include "engine/Tween.h"

#include "base/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Changes node properties over time and runs callbacks when the time is up. A builder fills a
// TweenState with a getter, a setter and an end value, puts it on the service's running list and
// returns a handle sharing that state. Once per frame `step` advances the tweens that run alone;
// `advanceTo` turns elapsed time into delay, loop and local time, and `applyAt` writes the eased
// value or hands the time down to a sequence's parts. Ended tweens and those taken over by a
// sequence leave the list at the end of the step.
float applyEase(Ease ease, float t)
{
    // The clamp lets callers pass a time beyond the end, as `applyAt` does, and still get exactly
    // the end value.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutBack: {
        constexpr float c1 = 1.70158f, c3 = c1 + 1;
        float u = t - 1;
        // Runs past the target and comes back: at t = 0.5 the result is about 1.09, at t = 1 it is
        // 1.
        return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutSine: return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
    }
    return t;
}

// --- The handle --------------------------------------------------------------

Tween Tween::setId(std::string value) const
{
    if (state)
        state->id = std::move(value);
    return *this;
}

Tween Tween::setDelay(float seconds) const
{
    // A sequence reads a part's delay, length and loops when the part is added, so set them before
    // appending; later changes do not move the parts that follow.
    if (state)
        state->delay = seconds;
    return *this;
}

Tween Tween::setEase(Ease value) const
{
    if (state)
        state->ease = value;
    return *this;
}

Tween Tween::setLoops(int count, LoopType type) const
{
    if (state) {
        state->loops = count;
        state->loopType = type;
    }
    return *this;
}

Tween Tween::setUpdate(bool realTime) const
{
    if (state)
        state->unscaled = realTime;
    return *this;
}

Tween Tween::onComplete(std::function<void()> callback) const
{
    // An ended tween has already dropped its callbacks and would not run a new one, so none is
    // stored. A second call replaces the first callback.
    if (state && state->isPlaying())
        state->completed = std::move(callback);
    return *this;
}

Tween Tween::from(TweenValue value) const
{
    if (state) {
        state->start = value;
        // Tells `begin` not to overwrite this value with the node's current one.
        state->hasFrom = true;
    }
    return *this;
}

Tween Tween::append(const Tween& part) const
{
    if (!state || !part.state)
        return *this;
    // Must be taken before `addPart` raises the length; `join` uses it later. Appending 1 s and
    // then 2 s puts the second part at 1; joining 5 s also starts at 1 and makes the length 6,
    // where the next append goes.
    state->lastPartAt = state->length;
    state->addPart(state->lastPartAt, part.state);
    return *this;
}

Tween Tween::join(const Tween& part) const
{
    if (state && part.state)
        state->addPart(state->lastPartAt, part.state);
    return *this;
}

Tween Tween::appendInterval(float seconds) const
{
    if (!state)
        return *this;
    // A state without target, setter or parts changes nothing and just takes up time. It is not
    // put on the running list, since the sequence drives it.
    auto wait = std::make_shared<TweenState>();
    wait->length = seconds;
    return append(Tween(std::move(wait)));
}

Tween Tween::appendCallback(std::function<void()> callback) const
{
    if (!state)
        return *this;
    // Its length is zero, so it finishes, and calls back, as soon as the sequence reaches it.
    auto call = std::make_shared<TweenState>();
    call->completed = std::move(callback);
    return append(Tween(std::move(call)));
}

bool Tween::isPlaying() const { return state && state->isPlaying(); }
bool Tween::isComplete() const { return state && state->finished; }
float Tween::duration() const { return state ? state->length : 0; }
std::string Tween::tweenId() const { return state ? state->id : std::string(); }
bool Tween::changes(const Node& node) const { return state && state->changes(node); }

void Tween::kill(bool complete) const
{
    if (state)
        state->kill(complete);
}

// --- The tween ---------------------------------------------------------------

void TweenState::addPart(float at, std::shared_ptr<TweenState> part)
{
    if (part.get() == this || part->inSequence || !part->isPlaying()) {
        base::Log::write("tween: a part that is already in a sequence, or has ended, is not appended");
        return;
    }
    // The part starts over when the sequence reaches it.
    part->inSequence = true;
    part->elapsed = 0;
    part->begun = false;
    part->currentCycle = 0;
    // An endless part counts as one play here. With a delay of 0.5, a length of 1 and 3 loops the
    // total is 3.5.
    float total = part->delay + part->length * static_cast<float>(std::max(part->loops, 1));
    parts.push_back({at, std::move(part)});
    length = std::max(length, at + total);
}

bool TweenState::changes(const Node& node) const
{
    if (targetNode.get() == &node)
        return true;
    return std::any_of(parts.begin(), parts.end(), [&](const Part& part) { return part.tween->changes(node); });
}

bool TweenState::moves(const Node& node) const
{
    if (movesTarget && targetNode.get() == &node)
        return true;
    return std::any_of(parts.begin(), parts.end(), [&](const Part& part) { return part.tween->moves(node); });
}

// Called once the delay has passed, so the start value reflects what other tweens did meanwhile.
// `begun` stays set when a sequence loops, so a replayed part starts from the value read the first
// time.
void TweenState::begin()
{
    begun = true;
    Node* node = targetNode.get();
    if (node != nullptr && get && !hasFrom)
        start = get(*node);
}

void TweenState::applyAt(float playTime)
{
    if (!parts.empty()) {
        // A part not yet reached gets a negative time and waits; a finished one ignores the call.
        for (auto& part : parts)
            part.tween->advanceTo(playTime - part.at);
        return;
    }
    Node* node = targetNode.get();
    if (node == nullptr || !set)
        return;
    // A zero-length tween goes straight to its end value, which also avoids dividing by zero.
    float k = length > 0 ? applyEase(ease, playTime / length) : 1;
    TweenValue value;
    for (std::size_t i = 0; i < value.size(); ++i)
        value[i] = lerp(start[i], end[i], k);
    set(*node, value);
}

void TweenState::finish()
{
    // Set before any callback runs, so a kill from inside the callback returns at once.
    finished = true;
    if (inSequence) {
        // Kept: a looping sequence plays its parts again.
        if (completed)
            completed();
        return;
    }
    // An ended tween lets go of its callbacks (its parts' too) before the
    // last runs: a handle one of them holds to this very tween makes no
    // cycle.
    auto callback = std::move(completed);
    release();
    if (callback)
        callback();
}

void TweenState::release()
{
    completed = nullptr;
    for (auto& part : parts)
        part.tween->release();
}

bool TweenState::advance(float seconds)
{
    // Used for tweens that run alone. Parts get their time from the sequence through `advanceTo`,
    // so their own `elapsed` does not count up.
    elapsed += seconds;
    return advanceTo(elapsed);
}

bool TweenState::advanceTo(float t)
{
    if (killed || finished)
        return false;
    // `hasTarget` tells a tween whose node was destroyed from one that never had a node, such as a
    // delayed call or a sequence.
    if (hasTarget && !targetNode) {
        kill(false);
        return false;
    }
    if (t < delay)
        return true;
    if (!begun)
        begin();
    float played = t - delay;
    bool endless = loops < 0;
    // With a length of 0.5 and 3 loops this ends at 1.5 s of play. A yoyo of 2 loops ends on a
    // backward play, so it lands on the start value; one of 3 loops lands on the end value.
    if (!endless && played >= length * static_cast<float>(loops)) {
        bool lastReversed = loopType == LoopType::Yoyo && (loops - 1) % 2 == 1;
        // The extra millisecond makes sure that rounding in the parts' offsets does not leave the
        // last part just short of its end.
        applyAt(lastReversed ? 0 : length + 1e-3f);
        finish();
        return false;
    }
    if (length <= 0) { // an endless loop of nothing
        kill(false);
        return false;
    }
    // With a length of 1, 2.3 s played is cycle 2 at 0.3. For a yoyo, 1.3 s is cycle 1, which runs
    // backwards, so it is applied at 0.7.
    int cycle = static_cast<int>(played / length);
    float local = played - static_cast<float>(cycle) * length;
    if (cycle != currentCycle) {
        // A new play of a sequence first finishes the parts of the last one
        // (their end values and callbacks), then runs them again from their
        // start.
        if (!parts.empty() && loopType == LoopType::Restart)
            applyAt(length + 1e-3f);
        // Clearing `finished` lets `advanceTo` run the parts again. Killed parts stay ended, as
        // their flag is not touched.
        for (auto& part : parts)
            part.tween->finished = false;
        currentCycle = cycle;
    }
    bool reversed = loopType == LoopType::Yoyo && cycle % 2 == 1;
    applyAt(reversed ? length - local : local);
    return true;
}

void TweenState::kill(bool complete)
{
    if (killed || finished)
        return;
    if (complete) {
        // A tween killed during its delay has not read its start value yet.
        if (!begun)
            begin();
        applyAt(length + 1e-3f);
        finish();
        return;
    }
    // Without `complete` the node keeps its present values, and the callbacks are dropped without
    // running.
    killed = true;
    for (auto& part : parts)
        part.tween->kill(false);
    // Still needed after killing the parts: a part that had already finished ignores the kill but
    // holds on to its callback.
    release();
}

// --- The service -------------------------------------------------------------

Tween TweenService::property(Node& node, float duration, bool moves, std::function<TweenValue(Node&)> get,
                             std::function<void(Node&, const TweenValue&)> set, TweenValue to)
{
    // The start value is not read here but in `begin`. The getter and setter receive the node as
    // an argument, so they hold no reference that could outlive it.
    auto tween = std::make_shared<TweenState>();
    tween->targetNode = NodeRef(node);
    tween->hasTarget = true;
    tween->movesTarget = moves;
    tween->length = std::max(duration, 0.0f);
    tween->get = std::move(get);
    tween->set = std::move(set);
    tween->end = to;
    return play(std::move(tween));
}

Tween TweenService::play(std::shared_ptr<TweenState> tween)
{
    running.push_back(tween);
    return Tween(std::move(tween));
}

namespace {

TweenValue of(Vec3 v) { return {v.x, v.y, v.z, 0}; }
TweenValue of(Vec2 v) { return {v.x, v.y, 0, 0}; }
TweenValue of(float v) { return {v, 0, 0, 0}; }
Vec3 vec3(const TweenValue& v) { return {v[0], v[1], v[2]}; }

// The first match wins: a node with both an image and a text has just the image faded. With none
// of the three, the fade runs its time without changing anything.
Color* fadedColor(Node& node)
{
    if (node.image)
        return &node.image->color;
    if (node.rawImage)
        return &node.rawImage->color;
    if (node.text)
        return &node.text->color;
    return nullptr;
}

// Values for the `moves` argument of `property`, which `isMoving` reports on later. Rotations
// count as moving; scales, fades and fills do not.
constexpr bool moving = true;
constexpr bool staying = false;

} // namespace

Tween TweenService::moveLocal(Node& node, Vec3 to, float duration)
{
    return property(node, duration, moving, [](Node& n) { return of(n.localPosition); },
                    [](Node& n, const TweenValue& v) { n.localPosition = vec3(v); }, of(to));
}

// Writes x alone, so it can run beside a `moveLocalY` on the same node; `moveLocal` would
// overwrite both axes.
Tween TweenService::moveLocalX(Node& node, float to, float duration)
{
    return property(node, duration, moving, [](Node& n) { return of(n.localPosition.x); },
                    [](Node& n, const TweenValue& v) { n.localPosition.x = v[0]; }, of(to));
}

Tween TweenService::moveLocalY(Node& node, float to, float duration)
{
    return property(node, duration, moving, [](Node& n) { return of(n.localPosition.y); },
                    [](Node& n, const TweenValue& v) { n.localPosition.y = v[0]; }, of(to));
}

Tween TweenService::moveAnchored(Node& node, Vec2 to, float duration)
{
    return property(node, duration, moving, [](Node& n) { return of(n.anchoredPosition()); },
                    [](Node& n, const TweenValue& v) { n.setAnchoredPosition({v[0], v[1]}); }, of(to));
}

Tween TweenService::moveAnchoredX(Node& node, float to, float duration)
{
    // The other axis is read afresh at each write, so tweens on x and y at the same time do not
    // undo each other.
    return property(node, duration, moving, [](Node& n) { return of(n.anchoredPosition().x); },
                    [](Node& n, const TweenValue& v) { n.setAnchoredPosition({v[0], n.anchoredPosition().y}); }, of(to));
}

Tween TweenService::moveAnchoredY(Node& node, float to, float duration)
{
    return property(node, duration, moving, [](Node& n) { return of(n.anchoredPosition().y); },
                    [](Node& n, const TweenValue& v) { n.setAnchoredPosition({n.anchoredPosition().x, v[0]}); }, of(to));
}

Tween TweenService::scale(Node& node, float to, float duration) { return scale(node, Vec3{to, to, to}, duration); }

Tween TweenService::scale(Node& node, Vec3 to, float duration)
{
    return property(node, duration, staying, [](Node& n) { return of(n.localScale); },
                    [](Node& n, const TweenValue& v) { n.localScale = vec3(v); }, of(to));
}

Tween TweenService::scaleX(Node& node, float to, float duration)
{
    return property(node, duration, staying, [](Node& n) { return of(n.localScale.x); },
                    [](Node& n, const TweenValue& v) { n.localScale.x = v[0]; }, of(to));
}

Tween TweenService::scaleY(Node& node, float to, float duration)
{
    return property(node, duration, staying, [](Node& n) { return of(n.localScale.y); },
                    [](Node& n, const TweenValue& v) { n.localScale.y = v[0]; }, of(to));
}

Tween TweenService::rotate(Node& node, Vec3 toEulerAngles, float duration)
{
    return property(node, duration, moving, [](Node& n) { return of(n.localEulerAngles); },
                    [](Node& n, const TweenValue& v) { n.localEulerAngles = vec3(v); }, of(toEulerAngles));
}

Tween TweenService::fade(Node& node, float toAlpha, float duration)
{
    return property(
        node, duration, staying,
        [](Node& n) { Color* c = fadedColor(n); return of(c ? c->a : 0.0f); },
        [](Node& n, const TweenValue& v) { if (Color* c = fadedColor(n)) c->a = v[0]; }, of(toAlpha));
}

Tween TweenService::fadeGroup(Node& node, float toAlpha, float duration)
{
    // `addCanvasGroup` is called for every read and write, so this relies on it handing back the
    // same group each time.
    return property(node, duration, staying, [](Node& n) { return of(n.addCanvasGroup().alpha); },
                    [](Node& n, const TweenValue& v) { n.addCanvasGroup().alpha = v[0]; }, of(toAlpha));
}

Tween TweenService::fill(Node& node, float toAmount, float duration)
{
    return property(node, duration, staying, [](Node& n) { return of(n.addImage().fillAmount); },
                    [](Node& n, const TweenValue& v) { n.addImage().fillAmount = v[0]; }, of(toAmount));
}

Tween TweenService::delayedCall(float seconds, std::function<void()> callback)
{
    auto call = std::make_shared<TweenState>();
    // The wait is all delay and the length is zero, so the callback runs in the first step at or
    // after `seconds`. With no target, killing by node does not find it; use the handle or an id.
    call->delay = seconds;
    call->completed = std::move(callback);
    return play(std::move(call));
}

// While empty it has zero length and one loop, so it would finish in the next step; append its
// parts before then.
Tween TweenService::sequence() { return play(std::make_shared<TweenState>()); }

int TweenService::kill(const std::string& id, bool complete)
{
    int killedCount = 0;
    for (std::size_t i = 0; i < running.size(); ++i) {
        // The copied pointer keeps the tween alive and valid if a callback's new tween makes the
        // list reallocate. Nothing is erased here, so the indexes hold until `step` clears the
        // ended ones.
        auto tween = running[i]; // a completion may start more tweens
        if (runsAlone(*tween) && tween->id == id) {
            tween->kill(complete);
            ++killedCount;
        }
    }
    return killedCount;
}

int TweenService::kill(const Node& target, bool complete)
{
    int killedCount = 0;
    for (std::size_t i = 0; i < running.size(); ++i) {
        auto tween = running[i];
        // One part on this node is enough to end the whole sequence, including its parts on other
        // nodes.
        if (runsAlone(*tween) && tween->changes(target)) {
            tween->kill(complete);
            ++killedCount;
        }
    }
    return killedCount;
}

int TweenService::playingCount(const std::string& id) const
{
    return static_cast<int>(std::count_if(running.begin(), running.end(), [&](const auto& tween) {
        return runsAlone(*tween) && tween->id == id;
    }));
}

std::size_t TweenService::count() const
{
    return static_cast<std::size_t>(
        std::count_if(running.begin(), running.end(), [](const auto& tween) { return runsAlone(*tween); }));
}

bool TweenService::isMoving(const Node& node) const
{
    // True during a tween's delay as well, since it counts as playing from the moment it is built.
    return std::any_of(running.begin(), running.end(),
                       [&](const auto& tween) { return runsAlone(*tween) && tween->moves(node); });
}

void TweenService::step()
{
    // Tweens created by callbacks during the pass start with the next frame.
    std::size_t today = running.size();
    for (std::size_t i = 0; i < today; ++i) {
        auto tween = running[i];
        // Checked again for each tween because a callback earlier in this pass may have killed it
        // or moved it into a sequence.
        if (runsAlone(*tween))
            tween->advance(tween->unscaled ? time.unscaledDeltaTime : time.deltaTime);
    }
    // Left until after the loop, as erasing earlier would shift the indexes. Parts of sequences go
    // too, but their sequence still owns them.
    std::erase_if(running, [](const auto& tween) { return !runsAlone(*tween); });
}

} // namespace engine
