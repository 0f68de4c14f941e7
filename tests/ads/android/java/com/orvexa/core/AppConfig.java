// The stand-in SDK's start configuration.
package com.orvexa.core;

import standin.StandIn;

public final class AppConfig {
    private final String appId;

    private AppConfig(String appId) {
        this.appId = appId;
    }

    public String appId() { return appId; }

    public static final class Builder {
        private String appId = "";

        public Builder(Object activity) {
            StandIn.checkActivity(activity);
        }

        public Builder withAppId(String id) {
            appId = id;
            return this;
        }

        public AppConfig build() { return new AppConfig(appId); }
    }
}
