// The Java VM the interop layer talks to: one per process. A desktop
// process starts its own (the tests do, with the classes they need on the
// class path); a process that already runs inside Java adopts that one.
// Classes are found through one class loader, so a thread that native code
// attached sees the application's classes, not only the system's.
#pragma once

#include "services/java/Object.h"

#include <jni.h>

#include <string>
#include <vector>

namespace services::java {

struct VmOptions {
    // Folders and jars searched for classes besides the layer's own.
    std::vector<std::string> classPath;
    // Further VM options, such as "-Xcheck:jni" or "-Xmx64m".
    std::vector<std::string> options;
};

// Starts a Java VM in this process with the system class loader. Fails when
// a VM is already in use (a process can start only one) or the VM refuses
// the options.
Result<void> startVm(const VmOptions& options);

// Uses `vm`, the VM this process already runs in, and finds classes
// through `classLoader` (a reference valid on the calling thread; the layer
// keeps its own). The layer's class `interop.NativeInvocationHandler` must
// be loadable through it.
Result<void> adoptVm(JavaVM* vm, jobject classLoader);

// True once a VM has been started or adopted.
bool vmReady();

// The object that stands for the running application where a Java API asks
// for its activity; null until set.
void setCurrentActivity(Object activity);
Object currentActivity();

} // namespace services::java
