/*
 * Takes cards dropped on the zone out of their fan and arranges them. OnDrop reparents the card,
 * then lets the old fan close its gap before this zone lays out its children.
 */
#include "table/DropScript.h"

#include "engine/Node.h"
#include "table/OrganiseCards.h"

#include <array>

namespace Callbreak {

namespace {

struct Slot {
    // Position and turn about z, by order of arrival.
    engine::Vec3 at;
    float turn;
};
// Bottom, right, top, left.
constexpr std::array<Slot, 4> slots{{{{0, -100, 0}, 0}, {{100, 0, 0}, 90}, {{0, 100, 0}, 0}, {{-100, 0, 0}, 90}}};

} // namespace

void DropScript::onCreate()
{
    drops = node().addDropZone().onDrop.addListener([this](engine::Node& dropped) { OnDrop(dropped); });
}

void DropScript::OnDrop(engine::Node& dropped)
{
    // Refused once every slot is taken: the card stays where the drag left it.
    if (static_cast<std::int32_t>(node().childCount()) >= noOfSlots)
        return;
    // Read before setParent, after which the old fan could no longer be reached from the card.
    engine::Node* hand = dropped.parent();
    OrganiseCards* fan = hand != nullptr ? hand->getController<OrganiseCards>() : nullptr;
    dropped.setParent(node());
    if (fan != nullptr)
        fan->SetCardRotationNposition();
    DropCardRotationNPosition();
}

void DropScript::DropCardRotationNPosition()
{
    // Cards beyond the four slots, possible with a larger noOfSlots, keep their position.
    for (std::size_t i = 0; i < node().childCount() && i < slots.size(); ++i) {
        engine::Node& card = node().child(i);
        card.localScale = {0.9f, 0.9f, 0.9f};
        card.localPosition = slots[i].at;
        card.localEulerAngles = {45, 0, slots[i].turn};
    }
}

} // namespace Callbreak
