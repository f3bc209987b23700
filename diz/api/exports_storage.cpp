// Storage, memory-block and raw-command exports. They act only on the USB
// controller driver and return its result; with any other driver they do
// nothing after the guard.
#include <cstring>

#include "diz/api/export_frame.h"
#include "diz/api/storage_operations.h"
#include "diz/core/usb/zurin_driver.h"

namespace diz {
namespace {

// Null when no controller is set or when the hardware object does not implement
// TStorageOperations, so each caller turns a null into a return of 0.
TStorageOperations* Storage(TCNCSystem& s) {
    if (!s.Controller()) return nullptr;
    return dynamic_cast<TStorageOperations*>(&s.Hardware());
}

} // namespace
} // namespace diz

using namespace diz;

// Unlike the other exports here, it calls the hardware directly rather than through Storage, and
// it uses the kGuardControllerNoEstop guard; without a controller it returns 0.
DIZ_EXPORT int32_t DIZRunJobFromSDStorage(int32_t index) {
    return RunExport(kGuardControllerNoEstop, [&](TCNCSystem& s) {
        return s.Controller() ? s.Hardware().RunStorageBufferFrom(index) : 0;
    });
}

DIZ_EXPORT int32_t CNCSDCardBlockWrite(int32_t BlockNo, const uint8_t* Buffer) {
    return RunExport(kGuardController, [&](TCNCSystem& s) {
        // A null buffer is refused with DIZ_RESULT_OUT_OF_RANGE before the driver is looked up, so
        // it is reported even when no storage driver exists.
        if (!Buffer) return int(DIZ_RESULT_OUT_OF_RANGE);
        TStorageOperations* st = Storage(s);
        if (!st) return 0;
        // The caller must supply at least 512 bytes; they are copied into a local array so the
        // interface gets a sized array reference.
        uint8_t block[512];
        std::memcpy(block, Buffer, sizeof block);
        return st->WriteSDCard(BlockNo, block);
    });
}

DIZ_EXPORT int32_t CNCSDCardBlockRead(int32_t BlockNo, uint8_t* Buffer) {
    return RunExport(kGuardController, [&](TCNCSystem& s) {
        if (!Buffer) return int(DIZ_RESULT_OUT_OF_RANGE);
        TStorageOperations* st = Storage(s);
        // The caller's buffer is viewed as a 512-byte array and filled in place, so it must hold
        // at least 512 bytes.
        return st ? st->ReadSdCard(BlockNo, *reinterpret_cast<uint8_t(*)[512]>(Buffer)) : 0;
    });
}

// Block reads use kGuardDriver, while block writes use kGuardController.
DIZ_EXPORT int32_t DIZMemoryBlockRead(int32_t BlockNo, uint8_t* Buffer) {
    return RunExport(kGuardDriver, [&](TCNCSystem& s) {
        if (!Buffer) return int(DIZ_RESULT_OUT_OF_RANGE);
        TStorageOperations* st = Storage(s);
        return st ? st->ReadMemory(BlockNo, *reinterpret_cast<uint8_t(*)[512]>(Buffer)) : 0;
    });
}

DIZ_EXPORT int32_t DIZMemoryBlockReadII(int32_t BlockNo, uint8_t* Buffer) {
    return RunExport(kGuardDriver, [&](TCNCSystem& s) {
        if (!Buffer) return int(DIZ_RESULT_OUT_OF_RANGE);
        TStorageOperations* st = Storage(s);
        // Fills 2048 bytes of the caller's buffer in place.
        return st ? st->ReadMemoryII(BlockNo, *reinterpret_cast<uint8_t(*)[2048]>(Buffer)) : 0;
    });
}

DIZ_EXPORT int32_t DIZMemoryBlockReadIII(int32_t BlockNo, int32_t NumPages, uint8_t* Buffer) {
    return RunExport(kGuardDriver, [&](TCNCSystem& s) {
        if (!Buffer) return int(DIZ_RESULT_OUT_OF_RANGE);
        TStorageOperations* st = Storage(s);
        // The buffer is viewed as 8192 bytes whatever NumPages is, so the caller must supply that
        // many; NumPages only goes on to the driver.
        return st ? st->ReadMemoryIII(BlockNo, NumPages, *reinterpret_cast<uint8_t(*)[8192]>(Buffer)) : 0;
    });
}

DIZ_EXPORT int32_t DIZMemoryBlockWrite(int32_t BlockNo, const uint8_t* Buffer) {
    return RunExport(kGuardController, [&](TCNCSystem& s) {
        if (!Buffer) return int(DIZ_RESULT_OUT_OF_RANGE);
        if (TStorageOperations* st = Storage(s)) {
            uint8_t block[512];
            std::memcpy(block, Buffer, sizeof block);
            return st->WriteMemory(BlockNo, block);
        }
        return 0;
    });
}

DIZ_EXPORT int32_t DIZMemoryBlockWriteII(int32_t BlockNo, const uint8_t* Buffer) {
    return RunExport(kGuardController, [&](TCNCSystem& s) {
        if (!Buffer) return int(DIZ_RESULT_OUT_OF_RANGE);
        if (TStorageOperations* st = Storage(s)) {
            uint8_t block[2048];
            // A full 2048 bytes are read from the caller before the driver call.
            std::memcpy(block, Buffer, sizeof block);
            return st->WriteMemoryII(BlockNo, block);
        }
        return 0;
    });
}

DIZ_EXPORT int32_t DIZMemoryBlockWriteIII(int32_t BlockNo, int32_t NumPages, const uint8_t* Buffer) {
    return RunExport(kGuardController, [&](TCNCSystem& s) {
        if (!Buffer) return int(DIZ_RESULT_OUT_OF_RANGE);
        if (TStorageOperations* st = Storage(s)) {
            uint8_t block[8192];
            // A full 8192 bytes are read from the caller regardless of NumPages.
            std::memcpy(block, Buffer, sizeof block);
            return st->WriteMemoryIII(BlockNo, NumPages, block);
        }
        return 0;
    });
}

DIZ_EXPORT void DIZConvertFileBuffer(const char16_t* Src, const char16_t* Dst) {
    RunVoidExport([&](TCNCSystem& s) {
        std::string src, dst;
        // With no result to return, a null or over-long name ends the call silently and nothing is
        // converted.
        if (!Src || !Dst || !BoundedUtf16ToUtf8(Src, src) || !BoundedUtf16ToUtf8(Dst, dst)) return;
        if (TStorageOperations* st = Storage(s)) st->ConvertBufferFile(src, dst);
    });
}

DIZ_EXPORT int32_t DIZRawHardwareCommand(const uint8_t* Com) {
    return RunExport(kGuardController, [&](TCNCSystem& s) {
        if (!Com) return int(DIZ_RESULT_OUT_OF_RANGE);
        uint8_t com[64];
        // Exactly 64 bytes are read from Com, so the caller must supply that many.
        std::memcpy(com, Com, sizeof com);
        // The USB driver says whether the controller took the command.
        if (auto* usb = dynamic_cast<TzuRIN*>(&s.Hardware())) return usb->SendRawCommand(com);
        // Any other driver receives the command through the system object, and the export then
        // always reports 0.
        s.SendRawCommandToHardware(com);
        return 0;
    });
}

DIZ_EXPORT int32_t DIZTest(int32_t com, int32_t data) {
    return RunExport(kGuardController, [&](TCNCSystem& s) {
        TStorageOperations* st = Storage(s);
        // Both values pass through unchanged; the export returns 0 when there is no storage
        // driver.
        return st ? st->Test(com, data) : 0;
    });
}

DIZ_EXPORT int32_t DIZBoundingBox(int32_t X, int32_t Y, int32_t Num, int32_t XAccel, int32_t YAccel,
                                  int32_t Vel) {
    return RunExport(kGuardController, [&](TCNCSystem& s) {
        TStorageOperations* st = Storage(s);
        return st ? st->RunBoundingBox(X, Y, Num, XAccel, YAccel, Vel) : 0;
    });
}
