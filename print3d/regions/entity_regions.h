#pragma once

// Line entities chained into regions, joined, centred, scaled and
// simplified: the plate texts reach the slicing library this way. Every
// entity here is a line (Rad 0); tolerances compare each coordinate apart.

#include "lx/records/geometry.h"
#include "lx/records/parameters.h"

namespace print3d {

double DistanceInt(int32_t px, int32_t py, int32_t qx, int32_t qy);
void CalcEntityBox(lx::TVQEntityInt& e);
void ReverseEntity(lx::TVQEntityInt& e);
// Reverses every line whose end lies left of its start.
void OrderLineEnds(lx::TVQEntityArrayInt& entities);
// Quicksort of entities[lo..hi] by Box.xmin (middle pivot, not stable).
void SortEntitiesByBoxXMin(lx::TVQEntityArrayInt& entities, int lo, int hi);
// Entities must be sorted by Box.xmin.
void ChainEntitiesToRegions(lx::TVQEntityArrayInt& entities, lx::TVQRegionArrayInt& regions, int32_t tol);
// Every region must be marked Selected first.
void JoinOpenRegions(lx::TVQRegionArrayInt& regions, int32_t tol);
double RegionLength(const lx::TVQRegionInt& region);
void RemoveSmallRegions(lx::TVQRegionArrayInt& regions, double minLength);
void ScaleRegionsBy(lx::TVQRegionArrayInt& regions, double sx, double sy, int32_t cx, int32_t cy);
void MoveRegions(lx::TVQRegionArrayInt& regions, int32_t dx, int32_t dy);
void GetRegionsBounds(const lx::TVQRegionArrayInt& regions, lx::TLXExtentsInt& bounds);
void SmoothRegions(lx::TVQRegionArrayInt& regions, const lx::TVQLXParameters& params);
void AppendRegions(const lx::TVQRegionArrayInt& src, lx::TVQRegionArrayInt& dst);
void AppendEntities(lx::TVQEntityArrayInt& dst, const lx::TVQEntityArrayInt& src);

// Line entity from (x1, y1) to (x2, y2) with its box.
lx::TVQEntityInt MakeLineEntity(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void CalcRegionBox(lx::TVQRegionInt& region);

} // namespace print3d
