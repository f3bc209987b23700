/*
 * Implements the serial line interface over a POSIX terminal descriptor. Open takes an existing
 * device, checks that it is a terminal and holds an exclusive flock until Close. Configure sets
 * raw 8N1, the speed and the timeouts; before a successful Configure, Write and Read use the
 * defaults of TSerialLineSettings. Write and Read wait with poll on the non-blocking descriptor.
 * Both mark the line as gone when poll reports hang-up or when an errno means the device vanished.
 */
#include "platform/serial/SerialLine.h"
#include "platform/serial/TermiosRate.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads errno when called, so it must run before any other call that could change errno.
std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Maps rates that have a B constant; 0 means none, so Configure then sets the exact rate through
// SetArbitraryRate. For example, 250000 returns 0.
speed_t StandardSpeed(std::uint32_t rate) {
    switch (rate) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 500000:
        return B500000;
    case 576000:
        return B576000;
    case 921600:
        return B921600;
    case 1000000:
        return B1000000;
    default:
        return 0;
    }
}

// Never creates or truncates anything: the path names an existing device.
int OpenDevice(const std::string& path) {
    // O_NONBLOCK keeps open, read and write from blocking, and O_NOCTTY stops the device becoming
    // the controlling terminal.
    return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

class TTermiosSerialLine : public TSerialLine {
public:
    // Closing here releases the descriptor and its lock with the object.
    ~TTermiosSerialLine() override { Close(); }

    std::vector<std::string> ListPorts() override { return SerialPortCandidates(); }

    TPortProbe Probe(const std::string& path) override {
        const int fd = OpenDevice(path);
        // EBUSY and EACCES both count as Busy; any other open failure, such as a missing path,
        // counts as Absent.
        if (fd < 0) return (errno == EBUSY || errno == EACCES) ? TPortProbe::Busy : TPortProbe::Absent;
        TPortProbe result = TPortProbe::Available;
        // The lock is only tested and is released by the close below, so Available means the lock
        // was free at that moment.
        if (!isatty(fd))
            result = TPortProbe::Absent;
        else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            result = TPortProbe::Busy;
        ::close(fd);
        return result;
    }

    bool Open(const std::string& path, std::string& error) override {
        // Closes first so a reopen never keeps the previous descriptor or its lock.
        Close();
        const int fd = OpenDevice(path);
        if (fd < 0) {
            error = ErrnoText("open");
            return false;
        }
        if (!isatty(fd)) {
            ::close(fd);
            error = "open: not a serial device";
            return false;
        }
        // flock is advisory and keeps out only programs that also take it; EWOULDBLOCK means one
        // of them holds it.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error = errno == EWOULDBLOCK ? std::string("open: port is in use by another program")
                                         : ErrnoText("flock");
            ::close(fd);
            return false;
        }
        ioctl(fd, TIOCEXCL); // advisory for others; a failure does not stop us
        fFd = fd;
        // A successful open clears Gone, as the interface promises.
        fGone = false;
        return true;
    }

    bool Configure(const TSerialLineSettings& settings, std::string& error) override {
        if (fFd < 0) {
            error = "port is not open";
            return false;
        }
        termios tio{};
        if (tcgetattr(fFd, &tio) != 0) {
            error = ErrnoText("tcgetattr");
            return false;
        }
        // cfmakeraw turns off line editing, echo and translation. The flags after it force 8 data
        // bits, 1 stop bit, no parity and no hardware flow control. CLOCAL ignores modem status,
        // and clearing HUPCL keeps close from dropping the modem lines.
        cfmakeraw(&tio);
        tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE | HUPCL);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        // VMIN and VTIME are 0 because Read does its waiting with poll, so read itself returns at
        // once.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        const speed_t standard = StandardSpeed(settings.BaudRate);
        // A rate without a B constant first gets B38400 as a valid placeholder. After tcsetattr
        // succeeds, SetArbitraryRate replaces it with the real rate.
        cfsetispeed(&tio, standard ? standard : B38400);
        cfsetospeed(&tio, standard ? standard : B38400);
        if (tcsetattr(fFd, TCSANOW, &tio) != 0) {
            error = ErrnoText("tcsetattr");
            return false;
        }
        if (!standard && !SetArbitraryRate(fFd, settings.BaudRate)) {
            error = ErrnoText("set rate");
            return false;
        }
        // Raise DTR and RTS; pseudo-terminals have no modem lines.
        int lines = TIOCM_DTR | TIOCM_RTS;
        ioctl(fFd, TIOCMBIS, &lines);
        // Settings are stored only on success, so a failed Configure leaves Read and Write on the
        // previous timeouts.
        fSettings = settings;
        return true;
    }

    bool IsOpen() const override { return fFd >= 0; }
    bool Gone() const override { return fGone; }

    // fFd is reset even when close fails, so the descriptor is never closed twice; fGone keeps its
    // value.
    bool Close() override {
        if (fFd < 0) return true;
        const int rc = ::close(fFd); // also releases the lock
        fFd = -1;
        return rc == 0;
    }

    long Write(const std::uint8_t* data, std::size_t size, std::string& error) override {
        if (fFd < 0) {
            error = "port is not open";
            return -1;
        }
        using clock = std::chrono::steady_clock;
        // One deadline covers the whole buffer, so WriteTimeoutMs bounds the total time rather
        // than each chunk.
        const auto deadline = clock::now() + std::chrono::milliseconds(fSettings.WriteTimeoutMs);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fFd, data + done, size - done);
            if (n > 0) {
                done += std::size_t(n);
                continue;
            }
            // EAGAIN and EINTR lead to a wait and another try. Other errors end the write,
            // returning any partial count in preference to -1 so the caller learns what went out.
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                NoteErrno();
                error = ErrnoText("write");
                return done > 0 ? long(done) : -1;
            }
            // Once the deadline has passed, left is 0 or less, and the bytes written so far are
            // returned with no error, possibly fewer than size.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            if (left <= 0) break;
            pollfd p{fFd, POLLOUT, 0};
            // An EINTR from poll just repeats the loop with a freshly computed remaining time.
            if (poll(&p, 1, int(left)) < 0 && errno != EINTR) {
                error = ErrnoText("poll");
                return -1;
            }
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                fGone = true;
                error = "write: device disconnected";
                return done > 0 ? long(done) : -1;
            }
        }
        return long(done);
    }

    // The first poll waits up to ReadTimeoutMs, and after bytes arrive each wait uses
    // ReadIntervalMs. A read therefore ends when the buffer fills or the line stays quiet that
    // long. With timeout 4 and interval 2, bytes arriving at 3 ms are collected until 2 ms pass
    // with nothing new.
    long Read(std::uint8_t* buffer, std::size_t capacity, std::string& error) override {
        if (fFd < 0) {
            error = "port is not open";
            return -1;
        }
        std::size_t got = 0;
        int wait = int(fSettings.ReadTimeoutMs);
        while (got < capacity) {
            pollfd p{fFd, POLLIN, 0};
            const int rc = poll(&p, 1, wait);
            if (rc < 0) {
                if (errno == EINTR) continue;
                error = ErrnoText("poll");
                return got > 0 ? long(got) : -1;
            }
            // A timeout returns what was gathered, which may be 0.
            if (rc == 0) break;
            // Hang-up with input still readable is read first; only hang-up without POLLIN marks
            // the line gone here.
            if (!(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
                fGone = true;
                if (got > 0) break;
                error = "read: device disconnected";
                return -1;
            }
            const ssize_t n = ::read(fFd, buffer + got, capacity - got);
            if (n > 0) {
                got += std::size_t(n);
                wait = int(fSettings.ReadIntervalMs);
                continue;
            }
            // A zero-byte read after poll reported input is taken as end of file and marks the
            // line gone, while error codes go through NoteErrno.
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n == 0)
                fGone = true;
            else
                NoteErrno();
            // Bytes already read are returned without reporting the error.
            if (got > 0) break;
            error = n == 0 ? std::string("read: device disconnected") : ErrnoText("read");
            return -1;
        }
        return long(got);
    }

private:
    // Only these errno values mean the device is gone; others leave Gone unchanged.
    void NoteErrno() {
        if (errno == EIO || errno == ENXIO || errno == ENODEV || errno == EBADF) fGone = true;
    }

    int fFd = -1;
    bool fGone = false;
    TSerialLineSettings fSettings;
};

} // namespace

std::unique_ptr<TSerialLine> MakeTermiosSerialLine() {
    return std::make_unique<TTermiosSerialLine>();
}
