// The bid chooser: a slider and a row of numbered chips above it, lit up to
// the chosen number. It starts at 1 each time it becomes visible.
#pragma once

#include "engine/Controller.h"
#include "engine/Math.h"
#include "engine/Widgets.h"

namespace Callbreak {

class BidSlider : public engine::Controller {
public:
    // Parent of the chips: chip k (from 0) is an image whose first child is
    // its number label; it holds at least as many chips as the slider's
    // maximum.
    engine::Node* labels = nullptr;
    // The node with the slider part.
    engine::Node* slider = nullptr;
    engine::Color activeColor{1, 0.78f, 0.2f, 1};
    engine::Color passiveColor{1, 1, 1, 0.35f};

    void onCreate() override;
    // The chooser is shown (each time the bid panel opens): back to 1.
    void onActivate() override;
    // Recolours the chips: chip k is lit while k is below the value.
    void OnUpdateSliderValue();

private:
    engine::ScopedSubscription moved;
};

} // namespace Callbreak
