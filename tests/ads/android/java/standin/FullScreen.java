// How the stand-in's full-screen advertisements behave, whatever their kind:
// one load result per load, and after a show either a show failure or
// opened, (rewarded) the reward, and closed.
package standin;

public final class FullScreen {
    // The listener calls of one kind.
    public interface Callbacks {
        void loaded();
        void failedToLoad(String error);
        void showFailed();
        void opened();
        void rewarded();
        void closed();
    }

    private final String kind;
    private final Callbacks callbacks;
    private String adUnit = "";
    private boolean loaded;

    public FullScreen(String kind, Object activity, Callbacks callbacks) {
        StandIn.checkActivity(activity);
        this.kind = kind;
        this.callbacks = callbacks;
        StandIn.record("new " + kind);
    }

    public synchronized void load(String method, String unit, Object activity) {
        StandIn.checkActivity(activity);
        StandIn.record(kind + "." + method + " " + unit);
        adUnit = unit;
        StandIn.later(() -> {
            if (StandIn.failsToLoad(unit)) {
                callbacks.failedToLoad("No fill for " + unit);
            } else {
                synchronized (this) { loaded = true; }
                callbacks.loaded();
            }
        });
    }

    public synchronized void show() {
        StandIn.record(kind + ".show");
        boolean ready = loaded && !StandIn.failsToShow(adUnit);
        loaded = false;
        String unit = adUnit;
        StandIn.later(() -> {
            if (!ready) {
                callbacks.showFailed();
                return;
            }
            callbacks.opened();
            Runnable close = () -> {
                if (!StandIn.withholdsReward(unit))
                    callbacks.rewarded();
                callbacks.closed();
            };
            if (StandIn.holds(unit))
                StandIn.holdOpen(close);
            else
                close.run();
        });
    }

    public synchronized void destroy() {
        StandIn.record(kind + ".destroy");
        loaded = false;
    }
}
