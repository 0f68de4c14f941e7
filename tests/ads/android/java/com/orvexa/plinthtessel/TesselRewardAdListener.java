package com.orvexa.plinthtessel;

public interface TesselRewardAdListener {
    void onAdLoaded();
    void onAdFailedToLoad(String error);
    void onAdShowFailed();
    void onAdClosed();
    void onAdOpened();
    void onReward();
}
