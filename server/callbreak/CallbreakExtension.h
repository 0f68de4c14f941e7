// The room extension "Callbreak": seats the players of a quick match or a
// private room, fills empty seats with computer players, and runs the match
// on the rules' state machine, sending the match messages of the protocol
// (docs/protocol.md, "The Callbreak room extension"). A person keeps its
// seat for the whole match: while it is away, or its time runs out, the
// seat's computer player decides for it at the deadline.
#pragma once

#include "rules/Match.h"
#include "rules/MatchLog.h"
#include "rules/SeatStrategy.h"
#include "server/callbreak/CallbreakSettings.h"
#include "server/callbreak/MatchLogFiles.h"
#include "server/callbreak/SecureDeal.h"
#include "server/game/GameServer.h"
#include "server/game/RoomExtension.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace callbreakroom {

using gameserver::Admission;
using gameserver::ParamObject;
using gameserver::RoomContext;
using gameserver::UserInfo;

class CallbreakExtension final : public gameserver::RoomExtension {
public:
    static constexpr std::string_view id = "Callbreak";
    static constexpr std::string_view className = "com.orvexa.callbreak.CallBreakExtension";
    // Room names end in "_" and the table type; 100 and above are private.
    static constexpr int firstPrivateType = 100;

    // Where each deal's deck comes from: secureDeck, or a test's own.
    using DeckSource = std::function<Callbreak::Deck()>;

    // `settings` and `logFiles` (none: no match log) must outlive the room.
    CallbreakExtension(RoomContext& room, const CallbreakSettings& settings, MatchLogFiles* logFiles = nullptr,
                       DeckSource decks = secureDeck);
    ~CallbreakExtension() override;

    void handleRequest(const std::string& command, const UserInfo& sender, const ParamObject& params) override;
    Admission admit(const UserInfo& user) override;
    void userJoined(const UserInfo& user) override;
    void userLeft(const UserInfo& user) override;

    // The table type of a room name: the integer after its first "_" (up to
    // a further "_"), or nothing.
    static std::optional<int> tableType(const std::string& roomName);

private:
    enum class Stage {
        Gathering,  // quick match: waiting for ready players; private: the waiting room
        TableWait,  // private: started by its owner, waiting for the players' tables
        Playing,
        Over,
    };
    struct Seat {
        enum class Kind { Empty, Person, Computer };
        Kind kind = Kind::Empty;
        std::int32_t userId = 0; // a person's user while in the room; 0 while away
        std::string loginName;
        std::string name;
        std::string url;
        int avatarId = 0;
        bool ready = false;        // quick match: sent "ready"; private: marked ready in the waiting room
        bool tableReady = false;   // private: its table said "ready" after the start
        std::optional<int> queuedBid;
        std::unique_ptr<Callbreak::SeatStrategy> computer; // decides for the seat when it must
    };

    // Seating and the waiting room (CallbreakSeating.cpp).
    std::optional<int> seatOfUser(std::int32_t userId) const;
    std::optional<std::int32_t> freeRoomSeat() const;
    void quickReady(int seat, const ParamObject& params);
    // "match": the players of `order` (seat numbers, as found) and who of
    // them the message names as its table's own (`seat`, -1 for none).
    void announceMatchProgress(std::span<const int> order, int seat);
    void fillAndStart();
    // A computer player, with a name and an avatar drawn, takes the seat.
    void seatComputer(Seat& seat);
    void seatPerson(Seat& seat, const UserInfo& user);

    // The private room's waiting room (CallbreakPrivateRoom.cpp).
    void privateEntered(const std::optional<int>& seat, const UserInfo& sender, const ParamObject& params);
    void privateReady(int seat, const ParamObject& params);
    void privateStart(int seat, const UserInfo& sender);
    void privateTableReady(int seat);
    void privateLeft(int seat, const Seat& left);
    void startWhenTablesReady();
    ParamObject joinedObject(int seat) const;
    std::optional<std::int32_t> lateJoinerSeat() const;

    // The match (CallbreakPlay.cpp).
    void startMatch();
    void deal();
    void bet(int seat, const UserInfo& sender, const ParamObject& params);
    void move(int seat, const UserInfo& sender, const ParamObject& params);
    void rejoin(int seat, const UserInfo& sender);
    void apply(const Callbreak::MatchStep& step, bool automatic);
    void announce(const Callbreak::MatchEvent& event, bool automatic);
    // Sets the one timer for what the match waits for next.
    void scheduleNext();
    void after(std::chrono::milliseconds delay, std::function<void()> action);
    // Ends the trick pause: the trick's winner is announced, so that the
    // tables sweep a trick whose fourth card they have shown landing.
    void announceTrickWinner();
    void decideBid(int seat);
    void decideCard(int seat);
    void finish();
    ParamObject playerObject(int seat) const;

    RoomContext& room;
    const CallbreakSettings& settings;
    MatchLogFiles* logFiles;
    DeckSource decks;
    const bool isPrivate;
    Stage stage = Stage::Gathering;
    std::string ownerLogin; // private: the login name of the room's owner
    std::array<Seat, Callbreak::seatsPerMatch> seats;
    std::vector<int> foundOrder; // seats in the order their players were found
    Callbreak::Match match;
    RoomContext::Clock::time_point bidDeadlineAt;
    std::optional<RoomContext::TimerId> waitTimer;   // the quick match's fill wait, a private room's table wait
    std::optional<RoomContext::TimerId> actionTimer; // the match's next step
    std::optional<ParamObject> trickWinner;           // "handWinner", held through the trick pause
    std::ostringstream logText;
    std::optional<Callbreak::MatchLog> log;
};

// Gives `server`'s rooms created with the extension id "Callbreak" and its
// class name a CallbreakExtension. `settings` and `logFiles` (none: no match
// log) must outlive the server.
void registerCallbreak(gameserver::GameServer& server, const CallbreakSettings& settings, MatchLogFiles* logFiles);

} // namespace callbreakroom
