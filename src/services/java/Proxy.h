// An engine-side object that implements a Java interface: Java gets an
// object (a java.lang.reflect.Proxy) whose interface calls reach the
// handler here, on whichever thread Java makes them. The methods of
// java.lang.Object are answered in Java; an interface method that returns
// something gets null, or zero for a primitive.
#pragma once

#include "services/java/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace services::java {

class Proxy {
public:
    using Handler = std::function<void(std::string_view method, const std::vector<Value>& args)>;

    // Implements the interface with this binary name. When that fails (no
    // such interface, no VM), `object()` is null and `error()` says why.
    Proxy(std::string_view interfaceName, Handler handler);
    // From here on no call reaches the handler: calls under way on other
    // threads are waited for, later ones (Java may keep the object) are
    // dropped. Not to be destroyed from inside its own handler. An owner
    // whose handler uses its other members declares the proxy after them,
    // so that it goes first.
    ~Proxy();
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;

    // The Java object to pass where the interface is expected.
    const Object& object() const { return javaObject; }
    const std::string& error() const { return problem; }

    struct Core;

private:
    std::shared_ptr<Core> core;
    std::int64_t id = 0;
    Object javaObject;
    std::string problem;
};

} // namespace services::java
