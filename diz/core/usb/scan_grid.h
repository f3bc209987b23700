// A rectangular height grid from a surface scan: ball-tip compensation and
// the binary STL writer.
#pragma once

#include <string>
#include <vector>

namespace diz {

using TVQRowArray = std::vector<float>;

struct TVQZGrid {
    double XStep = 0, AYStep = 0;
    double XStart = 0, AYStart = 0;
    double XEnd = 0, AYEnd = 0;
    double ZMid = 0, ZMin = 0, ZMax = 0;
    int Dir = 0;
    std::vector<TVQRowArray> Grid; // row index = Y, column index = X
};

using TVQToolMask = std::vector<std::vector<double>>;
constexpr double kOutsideTool = 2000000000.0;

struct TVQFacet {
    float Normal[3];
    float V[3][3];
};

void ClearGrid(TVQZGrid& grid);
void BuildToolMask(TVQToolMask& mask, double rowSpacing, double colSpacing, double diameter);
void CompensateTool(TVQZGrid& grid, double tipDia);
void FacetNormal(TVQFacet& facet);
// False when the file cannot be written.
bool WriteGridSTL(const std::string& fileName, const TVQZGrid& grid);

} // namespace diz
