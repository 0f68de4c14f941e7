package com.orvexa.plinthtessel;

public interface TesselAppOpenAdListener {
    void onAdLoaded();
    void onAdFailedToLoad(String error);
    void onAdShowFailed();
    void onAdClosed();
    void onAdOpened();
}
