// The stand-in SDK's start: an app id starting with "offline" cannot reach
// the network, an empty one is refused.
package com.orvexa.core;

import com.orvexa.core.interfaces.OrvexaAdsEventsListener;
import standin.StandIn;

public final class OrvexaAds {
    private OrvexaAds() {}

    public static void initWith(AppConfig config, OrvexaAdsEventsListener listener) {
        String appId = config.appId();
        StandIn.record("OrvexaAds.initWith " + appId);
        StandIn.later(() -> {
            if (appId == null || appId.isEmpty())
                listener.onInitFailed(InitError.INVALID_APP_ID);
            else if (appId.startsWith("offline"))
                listener.onInitFailed(InitError.NETWORK_UNREACHABLE);
            else
                listener.onInitSuccess();
        });
    }
}
