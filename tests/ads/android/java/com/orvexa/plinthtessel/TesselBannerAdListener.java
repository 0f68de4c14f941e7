package com.orvexa.plinthtessel;

public interface TesselBannerAdListener {
    void onAdLoaded();
    void onAdFailedToLoad(String error);
    void onAdOpened();
    void onRefresh();
}
