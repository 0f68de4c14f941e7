package interoptest;

public enum Colour { RED, GREEN }
