package com.orvexa.core.interfaces;

import com.orvexa.core.InitError;

public interface OrvexaAdsEventsListener {
    void onInitSuccess();
    void onInitFailed(InitError error);
}
