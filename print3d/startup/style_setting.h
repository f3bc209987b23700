#pragma once

#include <QString>

#include <stdexcept>

namespace print3d {

class StyleSettingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The chosen window style is stored per user (organisation "Kavrel3D", key
// "Style") and never read back: every start uses the default style.
void StoreStyleName(const QString& styleName);
QString StoredStyleName();

} // namespace print3d
