// Job files and their text dump, the storage header, the safety block and
// the block and page transfers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "diz/core/nml_codes.h"
#include "diz/core/usb/controller_protocol.h"
#include "sim_fixture.h"
#include "temp_folder.h"

namespace diz {
namespace {

using test::Direct;
using test::Queued;
using test::TSimDriver;
using test::TTempFolder;

// Checks where queued commands end up when the destination is a job file, controller storage or
// the safety block, and also covers the raw block and memory transfers underneath. readFile and
// readLines load what the driver wrote. le32 reads a little-endian word, since kinds other than 2
// write little-endian and kind 2 writes big-endian. Each test connects a TSimDriver, picks a
// destination with ChangeDestBuffer and queues entries. It then calls CloseBuffer, which writes
// the header and saves or sends the result, and reads the bytes back from the file, the sim's
// storage or its memory pages.
std::vector<uint8_t> readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> readLines(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class JobFile : public ::testing::TestWithParam<int> {};

TEST_P(JobFile, HeaderGoesIntoTheFileAndNeverToTheController) {
    const int kind = GetParam();
    TSimDriver d;
    TTempFolder tmp;
    ASSERT_EQ(d.Connect(kind), 0);
    const size_t packets = d.sim->DirectPackets().size();
    const std::string job = tmp / "job.dnc";
    // In job-file mode nothing goes to the controller; the entries and the header are saved to the
    // named file.
    ASSERT_EQ(d.driver->ChangeDestBuffer(dbJobFile, 0, job), 0);
    for (int i = 0; i < 10; ++i) {
        TNMLCommand dwell = Queued(ncDwell, i + 1);
        dwell.Generic.Dwell = 0.001;
        ASSERT_EQ(d.driver->SendCommandToHardware(dwell), 0);
    }
    ASSERT_EQ(d.driver->CloseBuffer(), 0);
    EXPECT_EQ(d.driver->ZStatus().JobStatus.RunTime, 10);
    EXPECT_EQ(d.sim->DirectPackets().size(), packets); // storage untouched
    EXPECT_TRUE(d.sim->StorageBlock(0).empty());
    const std::vector<uint8_t> bytes = readFile(job);
    // A 512-byte header is followed by two 16384-byte stream buffers.
    ASSERT_EQ(bytes.size(), 512u + 2 * 16384u);
    const bool big = kind == 2;
    const auto word = [&](size_t at) {
        return big ? (uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                      uint32_t(bytes[at + 2]) << 8 | bytes[at + 3])
                   : le32(bytes, at);
    };
    EXPECT_EQ(bytes[0], 20);
    EXPECT_EQ(word(4), 111u); // ten dwells and the end entry, plus 100
    EXPECT_EQ(word(8), 2050u);
    EXPECT_EQ(word(12), 9999u);
    // Entries are 16 bytes each from offset 512: the first dwell starts with 159, entry 10 is the
    // end entry starting with 255, and entry 11 starts with 1.
    EXPECT_EQ(bytes[512], 159);
    EXPECT_EQ(bytes[512 + 10 * 16], 255);
    EXPECT_EQ(bytes[512 + 11 * 16], 1);

    const std::string text = tmp / "job.txt";
    d.driver->ConvertBufferFile(job, text);
    const std::vector<std::string> lines = readLines(text);
    // The dump writes one line per 16-byte record: 512/16 = 32 header lines and 32768/16 = 2048
    // entry lines.
    ASSERT_EQ(lines.size(), 32u + 2048u);
    // Each line is the first byte, then seven 16-bit words from bytes 2 to 15 in the kind's byte
    // order. So the 32-bit header values 111, 2050 and 9999 show in the even words for
    // little-endian kinds and in the odd words for kind 2.
    EXPECT_EQ(lines[0], big ? "20, 0, 0, 111, 0, 2050, 0, 9999" : "20, 0, 111, 0, 2050, 0, 9999, 0");
    EXPECT_EQ(lines[1].substr(0, 4), "1, 0");
    EXPECT_EQ(lines[32], "159, 1, 1, 0, 0, 0, 0, 0");
}

INSTANTIATE_TEST_SUITE_P(Kinds, JobFile, ::testing::Values(2, 3, 5, 6));

TEST(JobFileDump, WholeRecordsOnlyAndKind2ByteOrder) {
    TTempFolder tmp;
    TSimDriver d;
    // SetID(2) selects kind 2's big-endian order without a connection.
    d.driver->SetID(2);
    // 40 bytes hold two whole 16-byte records and an 8-byte tail, which the dump drops.
    std::vector<uint8_t> bytes(40, 0);
    const uint8_t first[] = {1, 0, 0, 0x2A, 0, 5};
    std::copy(std::begin(first), std::end(first), bytes.begin());
    bytes[16] = 112;
    {
        std::ofstream out(tmp / "in.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), 40);
    }
    d.driver->ConvertBufferFile(tmp / "in.bin", tmp / "out.txt");
    const std::vector<std::string> lines = readLines(tmp / "out.txt");
    ASSERT_EQ(lines.size(), 2u);
    // Bytes 2 and 3, 0x00 0x2A read big-endian, give 42, and bytes 4 and 5 give 5.
    EXPECT_EQ(lines[0], "1, 42, 5, 0, 0, 0, 0, 0");
    // A record whose first byte is 112 is dumped as an empty line.
    EXPECT_EQ(lines[1], "");
}

TEST(JobFileDump, UnwritableJobFileIsRefused) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(3), 0);
    // A job file that cannot be created gives 7 and keeps the destination at 0.
    EXPECT_EQ(d.driver->ChangeDestBuffer(dbJobFile, 0, "/nonexistent-folder/x/job.dnc"), 7);
    EXPECT_EQ(d.driver->DestBuffer(), 0);
}

TEST(StorageJob, Kind6JobFileIsCompleteBeforeTheControllerIsTold) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(6), 0);
    // Start index 7 does not move the header away from offset 0 of 00.dnc.
    ASSERT_EQ(d.driver->ChangeDestBuffer(dbStorage, 7, ""), 0);
    TNMLCommand dwell = Queued(ncDwell, 1);
    ASSERT_EQ(d.driver->SendCommandToHardware(dwell), 0);
    ASSERT_EQ(d.driver->CloseBuffer(), 0);
    EXPECT_EQ(d.sim->DirectPackets().back()[0], 13); // close storage job, last
    const std::vector<uint8_t> bytes = readFile(d.sim->DriveFolder() + "/00.dnc");
    ASSERT_GE(bytes.size(), 512u);
    EXPECT_EQ(bytes[0], 20); // header at offset 0 whatever the start index
    // 102 is the one dwell plus the end entry, plus 100.
    EXPECT_EQ(le32(bytes, 4), 102u);
    EXPECT_TRUE(d.driver->ZStatus().IsLoadSuccessful);
}

TEST(StorageJob, FailedHeaderLeavesTheJobNotLoaded) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(3), 0);
    ASSERT_EQ(d.driver->ChangeDestBuffer(dbStorage, 0, ""), 0);
    // With StaleAck set, the header write fails at CloseBuffer, so the job is not marked loaded
    // and the destination goes back to 0.
    d.sim->Faults.StaleAck = true;
    EXPECT_NE(d.driver->CloseBuffer(), 0);
    EXPECT_FALSE(d.driver->ZStatus().IsLoadSuccessful);
    EXPECT_EQ(d.driver->DestBuffer(), 0);
}

TEST(SafetyBlock, CapacityIsSixAndItNeverGoesDownTheStream) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(3), 0);
    ASSERT_EQ(d.driver->ChangeDestBuffer(dbSafetyBlock, 0, ""), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d.driver->SendCommandToHardware(Queued(ncSavePosition)), 0) << i;
    EXPECT_EQ(d.driver->SendCommandToHardware(Queued(ncSavePosition)), 6);
    EXPECT_EQ(d.driver->StreamBuffer().Index(), 16 + 6 * 16);
    ASSERT_EQ(d.driver->CloseBuffer(), 0);
    // On kind 3, CloseBuffer writes the block to the 2048-byte page at 0xE000 rather than into the
    // stream.
    const std::vector<uint8_t> page = d.sim->MemoryPage(0xE000, 2048);
    EXPECT_EQ(page[0], 20);
    // The count word reads 7 for six saved positions, and the first entry starts at byte 16.
    EXPECT_EQ(le32(page, 4), 7u);
    EXPECT_EQ(page[8], 234);
    EXPECT_EQ(page[16], 227);
    EXPECT_EQ(page[16 + 6 * 16], 1); // the rest of the block is ones
}

TEST(SafetyBlock, Kind6JobRecordGoesAsPages) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(6), 0);
    ASSERT_EQ(d.driver->ChangeDestBuffer(dbSafetyBlock, 0, ""), 0);
    ASSERT_EQ(d.driver->SendCommandToHardware(Queued(ncSavePosition)), 0);
    ASSERT_EQ(d.driver->CloseBuffer(), 0);
    // On kind 6 the same record goes in 256-byte pages from kPagedBaseJob; the last byte of page
    // 23, 6143 bytes in, is still the fill of ones.
    const std::vector<uint8_t> first = d.sim->MemoryPage(kPagedBaseJob, 256);
    EXPECT_EQ(first[0], 20);
    EXPECT_EQ(first[16], 227);
    EXPECT_EQ(d.sim->MemoryPage(kPagedBaseJob + 23 * 256, 256)[255], 1);
}

TEST(Blocks, StorageBlocksRoundTripAndShortReadCopiesNothing) {
    for (int kind : {2, 3}) {
        TSimDriver d;
        ASSERT_EQ(d.Connect(kind), 0);
        uint8_t block[512];
        for (int i = 0; i < 512; ++i)
            block[i] = static_cast<uint8_t>(i * 7);
        ASSERT_EQ(d.driver->WriteSDCard(40, block), 0) << kind;
        uint8_t back[512] = {};
        ASSERT_EQ(d.driver->ReadSdCard(40, back), 0);
        EXPECT_EQ(std::vector<uint8_t>(back, back + 512), std::vector<uint8_t>(block, block + 512));
        d.sim->Faults.ShortTransfer = true;
        uint8_t untouched[512] = {};
        // A short read returns 2 and copies nothing into the caller's buffer, which stays zero.
        EXPECT_EQ(d.driver->ReadSdCard(40, untouched), 2);
        EXPECT_EQ(untouched[1], 0);
    }
}

TEST(Blocks, MemoryPagesOfEachFamily) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(3), 0);
    uint8_t page[512];
    std::fill(std::begin(page), std::end(page), uint8_t(0x5A));
    // WriteMemory and ReadMemory move 512-byte pages; an address such as 5 is refused with 6 by
    // both.
    ASSERT_EQ(d.driver->WriteMemory(0xC200, page), 0);
    uint8_t back[512] = {};
    ASSERT_EQ(d.driver->ReadMemory(0xC200, back), 0);
    EXPECT_EQ(back[511], 0x5A);
    EXPECT_EQ(d.driver->WriteMemory(5, page), 6);
    EXPECT_EQ(d.driver->ReadMemory(5, back), 6);

    uint8_t wide[2048];
    std::fill(std::begin(wide), std::end(wide), uint8_t(0x33));
    // The II calls move 2048 bytes and accept kGuardSelectorB, but refuse 0xE000 with 6.
    ASSERT_EQ(d.driver->WriteMemoryII(static_cast<int>(kGuardSelectorB), wide), 0);
    uint8_t wideBack[2048] = {};
    ASSERT_EQ(d.driver->ReadMemoryII(static_cast<int>(kGuardSelectorB), wideBack), 0);
    EXPECT_EQ(wideBack[2047], 0x33);
    EXPECT_EQ(d.driver->WriteMemoryII(0xE000, wide), 6);

    uint8_t big[8192] = {};
    // On kind 3 the III calls return 6 for selector 12, for 33 pages on kGuardSelectorC, and even
    // for a read of 0 pages.
    EXPECT_EQ(d.driver->WriteMemoryIII(12, 1, big), 6);
    EXPECT_EQ(d.driver->WriteMemoryIII(static_cast<int>(kGuardSelectorC), 33, big), 6);
    EXPECT_EQ(d.driver->ReadMemoryIII(static_cast<int>(kGuardSelectorC), 0, big), 6);
}

TEST(Blocks, Kind6PagedMemoryRoundTrip) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(6), 0);
    uint8_t data[8192];
    for (int i = 0; i < 8192; ++i)
        data[i] = static_cast<uint8_t>(i % 251);
    // Kind 6 accepts 32 pages of 256 bytes, the whole 8192-byte array.
    ASSERT_EQ(d.driver->WriteMemoryIII(static_cast<int>(kGuardSelectorC), 32, data), 0);
    uint8_t back[8192] = {};
    // Reading one page back fills only the first 256 bytes.
    ASSERT_EQ(d.driver->ReadMemoryIII(static_cast<int>(kGuardSelectorC), 1, back), 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 256), std::vector<uint8_t>(data, data + 256));
    EXPECT_EQ(back[256], 0); // exactly the pages asked for
}

TEST(Blocks, TestWithOtherCommandDoesNothing) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(3), 0);
    const size_t before = d.sim->DirectPackets().size();
    // Test with command 2 sends no packet and still returns 0.
    EXPECT_EQ(d.driver->Test(2, 5), 0);
    EXPECT_EQ(d.sim->DirectPackets().size(), before);
}

} // namespace
} // namespace diz

namespace diz {
namespace {

TEST(StorageJob, ControllerLostWhileTheJobIsBuiltLeavesItNotLoaded) {
    for (int kind : {3, 6}) {
        test::TSimDriver d;
        ASSERT_EQ(d.Connect(kind), 0);
        ASSERT_EQ(d.driver->ChangeDestBuffer(dbStorage, 0, ""), 0);
        // The device is unplugged between ChangeDestBuffer and CloseBuffer: status fails with 2,
        // and closing the job also returns 2 without marking it loaded.
        d.sim->Faults.Unplugged = true;
        EXPECT_EQ(d.driver->GetStatus(false), 2);
        EXPECT_EQ(d.driver->CloseBuffer(), 2) << kind;
        EXPECT_FALSE(d.driver->ZStatus().IsLoadSuccessful);
    }
}

} // namespace
} // namespace diz
