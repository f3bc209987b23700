/*
 * Sets a custom terminal speed through the termios2 ioctls, which take any integer rate rather
 * than only B constants.
 */
#include "platform/serial/TermiosRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetArbitraryRate(int fd, std::uint32_t rate) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return false;
    // The speed field is cleared and BOTHER set for output, then likewise for input above IBSHIFT.
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_cflag &= ~(CBAUD << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ispeed = rate;
    tio.c_ospeed = rate;
    return ioctl(fd, TCSETS2, &tio) == 0;
}
