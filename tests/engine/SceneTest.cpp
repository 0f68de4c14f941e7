// Scenes, controller lifecycle, survival across loads, messages, destruction.
#include "EngineFixture.h"

#include "engine/Controller.h"
#include "base/Log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace engine::testing {
namespace {

// Records its lifecycle calls into a shared journal, prefixed by its tag.
class Recorder : public Controller {
public:
    // Writes into the caller's journal by reference, so entries can be read after the node is
    // gone. The journal has to outlive the controller, because onDestroy still writes to it.
    Recorder(std::vector<std::string>& out, std::string name) : journal(out), tag(std::move(name)) {}
    std::string seenField; // set by the scene set-up after construction
    void onCreate() override { note("create" + seenField); }
    void onActivate() override { note("activate"); }
    void onDeactivate() override { note("deactivate"); }
    void onStart() override { note("start"); }
    void onLateStart() override { note("lateStart"); }
    // Updates and GUI calls are counted instead of noted, so that frames do not crowd the journal
    // that the tests compare entry by entry.
    void onUpdate() override { ++updates; }
    void onGui() override { ++guis; }
    void onQuit() override { note("quit"); }
    void onDestroy() override { note("destroy"); }
    int updates = 0;
    int guis = 0;

private:
    void note(const std::string& what) { journal.push_back(tag + ":" + what); }
    std::vector<std::string>& journal;
    std::string tag;
};

using SceneTest = EngineFixture;

TEST_F(SceneTest, ControllersAreCreatedAfterTheSceneIsBuiltThenStartInTwoPhases)
{
    loadSceneWith([&](Node& root) {
        auto& a = root.addChild("A").addController<Recorder>(journal, "a");
        // Set after addController, yet it shows up in the "create" entry: onCreate waits until the
        // set-up function has returned.
        a.seenField = "+field";
        root.addChild("B").addController<Recorder>(journal, "b");
    });
    // Creation and activation are done in pairs, one controller after another, so "a" is activated
    // before "b" is created. Nothing starts until a frame runs.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:create+field", "a:activate", "b:create", "b:activate"}));
    journal.clear();
    frames(1);
    // Every onStart comes before the first onLateStart, so a late start may rely on the other
    // controllers having started.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:start", "b:start", "a:lateStart", "b:lateStart"}));
    frames(2);
    auto* a = engine.findObject("A")->getController<Recorder>();
    // The frame that starts a controller also updates it: one update then and two more now.
    EXPECT_EQ(a->updates, 3);
    EXPECT_EQ(a->guis, 3);
}

TEST_F(SceneTest, InactiveNodesAreCreatedWhenFirstActivated)
{
    loadSceneWith([&](Node& root) {
        Node& panel = root.addChild("Panel");
        panel.setActive(false);
        // "Inner" is active itself; it is the switched-off parent that holds back its creation.
        panel.addChild("Inner").addController<Recorder>(journal, "inner");
    });
    frames(1);
    EXPECT_TRUE(journal.empty());
    Node& panel = *engine.findObject("Panel");
    panel.setActive(true);
    // Both calls happen inside setActive, without waiting for a frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"inner:create", "inner:activate"}));
    panel.setActive(false);
    EXPECT_EQ(journal.back(), "inner:deactivate");
    frames(1);
    // The panel was on only between two frames, so no update reached the controller.
    EXPECT_EQ(engine.findObject("Inner")->getController<Recorder>()->updates, 0);
}

TEST_F(SceneTest, LoadByNameOrNumberReplacesTheSceneButKeepsSurvivors)
{
    engine.registerScene("Start", [&](Node& root) {
        root.addChild("Audio").addController<Recorder>(journal, "audio");
        root.addChild("StartOnly");
    });
    engine.registerScene("Login", [&](Node& root) { root.addChild("Menu"); });
    // Scenes are numbered from zero in the order of registration, so this is "Start".
    ASSERT_TRUE(engine.loadScene(0));
    ASSERT_TRUE(engine.keepAcrossScenes(*engine.findObject("Audio")));
    // The scene root itself cannot be kept, only nodes below it.
    EXPECT_FALSE(engine.keepAcrossScenes(engine.sceneRoot()));
    frames(1);

    ASSERT_TRUE(engine.loadScene("Login"));
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_EQ(engine.activeSceneName(), "Login");
    EXPECT_EQ(engine.findObject("StartOnly"), nullptr);
    ASSERT_NE(engine.findObject("Menu"), nullptr);
    Node* audio = engine.findObject("Audio");
    ASSERT_NE(audio, nullptr);
    frames(1);
    // One update before the load and one after. A newly built controller would have started again
    // at zero and show 1 here.
    EXPECT_EQ(audio->getController<Recorder>()->updates, 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "audio:destroy"), 0);
}

TEST_F(SceneTest, ObjectsAreFoundByNameOrPathInTheSceneAndAmongTheKept)
{
    loadSceneWith([](Node& root) {
        root.addChild("Menu").addChild("Panel").addChild("Close");
        root.addChild("Kept").addChild("Close");
        root.child(0).child(0).setActive(false);
    }, "Menu");
    engine.keepAcrossScenes(*engine.findObject("Kept"));
    // The scene is searched before the kept objects, so the plain name finds the "Close" under
    // "Panel"; a path is needed to reach the other.
    EXPECT_EQ(engine.findObject("Close")->parent()->name, "Panel"); // inactive ones too
    EXPECT_EQ(engine.findObject("Kept/Close")->parent()->name, "Kept");
    EXPECT_NE(engine.findObject("Menu/Panel/Close"), nullptr);
    EXPECT_EQ(engine.findObject("Panel/Missing"), nullptr);
    EXPECT_EQ(engine.findObject("Menu")->parent(), &engine.sceneRoot()); // not the root, named like the scene
}

TEST_F(SceneTest, UnknownScenesAreRefusedWithALogLine)
{
    base::LogCapture log;
    // A refused load returns false and logs the name or number that was asked for.
    EXPECT_FALSE(engine.loadScene("Nowhere"));
    EXPECT_FALSE(engine.loadScene(3));
    EXPECT_TRUE(log.contains("engine: no scene named Nowhere"));
    EXPECT_TRUE(log.contains("engine: no scene number 3"));
}

// Asks for a scene load from its per-frame call, and notes whether the old
// scene is still there right after asking.
class Loader : public Controller {
public:
    explicit Loader(bool& flag) : stillHere(flag) {}
    void onUpdate() override
    {
        engine().loadScene("Second");
        stillHere = engine().findObject("FirstOnly") != nullptr;
    }
    // Refers to a variable of the test, because this controller is destroyed with its scene before
    // the result is read.
    bool& stillHere;
};

TEST_F(SceneTest, ALoadAskedForDuringAFrameHappensAtItsEnd)
{
    bool stillHere = false;
    engine.registerScene("First", [&](Node& root) {
        root.addChild("FirstOnly");
        root.addChild("L").addController<Loader>(stillHere);
    });
    engine.registerScene("Second", [](Node&) {});
    // Outside a frame the load takes place at once, so the single frame below already runs the
    // loader.
    engine.loadScene("First");
    frames(1);
    EXPECT_TRUE(stillHere);
    EXPECT_EQ(engine.activeSceneName(), "Second");
    EXPECT_EQ(engine.findObject("FirstOnly"), nullptr);
}

TEST_F(SceneTest, ASceneAwaitsItsControllersStartBeforeItIsDrawn)
{
    bool stillHere = false;
    engine.registerScene("First", [&](Node& root) { root.addChild("L").addController<Loader>(stillHere); });
    engine.registerScene("Second", [&](Node& root) { root.addChild("R").addController<Recorder>(journal, "r"); });
    engine.loadScene("First");
    EXPECT_TRUE(engine.sceneAwaitsStart()) << "loaded before the first frame";
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Second");
    // The new scene came in after this frame's start phase, so its controllers exist but have not
    // started. Drawing it now would show it before onStart had prepared it.
    EXPECT_TRUE(engine.sceneAwaitsStart()) << "loaded at the end of the frame, not started";
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r:start"), 0);
    frames(1);
    EXPECT_FALSE(engine.sceneAwaitsStart());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r:start"), 1);
}

// Destroys a named node from its per-frame call.
class Destroyer : public Controller {
public:
    void onUpdate() override
    {
        if (Node* victim = engine().findObject("Victim")) {
            // During a frame this only marks the node; it stays in the tree and can still be found
            // until the frame ends.
            engine().destroy(*victim);
            victimVisibleAfterDestroy = engine().findObject("Victim") != nullptr;
        }
    }
    // Written only while the victim can be found, so later frames do not overwrite the answer.
    bool victimVisibleAfterDestroy = false;
};

TEST_F(SceneTest, DestroyWaitsForTheEndOfTheFrameAndImmediateDoesNot)
{
    loadSceneWith([&](Node& root) {
        root.addChild("D").addController<Destroyer>();
        root.addChild("Victim").addController<Recorder>(journal, "victim");
        root.addChild("Other").addController<Recorder>(journal, "other");
    });
    frames(1);
    EXPECT_TRUE(engine.findObject("D")->getController<Destroyer>()->victimVisibleAfterDestroy);
    EXPECT_EQ(engine.findObject("Victim"), nullptr);
    EXPECT_EQ(journal.back(), "victim:destroy");

    Node* other = engine.findObject("Other");
    NodeRef ref(*other);
    // Removes the node within the call: the reference is empty and onDestroy has been noted before
    // the next line.
    engine.destroyImmediate(*other);
    EXPECT_FALSE(ref);
    EXPECT_EQ(journal.back(), "other:destroy");
}

// A whole-run controller: the first becomes the instance and is kept across
// scenes; a later duplicate destroys itself as it is created.
class Singleton : public Controller {
public:
    // Static, and so shared by all tests in this program. A test that creates a Singleton has to
    // destroy it at the end, or the next test would take its own first one for a duplicate.
    static inline Singleton* instance = nullptr;
    void onCreate() override
    {
        if (instance != nullptr && instance != this) {
            engine().destroy(node());
            // Leaving here matters: going on would make the duplicate the instance and keep it
            // across scenes.
            return;
        }
        instance = this;
        engine().keepAcrossScenes(node());
    }
    void onDestroy() override
    {
        // A duplicate is destroyed too, and without this check it would clear the pointer to the
        // controller that stays.
        if (instance == this)
            instance = nullptr;
    }
};

TEST_F(SceneTest, ADuplicateThatDestroysItselfWhileItsSceneLoadsIsGoneAfterTheLoad)
{
    engine.registerScene("Start", [](Node& root) { root.addChild("Audio").addController<Singleton>(); });
    engine.registerScene("Login", [](Node&) {});
    engine.loadScene("Start");
    Singleton* first = Singleton::instance;
    ASSERT_NE(first, nullptr);
    engine.loadScene("Login");
    // Builds a second "Audio" while the first is still kept. The duplicate asks for its
    // destruction during the load and is gone when the load returns, with no frame in between.
    engine.loadScene("Start"); // the start screen again, as after signing out
    EXPECT_EQ(Singleton::instance, first);
    int audios = 0;
    // Both roots are counted, since the survivor sits under the kept root while a leftover
    // duplicate would be in the scene.
    for (Node* root : {&engine.sceneRoot(), &engine.keptRoot()})
        for (std::size_t i = 0; i < root->childCount(); ++i)
            audios += root->child(i).name == "Audio";
    EXPECT_EQ(audios, 1);
    frames(1);
    // Outside a frame destroy acts at once, so the instance is null on the next line and later
    // tests begin without one.
    engine.destroy(first->node());
    EXPECT_EQ(Singleton::instance, nullptr);
}

TEST_F(SceneTest, ADuplicateAddedOutsideAFrameThatDestroysItselfIsGoneAtOnce)
{
    engine.registerScene("Start", [](Node& root) { root.addChild("Audio").addController<Singleton>(); });
    engine.loadScene("Start");
    Singleton* first = Singleton::instance;
    Node& copy = engine.sceneRoot().addChild("Copy");
    // The returned reference is ignored on purpose: the controller it refers to no longer exists.
    copy.addController<Singleton>(); // created, and gone, inside this call
    EXPECT_EQ(engine.findObject("Copy"), nullptr);
    EXPECT_EQ(Singleton::instance, first);
    engine.destroy(first->node());
}

// Loads another scene as soon as it is created.
class Redirect : public Controller {
public:
    void onCreate() override { engine().loadScene("Target"); }
};

TEST_F(SceneTest, ALoadAskedForWhileAnotherLoadsFollowsIt)
{
    engine.registerScene("Redirecting", [](Node& root) { root.addChild("R").addController<Redirect>(); });
    engine.registerScene("Target", [](Node& root) { root.addChild("Here"); });
    // Both loads finish inside this call. The one asked for in onCreate waits until the first is
    // complete, so the scene being built is not torn down under its own controller.
    engine.loadScene("Redirecting");
    EXPECT_EQ(engine.activeSceneName(), "Target");
    EXPECT_NE(engine.findObject("Here"), nullptr);
}

// Answers the message "Disconnect".
class Connection : public Controller {
public:
    // The handler is registered in the constructor, so the controller can answer from the moment
    // it is added. It captures this, so it is valid only as long as the controller lives.
    Connection() { handle("Disconnect", [this] { ++disconnects; }); }
    int disconnects = 0;
};

TEST_F(SceneTest, AMessageByNameReachesEveryPartThatHandlesIt)
{
    loadSceneWith([](Node& root) {
        Node& holder = root.addChild("Holder");
        holder.addController<Connection>();
        holder.addController<Connection>();
    });
    Node& holder = *engine.findObject("Holder");
    // The result is the number of handlers called, here one for each of the two controllers; an
    // unknown message gives zero and is no error.
    EXPECT_EQ(holder.sendMessage("Disconnect"), 2);
    EXPECT_EQ(holder.sendMessage("Unknown"), 0);
    // One call each, not two calls to the same controller.
    EXPECT_EQ(holder.getController<Connection>()->disconnects, 1);
}

TEST_F(SceneTest, QuitReachesEveryLiveController)
{
    loadSceneWith([&](Node& root) { root.addChild("A").addController<Recorder>(journal, "a"); });
    frames(1);
    engine.quit();
    EXPECT_TRUE(engine.quitRequested());
    // The controllers hear of it inside quit itself, with no further frame.
    EXPECT_EQ(journal.back(), "a:quit");
}

TEST_F(SceneTest, ControllersAreNotRunInTheBackgroundUnlessAsked)
{
    loadSceneWith([&](Node& root) { root.addChild("A").addController<Recorder>(journal, "a"); });
    auto* a = engine.findObject("A")->getController<Recorder>();
    frames(1);
    engine.setInBackground(true);
    frames(2);
    // The frames still run in the background, but the controllers get no updates from them.
    EXPECT_EQ(a->updates, 1);
    engine.runInBackground = true;
    frames(2);
    // Still in the background, now with updates: 1 + 2 = 3. The two skipped frames are not made up
    // for.
    EXPECT_EQ(a->updates, 3);
}

TEST_F(SceneTest, FrameServicesRunBeforeControllersAndPostedWorkRunsOnTheFrame)
{
    std::vector<std::string> order;
    class Probe : public Controller {
    public:
        explicit Probe(std::vector<std::string>& o) : order(o) {}
        void onUpdate() override { order.push_back("controller"); }
        std::vector<std::string>& order;
    };
    loadSceneWith([&](Node& root) { root.addChild("P").addController<Probe>(order); });
    int id = engine.addFrameService("network", [&] { order.push_back("service"); });
    engine.post([&] { order.push_back("posted"); });
    frames(1);
    // Posted work runs ahead of the services, although it was queued after the service was added.
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "service", "controller"}));
    // The number returned by addFrameService is what identifies the service when it is removed.
    engine.removeFrameService(id);
    order.clear();
    frames(1);
    // Posted work runs once only, so it is missing here without having been removed.
    EXPECT_EQ(order, (std::vector<std::string>{"controller"}));
}

} // namespace
} // namespace engine::testing
