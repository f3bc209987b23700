// Destinations of queued commands, the storage header and job record that
// close a job, block reads and writes of the controller's storage and
// protected memory, and the job-file text dump.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "diz/core/nml_codes.h"
#include "diz/core/usb/controller_maps.h"
#include "diz/core/usb/controller_protocol.h"
#include "diz/core/usb/removable_drives.h"
#include "diz/core/usb/zurin_driver.h"

namespace diz {
namespace {

// Queued entries go to one destination at a time. ChangeDestBuffer chooses it, and CloseBuffer or
// DiscardBuffer end it; both of these close any job file and reset the destination and laser
// flags. Closing a job appends a program-end entry and filler entries, then writes a 512-byte
// header of 32 sixteen-byte entries to the start block or the start of the job file. Kind 6 keeps
// its storage as a job file on the controller's drive, while other kinds move blocks with direct
// codes and bulk transfers. Results used here include 0, 2 for USB faults, 6 for out-of-range
// blocks, 7 for file faults, 12 for an unexpected acknowledgement and 999.
constexpr int kHeaderBytes = 512;
// Filler entries appended after the program end; the header count leaves them out.
constexpr int kFillerEntries = 2049;
// The kind-6 job record is 24 pages of 256 bytes, 6144 bytes of the stream buffer.
constexpr int kJobRecordPages = 24;
// 32 pages, the most an 8192-byte block holds.
constexpr int kMaxPagedPages = 8192 / 256;
// Name of the kind-6 job file on the controller's drive root.
constexpr const char* kControllerJobFile = "00.dnc";

// 512-byte family: block number to page address, 0 when out of range.
uint32_t page512(int block) {
    // Blocks 0 and 1 and the two selectors map to fixed pages, and block numbers 0xC000 to 0xFF00
    // are their own page address. Anything else gives 0, which callers report as 6.
    const auto b = static_cast<uint32_t>(block);
    if (block == 0) return 0x7C00;
    if (block == 1) return 0x7E00;
    if (b >= 0xC000 && b <= 0xFF00) return b;
    if (b == kGuardSelector512A) return 0x7000;
    if (b == kGuardSelector512B) return 0x7200;
    return 0;
}

uint32_t page2048(int block) {
    const auto b = static_cast<uint32_t>(block);
    // Only the three selectors map; any other block gives 0.
    if (b == kGuardSelectorJob) return 0xE000;
    if (b == kGuardSelectorB) return 0xF000;
    if (b == kGuardSelectorC) return 0xE800;
    return 0;
}

uint32_t pagedBase(int block) {
    const auto b = static_cast<uint32_t>(block);
    // Uses the same selectors as page2048, giving the base address for paged transfers.
    if (b == kGuardSelectorJob) return kPagedBaseJob;
    if (b == kGuardSelectorB) return kPagedBaseB;
    if (b == kGuardSelectorC) return kPagedBaseC;
    return 0;
}

} // namespace

void TzuRIN::closeJobFile() {
    // Works when no file is open; the cleared name marks that no job file is held.
    if (fJobFile.is_open()) fJobFile.close();
    fJobFileName.clear();
}

void TzuRIN::appendToJobFile(const uint8_t* data, size_t bytes) {
    if (!fJobFile.is_open()) return;
    // Each hand-off goes after everything written so far, including the header placeholder.
    fJobFile.seekp(0, std::ios::end);
    fJobFile.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    // The failure reaches CloseBuffer, which reports it as 7.
    if (!fJobFile) throw std::ios_base::failure("job file write failed");
}

int TzuRIN::ChangeDestBuffer(int dest, int fileStart, const std::string& fileName) {
    // Every call, whatever the destination, restarts the entry count, raster time and safety-entry
    // count from zero.
    fCommandsWritten = 0;
    fRasterTime = 0;
    fSafetyEntries = 0;
    // A new job file starts with 512 zero bytes held for the header that writeStorageHeader writes
    // at close. On failure the file is closed and no name is kept.
    const auto createJobFile = [&](const std::string& name) {
        closeJobFile();
        fJobFile.open(name, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
        if (!fJobFile) return false;
        const std::vector<char> zeros(kHeaderBytes, 0);
        fJobFile.write(zeros.data(), kHeaderBytes);
        if (!fJobFile) {
            closeJobFile();
            return false;
        }
        fJobFileName = name;
        return true;
    };
    switch (dest) {
    case dbNone:
        closeJobFile();
        fDestBuffer = dbNone;
        return 0;
    case dbDrain:
        // Draining keeps any open job file and the stream buffer as they are.
        fDestBuffer = dbDrain;
        return 0;
    case dbSafetyBlock:
        fUsbStreamBuffer.Rewind();
        fUsbStreamBuffer.InitForSafetyBlock();
        // Placeholder first entry; writeJobRecord overwrites these 16 bytes with the record head.
        fUsbStreamBuffer.AddThreeParameterCommand(20, 0, 0, 0, 0);
        fDestBuffer = dbSafetyBlock;
        return 0;
    case dbStorage: {
        int r = 0;
        try {
            // A storage job already open is first ended with code 20.
            if (fDestBuffer == dbStorage) sendDirectCode(20);
            // Until opening succeeds there is no destination, so a failure below leaves none.
            fDestBuffer = dbNone;
            if (fID == 6) {
                std::string root;
                // Kind 6 builds the job in a file on the controller's drive; no drive found or no
                // file created gives 999.
                if (!FindControllerDrive(fUSB->Backend().DriveRoots(), root)) return 999;
                if (!createJobFile((std::filesystem::path(root) / kControllerJobFile).string())) return 999;
                fStartIndex = 0;
            } else {
                fStartIndex = fileStart;
                // Other kinds open storage at fileStart + 1, with a last argument of 0 on kind 2
                // and 32 otherwise.
                r = sendDirectCode(19, fileStart + 1, fID == 2 ? 0 : 32);
            }
        } catch (const TUsbError&) {
            return 2;
        }
        // A job the controller did not open is not built.
        if (r != 0) return r;
        fUsbStreamBuffer.Rewind();
        fStartTime = fUSB->NowMs();
        fDestBuffer = dbStorage;
        return 0;
    }
    case dbJobFile:
        fUsbStreamBuffer.Rewind();
        fStartTime = fUSB->NowMs();
        if (fileName.empty() || !createJobFile(fileName)) {
            fDestBuffer = dbNone;
            return 7;
        }
        fDestBuffer = dbJobFile;
        return 0;
    default:
        return 999;
    }
}

int TzuRIN::RunStorageBufferFrom(int index) {
    try {
        // Sends code 21 with the index; a USB fault becomes 2.
        return sendDirectCode(21, 0, index);
    } catch (const TUsbError&) {
        return 2;
    }
}

// Ends a job. It records run and compile times in the job status, appends the program end carrying
// the six extents set by command 69, adds the filler, then writes the header. RunTime is entries
// plus raster time, capped at INT32_MAX; CompileTime is whole seconds since the destination was
// opened.
int TzuRIN::closeJob(bool toController) {
    // A controller lost while the job was built has not got it.
    if (toController && (!fZStatus.IsOpen() || !fUSB->IsConnected())) return 2;
    fEndTime = fUSB->NowMs();
    fZStatus.JobStatus.RunTime =
        static_cast<int32_t>(std::min<int64_t>(fCommandsWritten + fRasterTime, INT32_MAX));
    fZStatus.JobStatus.CompileTime = static_cast<int32_t>((fEndTime - fStartTime) / 1000);
    TNMLCommand end;
    end.ComCode = ncProgramEnd;
    for (int i = 0; i < 3; ++i) {
        end.StartAxes[static_cast<size_t>(i)] = RoundSat(fExts[static_cast<size_t>(i)]);
        end.Axes[static_cast<size_t>(i)] = RoundSat(fExts[static_cast<size_t>(3 + i)]);
    }
    EncodeStreamCommand(end);
    // The header count is taken here, so it includes the program end but not the filler.
    const int count = fCommandsWritten;
    TNMLCommand filler;
    filler.ComCode = 1;
    for (int i = 0; i < kFillerEntries; ++i)
        EncodeStreamCommand(filler);
    // A job file only needs its header.
    if (!toController) return writeStorageHeader(count);
    if (fID == 6) {
        // The job is complete on the drive before the controller hears of it.
        const int r = writeStorageHeader(count);
        closeJobFile();
        if (r != 0) return r;
        return sendDirectCode(20);
    }
    // Other kinds end the storage transfer with code 20, after a 500 ms pause, before the header
    // block is sent.
    fUSB->Sleep(500);
    if (const int r = sendDirectCode(20); r != 0) return r;
    return writeStorageHeader(count);
}

// Builds the header in the stream buffer, replacing what it held: op 20 with count + 100, two
// entries of rounded extents and 29 zero entries, 32 entries in all. IsLoadSuccessful is cleared
// first and set again only when a storage header goes out.
int TzuRIN::writeStorageHeader(int count) {
    // Kind 6 storage is also a job file, so in both cases the header is written in place.
    const bool intoFile = fDestBuffer == dbJobFile || fID == 6;
    if (fDestBuffer == dbStorage) fZStatus.IsLoadSuccessful = false;
    fUsbStreamBuffer.Rewind();
    fUsbStreamBuffer.AddThreeParameterCommand(20, 0, count + 100, 2050, 9999);
    fUsbStreamBuffer.AddThreeParameterCommand(1, 0, RoundSat(fExts[0]), RoundSat(fExts[1]),
                                              RoundSat(fExts[2]));
    fUsbStreamBuffer.AddThreeParameterCommand(1, 0, RoundSat(fExts[3]), RoundSat(fExts[4]),
                                              RoundSat(fExts[5]));
    for (int i = 3; i < 32; ++i)
        fUsbStreamBuffer.AddThreeParameterCommand(1, 0, 0, 0, 0);
    int r;
    if (intoFile) {
        // The header goes at the start of the file.
        if (!fJobFile.is_open()) return 7;
        fJobFile.seekp(0, std::ios::beg);
        fJobFile.write(reinterpret_cast<const char*>(fUsbStreamBuffer.Data()), kHeaderBytes);
        fJobFile.flush();
        r = fJobFile ? 0 : 7;
    } else {
        // Other kinds send the header as the block at the job's start index.
        r = sendStorageBlock(fStartIndex);
    }
    if (r == 0 && fDestBuffer == dbStorage) fZStatus.IsLoadSuccessful = true;
    return r;
}

// Sends the first 512 bytes of the stream buffer as one block. Kind 6 writes them at block * 16
// bytes in the job file, so block 0 lands at the file's start. Kind 2 brackets the bulk write with
// codes 38 and 39 naming the block, and other kinds open with code 19 and close with code 20.
int TzuRIN::sendStorageBlock(int block) {
    uint8_t data[kHeaderBytes];
    std::memcpy(data, fUsbStreamBuffer.Data(), kHeaderBytes);
    const uint8_t pipe = fUsbMotionStreamCommandBufferEndpointNumber;
    if (fID == 6) {
        if (!fJobFile.is_open()) return 7;
        fJobFile.seekp(static_cast<std::streamoff>(block) * 16, std::ios::beg);
        fJobFile.write(reinterpret_cast<const char*>(data), kHeaderBytes);
        fJobFile.flush();
        return fJobFile ? 0 : 7;
    }
    if (fID == 2) {
        if (const int r = sendDirectCode(38, block); r != 0) return r;
        fUSB->Sleep(20);
        if (fUSB->bulkWrite(pipe, data, kHeaderBytes) != kHeaderBytes) return 2;
        return sendDirectCode(39, block);
    }
    if (const int r = sendDirectCode(19, block, 1); r != 0) return r;
    if (fUSB->bulkWrite(pipe, data, kHeaderBytes) != kHeaderBytes) return 2;
    return sendDirectCode(20);
}

int TzuRIN::writeJobRecord() {
    // The record head replaces the first entry of the safety block.
    uint8_t* b = fUsbStreamBuffer.Data();
    // One more than the entries written.
    const int32_t count = fCommandsWritten + 1;
    if (fID == 2) {
        TByteReversedBuffer head;
        head.SetReverse(true);
        head.AddThreeParameterCommand(20, 0, count, 2050, 9999);
        std::memcpy(b, head.Data(), 16);
    } else {
        // Other kinds get a little-endian head: op 20, the low 24 bits of fSync, then the count.
        b[0] = 20;
        b[1] = static_cast<uint8_t>(fSync);
        b[2] = static_cast<uint8_t>(fSync >> 8);
        b[3] = static_cast<uint8_t>(fSync >> 16);
        for (int k = 0; k < 4; ++k)
            b[4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * k));
        const uint8_t tail[8] = {234, 11, 0, 0, 15, 39, 0, 0};
        std::memcpy(b + 8, tail, 8);
    }
    // Kind 6 writes 24 pages of the stream buffer by paged transfer; other kinds except 2 write
    // its first 2048 bytes as one protected page.
    if (fID == 6) return pagedWrite(kGuardSelectorJob, kJobRecordPages, b);
    if (fID != 2) {
        uint8_t page[2048];
        std::memcpy(page, b, sizeof page);
        return WriteMemoryII(static_cast<int>(kGuardSelectorJob), page);
    }
    // Kind 2 goes through the loader and writes four 512-byte pages from 0x7400. Each page is
    // started by code 12 with its address and ended by code 16.
    enterLoader();
    fUSB->Sleep(500);
    if (const int r = checkPreconditions(pcSelectRunMode)) return r;
    static const int pages[4] = {0x7400, 0x7600, 0x7800, 0x7A00};
    if (const int r = sendDirectCode(12, 0, pages[0]); r != 0) return r;
    for (int i = 0; i < 4; ++i) {
        if (fUSB->bulkWrite(fUsbMotionStreamCommandBufferEndpointNumber, b + 512 * i, 512) != 512) return 2;
        fUSB->Sleep(50);
        sendDirectCode(16);
        if (i < 3) sendDirectCode(12, 0, pages[i + 1]);
    }
    leaveLoader();
    return 0;
}

// Ends the current destination: the safety block becomes a job record, and storage or a job file
// becomes a closed job. Exceptions map to 2 for USB, 6 for range or overrun and 7 for file writes,
// and an unknown destination gives 999. Afterwards the job file is closed, the destination reset
// and both laser modes turned off.
int TzuRIN::CloseBuffer() {
    int r = 999;
    try {
        switch (fDestBuffer) {
        case dbSafetyBlock:
            r = checkPreconditions(pcOpen);
            if (r == 0) r = writeJobRecord();
            break;
        case dbStorage:
            r = closeJob(true);
            break;
        case dbJobFile:
            r = closeJob(false);
            break;
        default:
            r = 999;
            break;
        }
    } catch (const TUsbError&) {
        r = 2;
    } catch (const TValueOutOfRange&) {
        r = 6;
    } catch (const TBufferOverrun&) {
        r = 6;
    } catch (const std::ios_base::failure&) {
        r = 7;
    }
    // A storage job that failed to close is not marked loaded.
    if (r != 0 && fDestBuffer == dbStorage) fZStatus.IsLoadSuccessful = false;
    closeJobFile();
    fDestBuffer = dbNone;
    fVectorLaserActive = false;
    fPixelLaserActive = false;
    return r;
}

// Drops the job without writing a header or record. On storage of kinds other than 6, code 20 ends
// the transfer, and any exception from it is ignored.
void TzuRIN::DiscardBuffer() {
    try {
        if (fDestBuffer == dbStorage && fID != 6) sendDirectCode(20);
    } catch (const std::exception&) {
    }
    if (fDestBuffer == dbStorage) fZStatus.IsLoadSuccessful = false;
    closeJobFile();
    fDestBuffer = dbNone;
    fVectorLaserActive = false;
    fPixelLaserActive = false;
}

bool TzuRIN::readBlock(uint8_t pipe, uint8_t* out, int length) {
    // A short read and a controller lost during the read both count as failure.
    return fUSB->bulkRead(pipe, out, length) == length && fUSB->IsConnected();
}

// Writes a caller's block by the same three routes as sendStorageBlock; on kind 6 the file offset
// is blockNo * 16 bytes.
int TzuRIN::WriteSDCard(int blockNo, const uint8_t (&block)[512]) {
    try {
        if (fID == 6) {
            if (!fJobFile.is_open()) return 7;
            fJobFile.seekp(static_cast<std::streamoff>(blockNo) * 16, std::ios::beg);
            fJobFile.write(reinterpret_cast<const char*>(block), 512);
            return fJobFile ? 0 : 7;
        }
        // The stream buffer may hold a job being built: the block travels in
        // its own packet.
        const uint8_t pipe = fUsbMotionStreamCommandBufferEndpointNumber;
        if (fID == 2) {
            if (const int r = sendDirectCode(38, blockNo); r != 0) return r;
            fUSB->Sleep(20);
            if (fUSB->bulkWrite(pipe, block, 512) != 512) return 2;
            return sendDirectCode(39, blockNo);
        }
        if (const int r = sendDirectCode(19, blockNo, 1); r != 0) return r;
        if (fUSB->bulkWrite(pipe, block, 512) != 512) return 2;
        return sendDirectCode(20);
    } catch (const TUsbError&) {
        return 2;
    }
}

int TzuRIN::ReadSdCard(int blockNo, uint8_t (&block)[512]) {
    try {
        // Code 36 asks for the block. The data is copied even when the code reports nonzero, and
        // that code is what gets returned.
        const int r = sendDirectCode(36, 0, blockNo, 1, 1);
        uint8_t data[512] = {};
        // A short read leaves block untouched.
        if (!readBlock(fUsbDataBufferReadEndPointNumber, data, 512)) return 2;
        std::memcpy(block, data, 512);
        return r;
    } catch (const TUsbError&) {
        return 2;
    }
}

int TzuRIN::ReadMemory(int blockNo, uint8_t (&block)[512]) {
    // An unmapped block gives 6 before anything is sent.
    const uint32_t page = page512(blockNo);
    if (page == 0) return 6;
    try {
        if (const int r = sendDirectCode(59, 0, static_cast<int32_t>(page), 512); r != 0) return r;
        uint8_t data[512] = {};
        if (!readBlock(fUsbDataBufferReadEndPointNumber, data, 512)) return 2;
        std::memcpy(block, data, 512);
        return 0;
    } catch (const TUsbError&) {
        return 2;
    }
}

int TzuRIN::ReadMemoryII(int blockNo, uint8_t (&block)[2048]) {
    const uint32_t page = page2048(blockNo);
    if (page == 0) return 6;
    try {
        if (const int r = sendDirectCode(59, 0, static_cast<int32_t>(page), 2048); r != 0) return r;
        // A 50 ms pause comes before the 2048-byte read.
        fUSB->Sleep(50);
        uint8_t data[2048] = {};
        if (!readBlock(fUsbDataBufferReadEndPointNumber, data, 2048)) return 2;
        std::memcpy(block, data, 2048);
        return 0;
    } catch (const TUsbError&) {
        return 2;
    }
}

// Reads numPages * 256 bytes from a paged base. After code 59, the data comes 48 bytes at a time
// through status words, requested by direct command 81 with word offset i * 12. One page takes six
// requests, the last using 16 bytes. Kind 6 also asks for a data status and restores the status
// mode that request changed.
int TzuRIN::ReadMemoryIII(int blockNo, int numPages, uint8_t (&block)[8192]) {
    const uint32_t base = pagedBase(blockNo);
    if (base == 0 || numPages < 1 || numPages > kMaxPagedPages) return 6;
    try {
        if (const int r = sendDirectCode(59, 0, static_cast<int32_t>(base), numPages * 256); r != 0) return r;
        fUSB->Sleep(25);
        const int total = numPages * 256;
        for (int i = 0, copied = 0; copied < total; ++i) {
            TNMLCommand words;
            words.ComCode = 81;
            words.ID.ComOptions = coDirect;
            words.Index = i * 12;
            words.AxisMask = 48;
            if (const int r = EncodeDirectCommand(words); r != 0) return r;
            fUSB->Sleep(25);
            if (fID == 6) {
                const TStatusTypeNew mode = fZStatus.StatusMode;
                const int r = kind6StatusRequest(stDATA);
                fZStatus.StatusMode = mode;
                if (r != 0) return r;
            }
            // Each status word gives four bytes, low byte first.
            for (int w = 0; w < 12 && copied < total; ++w)
                for (int k = 0; k < 4 && copied < total; ++k)
                    block[copied++] =
                        static_cast<uint8_t>(fZStatus.Data.Data[static_cast<size_t>(w)] >> (8 * k));
        }
        return 0;
    } catch (const TUsbError&) {
        return 2;
    }
}

// Writes one 512-byte page: code 12 with the address, a bulk write, a 50 ms pause, then code 18.
// On kind 2, pages below 0xC000 need the loader, which is left afterwards except for page 0x7000.
int TzuRIN::WriteMemory(int blockNo, const uint8_t (&block)[512]) {
    const uint32_t page = page512(blockNo);
    if (page == 0) return 6;
    try {
        const bool loader = page < 0xC000 && fID == 2;
        if (loader) enterLoader();
        if (const int r = sendDirectCode(12, 0, static_cast<int32_t>(page)); r != 0) return r;
        if (fUSB->bulkWrite(fUsbDataBufferWriteEndPointNumber, block, 512) != 512) return 2;
        fUSB->Sleep(50);
        const int r = sendDirectCode(18);
        if (loader && page != 0x7000) leaveLoader();
        return r;
    } catch (const TUsbError&) {
        return 2;
    }
}

// Writes one 2048-byte page using a hand-built direct packet carrying the page, the guard and the
// packet id. The controller must acknowledge readiness before the bulk write and completion after
// it. Any other acknowledgement gives 12, and a closed status or a failed status read gives 2.
int TzuRIN::WriteMemoryII(int blockNo, const uint8_t (&block)[2048]) {
    const uint32_t page = page2048(blockNo);
    if (page == 0) return 6;
    try {
        if (!fZStatus.IsOpen()) return 2;
        beginDirect(fID == 2 ? 11 : 7);
        setP(1, static_cast<int32_t>(page));
        setP(2, static_cast<int32_t>(kPageWriteGuard));
        fUsbCommandBuffer.addLongWordAt(fUSBid, 35);
        writeDirectPacket(fUsbCommandBuffer.Data());
        fUSB->Sleep(10);
        if (GetStatus(false) != 0) return 2;
        if (fZStatus.ACK != kAckPageWriteReady) return 12;
        fUSB->Sleep(50);
        if (fUSB->bulkWrite(fUsbDataBufferWriteEndPointNumber, block, 2048) != 2048) return 2;
        fUSB->Sleep(50);
        if (GetStatus(false) != 0) return 2;
        return fZStatus.ACK == kAckPageWriteDone ? 0 : 12;
    } catch (const TUsbError&) {
        return 2;
    }
}

// Writes numPages pages of 256 bytes. Each page goes as six op-57 packets of 12, 12, 12, 12, 12
// and 4 words at word offsets 0 to 60 (5 * 48 + 16 = 256 bytes), then one op-7 packet committing
// it at base + n * 256 with the guard. Every packet gets the next fUSBid. No acknowledgement is
// read, so 0 follows once all packets are sent.
int TzuRIN::pagedWrite(uint32_t selector, int numPages, const uint8_t* data) {
    const uint32_t base = pagedBase(static_cast<int>(selector));
    if (base == 0 || numPages < 1 || numPages > kMaxPagedPages) return 6;
    if (!fZStatus.IsOpen()) return 2;
    const auto packet = [&](uint8_t op) {
        fUsbCommandBuffer.ClearPacket(64);
        fUsbCommandBuffer.addByteAt(op, 0);
        fUsbCommandBuffer.addLongWordAt(++fUSBid, 1);
    };
    for (int n = 0; n < numPages; ++n) {
        const uint8_t* page = data + 256 * n;
        for (int part = 0; part < 6; ++part) {
            const int words = part < 5 ? 12 : 4;
            packet(57);
            fUsbCommandBuffer.addLongIntAt(part * 12, 5);
            fUsbCommandBuffer.addLongIntAt(words, 9);
            std::memcpy(fUsbCommandBuffer.Data() + 16, page + part * 48, static_cast<size_t>(words) * 4);
            writeDirectPacket(fUsbCommandBuffer.Data());
            fUSB->Sleep(25);
        }
        packet(7);
        fUsbCommandBuffer.addLongWordAt(base + static_cast<uint32_t>(n) * 256, 5);
        fUsbCommandBuffer.addLongWordAt(kPageWriteGuard, 9);
        writeDirectPacket(fUsbCommandBuffer.Data());
        fUSB->Sleep(25);
    }
    return 0;
}

int TzuRIN::WriteMemoryIII(int blockNo, int numPages, const uint8_t (&block)[8192]) {
    try {
        // Range and open checks are left to pagedWrite; USB faults become 2.
        return pagedWrite(static_cast<uint32_t>(blockNo), numPages, block);
    } catch (const TUsbError&) {
        return 2;
    }
}

// For com 1, opens storage at index 0 and appends data test blocks while the status stays open,
// each counted like an entry. Every failure is absorbed, so the result is always 0, and once
// opened the destination stays storage.
int TzuRIN::Test(int com, int data) {
    if (com != 1) return 0;
    try {
        if (ChangeDestBuffer(dbStorage, 0, std::string()) != 0) return 0;
        for (int i = 0; i < data && fZStatus.IsOpen(); ++i) {
            fUsbStreamBuffer.AddTestBlock(static_cast<uint8_t>(i));
            bufferFullCheck();
        }
    } catch (const std::exception&) {
    }
    return 0;
}

// Dumps a stream file as text, one line per 16-byte entry: the op byte, the 24-bit sync from bytes
// 1 to 3, and six signed 16-bit fields from bytes 4 to 15. Byte order is big-endian for kind 2 and
// little-endian for other kinds. Entries with op 112 give a blank line, a trailing partial entry
// is dropped, and if either file fails to open nothing is written.
void TzuRIN::ConvertBufferFile(const std::string& src, const std::string& dst) {
    std::ifstream in(src, std::ios::binary);
    if (!in) return;
    std::ofstream out(dst, std::ios::trunc);
    if (!out) return;
    const bool big = fID == 2;
    const auto get = [&](const uint8_t* p, int width) {
        uint32_t v = 0;
        for (int k = 0; k < width; ++k)
            v |= uint32_t(p[k]) << (big ? 8 * (width - 1 - k) : 8 * k);
        return v;
    };
    uint8_t e[16];
    while (in.read(reinterpret_cast<char*>(e), 16)) {
        if (e[0] == 112) {
            out << "\n";
            continue;
        }
        out << int(e[0]) << ", " << get(e + 1, 3);
        for (int i = 0; i < 6; ++i)
            out << ", " << static_cast<int16_t>(get(e + 4 + 2 * i, 2));
        out << "\n";
    }
}

} // namespace diz
