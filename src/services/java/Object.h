// Java objects as the engine holds them: create one by class name, call its
// methods (or a class's static methods) by name with engine values. Every
// operation returns its value or the reason it failed; a Java exception is
// caught, cleared and turned into that reason. Safe from any thread: a
// thread that is not yet known to the Java VM is attached to it.
#pragma once

#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace services::java {

// A value, or the reason there is none. `error` is never empty on failure.
template <class T>
struct Result {
    T value{};
    std::string error;
    bool ok() const { return error.empty(); }
};

template <>
struct Result<void> {
    std::string error;
    bool ok() const { return error.empty(); }
};

class Object;

// What crosses between the engine and Java. Arguments pick the method: a
// bool, int32_t, int64_t, float or double fits only a parameter of exactly
// that primitive type, a string a parameter that takes a java.lang.String,
// an Object a parameter its class is assignable to, and null any reference
// parameter. Results and the arguments a proxy receives come back the same
// way, with a String as a string and a boxed primitive as its value.
using Value = std::variant<std::nullptr_t, bool, std::int32_t, std::int64_t, float, double, std::string, Object>;

// A shared reference to a Java object (a JNI global reference, released
// when the last copy goes); a default-constructed one is null.
class Object {
public:
    Object() = default;

    // A new object of the class with this binary name ("a.b.Outer$Inner"),
    // from the public constructor that takes `args`.
    static Result<Object> create(std::string_view className, const std::vector<Value>& args = {});

    // Calls the public instance method `method` that takes `args`. R is
    // void, bool, int32_t, int64_t, float, double, std::string or Object;
    // a result of another kind (or a null string) is a failure, a null
    // object is a null Object. A method called for void may return
    // anything; the value is dropped.
    template <class R = void>
    Result<R> call(std::string_view method, const std::vector<Value>& args = {}) const;

    // Calls the public static method of the named class.
    template <class R = void>
    static Result<R> callStatic(std::string_view className, std::string_view method, const std::vector<Value>& args = {});

    bool isNull() const { return !reference; }
    explicit operator bool() const { return !isNull(); }
    // The global reference; valid while this object (or a copy) lives.
    jobject get() const { return reference.get(); }
    // Takes a new global reference to `local`, which stays the caller's.
    static Object fromLocal(JNIEnv* env, jobject local);

private:
    static Result<Value> invoke(const Object* target, std::string_view className, std::string_view method,
                                const std::vector<Value>& args);
    std::shared_ptr<_jobject> reference;
};

namespace detail {
// Turns a call's value into R, or says why it cannot be one.
template <class R>
Result<R> as(Result<Value> result)
{
    if (!result.ok())
        return {R{}, std::move(result.error)};
    if (auto* value = std::get_if<R>(&result.value))
        return {std::move(*value), {}};
    if constexpr (std::is_same_v<R, Object>)
        if (std::holds_alternative<std::nullptr_t>(result.value))
            return {};
    return {R{}, "the method returned a value of another kind"};
}
} // namespace detail

template <class R>
Result<R> Object::call(std::string_view method, const std::vector<Value>& args) const
{
    if constexpr (std::is_void_v<R>)
        return {invoke(this, {}, method, args).error};
    else
        return detail::as<R>(invoke(this, {}, method, args));
}

template <class R>
Result<R> Object::callStatic(std::string_view className, std::string_view method, const std::vector<Value>& args)
{
    if constexpr (std::is_void_v<R>)
        return {invoke(nullptr, className, method, args).error};
    else
        return detail::as<R>(invoke(nullptr, className, method, args));
}

} // namespace services::java
