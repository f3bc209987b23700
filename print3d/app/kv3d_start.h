#pragma once

#include "common/core/installation_folder_unit.h"
#include "print3d/app/tfrm3d_main.h"

#include <QString>

#include <functional>
#include <memory>

namespace print3d {

using ErrorReporter = std::function<void(const QString& message)>;

// Creates the main window over the user's data folder. When the folder or
// its files cannot be made, reports why and returns null.
std::unique_ptr<Tfrm3DMain> CreateMainWindow(const common::EnvironmentLookup& environment,
                                             const ErrorReporter& reportError);

} // namespace print3d
