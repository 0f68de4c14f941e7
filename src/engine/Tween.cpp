// Tween timing, sequences and the per-frame tween service.
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

namespace engine {

float applyEase(Ease ease, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutBack: {
        constexpr float c1 = 1.70158f, c3 = c1 + 1;
        float u = t - 1;
        return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutSine: return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
    }
    return t;
}

namespace {

float partLength(const Tween& tween, float delay, int loops)
{
    return delay + tween.duration() * static_cast<float>(std::max(loops, 1));
}

} // namespace

Tween& Tween::append(std::shared_ptr<Tween> next)
{
    lastPartAt = length;
    float total = partLength(*next, next->delay, next->loops);
    parts.push_back({lastPartAt, std::move(next)});
    length = std::max(length, lastPartAt + total);
    return *this;
}

Tween& Tween::join(std::shared_ptr<Tween> other)
{
    float total = partLength(*other, other->delay, other->loops);
    parts.push_back({lastPartAt, std::move(other)});
    length = std::max(length, lastPartAt + total);
    return *this;
}

Tween& Tween::appendInterval(float seconds)
{
    auto wait = std::make_shared<Tween>();
    wait->length = seconds;
    return append(std::move(wait));
}

Tween& Tween::appendCallback(std::function<void()> callback)
{
    auto call = std::make_shared<Tween>();
    call->completed = std::move(callback);
    return append(std::move(call));
}

bool Tween::changes(const Node& node) const
{
    if (targetNode.get() == &node)
        return true;
    return std::any_of(parts.begin(), parts.end(), [&](const Part& part) { return part.tween->changes(node); });
}

void Tween::begin()
{
    begun = true;
    Node* node = targetNode.get();
    if (node != nullptr && get && !hasFrom)
        start = get(*node);
}

void Tween::applyAt(float playTime)
{
    if (!parts.empty()) {
        for (auto& part : parts)
            part.tween->advanceTo(playTime - part.at);
        return;
    }
    Node* node = targetNode.get();
    if (node == nullptr || !set)
        return;
    float k = length > 0 ? applyEase(ease, playTime / length) : 1;
    TweenValue value;
    for (std::size_t i = 0; i < value.size(); ++i)
        value[i] = lerp(start[i], end[i], k);
    set(*node, value);
}

void Tween::finish()
{
    finished = true;
    if (completed)
        completed();
}

bool Tween::advance(float seconds)
{
    elapsed += seconds;
    return advanceTo(elapsed);
}

bool Tween::advanceTo(float t)
{
    if (killed || finished)
        return false;
    if (hasTarget && !targetNode) {
        killed = true;
        return false;
    }
    if (t < delay)
        return true;
    if (!begun)
        begin();
    float played = t - delay;
    bool endless = loops < 0;
    if (!endless && played >= length * static_cast<float>(loops)) {
        bool lastReversed = loopType == LoopType::Yoyo && (loops - 1) % 2 == 1;
        applyAt(lastReversed ? 0 : length + 1e-3f);
        finish();
        return false;
    }
    if (length <= 0) { // an endless loop of nothing
        killed = true;
        return false;
    }
    int cycle = static_cast<int>(played / length);
    float local = played - static_cast<float>(cycle) * length;
    if (cycle != currentCycle) {
        // A new play of a sequence first finishes the parts of the last one
        // (their end values and callbacks), then runs them again from their
        // start.
        if (!parts.empty() && loopType == LoopType::Restart)
            applyAt(length + 1e-3f);
        for (auto& part : parts)
            part.tween->finished = false;
        currentCycle = cycle;
    }
    bool reversed = loopType == LoopType::Yoyo && cycle % 2 == 1;
    applyAt(reversed ? length - local : local);
    return true;
}

void Tween::kill(bool complete)
{
    if (killed || finished)
        return;
    if (complete) {
        if (!begun)
            begin();
        applyAt(length + 1e-3f);
        finish();
    } else {
        killed = true;
    }
}

TweenPtr TweenService::property(Node& node, float duration, std::function<TweenValue(Node&)> get,
                                std::function<void(Node&, const TweenValue&)> set, TweenValue to)
{
    auto tween = std::make_shared<Tween>();
    tween->targetNode = NodeRef(node);
    tween->hasTarget = true;
    tween->length = std::max(duration, 0.0f);
    tween->get = std::move(get);
    tween->set = std::move(set);
    tween->end = to;
    return tween;
}

Tween& TweenService::play(TweenPtr tween)
{
    running.push_back(tween);
    return *running.back();
}

namespace {

TweenValue of(Vec3 v) { return {v.x, v.y, v.z, 0}; }
TweenValue of(Vec2 v) { return {v.x, v.y, 0, 0}; }
TweenValue of(float v) { return {v, 0, 0, 0}; }
Vec3 vec3(const TweenValue& v) { return {v[0], v[1], v[2]}; }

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

} // namespace

TweenPtr TweenService::createMoveLocal(Node& node, Vec3 to, float duration)
{
    return property(node, duration, [](Node& n) { return of(n.localPosition); },
                    [](Node& n, const TweenValue& v) { n.localPosition = vec3(v); }, of(to));
}

TweenPtr TweenService::createMoveLocalY(Node& node, float to, float duration)
{
    return property(node, duration, [](Node& n) { return of(n.localPosition.y); },
                    [](Node& n, const TweenValue& v) { n.localPosition.y = v[0]; }, of(to));
}

TweenPtr TweenService::createMoveAnchoredY(Node& node, float to, float duration)
{
    return property(node, duration, [](Node& n) { return of(n.anchoredPosition().y); },
                    [](Node& n, const TweenValue& v) { n.setAnchoredPosition({n.anchoredPosition().x, v[0]}); }, of(to));
}

TweenPtr TweenService::createScale(Node& node, Vec3 to, float duration)
{
    return property(node, duration, [](Node& n) { return of(n.localScale); },
                    [](Node& n, const TweenValue& v) { n.localScale = vec3(v); }, of(to));
}

Tween& TweenService::moveLocal(Node& node, Vec3 to, float duration) { return play(createMoveLocal(node, to, duration)); }

Tween& TweenService::moveLocalX(Node& node, float to, float duration)
{
    return play(property(node, duration, [](Node& n) { return of(n.localPosition.x); },
                         [](Node& n, const TweenValue& v) { n.localPosition.x = v[0]; }, of(to)));
}

Tween& TweenService::moveLocalY(Node& node, float to, float duration) { return play(createMoveLocalY(node, to, duration)); }

Tween& TweenService::moveAnchored(Node& node, Vec2 to, float duration)
{
    return play(property(node, duration, [](Node& n) { return of(n.anchoredPosition()); },
                         [](Node& n, const TweenValue& v) { n.setAnchoredPosition({v[0], v[1]}); }, of(to)));
}

Tween& TweenService::moveAnchoredX(Node& node, float to, float duration)
{
    return play(property(node, duration, [](Node& n) { return of(n.anchoredPosition().x); },
                         [](Node& n, const TweenValue& v) { n.setAnchoredPosition({v[0], n.anchoredPosition().y}); }, of(to)));
}

Tween& TweenService::moveAnchoredY(Node& node, float to, float duration) { return play(createMoveAnchoredY(node, to, duration)); }

Tween& TweenService::scale(Node& node, float to, float duration) { return scale(node, Vec3{to, to, to}, duration); }

Tween& TweenService::scale(Node& node, Vec3 to, float duration) { return play(createScale(node, to, duration)); }

Tween& TweenService::scaleX(Node& node, float to, float duration)
{
    return play(property(node, duration, [](Node& n) { return of(n.localScale.x); },
                         [](Node& n, const TweenValue& v) { n.localScale.x = v[0]; }, of(to)));
}

Tween& TweenService::scaleY(Node& node, float to, float duration)
{
    return play(property(node, duration, [](Node& n) { return of(n.localScale.y); },
                         [](Node& n, const TweenValue& v) { n.localScale.y = v[0]; }, of(to)));
}

Tween& TweenService::rotate(Node& node, Vec3 toEulerAngles, float duration)
{
    return play(property(node, duration, [](Node& n) { return of(n.localEulerAngles); },
                         [](Node& n, const TweenValue& v) { n.localEulerAngles = vec3(v); }, of(toEulerAngles)));
}

Tween& TweenService::fade(Node& node, float toAlpha, float duration)
{
    return play(property(
        node, duration,
        [](Node& n) { Color* c = fadedColor(n); return of(c ? c->a : 0.0f); },
        [](Node& n, const TweenValue& v) { if (Color* c = fadedColor(n)) c->a = v[0]; }, of(toAlpha)));
}

Tween& TweenService::fadeGroup(Node& node, float toAlpha, float duration)
{
    return play(property(node, duration, [](Node& n) { return of(n.addCanvasGroup().alpha); },
                         [](Node& n, const TweenValue& v) { n.addCanvasGroup().alpha = v[0]; }, of(toAlpha)));
}

Tween& TweenService::fill(Node& node, float toAmount, float duration)
{
    return play(property(node, duration, [](Node& n) { return of(n.addImage().fillAmount); },
                         [](Node& n, const TweenValue& v) { n.addImage().fillAmount = v[0]; }, of(toAmount)));
}

Tween& TweenService::delayedCall(float seconds, std::function<void()> callback)
{
    auto call = std::make_shared<Tween>();
    call->delay = seconds;
    call->completed = std::move(callback);
    return play(std::move(call));
}

Tween& TweenService::sequence() { return play(std::make_shared<Tween>()); }

int TweenService::kill(const std::string& id, bool complete)
{
    int killedCount = 0;
    for (auto& tween : running)
        if (tween->isPlaying() && tween->id == id) {
            tween->kill(complete);
            ++killedCount;
        }
    return killedCount;
}

int TweenService::kill(const Node& target, bool complete)
{
    int killedCount = 0;
    for (auto& tween : running)
        if (tween->isPlaying() && tween->changes(target)) {
            tween->kill(complete);
            ++killedCount;
        }
    return killedCount;
}

int TweenService::playingCount(const std::string& id) const
{
    return static_cast<int>(std::count_if(running.begin(), running.end(), [&](const TweenPtr& tween) {
        return tween->isPlaying() && tween->id == id;
    }));
}

std::size_t TweenService::count() const
{
    return static_cast<std::size_t>(std::count_if(running.begin(), running.end(), [](const TweenPtr& tween) {
        return tween->isPlaying();
    }));
}

void TweenService::step()
{
    // Tweens created by callbacks during the pass start with the next frame.
    std::size_t today = running.size();
    for (std::size_t i = 0; i < today; ++i) {
        TweenPtr tween = running[i];
        tween->advance(tween->unscaled ? time.unscaledDeltaTime : time.deltaTime);
    }
    std::erase_if(running, [](const TweenPtr& tween) { return !tween->isPlaying(); });
}

} // namespace engine
