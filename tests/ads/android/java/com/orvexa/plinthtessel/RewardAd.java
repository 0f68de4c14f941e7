package com.orvexa.plinthtessel;

import standin.FullScreen;

public final class RewardAd {
    private final FullScreen ad;

    public RewardAd(Object activity, TesselRewardAdListener listener) {
        ad = new FullScreen("RewardAd", activity, new FullScreen.Callbacks() {
                public void loaded() { listener.onAdLoaded(); }
                public void failedToLoad(String error) { listener.onAdFailedToLoad(error); }
                public void showFailed() { listener.onAdShowFailed(); }
                public void opened() { listener.onAdOpened(); }
                public void rewarded() { listener.onReward(); }
                public void closed() { listener.onAdClosed(); }
            });
    }

    public void loadAd(String adUnit, Object activity) { ad.load("loadAd", adUnit, activity); }
    public void show() { ad.show(); }
    public void destroy() { ad.destroy(); }
}
