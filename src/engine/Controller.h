// The base of every controller: the behaviour that lives on a scene object.
// The engine calls the lifecycle operations below; a controller overrides
// those it needs.
#pragma once

#include "engine/Routine.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Engine;
class Node;

class Controller {
public:
    Controller() = default;
    virtual ~Controller() = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    Node& node() const { return *owner; }
    // The engine running the node; every lifecycle call happens inside one.
    Engine& engine() const;

    // A disabled controller gets no per-frame or GUI calls.
    bool enabled = true;

    // Created: once, when the node is first active in a running tree, after
    // the whole scene has been built (so fields set by the scene set-up are
    // in place).
    virtual void onCreate() {}
    // Becoming active: after onCreate, and each time the node becomes active
    // in the hierarchy again.
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    // First start phase: once, at the beginning of the first frame in which
    // the node is active, before any controller's per-frame call.
    virtual void onStart() {}
    // Second start phase: once, after every controller starting in the same
    // frame has had onStart.
    virtual void onLateStart() {}
    // Every frame, while enabled and active.
    virtual void onUpdate() {}
    // The GUI pass, after every per-frame call, tween and routine of a frame.
    virtual void onGui() {}
    // The application is quitting (the controller is still alive).
    virtual void onQuit() {}
    // The node is being destroyed.
    virtual void onDestroy() {}

    // Registers what a by-name message (Node::sendMessage) does here.
    void handle(std::string message, std::function<void()> handler) { handlers[std::move(message)] = std::move(handler); }

    // Starts a timed routine owned by this node: it advances once per frame
    // while the node is active and dies with the node.
    RoutineHandle startRoutine(Routine routine);
    // Stops the routine if it still runs; the handle becomes empty.
    void stopRoutine(RoutineHandle& handle);

private:
    friend class Node;
    friend class Engine;
    bool receive(std::string_view message);

    Node* owner = nullptr;
    std::map<std::string, std::function<void()>, std::less<>> handlers;
    bool created = false;
    bool started = false;
};

} // namespace engine
