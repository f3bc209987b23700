#pragma once

#include <optional>
#include <string_view>

namespace print3d {

// The contents of the configuration files written on a first start, by
// resource name: "configIni", "defGsc" and "postCfg".
std::optional<std::string_view> builtinConfigResource(std::string_view name);

} // namespace print3d
