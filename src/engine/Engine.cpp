// The frame loop, scene loading, controller lifecycle and pointer input.
#include "engine/Engine.h"

#include "engine/Controller.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Web.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// How far the pointer moves before a press becomes a drag, in canvas units.
constexpr float dragThreshold = 8;

} // namespace

Engine::Engine(EngineConfig config)
    : clock(*config.clock),
      pageOpener(config.pageOpener ? std::move(config.pageOpener) : openInSystemBrowser),
      tweenService(frameTime),
      routineScheduler(frameTime),
      audioSystem(*config.mixer, realTime),
      ownPreferences(config.preferences ? nullptr : std::make_unique<Preferences>()),
      prefs(config.preferences ? config.preferences : ownPreferences.get())
{
    lastClock = clock.now();
    kept = std::make_unique<Node>("Kept");
    kept->size = canvasSize;
    kept->owner = this;
    scene = std::make_unique<Node>("");
    scene->size = canvasSize;
    scene->owner = this;
}

Engine::~Engine()
{
    // Sources and controllers reach the services while they go.
    notifyDestroy(*scene);
    notifyDestroy(*kept);
    scene.reset();
    kept.reset();
}

// --- Scenes --------------------------------------------------------------

int Engine::registerScene(std::string name, SceneSetup setup)
{
    names.push_back(std::move(name));
    setups.push_back(std::move(setup));
    return static_cast<int>(names.size()) - 1;
}

bool Engine::loadScene(std::string_view name)
{
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        Log::write("engine: no scene named ", name);
        return false;
    }
    return loadScene(static_cast<int>(it - names.begin()));
}

bool Engine::loadScene(int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= static_cast<int>(names.size())) {
        Log::write("engine: no scene number ", buildIndex);
        return false;
    }
    if (inFrame)
        pendingLoad = buildIndex;
    else
        doLoad(buildIndex);
    return true;
}

std::string Engine::activeSceneName() const
{
    return activeIndex < 0 ? std::string() : names[static_cast<std::size_t>(activeIndex)];
}

void Engine::doLoad(int index)
{
    notifyDestroy(*scene);
    scene = std::make_unique<Node>(names[static_cast<std::size_t>(index)]);
    scene->size = canvasSize;
    scene->owner = this;
    activeIndex = index;
    pressed = NodeRef();
    // Controllers added while the scene is built are created only once it
    // is complete, so that they see the fields the set-up gives them.
    building = true;
    setups[static_cast<std::size_t>(index)](*scene);
    building = false;
    createControllers(*scene);
    applyLayouts(*scene);
}

bool Engine::keepAcrossScenes(Node& node)
{
    if (node.parent() == kept.get())
        return true;
    if (node.parent() != scene.get())
        return false;
    return node.setParent(*kept);
}

Node* Engine::findObject(std::string_view name)
{
    for (Node* root : {scene.get(), kept.get()})
        for (auto& child : root->children)
            if (Node* found = child->find(name))
                return found;
    return nullptr;
}

void Engine::destroy(Node& node)
{
    if (node.parent() == nullptr) {
        Log::write("engine: a scene root cannot be destroyed");
        return;
    }
    if (!inFrame) {
        destroyNow(node);
        return;
    }
    if (!node.marked) {
        node.marked = true;
        doomed.emplace_back(node);
    }
}

void Engine::destroyImmediate(Node& node)
{
    if (node.parent() == nullptr) {
        Log::write("engine: a scene root cannot be destroyed");
        return;
    }
    destroyNow(node);
}

void Engine::notifyDestroy(Node& node)
{
    std::vector<std::pair<NodeRef, Controller*>> all;
    collectControllers(node, all, false);
    for (auto& [ref, controller] : all)
        if (ref && controller->created)
            controller->onDestroy();
}

void Engine::destroyNow(Node& node)
{
    NodeRef ref(node);
    notifyDestroy(node);
    if (!ref)
        return; // an onDestroy destroyed it already
    Node* parent = node.parent();
    auto& siblings = parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == &node; });
    if (it != siblings.end())
        siblings.erase(it);
}

// --- Controller lifecycle --------------------------------------------------

void Engine::collectControllers(Node& node, std::vector<std::pair<NodeRef, Controller*>>& out, bool activeOnly)
{
    if (activeOnly && !node.active)
        return;
    for (auto& controller : node.controllers)
        out.emplace_back(NodeRef(node), controller.get());
    for (auto& child : node.children)
        collectControllers(*child, out, activeOnly);
}

void Engine::createControllers(Node& node)
{
    if (!node.activeInHierarchy())
        return;
    std::vector<std::pair<NodeRef, Controller*>> all;
    collectControllers(node, all, true);
    for (auto& [ref, controller] : all) {
        if (!ref || !ref->activeInHierarchy())
            continue;
        bool first = !controller->created;
        controller->created = true;
        if (first)
            controller->onCreate();
        if (ref)
            controller->onActivate();
    }
}

void Engine::controllerAdded(Controller& controller)
{
    if (building || !controller.node().activeInHierarchy())
        return;
    controller.created = true;
    controller.onCreate();
    controller.onActivate();
}

void Engine::activityChanged(Node& node, bool nowActive)
{
    if (building)
        return;
    if (nowActive) {
        createControllers(node);
        return;
    }
    std::vector<std::pair<NodeRef, Controller*>> all;
    // The subtree that was active: its nodes whose own flag is set.
    bool selfFlag = node.active;
    node.active = true;
    collectControllers(node, all, true);
    node.active = selfFlag;
    for (auto& [ref, controller] : all)
        if (ref && controller->created)
            controller->onDeactivate();
}

void Engine::forEachController(const std::function<void(Controller&)>& call)
{
    std::vector<std::pair<NodeRef, Controller*>> all;
    collectControllers(*scene, all, true);
    collectControllers(*kept, all, true);
    for (auto& [ref, controller] : all)
        if (ref && !ref->marked && ref->activeInHierarchy() && controller->enabled && controller->created)
            call(*controller);
}

void Engine::runStartPhases()
{
    std::vector<Controller*> starting;
    forEachController([&](Controller& controller) {
        if (!controller.started)
            starting.push_back(&controller);
    });
    if (starting.empty())
        return;
    std::vector<std::pair<NodeRef, Controller*>> guarded;
    for (Controller* controller : starting)
        guarded.emplace_back(NodeRef(controller->node()), controller);
    for (auto& [ref, controller] : guarded)
        if (ref) {
            controller->started = true;
            controller->onStart();
        }
    for (auto& [ref, controller] : guarded)
        if (ref)
            controller->onLateStart();
}

// --- The frame -----------------------------------------------------------

void Engine::step()
{
    inFrame = true;
    double now = clock.now();
    double elapsed = std::max(0.0, now - lastClock);
    lastClock = now;
    float counted = std::min(static_cast<float>(elapsed), frameTime.maximumDeltaTime);
    frameTime.unscaledDeltaTime = counted;
    frameTime.deltaTime = counted * frameTime.timeScale;
    frameTime.time += frameTime.deltaTime;
    frameTime.realtimeSinceStartup += elapsed;
    realTime = frameTime.realtimeSinceStartup;
    ++frameTime.frameCount;

    drainPosted();
    if (!background || runInBackground) {
        applyInput();
        runStartPhases();
        // By index: a service may remove itself or add another.
        for (std::size_t i = 0; i < frameServices.size(); ++i) {
            auto call = frameServices[i].call;
            call();
        }
        forEachController([](Controller& controller) { controller.onUpdate(); });
        routineScheduler.step();
        tweenService.step();
        forEachController([](Controller& controller) { controller.onGui(); });
        applyLayouts(*scene);
        applyLayouts(*kept);
    }
    finishFrame();
    inFrame = false;
}

void Engine::finishFrame()
{
    auto dying = std::move(doomed);
    doomed.clear();
    for (auto& ref : dying)
        if (Node* node = ref.get())
            destroyNow(*node);
    if (quitting && !quitDelivered) {
        quitDelivered = true;
        forEachController([](Controller& controller) { controller.onQuit(); });
    }
    if (pendingLoad) {
        int index = *pendingLoad;
        pendingLoad.reset();
        doLoad(index);
    }
}

void Engine::quit()
{
    quitting = true;
    if (!inFrame && !quitDelivered) {
        quitDelivered = true;
        forEachController([](Controller& controller) { controller.onQuit(); });
    }
}

bool Engine::openPage(const std::string& url)
{
    if (!isWebAddress(url)) {
        Log::write("open page: refused, not a web address: ", url);
        return false;
    }
    return pageOpener(url);
}

int Engine::addFrameService(std::string name, std::function<void()> service)
{
    frameServices.push_back({nextServiceId, std::move(name), std::move(service)});
    return nextServiceId++;
}

void Engine::removeFrameService(int id)
{
    std::erase_if(frameServices, [id](const FrameService& service) { return service.id == id; });
}

void Engine::post(std::function<void()> work)
{
    std::lock_guard lock(postedMutex);
    posted.push_back(std::move(work));
}

void Engine::drainPosted()
{
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(postedMutex);
        ready.swap(posted);
    }
    for (auto& work : ready)
        work();
}

void Engine::forEachDrawn(const std::function<void(Node&)>& visit)
{
    std::function<void(Node&)> walk = [&](Node& node) {
        if (!node.active)
            return;
        visit(node);
        for (auto& child : node.children)
            walk(*child);
    };
    walk(*scene);
    walk(*kept);
}

// --- Layouts -------------------------------------------------------------

void Engine::applyLayouts(Node& node)
{
    if (!node.active)
        return;
    if (node.horizontalLayout) {
        auto& layout = *node.horizontalLayout;
        float total = 0;
        int count = 0;
        for (auto& child : node.children)
            if (child->active) {
                total += child->size.x * child->localScale.x;
                ++count;
            }
        total += layout.spacing * static_cast<float>(std::max(count - 1, 0));
        float x = layout.centerChildren ? -total / 2 : -node.pivot.x * node.size.x + layout.paddingLeft;
        for (auto& child : node.children)
            if (child->active) {
                float width = child->size.x * child->localScale.x;
                child->localPosition.x = x + width * child->pivot.x;
                x += width + layout.spacing;
            }
    }
    if (node.radialLayout) {
        auto& layout = *node.radialLayout;
        std::vector<Node*> placed;
        for (auto& child : node.children)
            if (child->active)
                placed.push_back(child.get());
        for (std::size_t i = 0; i < placed.size(); ++i) {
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
        if (Node* shown = field.textComponent.get(); shown && shown->text)
            shown->text->text = field.text();
        if (Node* placeholder = field.placeholder.get())
            placeholder->setActive(field.text().empty() && !field.focused);
    }
    if (node.scrollList && node.scrollList->content) {
        Node& content = *node.scrollList->content.get();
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

// --- Input ---------------------------------------------------------------

void Engine::pushInput(InputEvent event) { pendingInput.push_back(std::move(event)); }

void Engine::click(Vec2 position)
{
    pushInput({InputEvent::Type::PointerDown, position});
    pushInput({InputEvent::Type::PointerUp, position});
}

bool Engine::clickObject(std::string_view name)
{
    Node* node = findObject(name);
    if (node == nullptr || !node->activeInHierarchy())
        return false;
    Rect r = node->localRect();
    Vec2 centre = node->localToWorld({r.x + r.width / 2, r.y + r.height / 2});
    if (hitTest(centre) != node)
        return false;
    click(centre);
    return true;
}

void Engine::applyInput()
{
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
            inputState.escapePressed = true;
            inputState.backPressed = true;
            break;
        case InputEvent::Type::TextTyped:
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
    return node.button || node.slider || node.toggle || node.inputField || node.draggable || node.scrollList ||
           (node.image && node.image->raycastTarget);
}

bool blocksRaycasts(const Node& node) { return !node.canvasGroup || node.canvasGroup->blocksRaycasts; }

void sliderTo(Node& node, Vec2 position)
{
    Vec2 local = node.worldToLocal(position);
    Rect rect = node.localRect();
    float share = rect.width > 0 ? std::clamp((local.x - rect.x) / rect.width, 0.0f, 1.0f) : 0;
    auto& slider = *node.slider;
    slider.setValue(slider.minValue + share * (slider.maxValue - slider.minValue));
}

Node* scrollListOf(Node* node)
{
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
        if (!node.active || !blocksRaycasts(node))
            return;
        if (takesPointer(node) && node.size.x > 0 && node.size.y > 0 && node.containsWorldPoint(position))
            topmost = &node;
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
    if (hit->slider)
        sliderTo(*hit, position);
}

void Engine::pointerMoved(Vec2 position)
{
    Vec2 last = inputState.pointerPosition;
    inputState.pointerPosition = position;
    Node* node = pressed.get();
    if (!inputState.pointerHeld || node == nullptr || !node->groupInteractable())
        return;
    if (node->slider) {
        sliderTo(*node, position);
        return;
    }
    Vec2 moved = position - pressPosition;
    if (!dragStarted && std::hypot(moved.x, moved.y) < dragThreshold)
        return;
    bool beginning = !dragStarted;
    dragStarted = true;
    if (node->draggable) {
        if (beginning)
            node->draggable->onBeginDrag.invoke(position);
        if (pressed)
            node->draggable->onDrag.invoke(position);
        return;
    }
    if (Node* list = scrollListOf(node); list && list->scrollList->content) {
        auto& scroll = *list->scrollList;
        Node& content = *scroll.content.get();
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
    pressed = NodeRef();
    if (node == nullptr || !node->groupInteractable())
        return;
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
                for (Node* up = &candidate; up != nullptr; up = up->parent())
                    if (up == dragged.get())
                        return;
                zone = &candidate;
            }
        });
        if (zone != nullptr)
            zone->dropZone->onDrop.invoke(*dragged.get());
        return;
    }
    if (hitTest(position) != node)
        return;
    if (node->button && node->button->interactable)
        node->button->onClick.invoke();
    else if (node->toggle && node->toggle->interactable)
        node->toggle->setIsOn(!node->toggle->isOn());
}

} // namespace engine
