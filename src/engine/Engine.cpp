// The frame loop, scene loading and the controller lifecycle.
#include "engine/Engine.h"

#include "engine/Controller.h"
#include "base/Log.h"
#include "engine/Preferences.h"
#include "engine/Web.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The clock and mixer are dereferenced unchecked, so the config must supply both. Members
// initialise in their declared order: frameTime and realTime come before the services built on
// them, and ownPreferences comes before prefs, which may take its pointer.
Engine::Engine(EngineConfig config)
    : clock(*config.clock),
      pageOpener(config.pageOpener ? std::move(config.pageOpener) : openInSystemBrowser),
      tweenService(frameTime),
      routineScheduler(frameTime),
      audioSystem(*config.mixer, realTime),
      ownPreferences(config.preferences ? nullptr : std::make_unique<Preferences>()),
      prefs(config.preferences ? config.preferences : ownPreferences.get())
{
    // Measuring starts here, so the first frame counts the time since construction and not the
    // clock's whole reading.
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
    // Both trees hear of the destruction before either is freed, so an onDestroy in one can still
    // reach objects of the other.
    notifyDestroy(*kept);
    scene.reset();
    kept.reset();
}

// --- Scenes --------------------------------------------------------------

int Engine::registerScene(std::string name, SceneSetup setup)
{
    // names and setups are parallel: the same index, the build number, finds both. Entries are
    // only ever appended, so a number stays valid.
    names.push_back(std::move(name));
    setups.push_back(std::move(setup));
    return static_cast<int>(names.size()) - 1;
}

bool Engine::loadScene(std::string_view name)
{
    // The first match wins; a later scene registered under the same name can be loaded only by its
    // number.
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        base::Log::write("engine: no scene named ", name);
        return false;
    }
    return loadScene(static_cast<int>(it - names.begin()));
}

bool Engine::loadScene(int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= static_cast<int>(names.size())) {
        base::Log::write("engine: no scene number ", buildIndex);
        return false;
    }
    // This only records the request. A second one before it is settled replaces it: asking for 1
    // and then 2 in one frame loads just 2. Outside a frame or load it is settled before
    // returning.
    pendingLoad = buildIndex;
    if (!inFrame && !loading)
        settleDeferred();
    return true;
}

std::string Engine::activeSceneName() const
{
    return activeIndex < 0 ? std::string() : names[static_cast<std::size_t>(activeIndex)];
}

void Engine::settleDeferred()
{
    // Destructions asked for while a scene was loading, then any load asked
    // for meanwhile, until nothing is left.
    for (;;) {
        // The list is moved out first because an onDestroy may call destroy(), which appends to
        // doomed while this loop runs.
        auto dying = std::move(doomed);
        doomed.clear();
        for (auto& ref : dying)
            if (Node* node = ref.get())
                destroyNow(*node);
        if (!pendingLoad)
            return;
        int index = *pendingLoad;
        // Cleared before the load, so that a request made by the new scene's controllers survives
        // and is taken on the next round.
        pendingLoad.reset();
        doLoad(index);
    }
}

void Engine::doLoad(int index)
{
    // A controller's onCreate or onDestroy may ask for a load or a
    // destruction; both wait until this load is complete.
    loading = true;
    // The old tree and activeIndex are still in place while its controllers get onDestroy; the
    // assignment below then frees the tree.
    notifyDestroy(*scene);
    scene = std::make_unique<Node>(names[static_cast<std::size_t>(index)]);
    sceneUnstarted = true;
    scene->size = canvasSize;
    scene->owner = this;
    activeIndex = index;
    // A press begun in the old scene must not end as a click or drag in the new one.
    pressed = NodeRef();
    // Controllers added while the scene is built are created only once it
    // is complete, so that they see the fields the set-up gives them.
    building = true;
    // While building is set, controllerAdded and activityChanged return at once; createControllers
    // below makes up for the calls they held back.
    setups[static_cast<std::size_t>(index)](*scene);
    building = false;
    createControllers(*scene);
    applyLayouts(*scene);
    loading = false;
}

bool Engine::keepAcrossScenes(Node& node)
{
    if (node.parent() == kept.get())
        return true;
    if (node.parent() != scene.get())
        return false;
    // Surviving is a matter of place: doLoad replaces only the scene tree, so moving the node
    // under the kept root is enough.
    return node.setParent(*kept);
}

Node* Engine::findObject(std::string_view name)
{
    bool path = name.find('/') != std::string_view::npos;
    for (Node* root : {scene.get(), kept.get()}) {
        if (path) {
            if (Node* found = root->find(name))
                return found;
            continue;
        }
        // The roots themselves are not objects: a scene may be named like one.
        for (auto& child : root->children)
            if (Node* found = child->find(name))
                return found;
    }
    return nullptr;
}

void Engine::destroy(Node& node)
{
    if (node.parent() == nullptr) {
        base::Log::write("engine: a scene root cannot be destroyed");
        return;
    }
    // With no frame or load running, no controller pass is under way, so the node can go at once
    // and the caller's reference is dead on return.
    if (!inFrame && !loading) {
        destroyNow(node);
        return;
    }
    // The mark keeps a node from being queued twice, and forEachController skips the controllers
    // on a marked node for the rest of the frame.
    if (!node.marked) {
        node.marked = true;
        doomed.emplace_back(node);
    }
}

void Engine::destroyImmediate(Node& node)
{
    if (node.parent() == nullptr) {
        base::Log::write("engine: a scene root cannot be destroyed");
        return;
    }
    destroyNow(node);
}

void Engine::notifyDestroy(Node& node)
{
    // Inactive nodes are included, but a controller that never had onCreate gets no onDestroy
    // either. The references matter because one onDestroy may destroy nodes still waiting in the
    // list.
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
    // The parent is read only after the notifications, since an onDestroy may have moved the node.
    Node* parent = node.parent();
    auto& siblings = parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == &node; });
    if (it != siblings.end())
        siblings.erase(it);
}

// --- Controller lifecycle --------------------------------------------------

void Engine::collectControllers(Node& node, std::vector<std::pair<NodeRef, Controller*>>& out, bool activeOnly)
{
    // Only the node's own flag is tested, and an inactive node cuts off its whole subtree.
    // Ancestors are not looked at, so callers that care check activeInHierarchy first.
    if (activeOnly && !node.active)
        return;
    // Parents come before children. The result is a snapshot: callbacks may add or remove nodes
    // while a caller goes through it, and each entry's NodeRef tells whether its node still
    // exists.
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
        // Checked again for each entry, because an earlier onCreate or onActivate may have
        // destroyed or deactivated this node.
        if (!ref || !ref->activeInHierarchy())
            continue;
        // Serves both first creation and reactivation: a controller created earlier gets only
        // onActivate. The flag is set before the call, so an onCreate that switches its node off
        // and on is not run a second time.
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
    // Nothing is lost by returning: createControllers reaches this controller when the scene is
    // complete or when its node becomes active.
    if (building || !controller.node().activeInHierarchy())
        return;
    controller.created = true;
    // onCreate may destroy its own node (a duplicate removing itself).
    NodeRef alive(controller.node());
    controller.onCreate();
    if (alive)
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
    // collectControllers would stop at this node if its own flag were already off, so the flag is
    // raised for the walk and put back before any callback runs. Descendants that are switched off
    // themselves stay out, as they were not active before.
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
    // Tested just before each call, so a controller disabled, deactivated or marked by an earlier
    // one in the same pass is skipped. Controllers added during the pass wait for the next one.
    for (auto& [ref, controller] : all)
        if (ref && !ref->marked && ref->activeInHierarchy() && controller->enabled && controller->created)
            call(*controller);
}

void Engine::runStartPhases()
{
    std::vector<Controller*> starting;
    // This pass only gathers and runs no controller code, so the plain pointers stay valid until
    // they are paired with references below. A disabled controller is not gathered and starts in
    // the first frame that finds it enabled.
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
    // A separate loop, so that every onStart of this batch has run first. Only the node's
    // existence is checked: a controller disabled during onStart still gets this call.
    for (auto& [ref, controller] : guarded)
        if (ref)
            controller->onLateStart();
}

// --- The frame -----------------------------------------------------------

void Engine::step()
{
    inFrame = true;
    double now = clock.now();
    // A clock that steps back counts as no time passed.
    double elapsed = std::max(0.0, now - lastClock);
    lastClock = now;
    // Caps what a stall does to the game. With a maximum of 0.1 and a time scale of 0.5, a 2
    // second stall gives a deltaTime of 0.05, while realtimeSinceStartup gains the full 2 seconds.
    float counted = std::min(static_cast<float>(elapsed), frameTime.maximumDeltaTime);
    frameTime.unscaledDeltaTime = counted;
    frameTime.deltaTime = counted * frameTime.timeScale;
    frameTime.time += frameTime.deltaTime;
    frameTime.realtimeSinceStartup += elapsed;
    realTime = frameTime.realtimeSinceStartup;
    ++frameTime.frameCount;

    posted.run();
    // In the background, input events stay queued until a frame that applies them, but posted work
    // above and the deferred destructions and loads below still run.
    if (!background || runInBackground) {
        applyInput();
        runStartPhases();
        sceneUnstarted = false;
        // By index: a service may remove itself or add another.
        for (std::size_t i = 0; i < frameServices.size(); ++i) {
            // Called through a copy, because removing or adding a service can destroy or move the
            // stored function while it runs.
            auto call = frameServices[i].call;
            call();
        }
        forEachController([](Controller& controller) { controller.onUpdate(); });
        routineScheduler.step();
        tweenService.step();
        forEachController([](Controller& controller) { controller.onGui(); });
        // Layouts come last, so they see what updates, routines, tweens and the GUI pass changed
        // in this frame.
        applyLayouts(*scene);
        applyLayouts(*kept);
    }
    finishFrame();
    // Cleared only after finishFrame, so that destructions and loads asked for by its onDestroy
    // and onQuit calls are still deferred.
    inFrame = false;
}

void Engine::finishFrame()
{
    auto dying = std::move(doomed);
    doomed.clear();
    for (auto& ref : dying)
        if (Node* node = ref.get())
            destroyNow(*node);
    // onQuit goes out once, after this frame's first destructions, so controllers already
    // destroyed do not get it.
    if (quitting && !quitDelivered) {
        quitDelivered = true;
        forEachController([](Controller& controller) { controller.onQuit(); });
    }
    settleDeferred();
}

void Engine::quit()
{
    quitting = true;
    // Outside a frame there is no finishFrame to wait for, so onQuit is delivered here. The flag
    // is set first, so an onQuit that calls quit() does not start another round.
    if (!inFrame && !quitDelivered) {
        quitDelivered = true;
        forEachController([](Controller& controller) { controller.onQuit(); });
    }
}

bool Engine::openPage(const std::string& url)
{
    if (!isWebAddress(url)) {
        base::Log::write("open page: refused, not a web address: ", url);
        return false;
    }
    return pageOpener(url);
}

int Engine::addFrameService(std::string name, std::function<void()> service)
{
    // Ids count up from 1 and are not reused, so removing with an old id cannot hit a newer
    // service.
    frameServices.push_back({nextServiceId, std::move(name), std::move(service)});
    return nextServiceId++;
}

void Engine::removeFrameService(int id)
{
    std::erase_if(frameServices, [id](const FrameService& service) { return service.id == id; });
}

void Engine::post(std::function<void()> work)
{
    posted.post(std::move(work));
}

void Engine::forEachDrawn(const std::function<void(Node&)>& visit)
{
    std::function<void(Node&)> walk = [&](Node& node) {
        if (!node.active)
            return;
        // Parents are visited before children, so a later visit lies on top. The visitor must not
        // add or remove nodes in the lists being walked.
        visit(node);
        for (auto& child : node.children)
            walk(*child);
    };
    walk(*scene);
    walk(*kept);
}

} // namespace engine
