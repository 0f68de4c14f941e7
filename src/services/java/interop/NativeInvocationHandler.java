// The Java half of an engine-side proxy: an invocation handler that hands
// every call of the implemented interface to the native object registered
// under `peer`. The methods of java.lang.Object are answered here, so a
// proxy can sit in Java collections without calling into native code.
package interop;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

public final class NativeInvocationHandler implements InvocationHandler {
    private final long peer;

    private NativeInvocationHandler(long peer) {
        this.peer = peer;
    }

    // A new object implementing `listener` whose calls reach native `peer`.
    public static Object create(long peer, Class<?> listener) {
        return Proxy.newProxyInstance(listener.getClassLoader(), new Class<?>[] {listener},
                new NativeInvocationHandler(peer));
    }

    @Override
    public Object invoke(Object proxy, Method method, Object[] args) {
        if (method.getDeclaringClass() == Object.class) {
            switch (method.getName()) {
                case "equals": return proxy == args[0];
                case "hashCode": return System.identityHashCode(proxy);
                default: return "NativeInvocationHandler proxy " + peer;
            }
        }
        Object result = call(peer, method.getName(), args == null ? new Object[0] : args);
        // Native code answers null; a primitive result must not be.
        return result == null ? zeroOf(method.getReturnType()) : result;
    }

    private static Object zeroOf(Class<?> type) {
        if (type == boolean.class) return false;
        if (type == int.class) return 0;
        if (type == long.class) return 0L;
        if (type == float.class) return 0f;
        if (type == double.class) return 0d;
        if (type == short.class) return (short) 0;
        if (type == byte.class) return (byte) 0;
        if (type == char.class) return (char) 0;
        return null;
    }

    private static native Object call(long peer, String method, Object[] args);
}
