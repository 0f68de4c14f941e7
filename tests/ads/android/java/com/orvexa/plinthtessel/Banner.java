// The stand-in SDK's banner; the tests refresh and open the live ones
// through StandIn.
package com.orvexa.plinthtessel;

import standin.StandIn;

public final class Banner implements StandIn.Banners {
    private final TesselBannerAdListener listener;
    private String adUnit;

    public Banner(Object activity, TesselBannerAdListener listener) {
        StandIn.checkActivity(activity);
        this.listener = listener;
        StandIn.record("new Banner");
    }

    public void create(String unit, int size, int position) {
        StandIn.record("Banner.create " + unit + " " + size + " " + position);
        adUnit = unit;
    }

    public void create(String unit, int size) {
        StandIn.record("Banner.create " + unit + " " + size);
        adUnit = unit;
    }

    public void loadAd() {
        if (adUnit == null)
            throw new IllegalStateException("loadAd before create");
        StandIn.record("Banner.loadAd");
        String unit = adUnit;
        StandIn.addBanner(this);
        StandIn.later(() -> {
            if (StandIn.failsToLoad(unit))
                listener.onAdFailedToLoad("No fill for " + unit);
            else
                listener.onAdLoaded();
        });
    }

    public void show() { StandIn.record("Banner.show"); }
    public void hide() { StandIn.record("Banner.hide"); }

    public void destroy() {
        StandIn.record("Banner.destroy");
        StandIn.removeBanner(this);
    }

    public void refresh() { listener.onRefresh(); }
    public void open() { listener.onAdOpened(); }
}
