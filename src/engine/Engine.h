// The engine: scenes by name and build number, the frame loop, and the
// services every controller reaches (time, input, tweens, routines, sound,
// preferences, per-frame services and the main-thread queue).
#pragma once

#include "engine/Audio.h"
#include "engine/Input.h"
#include "base/MainThreadQueue.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Tween.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Preferences;

// The canvas every scene is laid out on, in canvas units.
inline constexpr Vec2 canvasSize{1920, 1080};

// Builds a scene: creates its tree under `root` and wires its controllers.
using SceneSetup = std::function<void(Node& root)>;

// What the engine takes from its backend. The clock and the mixer must
// outlive the engine.
struct EngineConfig {
    Clock* clock = nullptr;
    AudioMixer* mixer = nullptr;
    Preferences* preferences = nullptr; // none: preferences() is an in-memory store
    // Opens a web page; none: the system browser. Headless runs only log.
    std::function<bool(const std::string&)> pageOpener;
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Scenes ----------------------------------------------------------
    // Registers a scene; its build number is the number of scenes registered
    // before it. Returns that number.
    int registerScene(std::string name, SceneSetup setup);
    const std::vector<std::string>& sceneNames() const { return names; }
    // Loads the scene: the current scene's objects are destroyed (but not
    // those kept across scenes), the new scene is built and its controllers
    // created. Asked for during a frame, it happens at the end of the frame;
    // asked for while another scene loads, right after that load.
    // False (and a log line) for an unknown scene.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    // A scene loaded since the last frame's start phases: its controllers
    // have not started, so it is not drawn yet (its first picture would show
    // what their onStart has still to set).
    bool sceneAwaitsStart() const { return sceneUnstarted; }
    // -1 before the first load.
    int activeSceneIndex() const { return activeIndex; }
    std::string activeSceneName() const;
    // The root of the active scene: a node the size of the canvas.
    Node& sceneRoot() { return *scene; }
    // The root of the objects kept across scene changes.
    Node& keptRoot() { return *kept; }
    // Marks a top-level object of the scene (a child of the scene root) to
    // survive scene changes; false for any other node.
    bool keepAcrossScenes(Node& node);
    // The first active or inactive object with this name, in the scene and
    // then among the kept objects; nullptr when there is none. A path
    // "Panel/Close" starts at a top-level object and names direct children.
    Node* findObject(std::string_view name);

    // Destroys the node (with its subtree) at the end of the frame; at once
    // when no frame or scene load is running. Destroying a root is refused.
    void destroy(Node& node);
    // Destroys it now. Not from a controller of that very subtree during its
    // own call: use destroy() there.
    void destroyImmediate(Node& node);

    // --- The frame -------------------------------------------------------
    // Runs one frame: time, the main-thread queue, input, start phases,
    // per-frame services, controllers' per-frame calls, routines, tweens,
    // the GUI pass, layouts, then the deferred destructions and scene load.
    void step();
    const FrameTime& time() const { return frameTime; }
    void setTimeScale(float scale) { frameTime.timeScale = scale < 0 ? 0 : scale; }
    // Frames are not run while the application is in the background unless
    // this is set.
    bool runInBackground = false;
    // Backends report focus; a background frame still drains the queue.
    void setInBackground(bool value) { background = value; }
    bool inBackground() const { return background; }

    // --- Per-frame services ----------------------------------------------
    // Called once per frame, in the order added, after the main-thread queue
    // and input and before any controller's per-frame call: the place where
    // a network or backend client drains its queued events. Returns an id
    // for removeFrameService.
    int addFrameService(std::string name, std::function<void()> service);
    void removeFrameService(int id);
    // Queues `work` to run on the main thread at the start of the next
    // frame. Safe from any thread.
    void post(std::function<void()> work);

    // --- Input -----------------------------------------------------------
    // Queues an input event from the backend; applied at the next frame.
    void pushInput(InputEvent event);
    const Input& input() const { return inputState; }
    // Presses and releases the pointer at `position` (canvas units) in the
    // next frame: a click as the player makes it, for tests and bots.
    void click(Vec2 position);
    // Clicks the centre of the named object in the next frame, as a player
    // would; false (and no click) when it is missing, inactive or covered
    // there by another control.
    bool clickObject(std::string_view name);
    // The node that would take a press at `position`: the topmost active
    // control (or pointer-blocking image) under it, else nullptr.
    Node* hitTest(Vec2 position);

    // --- Services --------------------------------------------------------
    TweenService& tweens() { return tweenService; }
    RoutineScheduler& routines() { return routineScheduler; }
    AudioSystem& audio() { return audioSystem; }
    Preferences& preferences() { return *prefs; }

    // Opens `url` (http or https only) outside the game; false when it is
    // not a web address or cannot be opened.
    bool openPage(const std::string& url);

    // Asks the application to quit: controllers get onQuit at the end of
    // this frame and the backend stops its loop.
    void quit();
    bool quitRequested() const { return quitting; }

    // Calls `visit` for every node in drawing order (scene, then kept
    // objects; parents before children), skipping inactive subtrees.
    void forEachDrawn(const std::function<void(Node&)>& visit);

private:
    friend class Node;
    void activityChanged(Node& node, bool nowActive);
    void controllerAdded(Controller& controller);
    void createControllers(Node& node);
    void collectControllers(Node& node, std::vector<std::pair<NodeRef, Controller*>>& out, bool activeOnly);
    void forEachController(const std::function<void(Controller&)>& call);
    void runStartPhases();
    void applyInput();
    void pointerPressed(Vec2 position);
    void pointerMoved(Vec2 position);
    void pointerReleased(Vec2 position);
    void applyLayouts(Node& node);
    void doLoad(int index);
    void settleDeferred();
    void destroyNow(Node& node);
    void notifyDestroy(Node& node);
    void finishFrame();

    Clock& clock;
    std::function<bool(const std::string&)> pageOpener;
    FrameTime frameTime;
    double lastClock = 0;
    double realTime = 0; // the audio clock: unscaled seconds since start

    std::vector<std::string> names;
    std::vector<SceneSetup> setups;
    int activeIndex = -1;
    std::optional<int> pendingLoad;
    bool inFrame = false;
    bool building = false; // the set-up function is running
    bool loading = false;  // a scene is being replaced
    bool sceneUnstarted = false;
    bool quitting = false;
    bool quitDelivered = false;
    bool background = false;

    struct FrameService {
        int id;
        std::string name;
        std::function<void()> call;
    };
    std::vector<FrameService> frameServices;
    int nextServiceId = 1;

    base::MainThreadQueue posted;

    std::deque<InputEvent> pendingInput;
    Input inputState;
    NodeRef pressed;   // the control the pointer went down on
    NodeRef focused;   // the input field typed keys go to
    Vec2 pressPosition;
    bool dragStarted = false;

    TweenService tweenService;
    RoutineScheduler routineScheduler;
    AudioSystem audioSystem;
    std::unique_ptr<Preferences> ownPreferences;
    Preferences* prefs;

    std::unique_ptr<Node> kept;
    std::unique_ptr<Node> scene;
    std::vector<NodeRef> doomed;
};

} // namespace engine
