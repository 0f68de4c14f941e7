// Inside the interop layer: the calling thread's JNI environment, the Java
// classes and methods the layer itself uses (found once, when the VM is
// taken), and the conversions between engine values and Java.
#pragma once

#include "services/java/Object.h"

#include <jni.h>

#include <string>
#include <string_view>

namespace services::java::jni {

// The calling thread's environment; a thread new to the VM is attached as a
// daemon (and detached when it ends). nullptr while there is no VM.
JNIEnv* env();

// Local references made while it lives are released when it goes.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env, jint capacity = 32) : jniEnv(env) { env->PushLocalFrame(capacity); }
    ~LocalFrame() { jniEnv->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* jniEnv;
};

// The pending Java exception as text ("java.lang.IllegalStateException:
// why"), cleared; empty when none is pending.
std::string takeException(JNIEnv* env);

// Global references and method ids of the java.lang classes the layer uses.
struct Known {
    jclass stringClass, booleanClass, integerClass, longClass, floatClass, doubleClass;
    jclass classClass, methodClass, constructorClass;
    // The primitive types' Class objects (int.class and so on).
    jobject booleanType, intType, longType, floatType, doubleType, voidType;
    jobject utf8; // StandardCharsets.UTF_8
    jmethodID stringFromBytes, stringGetBytes;
    jmethodID booleanValue, intValue, longValue, floatValue, doubleValue;
    jmethodID forName, getMethods, getConstructors, classGetName, classIsPrimitive;
    jmethodID methodName, methodParameters, methodReturnType, methodModifiers, constructorParameters;
    jmethodID throwableToString;
    jobject loader;
};
// Valid once the VM has been taken.
const Known& known();

// The class with this binary name through the layer's class loader (a local
// reference), or nullptr with `error` set.
jclass findClass(JNIEnv* env, std::string_view binaryName, std::string& error);

// Registers the native method behind every proxy's calls (Proxy.cpp).
Result<void> registerProxyCalls(JNIEnv* env);

// The helpers below leave an exception that Java throws pending (and answer
// null or empty): the caller checks before its next call into Java.

// Text in and out of Java as real UTF-8 (JNI's own "modified" form differs
// for NUL and for characters beyond the first plane).
jstring newString(JNIEnv* env, std::string_view text);
std::string readString(JNIEnv* env, jstring text);

// A Java reference as an engine value: null, a string, an unboxed primitive
// or an Object.
Value toValue(JNIEnv* env, jobject object);

} // namespace services::java::jni
