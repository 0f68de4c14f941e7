// A reference to a node that turns null when the node is destroyed; tweens,
// routines, widget links and controllers hold nodes through it.
#pragma once

#include <memory>

namespace engine {

class Node;

class NodeRef {
public:
    NodeRef() = default;
    explicit NodeRef(const Node& node);
    NodeRef& operator=(const Node& node) { return *this = NodeRef(node); }
    Node* get() const
    {
        auto locked = link.lock();
        return locked ? *locked : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    Node* operator->() const { return get(); }

private:
    std::weak_ptr<Node*> link;
};

} // namespace engine
