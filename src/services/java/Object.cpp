// Creating Java objects and calling methods by name: the public method or
// constructor is found by reflection from the arguments' kinds, then called
// through its JNI method id with the JNI call that fits its result type.
#include "services/java/Object.h"

#include "services/java/Jni.h"

namespace services::java {
namespace {

using namespace jni;

// Masks the result of Method.getModifiers: public static is 0x0009, which keeps this bit, while
// plain public is 0x0001, which does not.
constexpr jint staticModifier = 0x0008; // java.lang.reflect.Modifier.STATIC

// Names the family of JNI call a result type needs. Unsupported stands for the primitives without
// an entry here: byte, char and short.
enum class Kind { Void, Boolean, Int, Long, Float, Double, Reference, Unsupported };

// Reflection queries. Once one throws, the others answer nothing and the
// exception stays pending for the caller to take.
struct Reflect {
    JNIEnv* env;
    bool threw = false;

    // Latches the failure: once `threw` is set it stays set, and each query tests it before
    // calling Java, because JNI forbids most calls while an exception is pending.
    bool fine() { return !(threw = threw || env->ExceptionCheck()); }
    jobject object(jobject target, jmethodID method)
    {
        jobject result = threw ? nullptr : env->CallObjectMethod(target, method);
        return fine() ? result : nullptr;
    }
    bool boolean(jobject target, jmethodID method)
    {
        bool result = !threw && env->CallBooleanMethod(target, method) == JNI_TRUE;
        return fine() && result;
    }
    jint integer(jobject target, jmethodID method)
    {
        jint result = threw ? 0 : env->CallIntMethod(target, method);
        return fine() ? result : 0;
    }
    jobject element(jobject array, jsize index)
    {
        jobject result = threw ? nullptr : env->GetObjectArrayElement(static_cast<jobjectArray>(array), index);
        return fine() ? result : nullptr;
    }
    // A null array counts as empty, so a failed getMethods or getConstructors simply gives its
    // search loop nothing to visit. Once a query has thrown, the answer 0 also ends a loop already
    // running.
    jsize length(jobject array) { return threw || array == nullptr ? 0 : env->GetArrayLength(static_cast<jarray>(array)); }
    std::string text(jobject string)
    {
        std::string result = threw ? std::string() : readString(env, static_cast<jstring>(string));
        return fine() ? result : std::string();
    }
    // Two JNI references to one object can have different handle values, so comparing the pointers
    // would not do.
    bool same(jobject a, jobject b) const { return env->IsSameObject(a, b) == JNI_TRUE; }
    bool isPrimitive(jobject type) { return boolean(type, known().classIsPrimitive); }

    // Compares against the cached Class objects. Void is tested by itself because void.class also
    // answers true to isPrimitive and would otherwise end as Unsupported. If an earlier query
    // threw, `type` is null and the result is Reference, which findMethod discards on seeing
    // `threw`.
    Kind kindOf(jobject type)
    {
        const Known& k = known();
        if (same(type, k.voidType))
            return Kind::Void;
        if (same(type, k.booleanType))
            return Kind::Boolean;
        if (same(type, k.intType))
            return Kind::Int;
        if (same(type, k.longType))
            return Kind::Long;
        if (same(type, k.floatType))
            return Kind::Float;
        if (same(type, k.doubleType))
            return Kind::Double;
        return isPrimitive(type) ? Kind::Unsupported : Kind::Reference;
    }

    // Whether a parameter of Java type `type` takes `argument`.
    bool accepts(jobject type, const Value& argument)
    {
        const Known& k = known();
        // The case numbers are the positions of the alternatives in Value, so a change to that
        // variant's order must be repeated here. The default case is Object.
        switch (argument.index()) {
        case 0: return !isPrimitive(type);
        case 1: return same(type, k.booleanType);
        // The match is exact, with no widening or boxing: an int32_t 5 fits an int parameter, but
        // neither long nor java.lang.Integer.
        case 2: return same(type, k.intType);
        case 3: return same(type, k.longType);
        case 4: return same(type, k.floatType);
        case 5: return same(type, k.doubleType);
        // Asks whether a String can be assigned to the parameter's type, so String, CharSequence
        // and Object parameters all take a text argument.
        case 6: return env->IsAssignableFrom(k.stringClass, static_cast<jclass>(type)) == JNI_TRUE;
        default: {
            const Object& object = std::get<Object>(argument);
            // JNI's IsInstanceOf answers true for a null reference whatever the class, so a null
            // Object is settled first, by the same rule as a plain null: any parameter but a
            // primitive.
            if (object.isNull())
                return !isPrimitive(type);
            return env->IsInstanceOf(object.get(), static_cast<jclass>(type)) == JNI_TRUE;
        }
        }
    }

    // The counts must be equal. Java reports a varargs parameter as one array parameter, so it
    // takes one argument that is an array, not a loose list.
    bool takes(jobject parameters, const std::vector<Value>& args)
    {
        if (parameters == nullptr || length(parameters) != static_cast<jsize>(args.size()))
            return false;
        for (jsize i = 0; i < static_cast<jsize>(args.size()); ++i) {
            jobject type = element(parameters, i);
            bool fits = type != nullptr && accepts(type, args[static_cast<std::size_t>(i)]);
            // Frees each parameter type at once, so a long parameter list does not fill the small
            // frame the search opened for this candidate.
            env->DeleteLocalRef(type);
            if (!fits)
                return false;
        }
        return true;
    }
};

// A null `id` means that nothing matched or that a query threw; callers tell the two apart by
// taking the pending exception first. `result` has meaning only beside a non-null `id`.
struct Found {
    jmethodID id = nullptr;
    Kind result = Kind::Void;
};

// The first public method `name` of `type` (static or not, as asked) whose
// parameters take `args`.
Found findMethod(Reflect& reflect, jclass type, std::string_view name, bool isStatic, const std::vector<Value>& args)
{
    const Known& k = known();
    JNIEnv* env = reflect.env;
    jobject methods = reflect.object(type, k.getMethods);
    for (jsize i = 0; i < reflect.length(methods); ++i) {
        // One frame for each candidate drops its references before the next, however many methods
        // the class has. The method id returned from inside is not a reference, so it outlives the
        // frame.
        LocalFrame frame(env, 8);
        jobject method = reflect.element(methods, i);
        // The name is compared first, so most candidates are dropped before their modifiers and
        // parameter types are fetched. After a throw the name reads as empty, and the loop then
        // ends because length() answers 0.
        if (method == nullptr || reflect.text(reflect.object(method, k.methodName)) != name)
            continue;
        if (((reflect.integer(method, k.methodModifiers) & staticModifier) != 0) != isStatic)
            continue;
        if (!reflect.takes(reflect.object(method, k.methodParameters), args))
            continue;
        Kind result = reflect.kindOf(reflect.object(method, k.methodReturnType));
        return reflect.threw ? Found{} : Found{env->FromReflectedMethod(method), result};
    }
    return {};
}

// Works like findMethod, with only the parameters to compare. Null means no match or a throw,
// which is why create() takes the exception before it reports a missing constructor.
jmethodID findConstructor(Reflect& reflect, jclass type, const std::vector<Value>& args)
{
    const Known& k = known();
    jobject constructors = reflect.object(type, k.getConstructors);
    for (jsize i = 0; i < reflect.length(constructors); ++i) {
        LocalFrame frame(reflect.env, 8);
        jobject constructor = reflect.element(constructors, i);
        if (constructor != nullptr && reflect.takes(reflect.object(constructor, k.constructorParameters), args))
            return reflect.threw ? nullptr : reflect.env->FromReflectedMethod(constructor);
    }
    return nullptr;
}

// The arguments as JNI values; strings become local references of the
// caller's frame. A string that cannot be made leaves its exception pending.
std::vector<jvalue> toJava(JNIEnv* env, const std::vector<Value>& args)
{
    std::vector<jvalue> values(args.size());
    // Stops at the first string that could not be made; the remaining entries stay zero, and the
    // callers check for the exception before they use the array.
    for (std::size_t i = 0; i < args.size() && !env->ExceptionCheck(); ++i) {
        jvalue& v = values[i];
        const Value& argument = args[i];
        // Each branch fills the jvalue member of the argument's own type. That is the member Java
        // will read, because accepts() let the argument through only for a matching parameter. An
        // Object lends its global reference, which `args` keeps alive during the call.
        if (auto* b = std::get_if<bool>(&argument))
            v.z = *b ? JNI_TRUE : JNI_FALSE;
        else if (auto* n = std::get_if<std::int32_t>(&argument))
            v.i = *n;
        else if (auto* l = std::get_if<std::int64_t>(&argument))
            v.j = *l;
        else if (auto* f = std::get_if<float>(&argument))
            v.f = *f;
        else if (auto* d = std::get_if<double>(&argument))
            v.d = *d;
        else if (auto* s = std::get_if<std::string>(&argument))
            v.l = newString(env, *s);
        else if (auto* o = std::get_if<Object>(&argument))
            v.l = o->get();
        else
            v.l = nullptr;
    }
    return values;
}

std::string nameOf(JNIEnv* env, jclass type)
{
    Reflect reflect{env};
    std::string name = reflect.text(reflect.object(type, known().classGetName));
    // This only serves an error message, so a failure here is cleared and leaves the name empty.
    env->ExceptionClear();
    return name;
}

} // namespace

Object Object::fromLocal(JNIEnv* env, jobject local)
{
    Object object;
    if (local == nullptr)
        return object;
    // The last copy may be dropped on any thread, and a JNIEnv belongs to one thread only, so the
    // deleter asks for the current thread's own instead of keeping `env`.
    object.reference = std::shared_ptr<_jobject>(env->NewGlobalRef(local), [](jobject global) {
        if (JNIEnv* current = jni::env())
            current->DeleteGlobalRef(global);
    });
    return object;
}

Result<Object> Object::create(std::string_view className, const std::vector<Value>& args)
{
    JNIEnv* env = jni::env();
    if (env == nullptr)
        return {{}, "no Java VM"};
    // Releases the class, the strings and the new object's local reference on each way out. The
    // returned Object survives because fromLocal takes a global reference before the frame is
    // popped.
    LocalFrame frame(env);
    std::string error;
    jclass type = findClass(env, className, error);
    if (type == nullptr)
        return {{}, error};
    Reflect reflect{env};
    jmethodID constructor = findConstructor(reflect, type, args);
    if (auto thrown = takeException(env); !thrown.empty())
        return {{}, thrown};
    if (constructor == nullptr)
        return {{}, "no public constructor of " + std::string(className) + " takes these arguments"};
    auto values = toJava(env, args);
    if (auto thrown = takeException(env); !thrown.empty())
        return {{}, thrown};
    jobject made = env->NewObjectA(type, constructor, values.data());
    if (auto thrown = takeException(env); !thrown.empty())
        return {{}, thrown};
    return {fromLocal(env, made), {}};
}

// A null `target` selects a static call on `className`; otherwise `className` is unused and the
// search runs on the object's runtime class, which may offer more public methods than the type the
// caller has in mind.
Result<Value> Object::invoke(const Object* target, std::string_view className, std::string_view method,
                             const std::vector<Value>& args)
{
    JNIEnv* env = jni::env();
    if (env == nullptr)
        return {nullptr, "no Java VM"};
    // GetObjectClass must not be given null, so an empty Object is turned away before any JNI call
    // uses it.
    if (target != nullptr && target->isNull())
        return {nullptr, "method " + std::string(method) + " called on a null Java object"};
    LocalFrame frame(env);
    std::string error;
    jclass type = target != nullptr ? env->GetObjectClass(target->get()) : findClass(env, className, error);
    if (type == nullptr)
        return {nullptr, error};
    bool isStatic = target == nullptr;
    Reflect reflect{env};
    Found found = findMethod(reflect, type, method, isStatic, args);
    if (auto thrown = takeException(env); !thrown.empty())
        return {nullptr, thrown};
    if (found.id == nullptr)
        return {nullptr, "no public " + std::string(isStatic ? "static " : "") + "method " + std::string(method) + " of "
                             + nameOf(env, type) + " takes these arguments"};
    // Refused before the call, so the Java method does not run and has no effects.
    if (found.result == Kind::Unsupported)
        return {nullptr, "method " + std::string(method) + " returns a primitive type the interop does not read"};

    auto values = toJava(env, args);
    if (auto thrown = takeException(env); !thrown.empty())
        return {nullptr, thrown};
    const jvalue* a = values.data();
    jobject self = isStatic ? nullptr : target->get();
    Value result = nullptr;
    jobject reference = nullptr;
    // JNI requires the call function to match the method's return type, hence one pair of calls
    // for each kind. Unsupported has already returned above and is listed only to complete the
    // switch.
    switch (found.result) {
    case Kind::Void:
        isStatic ? env->CallStaticVoidMethodA(type, found.id, a) : env->CallVoidMethodA(self, found.id, a);
        break;
    case Kind::Boolean:
        result = (isStatic ? env->CallStaticBooleanMethodA(type, found.id, a) : env->CallBooleanMethodA(self, found.id, a))
                 == JNI_TRUE;
        break;
    case Kind::Int:
        result = static_cast<std::int32_t>(isStatic ? env->CallStaticIntMethodA(type, found.id, a)
                                                    : env->CallIntMethodA(self, found.id, a));
        break;
    case Kind::Long:
        result = static_cast<std::int64_t>(isStatic ? env->CallStaticLongMethodA(type, found.id, a)
                                                    : env->CallLongMethodA(self, found.id, a));
        break;
    case Kind::Float:
        result = static_cast<float>(isStatic ? env->CallStaticFloatMethodA(type, found.id, a)
                                             : env->CallFloatMethodA(self, found.id, a));
        break;
    case Kind::Double:
        result = static_cast<double>(isStatic ? env->CallStaticDoubleMethodA(type, found.id, a)
                                              : env->CallDoubleMethodA(self, found.id, a));
        break;
    case Kind::Reference:
    case Kind::Unsupported:
        reference = isStatic ? env->CallStaticObjectMethodA(type, found.id, a) : env->CallObjectMethodA(self, found.id, a);
        break;
    }
    // After a throw the value just read means nothing, and toValue must not call Java with the
    // exception pending, so this check comes first.
    if (auto thrown = takeException(env); !thrown.empty())
        return {nullptr, thrown};
    if (found.result == Kind::Reference)
        result = toValue(env, reference);
    // toValue calls Java too, to read a string or unbox a number, and may itself leave an
    // exception.
    if (auto thrown = takeException(env); !thrown.empty())
        return {nullptr, thrown};
    return {std::move(result), {}};
}

} // namespace services::java
