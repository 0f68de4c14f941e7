package com.orvexa.core;

public enum InitError { INVALID_APP_ID, NETWORK_UNREACHABLE }
