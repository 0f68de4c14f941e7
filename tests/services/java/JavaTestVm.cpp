#include "JavaTestVm.h"

#include "services/java/Vm.h"

#include <gtest/gtest.h>

// The VM keeps its start-up allocations, and those of the jars it reads,
// for the life of the process, owned by Java objects the leak checker of the
// sanitizer build cannot see into.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libjvm.so\nleak:libjava.so\nleak:libzip.so\nleak:libz.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace services::java::testing {

void ensureVm(const std::vector<std::string>& classPath)
{
    if (vmReady())
        return;
    auto started = startVm({classPath, {"-Xcheck:jni", "-Xmx64m", "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1"}});
    ASSERT_TRUE(started.ok()) << started.error;
}

} // namespace services::java::testing
