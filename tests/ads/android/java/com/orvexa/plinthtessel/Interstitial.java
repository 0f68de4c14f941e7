package com.orvexa.plinthtessel;

import standin.FullScreen;

public final class Interstitial {
    private final FullScreen ad;

    public Interstitial(Object activity, TesselInterstitialAdListener listener) {
        ad = new FullScreen("Interstitial", activity, new FullScreen.Callbacks() {
                public void loaded() { listener.onAdLoaded(); }
                public void failedToLoad(String error) { listener.onAdFailedToLoad(error); }
                public void showFailed() { listener.onAdShowFailed(); }
                public void opened() { listener.onAdOpened(); }
                public void rewarded() {}
                public void closed() { listener.onAdClosed(); }
            });
    }

    public void loadAd(String adUnit, Object activity) { ad.load("loadAd", adUnit, activity); }
    public void show() { ad.show(); }
    public void destroy() { ad.destroy(); }
}
