/*
 * Scrolls a picture strip by moving its texture rectangle each frame. StopScrolling only stores
 * the result and clears canScroll; onUpdate then wears moveSpeed down to zero and calls
 * SearchComplete, which swaps the strip for the opponent. FindOpponent restarts the cycle.
 */
#include "table/ScrollingTexture.h"

#include "base/Random.h"
#include "engine/Engine.h"

namespace Callbreak {

void ScrollingTexture::FindOpponent()
{
    canScroll = true;
    moveSpeed = base::Random::shared().Range(0.8f, 1.2f);
    // From a finished slot too: the strip spins again in its place.
    complete = false;
    if (img != nullptr)
        img->setActive(true);
    if (opponentImg != nullptr)
        opponentImg->setActive(false);
}

void ScrollingTexture::StopScrolling(std::string n, std::int32_t i)
{
    name = std::move(n);
    id = i;
    canScroll = false;
}

void ScrollingTexture::onUpdate()
{
    float dt = engine().time().deltaTime;
    if (!canScroll) {
        moveSpeed -= slowDown * dt;
        // moveSpeed goes on falling below zero in later frames, so complete limits this to one
        // call per search.
        if (moveSpeed <= 0 && !complete)
            SearchComplete();
    }
    if (img != nullptr && img->rawImage) {
        engine::Rect uv = img->rawImage->uvRect;
        uv.y += moveSpeed * dt;
        img->rawImage->uvRect = uv;
    }
}

void ScrollingTexture::SearchComplete()
{
    if (nameTxt != nullptr && nameTxt->text)
        nameTxt->text->text = name;
    canScroll = false;
    if (img != nullptr)
        img->setActive(false);
    if (opponentImg != nullptr) {
        // An id outside the list leaves the sprite as it was, yet the node is still shown.
        if (avatarSprites != nullptr && id >= 0 && id < static_cast<std::int32_t>(avatarSprites->size()))
            opponentImg->addImage().sprite = (*avatarSprites)[static_cast<std::size_t>(id)];
        opponentImg->setActive(true);
    }
    complete = true;
}

} // namespace Callbreak
