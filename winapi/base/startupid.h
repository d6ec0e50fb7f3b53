// When the user asked for this start, as a launcher's startup notification tells it: the
// display's time of the click or key that started the program, which the window system passes
// on to what the start asks of a window manager or of a copy already running.
#pragma once

#include <cstdint>

namespace winapi {

/// The X server time at the end of DESKTOP_STARTUP_ID ("..._TIME" and the time in decimal); 0
/// when the variable is not set or does not end in a time.
uint32_t startupNotificationTime();

}  // namespace winapi
