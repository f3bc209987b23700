/*
 * Validates gear and pulley parameters and computes their planar outlines in millimetres. A gear
 * outline starts from one flank curve, involute or epicycloid, which GearOutline mirrors and
 * repeats once per tooth around the centre. A pulley starts as a rim circle with a belt tooth
 * profile turned to each tooth position, and PulleyRim subtracts the profiles from the circle
 * through Clipper. The check functions return the first problem they find, and builders call them
 * before any outline is computed.
 */
#include "print3d/gears/gear_outlines.h"

#include "print3d/gears/belt_profiles.h"
#include "print3d/gears/polygon_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace print3d {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kRimSegments = 72;
constexpr int kCircleSegments = 36;

// isfinite also rejects NaN and infinities, which a bare comparison would not catch.
bool positive(double v) {
    return std::isfinite(v) && v > 0;
}
bool nonNegative(double v) {
    return std::isfinite(v) && v >= 0;
}

// The bore is compared with the hub diameter only when both the hub width and the bore are above
// 0.
std::string checkHub(double face, double hubDia, double hubWidth, double bore) {
    if (!positive(face)) return "The face width must be a number above 0.";
    if (!nonNegative(hubDia) || !nonNegative(hubWidth) || !nonNegative(bore))
        return "Hub diameter, hub width and bore must be numbers of 0 or more.";
    if (hubWidth > 0 && bore > 0 && bore >= hubDia) return "The bore must be smaller than the hub diameter.";
    return {};
}

} // namespace

// For example, a diametral pitch of 24 gives 25.4/24 ≈ 1.058 mm.
double GearModule(const TGearParameters& p) {
    return p.LinearUnits != 1 ? 25.4 / p.Pitch : p.Pitch;
}

std::string CheckGearParameters(const TGearParameters& p) {
    if (!positive(p.Pitch)) return "The pitch must be a number above 0.";
    if (p.Teeth < 3 || p.Teeth > 1000) return "The number of teeth must be between 3 and 1000.";
    if (p.Style == 1) {
        if (p.NumPins < 3 || p.NumPins > 1000) return "The number of pins must be between 3 and 1000.";
        if (!positive(p.PinRadius)) return "The pin diameter must be a number above 0.";
    } else if (!std::isfinite(p.PressureAngle) || p.PressureAngle <= 0 || p.PressureAngle >= 45) {
        return "The pressure angle must be above 0 and below 45 degrees.";
    }
    const double m = GearModule(p);
    // A tiny positive diametral pitch can overflow 25.4/Pitch to infinity, and this check rejects
    // that.
    if (!positive(m)) return "The pitch must be a number above 0.";
    if (std::string hub = checkHub(p.Face, p.HubDia, p.HubWidth, p.Bore); !hub.empty()) return hub;
    // The limit is n·m·cos(pressure angle). For 20 teeth, m 1 and 20°, that is 18.79 mm. The same
    // limit is used for epicycloid gears, with their PressureAngle value.
    const double rootDiameter = p.Teeth * m * std::cos(p.PressureAngle * kPi / 180);
    if (p.Bore >= rootDiameter) return "The bore must be smaller than the gear.";
    return {};
}

std::string CheckPulleyParameters(const TPulleyParameters& p) {
    // Only the low byte names the belt type; higher bits are ignored.
    const int32_t type = p.Style & 0xFF;
    if (!IsBeltType(type)) return "Please select a Gear Type above";
    if (p.Teeth < 1 || p.Teeth > 1000) return "The number of teeth must be between 1 and 1000.";
    if (std::string hub = checkHub(p.Face, p.HubDia, p.HubWidth, p.Bore); !hub.empty()) return hub;
    const double r = PulleyOutsideDiameter(type, p.Teeth) / 2;
    const double h = BeltToothHeight(type);
    // The tooth gaps must leave a ring of material inside them.
    if (!(r > 2 * h)) return "Too few teeth for this belt: the pulley is smaller than its teeth.";
    // 2(r - h) is the diameter at the bottom of the tooth gaps.
    if (p.Bore >= 2 * (r - h)) return "The bore must be smaller than the pulley.";
    return {};
}

// Samples the involute by roll angle phi in 4° steps, at radius rb/cos(phi) and polar angle
// tan(phi) - phi + w. Sampling stops past the outside radius ro, which is one module beyond the
// pitch circle. For 20 teeth, m 1 and 20°: rb = 9.397 and ro = 11, so sampling stops once
// 1/cos(phi) exceeds 1.17. The flank then gets 8 points, from 0° to 28°.
TContour InvoluteFlank(const TGearParameters& p) {
    const double alpha = p.PressureAngle * kPi / 180;
    const double m = GearModule(p);
    const int n = p.Teeth;
    const double d = n * m;
    const double rb = d * std::cos(alpha) / 2;
    const double ro = m * (n + 2) / 2;
    // Half the angular pitch, minus the involute of the pressure angle, minus a term in proportion
    // to m/d. For 20 teeth, m 1 and 20°: 0.15708 - 0.01490 - 0.09856 = 0.04362 rad.
    const double w = kPi / n - (std::tan(alpha) - alpha) - (1.1 * m * std::tan(alpha) + m * kPi / 2) / d;
    TContour flank;
    for (int i = 0; i < 100; ++i) {
        const double phi = i * 4 * kPi / 180;
        const double r = rb / std::cos(phi);
        if (r > ro || r <= 0) break;
        const double theta = std::tan(phi) - phi + w;
        flank.push_back({r * std::cos(theta), r * std::sin(theta)});
    }
    return flank;
}

// First comes a 10-point arc about (R, 0), running from u = pi to pi - 9pi/20. After it come 20
// flankPoint samples with H running from 0 to G.
TContour EpicycloidFlank(const TGearParameters& p) {
    const double m = GearModule(p);
    const double R = p.Teeth * m / 2;
    const double Rp = p.NumPins * m / 2;
    const double rp = p.PinRadius;
    const double h = 2 * kPi / p.NumPins;
    TContour points;
    for (int i = 0; i <= 9; ++i) {
        const double u = kPi - i * kPi / 20;
        // Polar radius of an ellipse with semi-axes rp + 0.00025 along x and rp along y, so s
        // stays close to rp.
        const double s = rp * (rp + 0.00025) /
                         std::sqrt(std::pow((rp + 0.00025) * std::sin(u), 2) + std::pow(rp * std::cos(u), 2));
        points.push_back({R + s * std::cos(u), s * std::sin(u)});
    }
    auto flankPoint = [&](double H) {
        const double q = 2 * Rp * std::sin(H / 2) - rp;
        const double a = q * std::cos(H / 2);
        const double b = R + q * std::sin(H / 2);
        const double M = std::hypot(a, b);
        const double H2 = Rp / R * H - std::atan(a / b);
        return TPoint2{M * std::cos(H2), M * std::sin(H2)};
    };
    const TPoint2 atH = flankPoint(h);
    // Extends the sweep past h by an angle that shrinks as the point at h lies further out.
    const double G = h + std::atan(2.54 / std::hypot(atH.x, atH.y));
    for (int i = 0; i <= 19; ++i) {
        TPoint2 f = flankPoint(i / 19.0 * G);
        // A point not above rp, or a NaN y, is held at y = rp - 0.0005; x is kept.
        if (!(f.y > rp)) f.y = rp - 0.0005;
        points.push_back(f);
    }
    return points;
}

// For 20 teeth and an 8-point flank, this gives 320 points. With 0 or fewer teeth the outline is
// empty.
TContour GearOutline(const TContour& flank, int32_t teeth) {
    TContour outline;
    outline.reserve(flank.size() * 2 * std::max(teeth, 0));
    for (int k = 0; k < teeth; ++k) {
        const double beta = k * 2 * kPi / teeth;
        for (auto it = flank.rbegin(); it != flank.rend(); ++it)
            outline.push_back(RotatePoint({it->x, -it->y}, beta));
        for (const TPoint2& f : flank)
            outline.push_back(RotatePoint(f, beta));
    }
    return outline;
}

TContours PulleyContours(const TPulleyParameters& p) {
    const int32_t type = p.Style & 0xFF;
    TContour profile;
    PulleyToothProfile(type, profile);
    const double h = BeltToothHeight(type);
    const double r = PulleyOutsideDiameter(type, p.Teeth) / 2;
    // Moves the profile's base line y 0 to distance sqrt(r² - h²/4) on -Y, with the tooth reaching
    // in toward the centre. For MXL with 20 teeth: r = 6.214 and h = 0.508, so the shift is ≈
    // 6.209.
    const double shift = std::sqrt(std::max(r * r - h * h / 4, 0.0));
    for (TPoint2& q : profile)
        q.y -= shift;
    // PulleyRim relies on the rim circle being the first contour.
    TContours contours{CirclePolygon(2 * r, kRimSegments)};
    // The last tooth, k = Teeth, is turned by a full 2π, which lands where k = 0 would.
    for (int k = 1; k <= p.Teeth; ++k) {
        TContour turned;
        for (const TPoint2& q : profile)
            turned.push_back(RotatePoint(q, k * 2 * kPi / p.Teeth));
        contours.push_back(std::move(turned));
    }
    if (p.Bore > 0) contours.push_back(CirclePolygon(p.Bore, kCircleSegments));
    return contours;
}

TContours PulleyRim(const TPulleyParameters& p) {
    TContours all = PulleyContours(p);
    // Only the rim is the subject. Every other contour, the bore included when present, becomes a
    // cutter.
    TContours rim{all.front()};
    TContours cutters(all.begin() + 1, all.end());
    return Difference(rim, cutters);
}

} // namespace print3d
