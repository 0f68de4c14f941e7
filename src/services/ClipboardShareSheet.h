// The desktop's share sheet: the text goes on the clipboard and a toast says
// so; the result names the target "clipboard".
#pragma once

#include "engine/Engine.h"
#include "services/DialogStyle.h"
#include "services/ShareSheet.h"

#include <functional>

namespace services {

// Puts text on the system clipboard; false when that failed.
using ClipboardWriter = std::function<bool(const std::string&)>;
// The system clipboard (through SDL, whose video part must be started).
bool writeSystemClipboard(const std::string& text);

class ClipboardShareSheet final : public ShareSheet {
public:
    // `engine` must outlive the sheet.
    ClipboardShareSheet(engine::Engine& engine, ClipboardWriter clipboard, DialogStyle style);
    void share(const std::string& text, std::function<void(const ShareResult&)> done) override;

private:
    engine::Engine& engine;
    ClipboardWriter clipboard;
    DialogStyle style;
};

} // namespace services
