/*
 * Lights the row of bid chips to follow the slider, repainting them from its current value
 * whenever it moves or the chooser is shown.
 */
#include "table/BidSlider.h"

#include "engine/Node.h"

namespace Callbreak {

void BidSlider::onCreate()
{
    if (slider != nullptr && slider->slider)
        moved = slider->slider->onValueChanged.addListener([this](float) { OnUpdateSliderValue(); });
}

void BidSlider::onActivate()
{
    if (slider != nullptr && slider->slider)
        slider->slider->setValue(1);
    // Repaints explicitly, so the chips are right even when the slider already stood at 1.
    OnUpdateSliderValue();
}

void BidSlider::OnUpdateSliderValue()
{
    if (slider == nullptr || !slider->slider || labels == nullptr)
        return;
    const auto& chooser = *slider->slider;
    int chips = static_cast<int>(chooser.maxValue);
    for (int k = 0; k < chips && k < static_cast<int>(labels->childCount()); ++k) {
        engine::Node& chip = labels->child(static_cast<std::size_t>(k));
        // At value 3, chips 0, 1 and 2 light up and chip 3 stays passive.
        engine::Color color = static_cast<float>(k) < chooser.value() ? activeColor : passiveColor;
        if (chip.image)
            chip.image->color = color;
        if (chip.childCount() > 0 && chip.child(0).text)
            chip.child(0).text->color = color;
    }
}

} // namespace Callbreak
