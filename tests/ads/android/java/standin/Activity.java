// What the tests hand the interop as the running application's activity.
package standin;

public final class Activity {}
