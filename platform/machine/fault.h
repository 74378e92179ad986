// How the PC stops a program that did something the hardware would not survive (a general
// protection fault, a halt that can never wake): one line on stderr, the terminal restored,
// and the process ends at once with its own status.
#pragma once

#include <string_view>

namespace pc {

// The exit status of a program stopped by the PC (the processor's fault vector 13).
inline constexpr int kMachineFaultStatus = 13;

[[noreturn]] void stopOnFault(std::string_view message);

}  // namespace pc
