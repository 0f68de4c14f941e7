// The stand-in advertising SDK's machinery: the SDK's own thread, on which
// every callback comes, the journal of what the bridge asked of the SDK,
// and the behaviour each ad unit asks for:
//   an ad unit containing "nofill"   fails to load ("No fill for <unit>");
//                         "showfail" fails to show;
//                         "noreward" closes without the reward;
//                         "hold"     stays on screen until closeShowing().
// Anything else loads, opens, earns its reward (rewarded) and closes.
package standin;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

public final class StandIn {
    private static final ExecutorService sdkThread = Executors.newSingleThreadExecutor(task -> {
        Thread thread = new Thread(task, "orvexa-sdk");
        thread.setDaemon(true);
        return thread;
    });
    private static final List<String> journal = new ArrayList<>();
    private static final List<Runnable> closers = new ArrayList<>();
    private static final List<Banners> banners = new ArrayList<>();

    // A banner's listener side, for refresh and open.
    public interface Banners {
        void refresh();
        void open();
    }

    private StandIn() {}

    public static synchronized void record(String call) {
        journal.add(call);
    }

    // What the bridge asked since the last take, a call a line.
    public static synchronized String takeJournal() {
        String text = String.join("\n", journal);
        journal.clear();
        return text;
    }

    public static void later(Runnable callback) {
        sdkThread.execute(callback);
    }

    // Returns once every callback queued so far has run on the SDK's thread.
    public static void settle() throws Exception {
        sdkThread.submit(() -> {}).get();
    }

    public static boolean failsToLoad(String adUnit) { return adUnit.contains("nofill"); }
    public static boolean failsToShow(String adUnit) { return adUnit.contains("showfail"); }
    public static boolean withholdsReward(String adUnit) { return adUnit.contains("noreward"); }
    public static boolean holds(String adUnit) { return adUnit.contains("hold"); }

    public static void checkActivity(Object activity) {
        if (!(activity instanceof Activity))
            throw new IllegalArgumentException("not the activity: " + activity);
    }

    // Closes (on the SDK's thread) every advertisement held on screen.
    public static synchronized void closeShowing() {
        for (Runnable close : closers)
            later(close);
        closers.clear();
    }

    static synchronized void holdOpen(Runnable close) {
        closers.add(close);
    }

    public static synchronized void addBanner(Banners banner) { banners.add(banner); }
    public static synchronized void removeBanner(Banners banner) { banners.remove(banner); }

    public static synchronized void refreshBanners() {
        for (Banners banner : banners)
            later(banner::refresh);
    }

    public static synchronized void openBanners() {
        for (Banners banner : banners)
            later(banner::open);
    }
}
