// A scene object: a node of the retained tree with its transform, its
// optional widget parts and the controllers that live on it.
#pragma once

#include "engine/Math.h"
#include "engine/NodeRef.h"
#include "engine/Widgets.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Controller;
class Engine;
struct AudioSource;

class Node {
public:
    explicit Node(std::string nodeName = {});
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;

    // --- Hierarchy -------------------------------------------------------
    Node* parent() const { return parentNode; }
    std::size_t childCount() const { return children.size(); }
    Node& child(std::size_t index) const { return *children[index]; }
    // Creates a child at the end of the child list and returns it.
    Node& addChild(std::string childName = {});
    // Moves this node under `newParent` (at the end), keeping its local
    // transform. Refused (returns false) when `newParent` is this node or
    // lies under it.
    bool setParent(Node& newParent);
    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    // The first node with this name in this subtree (this node included),
    // depth first; nullptr when there is none. `path` may name a chain
    // "a/b/c" of direct children.
    Node* find(std::string_view path);
    // The top of the tree this node belongs to.
    Node& root();

    // --- Activity --------------------------------------------------------
    bool activeSelf() const { return active; }
    // True when this node and all its ancestors are active.
    bool activeInHierarchy() const;
    void setActive(bool value);

    // --- Transform -------------------------------------------------------
    // Position of the pivot relative to the parent's pivot, in canvas units
    // (y up); z is kept but does not affect drawing.
    Vec3 localPosition;
    Vec3 localScale{1, 1, 1};
    // Degrees about x, y and z. z turns the node in the screen plane; x and y
    // tilt it, which on a flat canvas shortens it by their cosine.
    Vec3 localEulerAngles;
    // Extent of the node's rectangle (0 for a node with nothing to draw).
    Vec2 size;
    // The point of the parent's rectangle the anchored position is measured
    // from, and the point of this rectangle that sits at the position; both
    // as shares of the rectangle, (0, 0) bottom left.
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 position);
    // The anchor point of the parent rectangle relative to the parent pivot.
    Vec2 anchorOffset() const;

    // Node space to canvas space (and back).
    Affine localToWorld() const;
    Vec2 localToWorld(Vec2 point) const { return localToWorld().apply(point); }
    Vec2 worldToLocal(Vec2 point) const { return localToWorld().inverse().apply(point); }
    Vec2 worldPosition() const { return localToWorld({0, 0}); }
    // The rectangle in node space.
    Rect localRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
    // True when the canvas point falls inside this node's rectangle.
    bool containsWorldPoint(Vec2 point) const { return localRect().contains(worldToLocal(point)); }
    // The smallest upright canvas rectangle holding this node's rectangle:
    // what a scroll list clips its content to.
    Rect worldBounds() const;
    // Moves the pivot to the canvas point, whatever the parent.
    void setWorldPosition(Vec2 point);

    // --- Widget parts (none unless added) ----------------------------------
    std::unique_ptr<Text> text;
    std::unique_ptr<Image> image;
    std::unique_ptr<RawImage> rawImage;
    std::unique_ptr<Button> button;
    std::unique_ptr<Slider> slider;
    std::unique_ptr<InputField> inputField;
    std::unique_ptr<Toggle> toggle;
    std::unique_ptr<CanvasGroup> canvasGroup;
    std::unique_ptr<ScrollList> scrollList;
    std::unique_ptr<HorizontalLayoutGroup> horizontalLayout;
    std::unique_ptr<VerticalLayoutGroup> verticalLayout;
    std::unique_ptr<RadialLayoutGroup> radialLayout;
    std::unique_ptr<Draggable> draggable;
    std::unique_ptr<DropZone> dropZone;
    std::unique_ptr<AudioSource> audioSource;

    // Adds the part when missing; returns it.
    Text& addText();
    Image& addImage();
    RawImage& addRawImage();
    Button& addButton();
    Slider& addSlider();
    InputField& addInputField();
    Toggle& addToggle();
    CanvasGroup& addCanvasGroup();
    ScrollList& addScrollList();
    HorizontalLayoutGroup& addHorizontalLayout();
    VerticalLayoutGroup& addVerticalLayout();
    RadialLayoutGroup& addRadialLayout();
    Draggable& addDraggable();
    DropZone& addDropZone();
    AudioSource& addAudioSource();

    // Opacity of this node: the product of every canvas group from here up.
    float groupAlpha() const;
    // False when a canvas group from here up is not interactable.
    bool groupInteractable() const;

    // --- Controllers ------------------------------------------------------
    // Adds a controller of type C built from `args`; the engine calls its
    // lifecycle operations from then on (see Controller.h).
    template <class C, class... Args>
    C& addController(Args&&... args)
    {
        auto owned = std::make_unique<C>(std::forward<Args>(args)...);
        C& result = *owned;
        attach(std::move(owned));
        return result;
    }
    // The first controller of type C on this node; nullptr when there is none.
    template <class C>
    C* getController() const
    {
        for (auto& controller : controllers)
            if (auto typed = dynamic_cast<C*>(controller.get()))
                return typed;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Controller>>& allControllers() const { return controllers; }

    // Calls the handler registered under `message` on every controller of
    // this node; returns how many handled it.
    int sendMessage(std::string_view message);

    // The engine running this node's tree (nullptr for a loose tree).
    Engine* engine() const;

    // Destroys child `index` and its subtree now.
    void destroyChild(std::size_t index);

private:
    friend class Engine;
    friend class NodeRef;
    void attach(std::unique_ptr<Controller> controller);
    void activityChanged(bool wasActive);

    Node* parentNode = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Controller>> controllers;
    bool active = true;
    bool marked = false; // destruction requested for the end of the frame
    Engine* owner = nullptr; // set on roots only
    std::shared_ptr<Node*> self;
};

} // namespace engine
