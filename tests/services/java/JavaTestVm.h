// The Java VM of a test process: started once, by the first test that asks,
// with the test's jars on the class path and JNI's own checks on.
#pragma once

#include <string>
#include <vector>

namespace services::java::testing {

// Starts the VM on the first call; later calls find it running. Fails the
// calling test when the VM cannot start.
void ensureVm(const std::vector<std::string>& classPath);

} // namespace services::java::testing
