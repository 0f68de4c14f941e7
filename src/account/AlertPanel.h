// The menu's alert panel as the account flows see it: the menu controller
// implements it, and the shop finds it on the menu's scene object.
#pragma once

#include <string>

namespace Callbreak {

class AlertPanel {
public:
    virtual ~AlertPanel() = default;
    // Shows the panel with the title and the message; the close button
    // only when `showClose`.
    virtual void ShowAlert(const std::string& alertTitle, const std::string& alertMessage, bool showClose) = 0;
    virtual void CloseAlert() = 0;
};

} // namespace Callbreak
