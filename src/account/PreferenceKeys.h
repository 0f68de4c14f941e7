// Keys of the device's stored preferences (integer values) that the profile
// flows use.
#pragma once

namespace Callbreak {

// Kind of the last sign-in to repeat at start: 0 guest, 1 account provider.
inline constexpr const char* LoginTypeKey = "LoginType";
// 1 when sound is off; absent counts as 0 (sound on).
inline constexpr const char* IsMuteKey = "isMute";

} // namespace Callbreak
