// Setting a widget's state through a scene link that may be unset: when the
// link is empty, its node is gone or the node lacks the part, each does
// nothing, so a controller runs the same with a partial scene.
#pragma once

#include "engine/NodeRef.h"

#include <string>

namespace engine {

void setShown(const NodeRef& node, bool shown);
// The node's text part.
void setText(const NodeRef& node, const std::string& text);

} // namespace engine
