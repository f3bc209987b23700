#pragma once
// Line speed on an open terminal. Kept apart because the kernel's termios2
// header cannot be included together with <termios.h>.

#include <cstdint>

// Sets input and output speed to any rate (BOTHER); false with errno set.
bool SetArbitraryRate(int fd, std::uint32_t rate);
