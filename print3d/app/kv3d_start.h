#pragma once

#include "common/core/installation_folder_unit.h"
#include "print3d/app/tfrm3d_main.h"

#include <QString>

#include <functional>
#include <memory>

namespace print3d {

using ErrorReporter = std::function<void(const QString& message)>;

// Creates the main window over the user's data folder. When the folder
// cannot be made, reports why and returns null; start files that cannot be
// read or written are reported and the window opens with built-in values.
std::unique_ptr<Tfrm3DMain> CreateMainWindow(const common::EnvironmentLookup& environment,
                                             const ErrorReporter& reportError);

} // namespace print3d
