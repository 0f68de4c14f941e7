// The settings and the connection that pass from scene to scene.
#include "engine/EngineFixture.h"

#include "online/ConnectionHolder.h"
#include "online/Settings.h"

namespace Callbreak {
namespace {

using namespace engine;

class SettingsTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override
    {
        // Both scenes build nothing, so a node found under the scene root was put there by the
        // test or by the code it calls.
        engine.registerScene("Menu", [](Node&) {});
        engine.registerScene("Table", [](Node&) {});
        engine.loadScene("Menu");
    }
    // The stored connection is static and outlives the engine of this test, so it is cleared here
    // or the next test would start with it.
    void TearDown() override { ConnectionHolder::SetConnection(engine, nullptr); }
};

TEST_F(SettingsTest, TheDefaultsAreTheGameServersAndNoChoiceMadeYet)
{
    // These are static values shared by the whole test program, so the check holds only while
    // other tests put back what they change.
    EXPECT_EQ(Settings::port, 9933);
    EXPECT_EQ(Settings::httpPort, 8080);
    EXPECT_EQ(Settings::wssPort, 8443);
    EXPECT_EQ(Settings::zone, "Callbreak");
    EXPECT_FALSE(Settings::isSinglePlayer);
    EXPECT_EQ(Settings::roomType, 0);
    EXPECT_FALSE(Settings::isPrivateRoom);
    EXPECT_EQ(Settings::escMessageColor, (Color{0, 0, 0, 1}));
    EXPECT_EQ(Settings::escMessagePosition, 0);
}

TEST_F(SettingsTest, TheFirstSettingsObjectPersistsAndALaterOneRemovesItself)
{
    Settings& first = Settings::Instance(engine);
    EXPECT_EQ(&Settings::Instance(engine), &first);
    EXPECT_EQ(first.node().name, "Settings");
    Settings::roomType = 2;
    engine.loadScene("Table");
    Node& copy = engine.sceneRoot().addChild("Settings");
    copy.addController<Settings>();
    // The copy removes itself as the engine runs, not inside addController, so a frame has to pass
    // before the scene is checked.
    frames(1);
    EXPECT_EQ(&Settings::Instance(engine), &first);
    EXPECT_EQ(first.node().parent(), &engine.keptRoot());
    EXPECT_EQ(engine.sceneRoot().childCount(), 0u); // the copy is gone
    EXPECT_EQ(Settings::roomType, 2);
    // The room type is static, so the default is put back for the tests that follow.
    Settings::roomType = 0;
}

TEST_F(SettingsTest, ReadingAConnectionNeverStoredMakesTheHolderAndYieldsNone)
{
    // Reading is enough to create the holder object, but that does not count as initialized; only
    // storing a connection does.
    EXPECT_EQ(ConnectionHolder::Connection(engine), nullptr);
    EXPECT_FALSE(ConnectionHolder::IsInitialized());
    ASSERT_NE(ConnectionHolder::instance, nullptr);
    EXPECT_EQ(ConnectionHolder::instance->node().name, "ConnectionHolder");
    // The holder object goes with its scene; the connection stays.
    auto client = std::make_shared<net::Client>();
    ConnectionHolder::SetConnection(engine, client);
    engine.loadScene("Table");
    EXPECT_EQ(ConnectionHolder::instance, nullptr);
    EXPECT_TRUE(ConnectionHolder::IsInitialized());
    EXPECT_EQ(ConnectionHolder::Connection(engine), client);
    // The read on the line before made a new holder in the new scene.
    EXPECT_NE(ConnectionHolder::instance, nullptr);
}

TEST_F(SettingsTest, QuittingWithAStoredConnectionThatIsNotConnectedDoesNothing)
{
    // A client that never connected: quitting must not ask it to
    // disconnect (which would raise a connection-lost event).
    auto client = std::make_shared<net::Client>();
    ConnectionHolder::SetConnection(engine, client);
    bool lost = false;
    client->AddEventListener(net::EventKind::ConnectionLost, [&](const net::Event&) { lost = true; });
    engine.quit();
    frames(1);
    // Events reach their listeners only when processed. Without this call the flag would stay
    // false even if quitting had raised the event.
    client->ProcessEvents();
    EXPECT_FALSE(lost);
    EXPECT_FALSE(client->IsConnected());
}

} // namespace
} // namespace Callbreak
