// Pointer and key input: hit testing, clicks, sliders, drags and drops,
// scrolling and typing.
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// How far the pointer moves before a press becomes a drag, in canvas units.
constexpr float dragThreshold = 8;

} // namespace

// The queue has no lock: push from the thread that runs step().
void Engine::pushInput(InputEvent event) { pendingInput.push_back(std::move(event)); }

void Engine::click(Vec2 position)
{
    // Both events are applied in one frame, so controllers then see pointerDown and pointerUp set
    // together and pointerHeld already false.
    pushInput({InputEvent::Type::PointerDown, position});
    pushInput({InputEvent::Type::PointerUp, position});
}

bool Engine::clickObject(std::string_view name)
{
    Node* node = findObject(name);
    if (node == nullptr || !node->activeInHierarchy())
        return false;
    Rect r = node->localRect();
    // The rectangle need not start at zero: with x -50 and width 100 the local centre is 0.
    Vec2 centre = node->localToWorld({r.x + r.width / 2, r.y + r.height / 2});
    // The node itself must be the hit. One that takes no pointer fails here, and so does one whose
    // own child takes the press at its centre.
    if (hitTest(centre) != node)
        return false;
    click(centre);
    return true;
}

void Engine::applyInput()
{
    // These four flags last one frame; pointerHeld and pointerPosition carry over until an event
    // changes them.
    inputState.pointerDown = false;
    inputState.pointerUp = false;
    inputState.backPressed = false;
    inputState.escapePressed = false;
    while (!pendingInput.empty()) {
        InputEvent event = std::move(pendingInput.front());
        pendingInput.pop_front();
        switch (event.type) {
        case InputEvent::Type::PointerDown: pointerPressed(event.position); break;
        case InputEvent::Type::PointerMove: pointerMoved(event.position); break;
        case InputEvent::Type::PointerUp: pointerReleased(event.position); break;
        case InputEvent::Type::Back: inputState.backPressed = true; break;
        case InputEvent::Type::Escape:
            // Escape also counts as back, so a controller that watches only backPressed answers to
            // both.
            inputState.escapePressed = true;
            inputState.backPressed = true;
            break;
        case InputEvent::Type::TextTyped:
            // Typing needs a focused field that still exists and is active; otherwise the text is
            // dropped.
            if (Node* field = focused.get(); field && field->inputField && field->activeInHierarchy())
                field->inputField->type(event.text);
            break;
        case InputEvent::Type::Backspace:
            if (Node* field = focused.get(); field && field->inputField && field->activeInHierarchy())
                field->inputField->backspace();
            break;
        case InputEvent::Type::Quit: quit(); break;
        }
    }
}

namespace {

bool takesPointer(const Node& node)
{
    // An image that is a raycast target counts as well, so a plain panel keeps presses from the
    // controls behind it.
    return node.button || node.slider || node.toggle || node.inputField || node.draggable || node.scrollList ||
           (node.image && node.image->raycastTarget);
}

bool blocksRaycasts(const Node& node) { return !node.canvasGroup || node.canvasGroup->blocksRaycasts; }

void sliderTo(Node& node, Vec2 position)
{
    Vec2 local = node.worldToLocal(position);
    Rect rect = node.localRect();
    // The share of the width, held to 0..1 when the pointer leaves the slider. With x -100, width
    // 200 and a local x of 50 it is 0.75, which on a range of 0 to 10 sets 7.5. A slider without
    // width gets its minimum.
    float share = rect.width > 0 ? std::clamp((local.x - rect.x) / rect.width, 0.0f, 1.0f) : 0;
    auto& slider = *node.slider;
    slider.setValue(slider.minValue + share * (slider.maxValue - slider.minValue));
}

Node* scrollListOf(Node* node)
{
    // Starts at the node itself, so the nearest list wins when lists are nested.
    for (; node != nullptr; node = node->parent())
        if (node->scrollList)
            return node;
    return nullptr;
}

} // namespace

Node* Engine::hitTest(Vec2 position)
{
    Node* topmost = nullptr;
    std::function<void(Node&)> walk = [&](Node& node) {
        // A group that does not block raycasts takes its whole subtree out of the test, just as an
        // inactive node does.
        if (!node.active || !blocksRaycasts(node))
            return;
        // The walk follows drawing order and each match replaces the one before, so the last drawn
        // wins: children over parents, kept objects over the scene.
        if (takesPointer(node) && node.size.x > 0 && node.size.y > 0 && node.containsWorldPoint(position))
            topmost = &node;
        // What a scroll list shows lies inside its bounds, as drawn: the
        // content scrolled out of them takes no press.
        if (node.scrollList && !node.worldBounds().contains(position))
            return;
        for (auto& child : node.children)
            walk(*child);
    };
    walk(*scene);
    walk(*kept);
    return topmost;
}

void Engine::pointerPressed(Vec2 position)
{
    inputState.pointerPosition = position;
    inputState.pointerDown = true;
    inputState.pointerHeld = true;
    pressPosition = position;
    dragStarted = false;
    Node* hit = hitTest(position);
    pressed = hit ? NodeRef(*hit) : NodeRef();
    // A press anywhere but on the focused field ends its editing, even when it hits nothing.
    // Pressing the same field again sends no onEndEdit, and the focus is given back below.
    if (Node* field = focused.get(); field && field != hit && field->inputField) {
        field->inputField->focused = false;
        field->inputField->onEndEdit.invoke(field->inputField->text());
    }
    focused = NodeRef();
    if (hit == nullptr || !hit->groupInteractable())
        return;
    if (hit->inputField && hit->inputField->interactable) {
        hit->inputField->focused = true;
        focused = NodeRef(*hit);
    }
    // The slider jumps to the pointer on the press itself, without waiting for a move.
    if (hit->slider)
        sliderTo(*hit, position);
}

void Engine::pointerMoved(Vec2 position)
{
    // Kept before it is overwritten, as scrolling below needs the step since the last event and
    // not the distance from the press.
    Vec2 last = inputState.pointerPosition;
    inputState.pointerPosition = position;
    Node* node = pressed.get();
    if (!inputState.pointerHeld || node == nullptr || !node->groupInteractable())
        return;
    // Sliders follow every move, with no drag threshold.
    if (node->slider) {
        sliderTo(*node, position);
        return;
    }
    // Measured from where the press began, so slow small moves add up. An offset of (6, 5) is
    // about 7.8 and still a press; (6, 6) is about 8.5 and starts the drag, which then lasts until
    // release even if the pointer comes back.
    Vec2 moved = position - pressPosition;
    if (!dragStarted && std::hypot(moved.x, moved.y) < dragThreshold)
        return;
    bool beginning = !dragStarted;
    dragStarted = true;
    if (node->draggable) {
        if (beginning)
            node->draggable->onBeginDrag.invoke(position);
        // onBeginDrag may have destroyed the node, so the reference is asked again before the node
        // is used.
        if (pressed)
            node->draggable->onDrag.invoke(position);
        return;
    }
    // A press on a control inside a list, such as a button, scrolls the list once it becomes a
    // drag.
    if (Node* list = scrollListOf(node); list && list->scrollList->content) {
        auto& scroll = *list->scrollList;
        Node& content = *scroll.content.get();
        // How much of the content does not fit. With content 1000 high in a list of 400 it is 600,
        // so a delta.y of 60 adds 0.1 to the scrollbar value. Content that fits does not scroll.
        float overflow = scroll.horizontal ? content.size.x - list->size.x : content.size.y - list->size.y;
        if (overflow > 0) {
            Vec2 delta = position - last;
            float along = scroll.horizontal ? -delta.x : delta.y;
            scroll.setScrollbarValue(scroll.scrollbarValue() + along / overflow);
        }
    }
}

void Engine::pointerReleased(Vec2 position)
{
    inputState.pointerPosition = position;
    inputState.pointerHeld = false;
    inputState.pointerUp = true;
    Node* node = pressed.get();
    // Cleared before any callback, so handlers run with no press outstanding.
    pressed = NodeRef();
    if (node == nullptr || !node->groupInteractable())
        return;
    // A press that became a drag never ends as a click, even when it is released over the same
    // node.
    if (dragStarted) {
        if (!node->draggable)
            return;
        NodeRef dragged(*node);
        node->draggable->onEndDrag.invoke(position);
        if (!dragged)
            return;
        Node* zone = nullptr;
        forEachDrawn([&](Node& candidate) {
            if (candidate.dropZone && candidate.containsWorldPoint(position)) {
                // A zone that is the dragged node or lies inside it does not count. Of the others
                // under the pointer, the last drawn is taken.
                for (Node* up = &candidate; up != nullptr; up = up->parent())
                    if (up == dragged.get())
                        return;
                zone = &candidate;
            }
        });
        // Invoked after the walk has ended, so the handler is free to move or destroy nodes.
        if (zone != nullptr)
            zone->dropZone->onDrop.invoke(*dragged.get());
        return;
    }
    // Press and release must hit the same node; sliding off it before letting go cancels the
    // click.
    if (hitTest(position) != node)
        return;
    if (node->button && node->button->interactable)
        node->button->onClick.invoke();
    else if (node->toggle && node->toggle->interactable)
        node->toggle->setIsOn(!node->toggle->isOn());
}

} // namespace engine
