// Calls listeners the way an SDK does: at once, or on a thread of its own.
package interoptest;

public final class Caller {
    private static Listener kept;

    public static void callNow(Listener listener, String name) {
        listener.onEvent(name, 1);
    }

    // Calls on a new Java thread and returns once that call has ended.
    public static void callOnThread(Listener listener, String name) throws InterruptedException {
        Thread thread = new Thread(() -> listener.onEvent(name, 2), "sdk-thread");
        thread.start();
        thread.join();
    }

    public static void callWithThings(Listener listener) {
        listener.onThings(new Sample("thing"), 1L << 40, true, 0.25, null);
    }

    public static int askCount(Listener listener) {
        return listener.count();
    }

    // What java.lang.Object's methods give on the proxy.
    public static String probe(Object proxy) {
        return proxy.equals(proxy) + " " + (proxy.hashCode() == System.identityHashCode(proxy)) + " "
                + proxy.toString().startsWith("NativeInvocationHandler");
    }

    public static void keep(Listener listener) {
        kept = listener;
    }

    public static void callKept() {
        kept.onEvent("late", 4);
    }
}
