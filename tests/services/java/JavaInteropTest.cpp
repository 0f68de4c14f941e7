// The Java interop layer against a real VM and the classes in interoptest/.
#include "JavaTestVm.h"

#include "services/java/Object.h"
#include "services/java/Proxy.h"
#include "services/java/Vm.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace services::java {
namespace {

// Exercises the C++ bridge to Java in both directions against one VM shared by the whole process.
// Outward, Java objects are made and methods called by name with a list of tagged values, and each
// call gives a result holding either a converted value or an error text. Inward, a proxy stands
// for a Java interface, and calls on it end in a C++ handler whose record the test then reads.
// Failures come back as results, so a test can go on using the same object after a failed call.
constexpr const char* sample = "interoptest.Sample";
constexpr const char* caller = "interoptest.Caller";

class JavaInteropTest : public ::testing::Test {
protected:
    // Runs before each test but starts the VM only once. If the start fails, the fatal assertion
    // inside makes GoogleTest skip the test body.
    void SetUp() override { testing::ensureVm({INTEROP_TEST_JAR}); }

    // The check is non-fatal because a function that returns a value cannot use ASSERT. After a
    // failure the caller gets whatever object the result holds, and calls on a null object fail
    // instead of crashing.
    static Object make(const std::vector<Value>& args = {})
    {
        auto made = Object::create(sample, args);
        EXPECT_TRUE(made.ok()) << made.error;
        return made.value;
    }
};

struct Construction {
    std::vector<Value> args;
    std::string label;
    int number;
};

TEST_F(JavaInteropTest, CreatePicksTheConstructorThatTakesTheArguments)
{
    const Construction cases[] = {
        {{}, "none", 0},
        {{std::string("one")}, "one", 0},
        {{std::string("two"), 7}, "two", 7},
    };
    for (const auto& c : cases) {
        Object made = make(c.args);
        EXPECT_EQ(made.call<std::string>("label").value, c.label);
        EXPECT_EQ(made.call<std::int32_t>("number").value, c.number);
    }
}

TEST_F(JavaInteropTest, CreateReportsAMissingClassOrConstructor)
{
    auto missing = Object::create("interoptest.Nowhere");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("ClassNotFoundException"), std::string::npos) << missing.error;
    EXPECT_TRUE(missing.value.isNull());

    // The class exists this time, so the failure comes from the argument list: a single double
    // fits none of its constructors.
    auto noFit = Object::create(sample, {1.5});
    EXPECT_FALSE(noFit.ok());
    EXPECT_NE(noFit.error.find("no public constructor"), std::string::npos) << noFit.error;
}

TEST_F(JavaInteropTest, CallsReturnEveryKind)
{
    Object s = make({std::string("s"), 1});
    EXPECT_EQ(s.call<std::int32_t>("add", {2, 3}).value, 5);
    // 2^40 has only zeros in its low 32 bits, so a conversion through a Java int would give 0 here
    // instead of 2^41.
    EXPECT_EQ(s.call<std::int64_t>("twice", {std::int64_t{1} << 40}).value, std::int64_t{1} << 41);
    EXPECT_FLOAT_EQ(s.call<float>("half", {3.0f}).value, 1.5f);
    EXPECT_DOUBLE_EQ(s.call<double>("third", {1.5}).value, 0.5);
    EXPECT_FALSE(s.call<bool>("not", {true}).value);
    EXPECT_TRUE(s.call<void>("setNumber", {9}).ok());
    EXPECT_EQ(s.call<std::int32_t>("number").value, 9);
    // A method called for void may return anything.
    EXPECT_TRUE(s.call("label").ok());

    auto self = s.call<Object>("self");
    ASSERT_TRUE(self.ok()) << self.error;
    EXPECT_EQ(self.value.call<std::string>("label").value, "s");
    // For an Object, null is a valid answer and the call succeeds; a null string asked for as text
    // is a failure.
    auto nothing = s.call<Object>("nothing");
    EXPECT_TRUE(nothing.ok());
    EXPECT_TRUE(nothing.value.isNull());
}

TEST_F(JavaInteropTest, AnEnumNameIsReadLikeAnyMethod)
{
    // The object the method is called on is a temporary gone by the next line, so the returned
    // enum value needs a reference of its own. Its name() is inherited from java.lang.Enum, which
    // the method lookup has to reach.
    auto colour = make().call<Object>("colour");
    ASSERT_TRUE(colour.ok()) << colour.error;
    EXPECT_EQ(colour.value.call<std::string>("name").value, "GREEN");
}

TEST_F(JavaInteropTest, ResultsOfAnotherKindAreFailures)
{
    Object s = make();
    struct Case {
        const char* what;
        Result<std::int32_t> result;
    };
    // The calls run in order on one object while the array is built, so each failure must leave
    // the thread fit for the next call. Arguments are matched by exact kind: a 64-bit 3 is not
    // narrowed to suit an int parameter.
    const Case cases[] = {
        {"a string asked for as int", s.call<std::int32_t>("label")},
        {"a char result", s.call<std::int32_t>("letter")},
        {"no such method", s.call<std::int32_t>("missing")},
        {"wrong argument kinds", s.call<std::int32_t>("add", {2, std::int64_t{3}})},
        {"a static method called on an object", s.call<std::int32_t>("units", {std::string("x")})},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(c.result.ok()) << c.what;
    // A std::string has no null state, so null is reported as an error rather than passed off as
    // empty text.
    EXPECT_FALSE(s.call<std::string>("noText").ok()) << "a null string";
    EXPECT_FALSE(Object::callStatic<std::string>(sample, "label").ok()) << "an instance method called statically";
    EXPECT_FALSE(Object().call("label").ok()) << "a call on null";
}

TEST_F(JavaInteropTest, OverloadsArePickedByTheArgumentKind)
{
    Object s = make();
    Object other = make({std::string("other")});
    EXPECT_EQ(s.call<std::string>("describe", {5}).value, "int 5");
    EXPECT_EQ(s.call<std::string>("describe", {std::int64_t{5}}).value, "long 5");
    // A bare literal is a const char*, which C++ would also convert to bool; it has to arrive as a
    // string.
    EXPECT_EQ(s.call<std::string>("describe", {"text"}).value, "string text");
    EXPECT_EQ(s.call<std::string>("describe", {other}).value, "sample other");
}

TEST_F(JavaInteropTest, StaticCallsTakeNullForAReference)
{
    EXPECT_EQ(Object::callStatic<std::string>(sample, "join", {"a", "b"}).value, "ab");
    // A null argument carries no type, yet it must still match the String parameter. Java writes a
    // null reference as "null" when joining text, hence "nullb".
    EXPECT_EQ(Object::callStatic<std::string>(sample, "join", {nullptr, "b"}).value, "nullb");
}

TEST_F(JavaInteropTest, AJavaExceptionBecomesTheErrorAndIsCleared)
{
    Object s = make();
    auto failed = s.call("fail", {"because"});
    EXPECT_EQ(failed.error, "java.lang.IllegalStateException: because");
    // JNI allows hardly any call while an exception is pending, so this one works only if the
    // failed call cleared it.
    EXPECT_EQ(s.call<std::int32_t>("add", {1, 1}).value, 2);
}

TEST_F(JavaInteropTest, TextTravelsAsUtf8)
{
    // Each text is converted twice, to Java and back. NUL and four-byte characters matter most,
    // because JNI's own modified UTF-8 encodes both differently from standard UTF-8. The explicit
    // length 3 keeps the text from ending at its NUL.
    const std::string texts[] = {"plain", "\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC",
                                 "\xF0\x9F\x82\xA1 ace", std::string("a\0b", 3), ""};
    for (const auto& text : texts)
        EXPECT_EQ(Object::callStatic<std::string>(sample, "echo", {text}).value, text);
    // Java sees the characters themselves: one beyond the first plane is two
    // UTF-16 units, NUL is one.
    EXPECT_EQ(Object::callStatic<std::int32_t>(sample, "units", {"\xF0\x9F\x82\xA1"}).value, 2);
    EXPECT_EQ(Object::callStatic<std::int32_t>(sample, "units", {std::string("a\0b", 3)}).value, 3);
}

TEST_F(JavaInteropTest, AnyThreadMayCall)
{
    Result<std::string> joined;
    // The VM does not know a fresh native thread, and the test does not attach it, so the call has
    // to. Joining before the read makes the result visible here.
    std::thread worker([&] { joined = Object::callStatic<std::string>(sample, "join", {"from ", "a thread"}); });
    worker.join();
    EXPECT_EQ(joined.value, "from a thread");
}

// What a proxy's handler received.
struct Received {
    // Guards the fields while handlers write. The tests read them without it, after the Java call
    // that caused the writes has returned.
    std::mutex mutex;
    std::vector<std::string> methods;
    std::vector<std::vector<Value>> args;
    std::thread::id thread;

    Proxy::Handler handler()
    {
        // The handler keeps a pointer to this record, so the record must outlive the proxy; the
        // tests declare it first. One call adds one entry to both lists, so equal indexes belong
        // together, while the thread is just that of the latest call.
        return [this](std::string_view method, const std::vector<Value>& values) {
            std::lock_guard lock(mutex);
            methods.emplace_back(method);
            args.push_back(values);
            thread = std::this_thread::get_id();
        };
    }
};

TEST_F(JavaInteropTest, AProxyReceivesInterfaceCallsOnTheCallingThread)
{
    Received received;
    Proxy listener("interoptest.Listener", received.handler());
    ASSERT_FALSE(listener.object().isNull()) << listener.error();

    ASSERT_TRUE(Object::callStatic(caller, "callNow", {listener.object(), "now"}).ok());
    ASSERT_EQ(received.methods.size(), 1u);
    EXPECT_EQ(received.methods[0], "onEvent");
    ASSERT_EQ(received.args[0].size(), 2u);
    EXPECT_EQ(std::get<std::string>(received.args[0][0]), "now");
    EXPECT_EQ(std::get<std::int32_t>(received.args[0][1]), 1);
    EXPECT_EQ(received.thread, std::this_thread::get_id());

    ASSERT_TRUE(Object::callStatic(caller, "callOnThread", {listener.object(), "later"}).ok());
    // The record still holds the first call, so this one is at index 1.
    ASSERT_EQ(received.methods.size(), 2u);
    EXPECT_EQ(std::get<std::string>(received.args[1][0]), "later");
    EXPECT_NE(received.thread, std::this_thread::get_id());
}

TEST_F(JavaInteropTest, AProxyReceivesArgumentsOfEveryKind)
{
    Received received;
    Proxy listener("interoptest.Listener", received.handler());
    ASSERT_TRUE(Object::callStatic(caller, "callWithThings", {listener.object()}).ok());
    ASSERT_EQ(received.args.size(), 1u);
    const auto& args = received.args[0];
    ASSERT_EQ(args.size(), 5u);
    // The object is used after the Java call that passed it has returned, when JNI local
    // references of that call are no longer valid.
    EXPECT_EQ(std::get<Object>(args[0]).call<std::string>("label").value, "thing");
    EXPECT_EQ(std::get<std::int64_t>(args[1]), std::int64_t{1} << 40);
    EXPECT_TRUE(std::get<bool>(args[2]));
    EXPECT_DOUBLE_EQ(std::get<double>(args[3]), 0.25);
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(args[4]));
}

TEST_F(JavaInteropTest, AProxyAnswersObjectMethodsAndZeroForPrimitives)
{
    Received received;
    Proxy listener("interoptest.Listener", received.handler());
    EXPECT_EQ(Object::callStatic<std::string>(caller, "probe", {listener.object()}).value, "true true true");
    EXPECT_EQ(Object::callStatic<std::int32_t>(caller, "askCount", {listener.object()}).value, 0);
    // The three answers of the probe left no entry, so they were given without the handler. The
    // count call did reach it, and as a handler returns nothing, Java received 0.
    EXPECT_EQ(received.methods, std::vector<std::string>{"count"});
}

TEST_F(JavaInteropTest, CallsAfterTheProxyWentAreDropped)
{
    Received received;
    {
        // The inner scope destroys the proxy while Java still holds the object. The record lives
        // on outside, so a late call would show up in it.
        Proxy listener("interoptest.Listener", received.handler());
        ASSERT_TRUE(Object::callStatic(caller, "keep", {listener.object()}).ok());
    }
    EXPECT_TRUE(Object::callStatic(caller, "callKept").ok());
    EXPECT_TRUE(received.methods.empty());
}

TEST_F(JavaInteropTest, AProxyNeedsAnInterface)
{
    Proxy notAnInterface(sample, [](std::string_view, const std::vector<Value>&) {});
    EXPECT_TRUE(notAnInterface.object().isNull());
    EXPECT_NE(notAnInterface.error().find("not an interface"), std::string::npos) << notAnInterface.error();

    Proxy missing("interoptest.Nowhere", [](std::string_view, const std::vector<Value>&) {});
    EXPECT_TRUE(missing.object().isNull());
    EXPECT_NE(missing.error().find("ClassNotFoundException"), std::string::npos) << missing.error();
}

TEST_F(JavaInteropTest, TheCurrentActivityIsKept)
{
    Object activity = make({std::string("activity")});
    setCurrentActivity(activity);
    EXPECT_EQ(currentActivity().call<std::string>("label").value, "activity");
    // The activity is kept outside the test object, so clearing it also keeps it from reaching
    // later tests.
    setCurrentActivity({});
    EXPECT_TRUE(currentActivity().isNull());
}

TEST_F(JavaInteropTest, OneVmAProcess)
{
    // The fixture has already made sure a VM is running, so a second start must be refused.
    EXPECT_FALSE(startVm({}).ok());
}

} // namespace
} // namespace services::java
