// Storage, memory-block and raw operations of the USB controller driver that
// the exports reach. The driver implements this next to TControllerDriver;
// with any other driver those exports do nothing.
#pragma once

#include <cstdint>
#include <string>

namespace diz {

class TStorageOperations {
public:
    virtual ~TStorageOperations() = default;
    virtual int WriteSDCard(int blockNo, const uint8_t (&block)[512]) = 0;
    virtual int ReadSdCard(int blockNo, uint8_t (&block)[512]) = 0;
    virtual int ReadMemory(int blockNo, uint8_t (&block)[512]) = 0;
    virtual int ReadMemoryII(int blockNo, uint8_t (&block)[2048]) = 0;
    virtual int ReadMemoryIII(int blockNo, int numPages, uint8_t (&block)[8192]) = 0;
    virtual int WriteMemory(int blockNo, const uint8_t (&block)[512]) = 0;
    virtual int WriteMemoryII(int blockNo, const uint8_t (&block)[2048]) = 0;
    virtual int WriteMemoryIII(int blockNo, int numPages, const uint8_t (&block)[8192]) = 0;
    virtual void ConvertBufferFile(const std::string& src, const std::string& dst) = 0;
    virtual int Test(int com, int data) = 0;
    virtual int RunBoundingBox(int x, int y, int num, int xAccel, int yAccel, int vel) = 0;
    // Closes an open destination without writing the job header, so no
    // incomplete job can be started.
    virtual void DiscardBuffer() = 0;
};

} // namespace diz
