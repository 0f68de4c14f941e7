// An interface an engine-side proxy implements.
package interoptest;

public interface Listener {
    void onEvent(String name, int count);
    void onThings(Sample sample, long big, boolean flag, double ratio, Object nothing);
    int count();
}
