// What the online flows of the menu scene ask of the menu around them: the
// alert panel every flow talks to the player through, the friends panel's
// create tab, the button click, and the two advertisements the menu's
// online actions show. The menu controller provides it.
#pragma once

#include "account/AlertPanel.h"

namespace Callbreak {

class OnlineMenu : public AlertPanel {
public:
    // Returns the friends panel to its create tab.
    virtual void OpenCreateRoomPanel() = 0;
    // The click sound of a button.
    virtual void PlayClick() = 0;
    // Shows an interstitial advertisement when one is loaded.
    virtual void ShowInterstitial() = 0;
    // Asks for the banner of a solo match.
    virtual void RequestSoloBanner() = 0;
};

} // namespace Callbreak
