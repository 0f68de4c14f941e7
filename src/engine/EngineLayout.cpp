// The layout pass at the end of a frame: layout groups, scroll lists, slider
// knobs and input-field texts put their children where their state says.
// A child that a tween moves or turns, or that the pointer drags, leaves its
// layout group meanwhile (the group closes up behind it and leaves it where
// the tween or the drag puts it), and takes its place again afterwards.
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Walks the tree from the given node downwards and writes positions straight into the nodes,
// stopping at an inactive node and so leaving its whole subtree as it was. At each node the layout
// groups run first, then the slider, input field and scroll list, and only then the children. Each
// part derives its result afresh from the current sizes, scales and state.
void Engine::applyLayouts(Node& node)
{
    if (!node.active)
        return;
    // Picks the children a group may place. A pressed child keeps its slot until the drag has
    // really started.
    auto laidOut = [&] {
        std::vector<Node*> placed;
        for (auto& child : node.children)
            if (child->active && !tweenService.isMoving(*child) && !(dragStarted && pressed.get() == child.get()))
                placed.push_back(child.get());
        return placed;
    };
    if (node.horizontalLayout) {
        auto& layout = *node.horizontalLayout;
        std::vector<Node*> placed = laidOut();
        float total = 0;
        for (Node* child : placed)
            total += child->size.x * child->localScale.x;
        // The count is cast to int before subtracting, because an unsigned 0 - 1 would wrap; no
        // children gives no spacing.
        total += layout.spacing * static_cast<float>(std::max(static_cast<int>(placed.size()) - 1, 0));
        // Centred rows straddle the node's pivot and ignore the padding. Widths 100 and 50 with
        // spacing 10 total 160, so x starts at -80 and children with pivot 0.5 land at -30 and 55.
        float x = layout.centerChildren ? -total / 2 : -node.pivot.x * node.size.x + layout.paddingLeft;
        for (Node* child : placed) {
            float width = child->size.x * child->localScale.x;
            child->localPosition.x = x + width * child->pivot.x;
            x += width + layout.spacing;
        }
    }
    if (node.verticalLayout) {
        auto& layout = *node.verticalLayout;
        std::vector<Node*> placed = laidOut();
        float total = layout.paddingTop;
        for (Node* child : placed)
            total += child->size.y * child->localScale.y;
        total += layout.spacing * static_cast<float>(std::max(static_cast<int>(placed.size()) - 1, 0));
        // The height must be set before y is derived from it below. Padding 20, two children of 50
        // and spacing 10 give 130; with pivot 0.5, y then starts at 65 - 20 = 45.
        if (layout.fitHeight)
            node.size.y = total;
        float y = (1 - node.pivot.y) * node.size.y - layout.paddingTop;
        for (Node* child : placed) {
            float height = child->size.y * child->localScale.y;
            child->localPosition.y = y - height * (1 - child->pivot.y);
            y -= height + layout.spacing;
        }
    }
    if (node.radialLayout) {
        auto& layout = *node.radialLayout;
        std::vector<Node*> placed = laidOut();
        for (std::size_t i = 0; i < placed.size(); ++i) {
            // A lone child sits at startAngle, which also avoids dividing by zero. Otherwise the
            // first child gets the far end: start 60 and span 60 put three children at 120, 90 and
            // 60 degrees.
            float angle = placed.size() == 1 ? layout.startAngle
                                             : layout.startAngle + layout.span -
                                                   layout.span * static_cast<float>(i) / static_cast<float>(placed.size() - 1);
            float radians = degreesToRadians(angle);
            placed[i]->localPosition.x = std::cos(radians) * layout.radius;
            placed[i]->localPosition.y = std::sin(radians) * layout.radius;
            if (layout.rotateChildren)
                placed[i]->localEulerAngles.z = angle - 90;
        }
    }
    if (node.slider) {
        if (Node* knob = node.slider->handle.get())
            knob->localPosition.x = (node.slider->normalizedValue() - node.pivot.x) * node.size.x;
    }
    if (node.inputField) {
        const InputField& field = *node.inputField;
        // The shown text is overwritten in each pass, so changes belong in the field.
        if (Node* shown = field.textComponent.get(); shown && shown->text)
            shown->text->text = field.text();
        if (Node* placeholder = field.placeholder.get())
            placeholder->setActive(field.text().empty() && !field.focused);
    }
    if (node.scrollList && node.scrollList->content) {
        Node& content = *node.scrollList->content.get();
        // Value 0 aligns the left (or top) edges and 1 the opposite ones. Content smaller than the
        // list has overflow 0 and stays put.
        float value = node.scrollList->scrollbarValue();
        if (node.scrollList->horizontal) {
            float overflow = std::max(0.0f, content.size.x - node.size.x);
            content.localPosition.x = -node.pivot.x * node.size.x + content.pivot.x * content.size.x - value * overflow;
        } else {
            float overflow = std::max(0.0f, content.size.y - node.size.y);
            content.localPosition.y = (1 - node.pivot.y) * node.size.y - (1 - content.pivot.y) * content.size.y + value * overflow;
        }
    }
    for (auto& child : node.children)
        applyLayouts(*child);
}

} // namespace engine
