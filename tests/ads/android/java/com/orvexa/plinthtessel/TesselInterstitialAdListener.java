package com.orvexa.plinthtessel;

public interface TesselInterstitialAdListener {
    void onAdLoaded();
    void onAdFailedToLoad(String error);
    void onAdShowFailed();
    void onAdClosed();
    void onAdOpened();
}
