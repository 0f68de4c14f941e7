/*
 * Snaps a scroll list to evenly spaced items and scales them to show which one is chosen. onStart
 * lays out the item positions from 0 to 1; onUpdate records the bar's value while the pointer is
 * held and, after release, eases the bar towards the item whose band holds that recorded value.
 */
#include "menu/ScrollSnaping.h"

#include "engine/Engine.h"

namespace Callbreak {

namespace {

// Share of the remaining way covered each frame.
constexpr float glide = 0.1f;
constexpr float shrunk = 0.8f;

void approachScale(engine::Node& item, float target)
{
    auto& scale = item.localScale;
    scale.x += (target - scale.x) * glide;
    scale.y += (target - scale.y) * glide;
}

} // namespace

void ScrollSnaping::onStart()
{
    engine::Node& list = node();
    std::size_t n = list.childCount();
    elements.clear();
    pos.clear();
    // Five items give a distance of 0.25, positions 0, 0.25, 0.5, 0.75 and 1, and a half distance
    // of 0.125. A single item gets 0, which avoids dividing by zero.
    distance = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        pos.push_back(distance * static_cast<float>(i));
        elements.emplace_back(list.child(i));
    }
    halfDistance = distance * 0.5f;
}

void ScrollSnaping::onActivate()
{
    engine::Node& list = node();
    for (std::size_t i = 0; i < list.childCount(); ++i)
        if (list.child(i).button)
            list.child(i).button->interactable = true;
}

bool ScrollSnaping::inBand(std::size_t i) const
{
    return scrollpos < pos[i] + halfDistance && scrollpos > pos[i] - halfDistance;
}

void ScrollSnaping::onUpdate()
{
    engine::Node* bar = scrollbar.get();
    if (bar == nullptr || !bar->scrollList || pos.size() < 2)
        return;
    auto& scroll = *bar->scrollList;
    if (engine().input().pointerHeld) {
        // Stays frozen after release, so the glide keeps one target. Released at 0.3, item 1
        // (0.125 to 0.375) is chosen and the bar moves to 0.295 in the first frame.
        scrollpos = scroll.scrollbarValue();
    } else {
        for (std::size_t i = 0; i < pos.size(); ++i)
            if (inBand(i))
                scroll.setScrollbarValue(scroll.scrollbarValue() + (pos[i] - scroll.scrollbarValue()) * glide);
    }
    for (std::size_t i = 0; i < pos.size(); ++i) {
        if (!inBand(i))
            continue;
        if (engine::Node* item = elements[i].get())
            approachScale(*item, 1);
        for (std::size_t other = 0; other < elements.size(); ++other)
            if (other != i)
                if (engine::Node* item = elements[other].get())
                    approachScale(*item, shrunk);
    }
}

} // namespace Callbreak
