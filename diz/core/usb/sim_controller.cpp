/*
 * Stands in for a real controller behind TUsbBackend, with a virtual clock and state held in
 * memory. Each transfer and query first calls advanceTo, which moves a direct move or a running
 * stored job forward to the current clock. Packets on the direct pipe are decoded by opcode into
 * that state. Data on the stream pipe goes wherever the last direct command armed it: a storage
 * block, a wide page write, a storage session or a pending page. Status reads are built from the
 * current state, the switches in Faults change these paths, and a temporary folder fakes the block
 * devices and mount table that the drive finder reads.
 */
#include "diz/core/usb/sim_controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "diz/core/hardware.h"
#include "diz/core/usb/controller_protocol.h"

namespace diz {
namespace {

namespace fs = std::filesystem;

int64_t realMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string makeTempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp needs a writable template whose last six characters are XXXXXX; TMPDIR is used when
    // it is set and not empty.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/diz-usb-sim-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // On failure the root stays empty, so no fake drive is created and the destructor removes
    // nothing.
    if (!mkdtemp(buf.data())) return {};
    return buf.data();
}

void writeText(const fs::path& p, const std::string& text) {
    // Parent folders are created first, so any nested path can be written.
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// The storage block size in bytes, used for storage blocks, job headers and default reads.
constexpr int kBlock = 512;

} // namespace

TSimFaults ParseSimFaults(const std::string& text) {
    TSimFaults f;
    std::istringstream in(text);
    std::string w;
    // Words are comma-separated and must match exactly; "estop, unplug" sets EStop but not
    // Unplugged, because of the blank before "unplug", and unknown words are ignored.
    while (std::getline(in, w, ',')) {
        if (w == "short-transfer") f.ShortTransfer = true;
        if (w == "unplug") f.Unplugged = true;
        if (w == "stale-ack") f.StaleAck = true;
        if (w == "estop") f.EStop = true;
        if (w == "storage-absent") f.StorageAbsent = true;
        if (w == "endless-move") f.EndlessMove = true;
        if (w == "no-descriptors") f.NoDescriptors = true;
    }
    return f;
}

TSimController::TSimController() {
    // The start point for NowMs when it follows real time.
    fRealStart = realMs();
    fRoot = makeTempRoot();
    if (!fRoot.empty()) {
        // A removable drive as the finder sees one: a block device with its
        // model text, one partition, and a mount of it on drive/.
        const fs::path root(fRoot);
        writeText(root / "sys/block/sdz/removable", "1\n");
        writeText(root / "sys/block/sdz/device/model", "DIZ Files       \n");
        fs::create_directories(root / "sys/block/sdz/sdz1");
        fs::create_directories(root / "drive");
    }
    // Switches given in DIZ_USB_SIM_FAULTS replace the defaults of Faults.
    if (const char* f = std::getenv("DIZ_USB_SIM_FAULTS")) Faults = ParseSimFaults(f);
}

TSimController::~TSimController() {
    std::error_code ec;
    // Removes the whole temporary tree, including any job files written under drive/.
    if (!fRoot.empty()) fs::remove_all(fRoot, ec);
}

TDriveRoots TSimController::DriveRoots() const {
    TDriveRoots r;
    r.SysBlock = fRoot + "/sys/block";
    r.MountInfo = fRoot + "/mountinfo";
    // The drive is mounted only while the storage is there.
    std::ofstream out(r.MountInfo, std::ios::trunc);
    // The mount table is rewritten on each call, so it follows StorageAbsent as it is at that
    // moment; the root line keys "sda1", which matches no fake device.
    out << "22 1 8:0 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    // The sdz1 line maps the fake partition to drive/, which is how ListDrives gives the sdz drive
    // a mount point.
    if (!Faults.StorageAbsent)
        out << "40 22 8:17 / " << fRoot << "/drive rw,nosuid,nodev shared:9 - vfat /dev/sdz1 rw\n";
    return r;
}

int64_t TSimController::NowMs() {
    // Without FollowRealTime the clock moves only through Sleep and Advance, so a test controls
    // every millisecond of it.
    return (FollowRealTime ? realMs() - fRealStart : 0) + fOffset;
}

void TSimController::Sleep(int ms) {
    // Sleep never blocks; it only adds to the virtual offset and then catches the state up to the
    // new time.
    if (ms > 0) fOffset += ms;
    advanceTo(NowMs());
}

void TSimController::Advance(int ms) {
    Sleep(ms);
}

bool TSimController::Open(int kind) {
    // An Unplugged switch or a kind that is not a controller kind refuses the open, and no state
    // changes.
    if (Faults.Unplugged || !IsControllerKind(kind)) return false;
    fKind = kind;
    // Kind 2 uses big-endian multi-byte fields in getBytes and putBytes; the other kinds use
    // little-endian ones.
    fBig = kind == 2;
    fOpen = true;
    fMode = stPOSITION;
    fLoader = false;
    fRequestedMode = -1;
    return true;
}

void TSimController::Close() {
    fOpen = false;
}

int TSimController::transferLength(int length) const {
    // With ShortTransfer set, every transfer of one or more bytes moves one byte fewer.
    return Faults.ShortTransfer && length > 0 ? length - 1 : length;
}

uint32_t TSimController::getBytes(const uint8_t* p, int width) const {
    uint32_t v = 0;
    for (int k = 0; k < width; ++k) {
        const int shift = fBig ? 8 * (width - 1 - k) : 8 * k;
        v |= uint32_t(p[k]) << shift;
    }
    return v;
}

void TSimController::putBytes(std::vector<uint8_t>& out, size_t at, uint32_t v, int width) const {
    for (int k = 0; k < width; ++k) {
        const int shift = fBig ? 8 * (width - 1 - k) : 8 * k;
        out.at(at + static_cast<size_t>(k)) = static_cast<uint8_t>(v >> shift);
    }
}

int TSimController::BulkWrite(uint8_t endpoint, const uint8_t* data, int length, unsigned) {
    // An unopened or unplugged simulator fails both directions with -1.
    if (!fOpen || Faults.Unplugged) return -1;
    const int n = transferLength(length);
    if (n < length) return n; // the controller took nothing of a cut packet
    // The clock is caught up before decoding, so a command acts on the current positions and job
    // state.
    advanceTo(NowMs());
    // The stream pipe depends on the kind; any other endpoint is accepted but ignored.
    if (endpoint == kDirectPipe)
        direct(data, length);
    else if (endpoint == StreamPipeOf(fKind))
        streamData(data, length);
    return n;
}

int TSimController::BulkRead(uint8_t endpoint, uint8_t* data, int length, unsigned) {
    if (!fOpen || Faults.Unplugged) return -1;
    // A read also advances time, so polling the status shows motion going on.
    advanceTo(NowMs());
    std::vector<uint8_t> reply;
    if (endpoint == StatusPipeOf(fKind)) {
        // Kind 6 answers only after a status request, and only once, because the request is
        // cleared right after the reply is built.
        if (fKind == 6) {
            if (fRequestedMode < 0) return 0; // nothing asked: the read times out
            reply = statusReply(fRequestedMode);
            fRequestedMode = -1;
        } else {
            reply = statusReply(fMode);
        }
    } else if (endpoint == kDataReadPipe) {
        // Data reads come from the queue that commands 130 and 250 fill; an empty queue reads as a
        // timeout.
        if (fDataReads.empty()) return 0;
        reply = std::move(fDataReads.front());
        fDataReads.pop_front();
    } else {
        return 0;
    }
    // The reply is cut or zero-padded to the requested length before it is copied.
    reply.resize(static_cast<size_t>(std::max(length, 0)), 0);
    const int n = transferLength(length);
    std::copy_n(reply.begin(), n, data);
    return n;
}

int TSimController::GetStringDescriptor(uint8_t index, uint16_t, uint8_t* buffer, int size) {
    // With NoDescriptors set, every descriptor read fails, and only indexes 3 and 9 are answered.
    if (!fOpen || Faults.Unplugged || Faults.NoDescriptors) return -1;
    std::string text;
    if (index == 3)
        text = std::to_string(SerialNumber);
    else if (index == 9)
        text = Description;
    else
        return -1;
    // Standard USB string-descriptor layout: a length byte, type 3, then UTF-16LE characters whose
    // high bytes are 0 here; "AB" with room for it gives 6, 3, 'A', 0, 'B', 0.
    const int len = std::min<int>(size, 2 + 2 * static_cast<int>(text.size()));
    if (len < 2) return -1;
    buffer[0] = static_cast<uint8_t>(len);
    buffer[1] = 3;
    for (int i = 2; i + 1 < len; i += 2) {
        buffer[i] = static_cast<uint8_t>(text[static_cast<size_t>(i / 2 - 1)]);
        buffer[i + 1] = 0;
    }
    return len;
}

uint16_t TSimController::flags() const {
    uint16_t f = 0;
    // Builds the flag word bit by bit from the simulator's state and switches.
    if (Faults.StorageAbsent) f |= 1u << 1;
    if (Faults.EStop || fEStopLatched) f |= 1u << 3;
    if (fPaused) f |= 1u << 5;
    // Bit 7 marks a move outside a job; bit 8 marks any motion, a running job or a dwell that has
    // not ended.
    if (fMove.active && !fJob) f |= 1u << 7;
    if (fMove.active || fJob || fDwellUntil > fClock) f |= 1u << 8;
    if (fScanning) f |= 1u << 9;
    if (fPaused && fJob) f |= 1u << 11;
    return f;
}

std::vector<uint8_t> TSimController::statusReply(int mode) {
    std::vector<uint8_t> r(64, 0);
    // Positions are rounded to whole steps and sent as 32-bit two's-complement values.
    const auto pos = [&](int i) {
        return static_cast<uint32_t>(static_cast<int32_t>(std::lround(fPos[static_cast<size_t>(i)])));
    };
    // Non-kind-6 replies carry only the low 16 bits of this clock; kind 6 replies carry all 32.
    const uint32_t now = static_cast<uint32_t>(fClock);
    if (fKind != 6) {
        // The other kinds use one fixed layout; a loader reply replaces it while the loader is
        // entered or loader mode is selected.
        if (fLoader || mode == stLOADER) {
            size_t at = 0;
            // Kind 2 puts the serial number first, so the remaining loader fields start 4 bytes
            // later and the ack lands at byte 30 instead of 26.
            if (fKind == 2) putBytes(r, at, SerialNumber, 4), at += 4;
            putBytes(r, at, 20240115, 4);
            putBytes(r, at + 4, 1000u + static_cast<uint32_t>(fKind), 4);
            r[at + 8 + 16 + 2] = static_cast<uint8_t>(fAck);
            r[55] = stLOADER;
            return r;
        }
        // Bytes 0 to 11 hold the executing line, the sequence number and the job's current storage
        // block, which is fJobAt / 512.
        putBytes(r, 0, static_cast<uint32_t>(fExecuting), 4);
        putBytes(r, 4, fSeq, 4);
        putBytes(r, 8, static_cast<uint32_t>(fJobAt / kBlock), 4);
        for (int i = 0; i < 7; ++i)
            putBytes(r, 12 + 4 * static_cast<size_t>(i), pos(i), 4);
        putBytes(r, 40, now & 0xFFFF, 2);
        putBytes(r, 44, flags(), 2);
        putBytes(r, 46, 310, 2);
        r[54] = static_cast<uint8_t>(fAck);
        r[55] = static_cast<uint8_t>(mode);
        r[56] = fJob ? 1 : 0;
        r[59] = static_cast<uint8_t>(fUserFlag);
        return r;
    }
    // A kind 6 reply starts with its mode in 2 bytes, and the layout of the rest depends on that
    // mode; unknown modes send only this field.
    putBytes(r, 0, static_cast<uint32_t>(mode), 2);
    switch (mode) {
    case stPOSITION:
    case stPROBE:
        putBytes(r, 2, fAck, 2);
        putBytes(r, 8, static_cast<uint32_t>(fExecuting), 4);
        putBytes(r, 12, fSeq, 4);
        putBytes(r, 16, static_cast<uint32_t>(fJobAt / kBlock), 4);
        for (int i = 0; i < 6; ++i)
            putBytes(r, 20 + 4 * static_cast<size_t>(i), pos(i), 4);
        putBytes(r, 44, now, 4);
        putBytes(r, 52, flags(), 4);
        break;
    case stLOADER:
        putBytes(r, 0, 20240115, 4);
        putBytes(r, 4, 1006, 4);
        r[26] = static_cast<uint8_t>(fAck);
        break;
    case stDATA:
        putBytes(r, 4, now, 4);
        putBytes(r, 8, fSeq, 4);
        for (int i = 0; i < 12; ++i)
            putBytes(r, 16 + 4 * static_cast<size_t>(i), fDataWords[static_cast<size_t>(i)], 4);
        break;
    case stINFO:
        putBytes(r, 2, fAck, 2);
        putBytes(r, 4, now, 4);
        putBytes(r, 8, flags(), 4);
        putBytes(r, 12, 610, 4);
        putBytes(r, 16, 1006, 4);
        putBytes(r, 28, fJob ? 1 : 0, 4);
        r[33] = static_cast<uint8_t>(fUserFlag);
        break;
    default:
        break;
    }
    return r;
}

void TSimController::startMove(const std::array<double, 9>& to, int32_t speed, bool) {
    double longest = 0;
    for (size_t i = 0; i < 9; ++i)
        longest = std::max(longest, std::fabs(to[i] - fPos[i]));
    // All axes share one duration, so they start and stop together along a straight line.
    fMove.active = true;
    fMove.from = fPos;
    fMove.to = to;
    fMove.start = fClock;
    fMove.endless = Faults.EndlessMove;
    // A speed of 0 or less is treated as 1 step per second.
    const double sps = speed > 0 ? speed : 1;
    // The duration is the longest axis distance over the speed, in milliseconds rounded up; 2,500
    // steps at 1,000 steps/s give 2,500 ms.
    fMove.duration = static_cast<int64_t>(std::ceil(longest / sps * 1000.0));
}

void TSimController::finishMove(int64_t now) {
    if (!fMove.active) return;
    // An endless move never ends and never changes the positions, until command 200 or 201 clears
    // it.
    if (fMove.endless) return;
    // At or after the end time the axes snap exactly to the target; a zero duration snaps at once.
    if (now >= fMove.start + fMove.duration) {
        fPos = fMove.to;
        fMove.active = false;
        return;
    }
    // Between start and end, each axis is placed at the fraction t of the way from its start to
    // its target.
    const double t = fMove.duration > 0 ? double(now - fMove.start) / double(fMove.duration) : 1;
    for (size_t i = 0; i < 9; ++i)
        fPos[i] = fMove.from[i] + (fMove.to[i] - fMove.from[i]) * t;
}

void TSimController::advanceTo(int64_t now) {
    // The clock never runs backwards, even if the real clock reads earlier.
    if (now < fClock) now = fClock;
    // While a job runs, runJob drives the moves itself; otherwise only a direct move is advanced.
    if (fJob)
        runJob(now);
    else
        finishMove(now);
    fClock = now;
}

bool TSimController::loadJob(uint32_t startBlock) {
    fJobBytes.clear();
    if (Faults.StorageAbsent) return false;
    if (fKind == 6) {
        // Kind 6 runs the 00.dnc file in the drive folder; its first 512-byte block is a header
        // and is dropped, so a file shorter than that fails.
        std::ifstream in(DriveFolder() + "/00.dnc", std::ios::binary);
        if (!in) return false;
        fJobBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (fJobBytes.size() < kBlock) return false;
        fJobBytes.erase(fJobBytes.begin(), fJobBytes.begin() + kBlock);
        return true;
    }
    // The header block holds the entry count; the entries follow it.
    const auto header = fBlocks.find(startBlock);
    // The header block must exist and start with 20.
    if (header == fBlocks.end() || header->second[0] != 20) return false;
    const uint32_t count = getBytes(header->second.data() + 4, 4);
    // The count exceeds the number of 16-byte entries by 100, and a count below 100 means no
    // entries; 140 gives 40 entries, which is 640 bytes in 2 blocks.
    const uint32_t entries = count >= 100 ? count - 100 : 0;
    const uint32_t blocks = (entries * 16 + kBlock - 1) / kBlock;
    for (uint32_t b = 0; b < blocks; ++b) {
        const auto it = fBlocks.find(startBlock + 1 + b);
        // A missing block stops the copy early, so the job ends where the stored data runs out.
        if (it == fBlocks.end()) break;
        fJobBytes.insert(fJobBytes.end(), it->second.begin(), it->second.end());
    }
    // Trims the padding of the last block, so only whole entries remain.
    fJobBytes.resize(std::min<size_t>(fJobBytes.size(), size_t(entries) * 16));
    return true;
}

void TSimController::runJob(int64_t now) {
    // Entries run one after the other; each takes the time of its motion.
    while (fJob) {
        // The loop stops when the job is paused, a move is still running, the next entry is due
        // later or the entries run out.
        if (fPaused) break;
        if (fMove.active) {
            // A move is advanced only up to its own end time, so the next entry starts when the
            // move finished rather than at the later now.
            finishMove(std::min(now, fMove.endless ? now : fMove.start + fMove.duration));
            if (fMove.active) break;
            // fJobBusyUntil is the earliest time the next entry may start.
            fJobBusyUntil = std::max(fJobBusyUntil, fMove.start + fMove.duration);
        }
        if (fJobBusyUntil > now) break;
        // Moving the clock to that time chains the entries without gaps, even when one call covers
        // several of them.
        fClock = std::max(fClock, fJobBusyUntil);
        // A partial entry at the end ends the job.
        if (fJobAt + 16 > fJobBytes.size()) {
            fJob = false;
            break;
        }
        const uint8_t* e = fJobBytes.data() + fJobAt;
        fJobAt += 16;
        ++fEntriesRun;
        const uint8_t op = e[0];
        // The three bytes after the opcode hold the line number; a zero leaves the executing line
        // as it was.
        const int32_t sync = static_cast<int32_t>(getBytes(e + 1, 3));
        const auto w16 = [&](int at) { return static_cast<int16_t>(getBytes(e + at, 2)); };
        const auto w32 = [&](int at) { return static_cast<int32_t>(getBytes(e + at, 4)); };
        if (sync != 0) fExecuting = sync;
        const int64_t start = std::max(fClock, fJobBusyUntil);
        switch (op) {
        case 105: // one integration period of velocities
            for (int i = 0; i < 6; ++i)
                fPos[static_cast<size_t>(i)] += double(w16(4 + 2 * i)) * fIntegrationKHz / 32768.0;
            fJobBusyUntil = start + 1;
            break;
        case 108:
            // Opcodes 108, 109 and 120 stage targets for axes 0-2, 3-5 and 6-8 without moving; 110
            // or 121 then moves to them.
            for (int i = 0; i < 3; ++i)
                fJobTarget[static_cast<size_t>(i)] = w32(4 + 4 * i);
            break;
        case 109:
            for (int i = 0; i < 3; ++i)
                fJobTarget[static_cast<size_t>(3 + i)] = w32(4 + 4 * i);
            break;
        case 120:
            for (int i = 0; i < 3; ++i)
                fJobTarget[static_cast<size_t>(6 + i)] = w32(4 + 4 * i);
            break;
        case 110:
        case 121: {
            // Bit i of the mask selects axis i; opcode 110 covers axes 0-5 and 121 covers axes
            // 6-8, and axes that are not selected stay where they are.
            const int mask = static_cast<uint16_t>(w16(12));
            const bool relative = w16(14) != 0;
            std::array<double, 9> to = fPos;
            const int first = op == 110 ? 0 : 6, last = op == 110 ? 6 : 9;
            for (int i = first; i < last; ++i) {
                if (!(mask & (1 << i))) continue;
                const size_t k = static_cast<size_t>(i);
                to[k] = relative ? fPos[k] + fJobTarget[k] : fJobTarget[k];
            }
            // Staged targets are cleared after each move, so an axis that is not restaged moves to
            // 0, or by 0 when the move is relative.
            fJobTarget = {};
            // The move is timed from the entry's start, not from the caller's now.
            fClock = start;
            startMove(to, w32(8), false);
            break;
        }
        case 159:
            // A dwell keeps the job busy for the unsigned 16-bit word, in milliseconds.
            fJobBusyUntil = start + static_cast<uint16_t>(w16(4));
            break;
        case 160:
            for (int i = 0; i < 3; ++i)
                fPos[static_cast<size_t>(i)] = w32(4 + 4 * i);
            break;
        case 161:
            for (int i = 0; i < 3; ++i)
                fPos[static_cast<size_t>(3 + i)] = w32(4 + 4 * i);
            break;
        case 252:
            fUserFlag = w16(4);
            break;
        case 255:
            fJob = false;
            break;
        default:
            break;
        }
    }
    // After the job ends, a move still running is advanced to now in the same way as a direct
    // move.
    if (!fJob) finishMove(now);
}

void TSimController::direct(const uint8_t* p, int length) {
    // Packets shorter than 64 bytes are ignored entirely.
    if (length < 64) return;
    const uint8_t op = p[0];
    // A kind-6 status request only records the mode for the next status read; it is not logged and
    // the ack does not change.
    if (fKind == 6 && op == kStatusRequestOpcode) {
        fRequestedMode = p[kStatusRequestModeByte];
        return;
    }
    // Every other packet is kept in fDirect in order of arrival.
    fDirect.emplace_back(p, p + length);
    // The paged-write opcodes return before the ack update below, so fAck is left unchanged; an
    // opcode 7 with nothing accumulated falls through to case 7.
    if (op == 57 || (op == 7 && fPagedDirty)) {
        fSeq = getBytes(p + 1, 4);
        if (op == 57) {
            const uint32_t offset = getBytes(p + 5, 4), count = getBytes(p + 9, 4);
            // Copies count words to word offset in the 256-byte accumulator, bounded by the
            // accumulator and by the packet; offset 2 with count 3 fills bytes 8-19 from packet
            // bytes 16-27.
            for (uint32_t i = 0; i < count * 4 && offset * 4 + i < 256 && 16 + i < 64; ++i)
                fPagedAccumulator[offset * 4 + i] = p[16 + i];
            fPagedDirty = true;
        } else {
            // The accumulator is stored as a page only when the guard word is present; in either
            // case the accumulated data is then no longer pending.
            if (getBytes(p + 9, 4) == kPageWriteGuard) fPages[getBytes(p + 5, 4)] = fPagedAccumulator;
            fPagedDirty = false;
        }
        return;
    }
    const uint32_t seq = getBytes(p + 35, 4);
    const uint16_t w = static_cast<uint16_t>(getBytes(p + 33, 2));
    // With StaleAck set, the sequence number and the ack keep their earlier values, so the host
    // sees the old reply.
    if (!Faults.StaleAck) {
        fSeq = seq;
        fAck = op;
    }
    std::array<double, 9> to = fPos;
    switch (op) {
    case 1: // select memory page (kind 2 also closes the loader entry this way)
        fSelectedPage = static_cast<uint32_t>(param(p, 1));
        fPagePending.clear();
        break;
    case 4: // leave the loader
        fLoader = false;
        fSeq = 0;
        break;
    case 6: // enter the loader
        if (fKind == 2) fLoader = true;
        break;
    case 7: // 2,048-byte page write, first stage (or a plain commit)
        // Without the guard, opcode 7 commits any pending page; with it, it arms a wide write so
        // the next stream packet fills page fWidePage.
        if (static_cast<uint32_t>(param(p, 2)) != kPageWriteGuard && !fPagePending.empty()) {
            fPages[fSelectedPage] = fPagePending;
            fPagePending.clear();
        }
        fWideWritePending = static_cast<uint32_t>(param(p, 2)) == kPageWriteGuard;
        fWidePage = static_cast<uint32_t>(param(p, 1));
        if (!Faults.StaleAck) fAck = fWideWritePending ? kAckPageWriteReady : op;
        break;
    case 10: // commit a page
    case 11:
        if (!fPagePending.empty()) fPages[fSelectedPage] = fPagePending;
        fPagePending.clear();
        break;
    case 12: // open a storage write at a block
        // With no storage present, no session opens, and later stream data goes to the pending
        // page instead.
        fSession = !Faults.StorageAbsent;
        fSessionBlock = static_cast<uint32_t>(param(p, 1));
        break;
    case 13:
        fSession = false;
        break;
    case 14: // run the stored job from its header block
        // A job starts only when loading succeeds, and it restarts from its first entry, unpaused.
        if (loadJob(static_cast<uint32_t>(param(p, 1)))) {
            fJob = true;
            fJobAt = 0;
            fJobBusyUntil = fClock;
            fExecuting = 0;
            fEntriesRun = 0;
            fPaused = false;
        }
        break;
    case 23:
        fEStopLatched = false;
        break;
    case 26:
        fMode = w;
        // On kind 2, selecting any mode other than the loader also leaves the loader.
        if (fKind == 2 && w != stLOADER) fLoader = false;
        break;
    case 108:
    case 120: {
        // Byte 39 marks relative targets; bits first+i of w select the axes, which are 0-5 for
        // opcode 108 and 6-8 for 120.
        const bool relative = p[39] != 0;
        const int first = op == 108 ? 0 : 6, count = op == 108 ? 6 : 3;
        for (int i = 0; i < count; ++i) {
            if (!(w & (1 << (first + i)))) continue;
            const size_t k = static_cast<size_t>(first + i);
            to[k] = relative ? fPos[k] + param(p, i + 1) : param(p, i + 1);
        }
        // Direct moves are ignored while a job runs.
        if (!fJob) startMove(to, param(p, 7), true);
        break;
    }
    case 125:
        performScan(p);
        break;
    case 130: { // read a storage block
        // The queue is replaced, so a read always returns the latest requested block, or 512 zero
        // bytes for a block never written.
        fDataReads.clear();
        const auto it = fBlocks.find(static_cast<uint32_t>(param(p, 1)));
        fDataReads.push_back(it != fBlocks.end() ? it->second : std::vector<uint8_t>(kBlock, 0));
        break;
    }
    case 135:
        fBlockPending = true;
        fPendingBlock.clear();
        break;
    case 136:
        // A block is stored only when exactly 512 bytes arrived after opcode 135 and storage is
        // present; either way the write is disarmed.
        if (fBlockPending && fPendingBlock.size() == kBlock && !Faults.StorageAbsent)
            fBlocks[static_cast<uint32_t>(param(p, 1))] = fPendingBlock;
        fBlockPending = false;
        break;
    case 151:
        fPaused = false;
        break;
    case 152:
        fPaused = true;
        break;
    case 155:
        // Zero is refused, which keeps the integration rate positive.
        if (w > 0) fIntegrationKHz = w;
        break;
    case 159:
        fDwellUntil = fClock + param(p, 1);
        break;
    case 160:
        for (int i = 0; i < 6; ++i)
            if (w & (1 << i)) fPos[static_cast<size_t>(i)] = param(p, i + 1);
        break;
    case 162:
        // w holds axes 6-8 in bits 6-8, hence 64 << i.
        for (int i = 0; i < 3; ++i)
            if (w & (64 << i)) fPos[static_cast<size_t>(6 + i)] = param(p, i + 1);
        break;
    case 200:
        fEStopLatched = true;
        // An emergency stop also latches, then stops in the same way as 201; only opcode 23 clears
        // the latch.
        [[fallthrough]];
    case 201:
        fMove.active = false;
        fJob = false;
        break;
    case 249: { // data words of the last page read
        const uint32_t offset = static_cast<uint32_t>(param(p, 1));
        for (uint32_t i = 0; i < 12; ++i) {
            // Word offsets are relative to the address of the last 250 read; offset 70 gives byte
            // 280, which is byte 24 of the page at base + 256.
            const uint32_t at = (offset + i) * 4;
            // Words are assembled lowest byte first here, whatever the kind's byte order; a
            // missing page gives 0.
            const auto it = fPages.find(fPagedReadBase + at / 256 * 256);
            uint32_t v = 0;
            if (it != fPages.end() && at % 256 + 4 <= it->second.size())
                for (uint32_t k = 0; k < 4; ++k)
                    v |= uint32_t(it->second[at % 256 + k]) << (8 * k);
            fDataWords[i] = v;
        }
        break;
    }
    case 250: { // read memory
        const uint32_t address = static_cast<uint32_t>(param(p, 1));
        // The length is clamped to 0-8192, and 0 reads a 512-byte block.
        const int bytes = std::clamp(param(p, 2), 0, 8192);
        fPagedReadBase = address;
        fDataReads.clear();
        // The page is zero-padded or cut to the requested length.
        fDataReads.push_back(MemoryPage(address, bytes > 0 ? bytes : kBlock));
        break;
    }
    case 252:
        fUserFlag = param(p, 1);
        break;
    default:
        break;
    }
}

void TSimController::streamData(const uint8_t* p, int length) {
    // Stream data is routed by the first armed state in this order: block write, wide page write,
    // storage session, and otherwise the pending page.
    if (fBlockPending) {
        fPendingBlock.assign(p, p + std::min(length, kBlock));
        return;
    }
    if (fWideWritePending) {
        fPages[fWidePage].assign(p, p + length);
        fWideWritePending = false;
        if (!Faults.StaleAck) fAck = kAckPageWriteDone;
        return;
    }
    if (fSession) {
        // A session stores whole 512-byte blocks at consecutive numbers and drops a partial tail.
        for (int at = 0; at + kBlock <= length; at += kBlock)
            fBlocks[fSessionBlock++].assign(p + at, p + at + kBlock);
        return;
    }
    // Opcode 10 or 11, or an unguarded opcode 7, commits this to the selected page.
    fPagePending.assign(p, p + length);
}

void TSimController::performScan(const uint8_t* p) {
    // Stores a scan of the simulated surface in storage blocks from 0: a
    // header of columns, rows and the steps between them, then every row
    // behind a -1 marker, odd rows probed backwards.
    const int32_t nx = std::clamp(param(p, 1), 1, 64), ny = std::clamp(param(p, 2), 1, 64);
    // Columns and rows are clamped to 1-64, and both steps to at least 1.
    std::vector<int32_t> words = {nx, ny, std::max(param(p, 5), 1), std::max(param(p, 6), 1)};
    // The header takes 128 words, one whole block, so the rows start at block 1.
    words.resize(128, 0);
    for (int r = 0; r < ny; ++r) {
        words.push_back(-1);
        for (int c = 0; c < nx; ++c)
            words.push_back(ScanHeight(r % 2 == 0 ? c : nx - 1 - c, r));
    }
    // Pads to whole blocks; 3 columns by 2 rows give 128 + 2*4 = 136 words, padded to 256 words,
    // which is 2 blocks.
    while (words.size() % 128)
        words.push_back(0);
    // Blocks from 0 upwards are overwritten, and any higher blocks keep what they held.
    for (size_t b = 0; b < words.size() / 128; ++b) {
        std::vector<uint8_t> block(kBlock, 0);
        for (size_t i = 0; i < 128; ++i)
            putBytes(block, i * 4, static_cast<uint32_t>(words[b * 128 + i]), 4);
        fBlocks[static_cast<uint32_t>(b)] = block;
    }
}

std::vector<uint8_t> TSimController::StorageBlock(uint32_t block) const {
    // A block never written gives an empty vector, not zeros.
    const auto it = fBlocks.find(block);
    return it == fBlocks.end() ? std::vector<uint8_t>() : it->second;
}

std::vector<uint8_t> TSimController::MemoryPage(uint32_t address, int bytes) const {
    std::vector<uint8_t> out;
    const auto it = fPages.find(address);
    if (it != fPages.end()) out = it->second;
    // A missing page comes back as zeros, and a stored page is cut or padded to bytes.
    out.resize(static_cast<size_t>(bytes), 0);
    return out;
}

std::array<double, 9> TSimController::Positions() {
    // Queries advance the clock first, so they report the state at the current time.
    advanceTo(NowMs());
    return fPos;
}

int32_t TSimController::ExecutingLine() {
    advanceTo(NowMs());
    return fExecuting;
}

bool TSimController::JobRunning() {
    advanceTo(NowMs());
    return fJob;
}

std::unique_ptr<TUsbBackend> CreateSimControllerBackend() {
    return std::make_unique<TSimController>();
}

} // namespace diz
