/*
 * Maps a numeric result code to fixed English text for display. The strings are literals with
 * static storage, so callers neither copy nor free them.
 */
#include "diz/core/result_codes.h"

namespace diz {

const char* ResultCodeText(int code) {
    switch (code) {
    case 1:
        return "API not Inited";
    case 2:
        return "Hardware is not Connected";
    case 3:
        return "Command not supported by Hardware";
    case 4:
        return "Machine is Not In Position";
    case 5:
        return "Missing SD Card";
    case 6:
        return "Out of Range";
    case 7:
        return "File not Found";
    case 8:
        return "Buffer is already Open";
    case 9:
        return "Invalid File";
    case 10:
        return "EStop is Latched";
    case 11:
        return "Hardware is Not moving";
    case 12:
        return "Unsupported Command";
    case 13:
        return "Error Processing GCode";
    case 999:
        return "Undefined Error";
    // Any code outside 1 to 13 and 999, including 0, yields nullptr, so a caller must test the
    // result before printing it.
    default:
        return nullptr;
    }
}

} // namespace diz
