// The node tree: hierarchy, activity, transforms and parts.
#include "engine/Node.h"

#include "engine/Audio.h"
#include "engine/Controller.h"
#include "engine/Engine.h"

#include <algorithm>

namespace engine {

// Implements a tree in which each parent owns its children through unique_ptr and each child
// points back with a raw parentNode. Questions about activity, opacity, canvas position and the
// running engine are answered by walking up those parent links at each call, with nothing cached
// here. Changes of activity and new controllers are reported to the engine found at the root; a
// loose tree has none, so those reports are skipped. A NodeRef shares the node's self cell, which
// the destructor sets to null.
NodeRef::NodeRef(const Node& node) : link(node.self) {}

Node::Node(std::string nodeName) : name(std::move(nodeName)), self(std::make_shared<Node*>(this)) {}

// References to this node still resolve while the children are destroyed. They turn null before
// its own controllers and parts go, since members are destroyed after this body.
Node::~Node()
{
    // Children first, so that a controller's onDestroy may still look at its
    // parent.
    children.clear();
    *self = nullptr;
}

// Nodes are held by pointer, so the returned reference survives later growth or reordering of the
// child list.
Node& Node::addChild(std::string childName)
{
    children.push_back(std::make_unique<Node>(std::move(childName)));
    children.back()->parentNode = this;
    return *children.back();
}

// Walking up from newParent refuses a move that would make the node its own ancestor. Activity is
// sampled before the move because the new ancestors may differ in it, and the engine hears only of
// a real change. Passing the current parent moves the node to the end of the list.
bool Node::setParent(Node& newParent)
{
    for (Node* n = &newParent; n != nullptr; n = n->parentNode)
        if (n == this)
            return false;
    if (parentNode == nullptr)
        return false; // a root belongs to its scene; it is never moved
    bool wasActive = activeInHierarchy();
    auto& siblings = parentNode->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
    std::unique_ptr<Node> owned = std::move(*it);
    siblings.erase(it);
    parentNode = &newParent;
    newParent.children.push_back(std::move(owned));
    activityChanged(wasActive);
    return true;
}

std::size_t Node::siblingIndex() const
{
    if (parentNode == nullptr)
        return 0;
    auto& siblings = parentNode->children;
    return static_cast<std::size_t>(
        std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; }) - siblings.begin());
}

// The index is the final position, counted after the node has been taken out, and is clamped to
// the last place. In A B C D, moving A to 2 leaves B C D and then gives B C A D.
void Node::setSiblingIndex(std::size_t index)
{
    if (parentNode == nullptr)
        return;
    auto& siblings = parentNode->children;
    std::size_t from = siblingIndex();
    index = std::min(index, siblings.size() - 1);
    std::unique_ptr<Node> owned = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

void Node::setAsLastSibling()
{
    if (parentNode != nullptr)
        setSiblingIndex(parentNode->children.size() - 1);
}

// A plain name is searched depth first, this node included. A path starts at the direct children
// instead, and follows the first child of each matching name without backtracking to a later one
// of the same name.
Node* Node::find(std::string_view path)
{
    if (path.find('/') != std::string_view::npos) {
        // A path: each name is a direct child of the one before.
        Node* at = this;
        while (at != nullptr && !path.empty()) {
            std::size_t slash = path.find('/');
            std::string_view head = path.substr(0, slash);
            Node* next = nullptr;
            for (auto& c : at->children)
                if (c->name == head) {
                    next = c.get();
                    break;
                }
            at = next;
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
        return at;
    }
    if (name == path)
        return this;
    for (auto& c : children)
        if (Node* found = c->find(path))
            return found;
    return nullptr;
}

Node& Node::root()
{
    Node* n = this;
    while (n->parentNode != nullptr)
        n = n->parentNode;
    return *n;
}

bool Node::activeInHierarchy() const
{
    for (const Node* n = this; n != nullptr; n = n->parentNode)
        if (!n->active)
            return false;
    return true;
}

// The state in the hierarchy is taken before the flag changes, so activityChanged can compare the
// two.
void Node::setActive(bool value)
{
    if (active == value)
        return;
    bool wasActive = activeInHierarchy();
    active = value;
    activityChanged(wasActive);
}

// Switching a node under an inactive ancestor changes its flag but not its effective state, so the
// engine is not told.
void Node::activityChanged(bool wasActive)
{
    bool isActive = activeInHierarchy();
    if (wasActive == isActive)
        return;
    if (Engine* running = engine())
        running->activityChanged(*this, isActive);
}

// With a parent of 200 by 100, parent pivot (0.5, 0.5) and anchor (0.5, 1), the offset is (0, 50).
// A root has no parent rectangle and gets zero.
Vec2 Node::anchorOffset() const
{
    if (parentNode == nullptr)
        return {};
    return {(anchor.x - parentNode->pivot.x) * parentNode->size.x, (anchor.y - parentNode->pivot.y) * parentNode->size.y};
}

Vec2 Node::anchoredPosition() const
{
    Vec2 offset = anchorOffset();
    return {localPosition.x - offset.x, localPosition.y - offset.y};
}

// Only localPosition is stored; the anchored position is worked out from the parent's size and
// pivot at the time of the call. z is kept.
void Node::setAnchoredPosition(Vec2 position)
{
    Vec2 offset = anchorOffset();
    localPosition.x = position.x + offset.x;
    localPosition.y = position.y + offset.y;
}

// Applies scale first, then rotation, then translation, and the parent's transform last; the order
// of the products matters. A tilt of 60 degrees about y halves the width.
Affine Node::localToWorld() const
{
    // A tilt about x or y foreshortens the node on the flat canvas.
    Vec2 flatScale{localScale.x * std::cos(degreesToRadians(localEulerAngles.y)),
                   localScale.y * std::cos(degreesToRadians(localEulerAngles.x))};
    Affine local = Affine::translation({localPosition.x, localPosition.y}) * Affine::rotation(localEulerAngles.z) *
                   Affine::scaling(flatScale);
    return parentNode == nullptr ? local : parentNode->localToWorld() * local;
}

// All four corners are mapped, since after a rotation any of them can be the extreme one. A square
// of side 100 turned by 45 degrees needs bounds about 141 wide.
Rect Node::worldBounds() const
{
    Affine m = localToWorld();
    Rect r = localRect();
    Vec2 first = m.apply({r.x, r.y});
    float minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
    for (Vec2 corner : {Vec2{r.x + r.width, r.y}, Vec2{r.x, r.y + r.height}, Vec2{r.x + r.width, r.y + r.height}}) {
        Vec2 p = m.apply(corner);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// The parent's space is the one localPosition is measured in, so its inverse is used, not this
// node's own.
void Node::setWorldPosition(Vec2 point)
{
    Vec2 local = parentNode == nullptr ? point : parentNode->worldToLocal(point);
    localPosition.x = local.x;
    localPosition.y = local.y;
}

namespace {
// Adding a part twice returns the existing one with its state intact.
template <class Part>
Part& ensure(std::unique_ptr<Part>& part)
{
    if (!part)
        part = std::make_unique<Part>();
    return *part;
}
} // namespace

Text& Node::addText() { return ensure(text); }
Image& Node::addImage() { return ensure(image); }
RawImage& Node::addRawImage() { return ensure(rawImage); }
Button& Node::addButton() { return ensure(button); }
Slider& Node::addSlider() { return ensure(slider); }
InputField& Node::addInputField() { return ensure(inputField); }
Toggle& Node::addToggle() { return ensure(toggle); }
CanvasGroup& Node::addCanvasGroup() { return ensure(canvasGroup); }
ScrollList& Node::addScrollList() { return ensure(scrollList); }
HorizontalLayoutGroup& Node::addHorizontalLayout() { return ensure(horizontalLayout); }
VerticalLayoutGroup& Node::addVerticalLayout() { return ensure(verticalLayout); }
RadialLayoutGroup& Node::addRadialLayout() { return ensure(radialLayout); }
Draggable& Node::addDraggable() { return ensure(draggable); }
DropZone& Node::addDropZone() { return ensure(dropZone); }

// Built by hand because an AudioSource needs its node, while ensure() only default-constructs.
AudioSource& Node::addAudioSource()
{
    if (!audioSource)
        audioSource = std::make_unique<AudioSource>(*this);
    return *audioSource;
}

// Nested groups multiply: 0.5 inside 0.5 gives 0.25.
float Node::groupAlpha() const
{
    float alpha = 1;
    for (const Node* n = this; n != nullptr; n = n->parentNode)
        if (n->canvasGroup)
            alpha *= n->canvasGroup->alpha;
    return alpha;
}

// One group with either flag off is enough to refuse, and an inner group cannot lift an outer
// one's refusal.
bool Node::groupInteractable() const
{
    for (const Node* n = this; n != nullptr; n = n->parentNode)
        if (n->canvasGroup && (!n->canvasGroup->interactable || !n->canvasGroup->blocksRaycasts))
            return false;
    return true;
}

// The owner is set and the controller listed before the engine hears of it, so both are in place
// during that call.
void Node::attach(std::unique_ptr<Controller> controller)
{
    controller->owner = this;
    controllers.push_back(std::move(controller));
    if (Engine* running = engine())
        running->controllerAdded(*controllers.back());
}

// The loop goes by index because a handler may add a controller and reallocate the list; one added
// this way receives the message too.
int Node::sendMessage(std::string_view message)
{
    int handled = 0;
    NodeRef guard(*this);
    for (std::size_t i = 0; i < controllers.size() && guard; ++i)
        if (controllers[i]->receive(message))
            ++handled;
    return handled;
}

Engine* Node::engine() const
{
    const Node* n = this;
    while (n->parentNode != nullptr)
        n = n->parentNode;
    return n->owner;
}

// An index out of range is ignored. In a running tree the engine does the destroying; in a loose
// one, erasing the pointer destroys the subtree.
void Node::destroyChild(std::size_t index)
{
    if (index >= children.size())
        return;
    if (Engine* running = engine())
        running->destroyImmediate(*children[index]);
    else
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace engine
