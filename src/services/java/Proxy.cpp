// Engine-side proxies: each lives in a registry under a number that its
// Java invocation handler carries, so a call from Java finds it (or finds
// that it is gone) without Java ever holding a native pointer.
#include "services/java/Proxy.h"

#include "base/Log.h"
#include "services/java/Jni.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace services::java {

struct Proxy::Core {
    // Held shared while a call runs the handler, uniquely to detach.
    std::shared_mutex gate;
    bool attached = true;
    Handler handler;
};

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::int64_t, std::shared_ptr<Proxy::Core>> cores;
    std::atomic<std::int64_t> nextId{1};
};

// Never destroyed: Java threads may still call in while the process ends.
Registry& registry()
{
    static auto* shared = new Registry;
    return *shared;
}

std::shared_ptr<Proxy::Core> lookUp(std::int64_t id)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto found = r.cores.find(id);
    return found == r.cores.end() ? nullptr : found->second;
}

// interop.NativeInvocationHandler.call(long, String, Object[]): the Java
// thread's way into the proxy. Nothing may unwind into Java.
jobject JNICALL proxyCall(JNIEnv* env, jclass, jlong peer, jstring method, jobjectArray arguments)
{
    auto core = lookUp(peer);
    if (!core)
        return nullptr;
    try {
        jni::LocalFrame frame(env);
        std::string name = jni::readString(env, method);
        std::vector<Value> args;
        jsize count = arguments == nullptr || env->ExceptionCheck() ? 0 : env->GetArrayLength(arguments);
        for (jsize i = 0; i < count && !env->ExceptionCheck(); ++i) {
            jobject argument = env->GetObjectArrayElement(arguments, i);
            if (!env->ExceptionCheck())
                args.push_back(jni::toValue(env, argument));
            env->DeleteLocalRef(argument);
        }
        if (auto thrown = jni::takeException(env); !thrown.empty()) {
            base::Log::write("Java proxy call ", name, " not delivered: ", thrown);
            return nullptr;
        }
        std::shared_lock lock(core->gate);
        if (core->attached)
            core->handler(name, args);
    } catch (const std::exception& error) {
        base::Log::write("Java proxy call failed: ", error.what());
    }
    return nullptr;
}

} // namespace

Result<void> jni::registerProxyCalls(JNIEnv* env)
{
    std::string error;
    jclass handler = findClass(env, "interop.NativeInvocationHandler", error);
    if (handler == nullptr)
        return {error};
    JNINativeMethod call{const_cast<char*>("call"),
                         const_cast<char*>("(JLjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;"),
                         reinterpret_cast<void*>(&proxyCall)};
    env->RegisterNatives(handler, &call, 1);
    error = takeException(env);
    env->DeleteLocalRef(handler);
    if (!error.empty())
        return {error};
    return {};
}

Proxy::Proxy(std::string_view interfaceName, Handler handler)
    : core(std::make_shared<Core>())
{
    core->handler = std::move(handler);
    JNIEnv* env = jni::env();
    if (env == nullptr) {
        problem = "no Java VM";
        return;
    }
    jni::LocalFrame frame(env);
    jclass listener = jni::findClass(env, interfaceName, problem);
    if (listener == nullptr)
        return;
    jclass handlerClass = jni::findClass(env, "interop.NativeInvocationHandler", problem);
    if (handlerClass == nullptr)
        return;
    jmethodID create = env->GetStaticMethodID(handlerClass, "create", "(JLjava/lang/Class;)Ljava/lang/Object;");
    if (create == nullptr) {
        problem = jni::takeException(env);
        return;
    }
    auto& r = registry();
    id = r.nextId++;
    {
        std::lock_guard lock(r.mutex);
        r.cores.emplace(id, core);
    }
    jobject made = env->CallStaticObjectMethod(handlerClass, create, static_cast<jlong>(id), listener);
    problem = jni::takeException(env);
    if (problem.empty())
        javaObject = Object::fromLocal(env, made);
}

Proxy::~Proxy()
{
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        r.cores.erase(id);
    }
    std::unique_lock lock(core->gate);
    core->attached = false;
}

} // namespace services::java
