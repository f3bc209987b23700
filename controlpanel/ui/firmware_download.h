#pragma once
// Fetches one firmware file with the service's form and writes it, checked,
// into a folder. Files written here are owned by a FirmwareFileSet, which
// deletes them when the update is over, whatever way it ends.

#include "web_service.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace millora {

struct FirmwareRequest {
    QString customerID;
    QString productSerial;
    QString bootLoader;
    QString unitType; // "0" controller, "1" LCD image, "2" LCD graphics
};

inline const QString kFirmwarePath = QStringLiteral("/Help/getFirmware");

// The form's fields, in the order the service reads them.
FormFields FirmwareFormFields(const FirmwareRequest& request);

struct FirmwareDownload {
    bool ok = false;
    QString fileName; // the server's (checked) name
    QString path;     // folder + fileName when written
    int replyLines = 0;
    int posts = 0;
    QString error;
};

using CancelCheck = std::function<bool()>;

// Up to `attempts` attempts; an error reply is posted once more per attempt.
// Only an accepted reply (bare ".HEX" name, sound Intel HEX body) is written.
FirmwareDownload DownloadFirmware(WebService& service, const FirmwareRequest& request, const QString& folder,
                                  int attempts, const CancelCheck& cancelled = {});

// Files an update wrote; all are deleted by clear() and on destruction.
class FirmwareFileSet {
public:
    FirmwareFileSet() = default;
    ~FirmwareFileSet() { clear(); }
    FirmwareFileSet(const FirmwareFileSet&) = delete;
    FirmwareFileSet& operator=(const FirmwareFileSet&) = delete;

    void add(const QString& path);
    // Writes lines as a text file and remembers it; false on failure.
    bool write(const QString& path, const QStringList& lines);
    // Deletes every remembered file; true when none is left.
    bool clear();
    const QStringList& paths() const { return paths_; }

private:
    QStringList paths_;
};

} // namespace millora
