// A class with constructors and methods of every kind the interop calls.
package interoptest;

public class Sample {
    private final String label;
    private int number;

    public Sample() {
        this("none", 0);
    }

    public Sample(String label) {
        this(label, 0);
    }

    public Sample(String label, int number) {
        this.label = label;
        this.number = number;
    }

    public String label() { return label; }
    public int number() { return number; }
    public void setNumber(int value) { number = value; }

    public int add(int a, int b) { return a + b; }
    public long twice(long value) { return value * 2; }
    public float half(float value) { return value / 2; }
    public double third(double value) { return value / 3; }
    public boolean not(boolean value) { return !value; }
    public char letter() { return 'x'; }

    // Overloads told apart by the argument's kind.
    public String describe(int value) { return "int " + value; }
    public String describe(long value) { return "long " + value; }
    public String describe(String value) { return "string " + value; }
    public String describe(Sample value) { return "sample " + (value == null ? "null" : value.label); }

    public Sample self() { return this; }
    public Sample nothing() { return null; }
    public String noText() { return null; }
    public Colour colour() { return Colour.GREEN; }

    public void fail(String why) { throw new IllegalStateException(why); }

    public static String join(String a, String b) { return a + b; }
    // The text's length in UTF-16 units, to see what reached Java.
    public static int units(String text) { return text.length(); }
    public static String echo(String text) { return text; }
}
