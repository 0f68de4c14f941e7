// The optional parts a node can carry: plain state that controllers set and
// the renderer and input read. Behaviour is limited to keeping the state
// consistent (a slider clamps, an input field filters) and firing listeners.
#pragma once

#include "engine/Math.h"
#include "engine/NodeRef.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// One listener added to an event, to remove it again. Safe to keep and to
// use in any order: removing a listener whose event is gone, or removing it
// twice, does nothing. A controller that listens to a widget it does not own
// keeps the token and removes its listener before it goes (or keeps a
// `ScopedSubscription`, which does so when destroyed).
class Subscription {
public:
    Subscription() = default;
    void remove();
    // True while the listener is registered.
    bool active() const;

private:
    template <class... Args>
    friend class Event;
    struct Registry {
        std::vector<std::uint64_t> ids; // the listeners still registered
    };
    Subscription(std::weak_ptr<Registry> events, std::uint64_t listener) : registry(std::move(events)), id(listener) {}
    std::weak_ptr<Registry> registry;
    std::uint64_t id = 0;
};

// A subscription removed when this goes out of scope.
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(Subscription subscription) : held(std::move(subscription)) {}
    ScopedSubscription(ScopedSubscription&& other) noexcept : held(std::exchange(other.held, {})) {}
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept
    {
        if (this != &other) {
            held.remove();
            held = std::exchange(other.held, {});
        }
        return *this;
    }
    ~ScopedSubscription() { held.remove(); }

private:
    Subscription held;
};

// Listeners called in the order they were added. An event belongs to the
// part it sits on and is not copied.
template <class... Args>
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds `listener`; the token removes just this one again.
    Subscription addListener(std::function<void(Args...)> listener)
    {
        std::uint64_t id = nextId++;
        registry->ids.push_back(id);
        listeners.push_back({id, std::move(listener)});
        return Subscription(registry, id);
    }
    void removeAllListeners()
    {
        listeners.clear();
        registry->ids.clear();
    }
    std::size_t listenerCount() const
    {
        prune();
        return listeners.size();
    }
    void invoke(Args... args) const
    {
        prune();
        // A copy, so that a listener may add or remove listeners; one that
        // was removed meanwhile is not called.
        auto current = listeners;
        for (auto& [id, listener] : current)
            if (registered(id))
                listener(args...);
    }

private:
    using Registry = Subscription::Registry;
    bool registered(std::uint64_t id) const
    {
        return std::find(registry->ids.begin(), registry->ids.end(), id) != registry->ids.end();
    }
    // Drops the listeners whose tokens removed them.
    void prune() const
    {
        std::erase_if(listeners, [this](const auto& entry) { return !registered(entry.first); });
    }

    std::shared_ptr<Registry> registry = std::make_shared<Registry>();
    mutable std::vector<std::pair<std::uint64_t, std::function<void(Args...)>>> listeners;
    std::uint64_t nextId = 1;
};

enum class TextAlignment { Left, Center, Right };

struct Text {
    std::string text;
    Color color = Color::white();
    float fontSize = 36;
    bool bold = false;
    TextAlignment alignment = TextAlignment::Center;
    // Wraps at the node's width when true; one line otherwise.
    bool wrap = false;
};

enum class FillMethod { None, Radial360 };

struct Image {
    SpritePtr sprite; // none draws a plain rectangle in `color`
    Color color = Color::white();
    bool enabled = true;
    // Takes the pointer (and so hides what lies under it) though it is not
    // a control: the backdrop of a modal panel.
    bool raycastTarget = false;
    FillMethod fillMethod = FillMethod::None;
    // Share of the picture drawn, 0 to 1; radial fill starts at the top and
    // runs clockwise.
    float fillAmount = 1;
};

// A picture drawn through a texture rectangle in texture units: (0, 0, 1, 1)
// is the whole picture once; larger or shifted rectangles tile it.
struct RawImage {
    SpritePtr texture;
    Color color = Color::white();
    Rect uvRect{0, 0, 1, 1};
};

struct Button {
    bool interactable = true;
    Event<> onClick;
};

struct Slider {
    // The knob, moved along the slider's width to show the value (optional).
    NodeRef handle;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    float value() const { return current; }
    // Clamps to the range (rounding when `wholeNumbers`); listeners hear only
    // real changes.
    void setValue(float v);
    // The value as a share of the range, 0 to 1.
    float normalizedValue() const;

private:
    float current = 0;
};

// Digits: 0 to 9 only (a room code).
enum class InputContentType { Standard, Digits };

struct InputField {
    // The text part that shows what was typed, and the one shown while the
    // field is empty (both optional).
    NodeRef textComponent;
    NodeRef placeholder;
    int characterLimit = 0; // 0: no limit
    InputContentType contentType = InputContentType::Standard;
    bool interactable = true;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return current; }
    // Keeps only what the content type allows, cut at the character limit.
    void setText(std::string_view text);
    // Typing: appends what the field accepts of `typed`.
    void type(std::string_view typed);
    void backspace();
    // The pointer pressed into the field; typed keys go to it until the end
    // of editing.
    bool focused = false;

private:
    std::string accepted(std::string text, std::string_view typed) const;
    void replace(std::string text);
    std::string current;
};

struct Toggle {
    bool interactable = true;
    Event<bool> onValueChanged;
    bool isOn() const { return on; }
    void setIsOn(bool value);

private:
    bool on = false;
};

// Multiplies the opacity of the node and everything under it; when not
// interactable or not blocking, nothing under it takes the pointer.
struct CanvasGroup {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// A viewport over `content` (a child node) that moves along one axis; the
// scroll bar value runs from 0 (start) to 1 (end). Dragging inside the
// viewport scrolls it.
struct ScrollList {
    NodeRef content;
    bool horizontal = true;
    Event<float> onValueChanged;

    float scrollbarValue() const { return value; }
    void setScrollbarValue(float v);

private:
    float value = 0;
};

// Lays the active children out in a row from the left edge of the node.
struct HorizontalLayoutGroup {
    float spacing = 0;
    float paddingLeft = 0;
    bool centerChildren = false; // centre the row in the node instead
};

// Lays the active children out in a column from the top edge of the node,
// the first child at the top; with `fitHeight` the node takes the column's
// height (what a vertical scroll list's content needs).
struct VerticalLayoutGroup {
    float spacing = 0;
    float paddingTop = 0;
    bool fitHeight = false;
};

// Lays the active children out on an arc around the node's origin, evenly
// from `startAngle` to `startAngle` + `span` degrees (0 points right, angles
// grow counter-clockwise); the first child takes the largest angle, so with
// an arc about the vertical the children run left to right. A single child
// sits at `startAngle`.
struct RadialLayoutGroup {
    float radius = 1000;
    float startAngle = 90;
    float span = 0;
    // Turns each child to lean along the arc (upright at 90 degrees).
    bool rotateChildren = true;
};

// Marks a node that can be dragged; the engine reports the drag.
struct Draggable {
    Event<Vec2> onBeginDrag;
    Event<Vec2> onDrag; // pointer position in canvas units
    Event<Vec2> onEndDrag;
};

// Receives nodes dragged and released over it.
struct DropZone {
    Event<Node&> onDrop;
};

} // namespace engine
