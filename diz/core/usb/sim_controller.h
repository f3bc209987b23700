// A USB motion controller simulated in the same process, behind the same
// backend interface as a real one. It speaks the controller protocol of all
// four kinds: direct commands acknowledged through sequence number and
// echoed opcode, every status mode, the kind-2 loader, a motion model on its
// own clock, job storage run entry by entry, memory pages, a surface scan and
// the kind-6 drive as a folder. Switches inject faults.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "diz/core/usb/usb_backend.h"

namespace diz {

struct TSimFaults {
    bool ShortTransfer = false; // every transfer moves one byte less
    bool Unplugged = false;     // the device is gone
    bool StaleAck = false;      // commands are taken but never acknowledged
    bool EStop = false;         // the e-stop pin is active
    bool StorageAbsent = false; // no storage card / no drive
    bool EndlessMove = false;   // moves never reach their end
    bool NoDescriptors = false; // string descriptors cannot be read
};

// Reads "short-transfer,unplug,stale-ack,estop,storage-absent,endless-move".
TSimFaults ParseSimFaults(const std::string& text);

class TSimController : public TUsbBackend {
public:
    TSimController();
    ~TSimController() override;

    bool Open(int kind) override;
    void Close() override;
    int BulkWrite(uint8_t endpoint, const uint8_t* data, int length, unsigned timeoutMs) override;
    int BulkRead(uint8_t endpoint, uint8_t* data, int length, unsigned timeoutMs) override;
    int GetStringDescriptor(uint8_t index, uint16_t language, uint8_t* buffer, int size) override;
    void Sleep(int milliseconds) override;
    int64_t NowMs() override;
    TDriveRoots DriveRoots() const override;

    TSimFaults Faults;
    // When set, the clock also runs with real time (for host programs that
    // poll the status); tests turn it off and drive the clock alone.
    bool FollowRealTime = true;
    void Advance(int milliseconds);

    // Inspection.
    int Kind() const { return fKind; }
    bool IsOpen() const { return fOpen; }
    const std::vector<std::vector<uint8_t>>& DirectPackets() const { return fDirect; }
    std::vector<uint8_t> StorageBlock(uint32_t block) const;
    std::vector<uint8_t> MemoryPage(uint32_t address, int bytes) const;
    std::array<double, 9> Positions();
    int32_t ExecutingLine();
    bool JobRunning();
    int EntriesRun() const { return fEntriesRun; }
    std::string DriveFolder() const { return fRoot + "/drive"; }
    uint32_t SerialNumber = 20250;
    std::string Description = "Simulated controller";
    // The surface the scan probes: height in Z steps at cell (column, row).
    int32_t ScanHeight(int column, int row) const { return (column * 7 + row * 3) % 40 - 20; }

private:
    struct TMove {
        bool active = false;
        std::array<double, 9> from{}, to{};
        int64_t start = 0, duration = 0;
        bool endless = false;
    };

    void advanceTo(int64_t now);
    void runJob(int64_t now);
    void finishMove(int64_t now);
    void startMove(const std::array<double, 9>& to, int32_t speed, bool direct);
    void direct(const uint8_t* p, int length);
    void streamData(const uint8_t* p, int length);
    std::vector<uint8_t> statusReply(int mode);
    void putBytes(std::vector<uint8_t>& out, size_t at, uint32_t v, int width) const;
    uint32_t getBytes(const uint8_t* p, int width) const;
    int32_t param(const uint8_t* p, int n) const {
        return static_cast<int32_t>(getBytes(p + 5 + 4 * (n - 1), 4));
    }
    bool loadJob(uint32_t startBlock);
    void performScan(const uint8_t* p);
    uint16_t flags() const;
    int transferLength(int length) const;

    std::string fRoot;
    int fKind = 0;
    bool fOpen = false;
    bool fBig = false;
    int64_t fOffset = 0; // simulated milliseconds beyond real time
    int64_t fRealStart = 0;
    int64_t fClock = 0; // last time the model was advanced to
    uint32_t fSeq = 0;
    uint16_t fAck = 0;
    int fMode = 0;
    bool fLoader = false;
    bool fEStopLatched = false;
    bool fPaused = false;
    std::array<double, 9> fPos{};
    TMove fMove;
    int64_t fDwellUntil = 0;
    int32_t fIntegrationKHz = 75;
    // Job storage, 512-byte blocks.
    std::map<uint32_t, std::vector<uint8_t>> fBlocks;
    bool fSession = false;
    uint32_t fSessionBlock = 0;
    bool fBlockPending = false; // kind 2: a single block write is open
    std::vector<uint8_t> fPendingBlock;
    // Running job.
    bool fJob = false;
    std::vector<uint8_t> fJobBytes;
    size_t fJobAt = 0;
    int64_t fJobBusyUntil = 0;
    int32_t fExecuting = 0;
    int fEntriesRun = 0;
    std::array<double, 9> fJobTarget{};
    // Protected memory.
    std::map<uint32_t, std::vector<uint8_t>> fPages;
    uint32_t fSelectedPage = 0;
    std::vector<uint8_t> fPagePending;
    bool fWideWritePending = false;
    uint32_t fWidePage = 0;
    std::vector<uint8_t> fPagedAccumulator = std::vector<uint8_t>(256, 0);
    bool fPagedDirty = false;
    uint32_t fPagedReadBase = 0;
    std::array<uint32_t, 12> fDataWords{};
    std::deque<std::vector<uint8_t>> fDataReads;
    int fRequestedMode = -1; // kind 6: the mode of the next status reply
    int32_t fUserFlag = 0;
    bool fScanning = false;
    std::vector<std::vector<uint8_t>> fDirect;
};

std::unique_ptr<TUsbBackend> CreateSimControllerBackend();

} // namespace diz
