// Sharing by the clipboard.
#include "services/ClipboardShareSheet.h"

#include "base/Log.h"
#include "services/Toast.h"

#include <SDL.h>

namespace services {

// Hands the shared text to a replaceable clipboard writer, tells the player the outcome in a
// toast, and then reports that same outcome to the caller through the engine's queue.
bool writeSystemClipboard(const std::string& text)
{
    if (SDL_SetClipboardText(text.c_str()) == 0)
        return true;
    base::Log::write("clipboard: ", SDL_GetError());
    return false;
}

ClipboardShareSheet::ClipboardShareSheet(engine::Engine& running, ClipboardWriter writer, DialogStyle look)
    : engine(running), clipboard(std::move(writer)), style(std::move(look))
{
}

void ClipboardShareSheet::share(const std::string& text, std::function<void(const ShareResult&)> done)
{
    bool copied = clipboard(text);
    showToast(engine, style, copied ? "Copied to the clipboard" : "Could not copy to the clipboard");
    ShareResult result{copied, "clipboard"};
    // Posted, not called here, so `done` does not run inside share(); the lambda holds its own
    // copies of both values.
    engine.post([done, result] { done(result); });
}

} // namespace services
