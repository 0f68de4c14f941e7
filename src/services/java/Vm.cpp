// The process's Java VM: starting or adopting it, the calling thread's
// environment, the layer's class loader and the java.lang handles it uses.
#include "services/java/Vm.h"

#include "services/java/Jni.h"

#include <atomic>
#include <mutex>

namespace services::java {
namespace jni {
namespace {

// One instance serves the whole process. The mutex lets only one thread at a time start or adopt a
// VM, while readers of `vm` and `known` go without it and rely on the order in which install()
// writes them.
struct VmState {
    std::mutex mutex; // guards taking the VM and the activity
    // Goes from null to the VM once, and a non-null value tells other threads that `known` is
    // filled.
    std::atomic<JavaVM*> vm{nullptr};
    Known known{};
    Object activity;
};

// Never destroyed: Java threads may still call in while the process ends.
VmState& state()
{
    static auto* shared = new VmState;
    return *shared;
}

// Exists only on threads that env() attached itself; its destructor runs as the thread ends.
struct Detacher {
    JavaVM* vm;
    ~Detacher() { vm->DetachCurrentThread(); }
};

// Looks up what install() needs; after the first failure every lookup
// answers null, so no JNI call is made with an exception pending.
struct Lookups {
    JNIEnv* env;
    bool failed = false;

    template <class Found>
    Found checked(Found found)
    {
        // Both signs of failure count: a pending exception and a null result. `failed` never
        // resets, so install() can run its whole list and test once at the end.
        failed = failed || env->ExceptionCheck() || found == nullptr;
        return failed ? nullptr : found;
    }
    jclass localClass(const char* name) { return failed ? nullptr : checked(env->FindClass(name)); }
    jclass globalClass(const char* name)
    {
        // The local reference dies with install()'s frame, so the class kept in Known needs a
        // global one. That also keeps the class loaded, and its method ids stay valid only as long
        // as it is.
        jclass local = localClass(name);
        return local ? checked(static_cast<jclass>(env->NewGlobalRef(local))) : nullptr;
    }
    jmethodID method(jclass type, const char* name, const char* signature)
    {
        // A null `type` can only come from an earlier failed lookup, so testing `failed` also
        // keeps null classes out of JNI.
        return failed ? nullptr : checked(env->GetMethodID(type, name, signature));
    }
    jmethodID staticMethod(jclass type, const char* name, const char* signature)
    {
        return failed ? nullptr : checked(env->GetStaticMethodID(type, name, signature));
    }
    jobject staticObject(jclass type, const char* name, const char* signature)
    {
        jfieldID field = failed ? nullptr : checked(env->GetStaticFieldID(type, name, signature));
        jobject local = field ? checked(env->GetStaticObjectField(type, field)) : nullptr;
        return local ? checked(env->NewGlobalRef(local)) : nullptr;
    }
    // Each box class holds its primitive's Class object in the static field TYPE: Integer.TYPE is
    // int.class, the object reflection reports for an int parameter.
    jobject primitiveType(jclass box) { return box ? staticObject(box, "TYPE", "Ljava/lang/Class;") : nullptr; }
};

// Finds what the layer needs in java.lang and registers the proxies' native
// method. `env` belongs to the calling thread, which is attached to `vm`.
Result<void> install(JavaVM* vm, JNIEnv* env, jobject loader)
{
    // The lookups below make up to 19 local references, 12 classes and 7 static field values,
    // within the frame's default capacity of 32.
    LocalFrame frame(env);
    Lookups find{env};
    Known k{};
    k.stringClass = find.globalClass("java/lang/String");
    k.booleanClass = find.globalClass("java/lang/Boolean");
    k.integerClass = find.globalClass("java/lang/Integer");
    k.longClass = find.globalClass("java/lang/Long");
    k.floatClass = find.globalClass("java/lang/Float");
    k.doubleClass = find.globalClass("java/lang/Double");
    k.classClass = find.globalClass("java/lang/Class");
    k.methodClass = find.globalClass("java/lang/reflect/Method");
    k.constructorClass = find.globalClass("java/lang/reflect/Constructor");
    k.booleanType = find.primitiveType(k.booleanClass);
    k.intType = find.primitiveType(k.integerClass);
    k.longType = find.primitiveType(k.longClass);
    k.floatType = find.primitiveType(k.floatClass);
    k.doubleType = find.primitiveType(k.doubleClass);
    // Void is needed only for its TYPE field, so a local reference to the class is enough.
    k.voidType = find.primitiveType(find.localClass("java/lang/Void"));
    jclass charsets = find.localClass("java/nio/charset/StandardCharsets");
    k.utf8 = charsets ? find.staticObject(charsets, "UTF_8", "Ljava/nio/charset/Charset;") : nullptr;
    k.stringFromBytes = find.method(k.stringClass, "<init>", "([BLjava/nio/charset/Charset;)V");
    k.stringGetBytes = find.method(k.stringClass, "getBytes", "(Ljava/nio/charset/Charset;)[B");
    k.booleanValue = find.method(k.booleanClass, "booleanValue", "()Z");
    k.intValue = find.method(k.integerClass, "intValue", "()I");
    k.longValue = find.method(k.longClass, "longValue", "()J");
    k.floatValue = find.method(k.floatClass, "floatValue", "()F");
    k.doubleValue = find.method(k.doubleClass, "doubleValue", "()D");
    k.forName = find.staticMethod(k.classClass, "forName", "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
    k.getMethods = find.method(k.classClass, "getMethods", "()[Ljava/lang/reflect/Method;");
    k.getConstructors = find.method(k.classClass, "getConstructors", "()[Ljava/lang/reflect/Constructor;");
    k.classGetName = find.method(k.classClass, "getName", "()Ljava/lang/String;");
    k.classIsPrimitive = find.method(k.classClass, "isPrimitive", "()Z");
    k.methodName = find.method(k.methodClass, "getName", "()Ljava/lang/String;");
    k.methodParameters = find.method(k.methodClass, "getParameterTypes", "()[Ljava/lang/Class;");
    k.methodReturnType = find.method(k.methodClass, "getReturnType", "()Ljava/lang/Class;");
    k.methodModifiers = find.method(k.methodClass, "getModifiers", "()I");
    k.constructorParameters = find.method(k.constructorClass, "getParameterTypes", "()[Ljava/lang/Class;");
    // Looked up on Object, yet the call is virtual, so a throwable answers with its own toString:
    // class name and message.
    k.throwableToString = find.method(find.localClass("java/lang/Object"), "toString", "()Ljava/lang/String;");
    k.loader = loader ? find.checked(env->NewGlobalRef(loader)) : nullptr;
    // A missing loader is a failure as well, since findClass passes it to every forName call.
    // Returning here leaves `vm` null, so env() goes on answering nullptr.
    if (find.failed || k.loader == nullptr) {
        env->ExceptionClear();
        return {"the Java VM lacks a java.lang class or method the interop uses"};
    }
    // `known` must be complete before `vm` is stored: the release store pairs with the acquire
    // load in env(), so a thread that sees the VM also sees these handles.
    state().known = k;
    state().vm.store(vm, std::memory_order_release);
    // Comes last because it finds the handler class through findClass, which reads known().
    return registerProxyCalls(env);
}

} // namespace

JNIEnv* env()
{
    JavaVM* vm = state().vm.load(std::memory_order_acquire);
    if (vm == nullptr)
        return nullptr;
    JNIEnv* attached = nullptr;
    // Succeeds for threads Java created and for those attached earlier. They return here without a
    // Detacher, so a thread that others attached is not detached by this layer.
    if (vm->GetEnv(reinterpret_cast<void**>(&attached), JNI_VERSION_1_6) == JNI_OK)
        return attached;
    // As a daemon the thread does not hold up the VM's shutdown.
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK)
        return nullptr;
    // Built the first time this thread gets here, after the attach succeeded; later calls on the
    // thread return at GetEnv above.
    thread_local Detacher detacher{vm};
    return attached;
}

// The handles are all null until install() has filled them, so callers first obtain a non-null
// env().
const Known& known() { return state().known; }

std::string takeException(JNIEnv* env)
{
    if (!env->ExceptionCheck())
        return {};
    jthrowable thrown = env->ExceptionOccurred();
    // The exception must be cleared before toString can be called on it. `thrown` still holds the
    // object, and the general text above remains if toString throws or answers null.
    env->ExceptionClear();
    std::string text = "a Java exception";
    auto described = static_cast<jstring>(env->CallObjectMethod(thrown, known().throwableToString));
    if (!env->ExceptionCheck() && described != nullptr)
        text = readString(env, described);
    env->ExceptionClear();
    env->DeleteLocalRef(described);
    env->DeleteLocalRef(thrown);
    return text;
}

// Uses Class.forName with the stored loader because FindClass, on a thread attached from native
// code, sees only the system loader's classes. The name is written with dots, as in
// "a.b.Outer$Inner". JNI_TRUE also runs the class's static initialisers, whose exceptions end up
// in `error`, as does a failure to make the name.
jclass findClass(JNIEnv* env, std::string_view binaryName, std::string& error)
{
    jstring name = newString(env, binaryName);
    jobject found = nullptr;
    if (!env->ExceptionCheck())
        found = env->CallStaticObjectMethod(known().classClass, known().forName, name, JNI_TRUE, known().loader);
    env->DeleteLocalRef(name);
    error = takeException(env);
    return error.empty() ? static_cast<jclass>(found) : nullptr;
}

jstring newString(JNIEnv* env, std::string_view text)
{
    // The size is passed explicitly, so NUL bytes inside the text survive. Java's String
    // constructor does the decoding: the two bytes C3 A9 become the single character é.
    auto size = static_cast<jsize>(text.size());
    jbyteArray bytes = env->NewByteArray(size);
    if (bytes == nullptr)
        return nullptr;
    env->SetByteArrayRegion(bytes, 0, size, reinterpret_cast<const jbyte*>(text.data()));
    jstring made = nullptr;
    if (!env->ExceptionCheck())
        made = static_cast<jstring>(env->NewObject(known().stringClass, known().stringFromBytes, bytes, known().utf8));
    env->DeleteLocalRef(bytes);
    return made;
}

std::string readString(JNIEnv* env, jstring text)
{
    // Null reads as empty text, so a caller that must tell the two apart checks beforehand, as
    // toValue does.
    if (text == nullptr)
        return {};
    auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(text, known().stringGetBytes, known().utf8));
    if (env->ExceptionCheck() || bytes == nullptr)
        return {};
    std::string result(static_cast<std::size_t>(env->GetArrayLength(bytes)), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(result.size()), reinterpret_cast<jbyte*>(result.data()));
    env->DeleteLocalRef(bytes);
    return result;
}

Value toValue(JNIEnv* env, jobject object)
{
    // Must come first: IsInstanceOf answers true for null, which would otherwise pass as a string.
    if (object == nullptr)
        return nullptr;
    const Known& k = known();
    // The argument, and with it the Java call, is evaluated before the check inside, so a value
    // read while Java threw becomes null.
    auto unboxed = [env](auto value) -> Value { return env->ExceptionCheck() ? Value{nullptr} : Value{value}; };
    if (env->IsInstanceOf(object, k.stringClass))
        return unboxed(readString(env, static_cast<jstring>(object)));
    if (env->IsInstanceOf(object, k.booleanClass))
        return unboxed(env->CallBooleanMethod(object, k.booleanValue) == JNI_TRUE);
    if (env->IsInstanceOf(object, k.integerClass))
        return unboxed(static_cast<std::int32_t>(env->CallIntMethod(object, k.intValue)));
    if (env->IsInstanceOf(object, k.longClass))
        return unboxed(static_cast<std::int64_t>(env->CallLongMethod(object, k.longValue)));
    if (env->IsInstanceOf(object, k.floatClass))
        return unboxed(static_cast<float>(env->CallFloatMethod(object, k.floatValue)));
    if (env->IsInstanceOf(object, k.doubleClass))
        return unboxed(static_cast<double>(env->CallDoubleMethod(object, k.doubleValue)));
    // Whatever has no case above, such as a Short, a Character or an array, stays a Java object.
    return Object::fromLocal(env, object);
}

} // namespace jni

Result<void> startVm(const VmOptions& options)
{
    auto& shared = jni::state();
    std::lock_guard lock(shared.mutex);
    if (shared.vm.load() != nullptr)
        return {"a Java VM is already in use"};
    // The class path must stay the first entry, because the loop below appends to front(): with
    // one entry a.jar the option ends in ":a.jar". -Xrs makes the VM use fewer operating system
    // signals, leaving them to the process.
    std::vector<std::string> texts{"-Djava.class.path=" SERVICES_JAVA_INTEROP_JAR, "-Xrs"};
    for (const auto& entry : options.classPath)
        texts.front() += ":" + entry;
    texts.insert(texts.end(), options.options.begin(), options.options.end());
    // Each JavaVMOption points into a string of `texts`, so the list is built only after the last
    // insertion; a later one could move the strings.
    std::vector<JavaVMOption> list;
    for (auto& text : texts)
        list.push_back({text.data(), nullptr});
    JavaVMInitArgs arguments{};
    arguments.version = JNI_VERSION_1_6;
    arguments.nOptions = static_cast<jint>(list.size());
    arguments.options = list.data();
    // An option the VM does not know makes the start fail instead of being skipped.
    arguments.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &arguments) != JNI_OK)
        return {"the Java VM did not start with these options"};
    jni::LocalFrame frame(env);
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID system = env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    // The system class loader is the one that searches the class path assembled above, so
    // findClass will see those jars.
    jobject loader = env->CallStaticObjectMethod(loaderClass, system);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {"the Java VM has no system class loader"};
    }
    return jni::install(vm, env, loader);
}

Result<void> adoptVm(JavaVM* vm, jobject classLoader)
{
    auto& shared = jni::state();
    std::lock_guard lock(shared.mutex);
    if (shared.vm.load() != nullptr)
        return {"a Java VM is already in use"};
    JNIEnv* env = nullptr;
    // GetEnv gives an environment only to an attached thread, and install() needs one for its
    // lookups; adopting does not attach the caller.
    if (vm == nullptr || vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK)
        return {"the calling thread is not attached to that Java VM"};
    // Later class lookups go through `classLoader`, so it has to see the interop handler class as
    // well as the classes the engine names.
    return jni::install(vm, env, classLoader);
}

// The acquire load means that a thread seeing true may also read known().
bool vmReady() { return jni::state().vm.load(std::memory_order_acquire) != nullptr; }

void setCurrentActivity(Object activity)
{
    auto& shared = jni::state();
    std::lock_guard lock(shared.mutex);
    // The previous activity's reference may be released here, under the lock. That cannot
    // deadlock, because its deleter calls env(), which reads the atomic and does not take this
    // mutex.
    shared.activity = std::move(activity);
}

Object currentActivity()
{
    auto& shared = jni::state();
    std::lock_guard lock(shared.mutex);
    // The copy shares the global reference, so it stays valid for the caller even if another
    // activity is set meanwhile.
    return shared.activity;
}

} // namespace services::java
