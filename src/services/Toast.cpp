// The toast: a pill of text on the kept objects.
#include "services/Toast.h"

#include "engine/Controller.h"

namespace services {

namespace {

// Removes the toast once its time is up.
class ToastController : public engine::Controller {
public:
    float seconds = 2.5f;
    void onStart() override { startRoutine(expire()); }

private:
    engine::Routine expire()
    {
        // The wait runs on real time, so a scaled or paused game clock does not keep the toast up.
        co_await engine::WaitForSecondsRealtime{seconds};
        engine().destroy(node());
    }
};

} // namespace

void showToast(engine::Engine& engine, const DialogStyle& style, const std::string& message, float seconds)
{
    // The parent check limits the replacement to a direct child of the kept root; a "Toast" node
    // deeper down is left alone.
    if (engine::Node* older = engine.keptRoot().find("Toast"); older && older->parent() == &engine.keptRoot())
        engine.destroyImmediate(*older);
    engine::Node& toast = engine.keptRoot().addChild("Toast");
    // The width grows with the byte count: 10 bytes give 320, and from 64 bytes on it stays at
    // 1400.
    float width = 120 + 20.0f * static_cast<float>(message.size());
    toast.size = {width < 1400 ? width : 1400, 96};
    toast.localPosition = {0, -380, 0};
    auto& pill = toast.addImage();
    pill.sprite = style.button;
    pill.color = {0.1f, 0.11f, 0.14f, 0.92f};
    addLabel(toast, "Text", message, 36, engine::Color::white(), toast.size, {0, 0});
    toast.addCanvasGroup().blocksRaycasts = false;
    toast.addController<ToastController>().seconds = seconds;
    auto& tweens = engine.tweens();
    tweens.moveLocalY(toast, -380, 0.25f).from(-460).setUpdate(true);
    // The fade ends as the controller's wait does: 2.5 seconds start it at 2.1 for 0.4.
    tweens.fadeGroup(toast, 0, 0.4f).from(1).setDelay(seconds - 0.4f).setUpdate(true);
}

} // namespace services
