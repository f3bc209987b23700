// Expected canonical lines in the recorder's text form.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

namespace diz::test {

inline std::string n4(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", v);
    if (std::strcmp(b, "-0.0000") == 0) return "0.0000";
    return b;
}

inline std::string axes9(double x, double y, double z, double a = 0, double b = 0, double c = 0) {
    return n4(x) + " " + n4(y) + " " + n4(z) + " " + n4(a) + " " + n4(b) + " " + n4(c) +
           " 0.0000 0.0000 0.0000";
}

inline std::string Feed(double x, double y, double z, double a = 0, double b = 0, double c = 0) {
    return "STRAIGHT_FEED " + axes9(x, y, z, a, b, c);
}
inline std::string Rapid(double x, double y, double z, double a = 0, double b = 0, double c = 0) {
    return "STRAIGHT_TRAVERSE " + axes9(x, y, z, a, b, c);
}
// Ends and centre in the plane's first and second axis, then the third axis end.
inline std::string Arc(double e1, double e2, double c1, double c2, int turn, double e3) {
    return "ARC_FEED " + n4(e1) + " " + n4(e2) + " " + n4(c1) + " " + n4(c2) + " " + std::to_string(turn) +
           " " + n4(e3) + " 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000";
}
inline std::string Rate(double mmPerMin) {
    return "SET_FEED_RATE " + n4(mmPerMin);
}
inline std::string Comment(const std::string& text) {
    return "COMMENT \"" + text + "\"";
}

} // namespace diz::test
