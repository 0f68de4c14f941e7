package com.orvexa.plinthtessel;

import standin.FullScreen;

public final class AppOpen {
    private final FullScreen ad;

    public AppOpen(Object activity, TesselAppOpenAdListener listener) {
        ad = new FullScreen("AppOpen", activity, new FullScreen.Callbacks() {
                public void loaded() { listener.onAdLoaded(); }
                public void failedToLoad(String error) { listener.onAdFailedToLoad(error); }
                public void showFailed() { listener.onAdShowFailed(); }
                public void opened() { listener.onAdOpened(); }
                public void rewarded() {}
                public void closed() { listener.onAdClosed(); }
            });
    }

    public void loadAppOpen(String adUnit, Object activity) { ad.load("loadAppOpen", adUnit, activity); }
    public void show() { ad.show(); }
    public void destroy() { ad.destroy(); }
}
