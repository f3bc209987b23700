// The USB motion-controller driver of kinds 2, 3, 5 and 6: connecting, the
// status poll and the waits, command preconditions, the direct and stream
// encodings of every command record, job storage and block transfers, and
// the surface-scan download.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "diz/api/storage_operations.h"
#include "diz/core/controller_driver.h"
#include "diz/core/usb/byte_reversed_buffer.h"
#include "diz/core/usb/controller_status.h"
#include "diz/core/usb/grey_picture.h"
#include "diz/core/usb/usb_interface.h"

namespace diz {

class TBaseAxisDef;

// A direct command code the controller has no form for.
class TUnsupportedCommand : public std::runtime_error {
public:
    // Thrown from EncodeDirectCommand for any command code its switch does not list.
    TUnsupportedCommand() : std::runtime_error("Error Command Not Supported") {}
};

// A value that the controller's field cannot carry.
class TValueOutOfRange : public std::out_of_range {
public:
    // Thrown by setW for values outside -32768..65535; the direct encoder lets it propagate to its
    // caller.
    TValueOutOfRange() : std::out_of_range("value out of range") {}
};

// Precondition flags of the commands.
enum TPrecondition : int {
    // Flags are or-ed together and checked by checkPreconditions before a packet is built; a
    // nonzero result becomes the command's result.
    pcOpen = 0x002,
    pcLeaveLoader = 0x004,
    pcInPosition = 0x008,
    pcSelectRunMode = 0x010,
    pcJobRunning = 0x020,
    pcNoJobRunning = 0x040,
    pcMoving = 0x080,
    pcStoragePresent = 0x400,
    // Refuses kind 2 controllers; the direct encoder sets it for commands 72, 73 and 77.
    pcNotKind2 = 0x800,
};

// Destinations of queued commands.
enum TDestination : int {
    dbNone = 0,
    dbDrain = 1,
    dbSafetyBlock = 2,
    dbStorage = 3,
    dbJobFile = 4,
};

// Safety-block entries after its record head.
constexpr int kSafetyBlockCapacity = 6;

// One object owns the USB link, the status and three packet buffers; direct commands all share
// fUsbCommandBuffer, so one packet must be sent before the next beginDirect.
class TzuRIN : public TControllerDriver, public TStorageOperations {
public:
    explicit TzuRIN(std::unique_ptr<TUsbBackend> backend);
    ~TzuRIN() override;

    // Abstract driver.
    int Connect(int id, int connectOptions) override;
    void Disconnect() override;
    void DisconnectNoLoader() override;
    int SetupHardware() override;
    int CloseBuffer() override;
    int SendCommandToHardware(const TNMLCommand& nml) override;
    int ChangeDestBuffer(int dest, int fileStart, const std::string& fileName) override;
    int RunStorageBufferFrom(int index) override;
    int GetStatus(bool isLoader) override;
    TNMLPosInt GetPositionSteps() override;
    TNMLPosInt GetProbedPositionSteps() override;

    // Controller driver.
    void SetID(int kind) override;
    // The kind set through SetID; the direct encoder branches on 2 and 6.
    int ID() const override { return fID; }
    TControllerStatusView StatusView() const override;
    void SetCurrentFractionalStepPositionInSteps(const std::array<int32_t, 9>& steps) override;
    // Discards SendRawCommand's result code.
    void SendRawCommandDirect(const uint8_t (&com)[64]) override { SendRawCommand(com); }

    // Storage operations.
    int WriteSDCard(int blockNo, const uint8_t (&block)[512]) override;
    int ReadSdCard(int blockNo, uint8_t (&block)[512]) override;
    int ReadMemory(int blockNo, uint8_t (&block)[512]) override;
    int ReadMemoryII(int blockNo, uint8_t (&block)[2048]) override;
    int ReadMemoryIII(int blockNo, int numPages, uint8_t (&block)[8192]) override;
    int WriteMemory(int blockNo, const uint8_t (&block)[512]) override;
    int WriteMemoryII(int blockNo, const uint8_t (&block)[2048]) override;
    int WriteMemoryIII(int blockNo, int numPages, const uint8_t (&block)[8192]) override;
    void ConvertBufferFile(const std::string& src, const std::string& dst) override;
    int Test(int com, int data) override;
    int RunBoundingBox(int x, int y, int num, int xAccel, int yAccel, int vel) override;
    void DiscardBuffer() override;

    // 0 when acknowledged, 999 when not or when the status is closed.
    int SendRawCommand(const uint8_t (&com)[64]);
    int SetStatusMode(TStatusTypeNew mode);
    int SaveScanToSTL(const std::string& fileName, double tipDia);
    void SetCurrentFractionalStepPosition(const TNMLCommand& nml);

    // Returns 0 on success, a precondition code, 6 for an out-of-range parameter, 12 for mixed
    // axis groups, or 2, 10 or 999; may throw TUnsupportedCommand, TValueOutOfRange or TUsbError.
    int EncodeDirectCommand(const TNMLCommand& nml);
    int EncodeStreamCommand(const TNMLCommand& nml);

    TZURinHardwareStatus& ZStatus() { return fZStatus; }
    const TZURinHardwareStatus& ZStatus() const { return fZStatus; }
    TUSBInterface& Usb() { return *fUSB; }
    TByteReversedBuffer& StreamBuffer() { return fUsbStreamBuffer; }
    int CommandsWritten() const { return fCommandsWritten; }
    int32_t PWMFreqConst() const { return fPWMFreqConst; }
    int32_t IntegrationFrequency() const { return fIntegrationFrequency; }
    const std::array<int64_t, 9>& FixedPointPositions() const { return fCurrentPosInFractionalSteps; }
    // Advanced by each beginDirect and raw send, and reset to 0 by command 13.
    uint32_t LastSequenceNumber() const { return fUSBid; }

private:
    // Connection.
    void enterLoader();
    void leaveLoader();
    bool waitForAcknowledgement();
    int waitForNoMotion();
    int checkPreconditions(int flags);
    void closeDevice();
    int kind6StatusRequest(TStatusTypeNew mode);
    int pollStatus(bool isLoader);

    // Direct commands.
    void beginDirect(uint8_t opcode);
    // n counts from 1; slot n starts at byte 5 + 4(n-1).
    void setP(int n, int32_t v);
    void setW(int32_t v);
    // preliminary comes back when the status is closed or an unmatched reply cannot be checked in
    // the current mode; sleepMs pauses between write and wait.
    int sendDirect(int preliminary, int sleepMs = 0);
    int sendDirectCode(int code, int index = 0, int32_t axes0 = 0, int32_t axes1 = 0, int32_t axes2 = 0);
    int directMove(const TNMLCommand& nml);
    // Marks the status closed and throws TUsbError on a short write or a lost link.
    void writeDirectPacket(const uint8_t* bytes);

    // Stream entries.
    void bufferFullCheck();
    void handOffStreamBuffer();
    int streamMove(const TNMLCommand& nml);
    int streamPosition(TNMLCommand nml);
    int streamRaster(const TNMLCommand& nml);
    void traverseImage(const TNMLCommand& nml);
    bool appendAllowed();
    void six(uint8_t op, int32_t sync, int32_t x = 0, int32_t y = 0, int32_t z = 0, int32_t a = 0,
             int32_t b = 0, int32_t c = 0);
    void three(uint8_t op, int32_t sync, int32_t x = 0, int32_t y = 0, int32_t z = 0);
    void four(uint8_t op, int32_t sync, int32_t x, int32_t y, int32_t b, int32_t c);

    // Moves.
    void stepsAndSpeeds(TNMLCommand& nml) const;
    double stepsMM(int axis) const;
    bool divertCtoA() const;
    int32_t toSteps(double mm, int axis) const;

    // Job storage.
    int closeJob(bool toController);
    int writeStorageHeader(int count);
    int sendStorageBlock(int block);
    int writeJobRecord();
    void appendToJobFile(const uint8_t* data, size_t bytes);
    void closeJobFile();
    int pagedWrite(uint32_t selector, int numPages, const uint8_t* data);
    bool readBlock(uint8_t pipe, uint8_t* out, int length);

    // IsOpen gates every direct send; StatusMode decides whether an unacknowledged reply becomes
    // 999.
    TZURinHardwareStatus fZStatus;
    std::unique_ptr<TUSBInterface> fUSB;
    TByteReversedBuffer fUsbReadBuffer, fUsbCommandBuffer, fUsbStreamBuffer;
    int fID = 0;
    // Written to bytes 1 to 4 of every packet beginDirect starts.
    int32_t fSync = 0;
    uint32_t fUSBid = 0;
    int fStartIndex = 0;
    int fCommandsWritten = 0;
    int fSafetyEntries = 0;
    int64_t fRasterTime = 0;
    int64_t fStartTime = 0, fEndTime = 0;
    // Recomputed by command 43 and by command 76 (on kinds other than 2 only when PinMask bit 0 is
    // set); command 54 resends the stored value.
    int32_t fPWMFreqConst = 1;
    // Command 43 sets this together with fIntegrationFrequency1000, keeping the second at 1000
    // times the first, as the defaults 75 and 75000 also are.
    int32_t fIntegrationFrequency = 75;
    int32_t fIntegrationFrequency1000 = 75000;
    // Recorded by sendDirect just before each write, including writes that then fail.
    uint32_t fLastSentCommandSequenceNumber = 0;
    uint8_t fLastCommandID = 0;
    std::array<int64_t, 9> fCurrentPosInFractionalSteps{};
    // Command 76 on kind 2 sets the vector flag when laser power is nonzero; while set, command 54
    // sends its PWM fields on kind 2.
    bool fVectorLaserActive = false, fPixelLaserActive = false;
    double fMaxLaserPower = 0, fMinLaserPower = 0;
    std::fstream fJobFile;
    std::string fJobFileName;
    uint8_t fUsbDataBufferReadEndPointNumber = 0x81, fUsbDataBufferWriteEndPointNumber = 1;
    // Direct packets go to endpoint 3 unless changed.
    uint8_t fUsbMotionStreamCommandBufferEndpointNumber = 1, fUsbDirectCommandEndPointNumber = 3;
    // Command 28 sets acc, slow and pause together; each directMove updates only fLastAcc and
    // resends the other two.
    int32_t fLastAcc = 1, fLastSlowAcc = 1, fLastPauseAcc = 1, fLastSwitchAcc = 0;
    std::array<double, 6> fExts{}; // job minima X, Y, Z and maxima X, Y, Z in steps
    TGreyPicture fBitmap;
    double fImgWidth = 0, fImgHeight = 0, fStartX = 0, fStartY = 0;
    bool fLogged = false;
    uint16_t fLastLoggedFlags = 0;
    bool fLastLoggedInPosition = true;
};

} // namespace diz
