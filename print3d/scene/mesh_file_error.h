#pragma once

#include <stdexcept>
#include <string>

namespace print3d {

// A mesh file that cannot be read or written; what() says why in words a
// user can act on.
class MeshFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace print3d
