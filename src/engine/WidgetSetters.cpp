/*
 * Resolves the link anew on each call, so nothing here holds on to a node between calls.
 */
#include "engine/WidgetSetters.h"

#include "engine/Node.h"

namespace engine {

void setShown(const NodeRef& node, bool shown)
{
    if (Node* target = node.get())
        target->setActive(shown);
}

void setText(const NodeRef& node, const std::string& text)
{
    if (Node* target = node.get(); target && target->text)
        target->text->text = text;
}

} // namespace engine
