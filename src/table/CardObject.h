// The card widget of the local hand: holds the card it shows and plays it
// when the player presses the widget, if the table lets the player act.
#pragma once

#include "engine/Controller.h"
#include "engine/Math.h"
#include "rules/Card.h"

namespace Callbreak {

class CardObject : public engine::Controller {
public:
    // Set by the table when the hand is dealt.
    Card card{0};
    // The tint of a card the player may not play during the player's turn.
    engine::Color shaded{0.62f, 0.62f, 0.66f, 1};

    // Shades the card while it is the local turn and the card's button is
    // disabled, so the player sees at once which cards may be played.
    void onUpdate() override;

    // Bound to the widget's press. Which cards may be pressed at all the
    // table decides by enabling their buttons; this checks that it is the
    // local player's running turn on a live table, clears the turn (so a
    // second press plays nothing), plays the card and hides the widget.
    void DropCard();
};

} // namespace Callbreak
