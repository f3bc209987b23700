// Costs of the table's per-event work on large models: picking under the
// cursor, the contact test while dragging, and reading an STL file.

#include "print3d/scene/collision.h"
#include "print3d/scene/picking.h"
#include "print3d/scene/scene.h"
#include "print3d/scene/stl_reader.h"
#include "print3d/scene/stl_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

using namespace print3d;

namespace {

// A sphere of radius r from rings x segments quads.
Mesh sphere(int rings, int segments, float r) {
    // Ring i sits at polar angle π·i/rings and segment j at azimuth 2π·j/segments, so i = rings
    // reaches the far pole and j = segments closes the seam on the points of j = 0. Each quad adds
    // two triangles, for 2·rings·segments triangles in all.
    Mesh m;
    auto at = [&](int i, int j) {
        const double theta = std::numbers::pi * i / rings, phi = 2 * std::numbers::pi * j / segments;
        return Vec3f{static_cast<float>(r * std::sin(theta) * std::cos(phi)),
                     static_cast<float>(r * std::sin(theta) * std::sin(phi)),
                     static_cast<float>(r * std::cos(theta))};
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            m.addTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m.addTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return m;
}

void BM_PickLargeModel(benchmark::State& state) {
    // With Arg 100 the sphere has 100 rings and 200 segments, which makes 40,000 triangles.
    TScene scene;
    scene.AddModel({sphere(static_cast<int>(state.range(0)), 2 * static_cast<int>(state.range(0)), 50)},
                   "ball");
    // The ray starts 1000 out along −Y at height 10 and points along +Y, so it crosses the
    // radius-50 sphere in the mesh's own coordinates.
    const Ray ray{{0, -1000, 10}, {0, 1, 0}};
    for (auto _ : state)
        benchmark::DoNotOptimize(PickObject(scene.root(), ray));
    state.counters["triangles"] = static_cast<double>(scene.Models().front()->triangleCount());
}
BENCHMARK(BM_PickLargeModel)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_DragContactTest(benchmark::State& state) {
    TScene scene;
    const int n = static_cast<int>(state.range(0));
    auto* a = scene.AddModel({sphere(n, 2 * n, 50)}, "a");
    auto* b = scene.AddModel({sphere(n, 2 * n, 50)}, "b");
    // Just touching, just apart, or apart with their boxes overlapping.
    const Vec3d places[] = {{101, 0, 0}, {99, 0, 0}, {75, 75, 0}};
    // The second argument picks b's position: 0 puts the centres 101 apart, beyond the summed
    // radii of 100; 1 puts them 99 apart; 2 puts b at (75, 75), about 106 away, while the ±50
    // boxes still overlap on both X and Y.
    b->position = places[state.range(1)];
    for (auto _ : state)
        benchmark::DoNotOptimize(ObjectsCollide(*a, *b));
    state.counters["triangles"] = static_cast<double>(a->triangleCount());
}
// Each pair is the ring count and the index of the position.
BENCHMARK(BM_DragContactTest)
    ->Args({100, 1})
    ->Args({100, 0})
    ->Args({200, 1})
    ->Args({200, 0})
    ->Args({200, 2})
    ->Unit(benchmark::kMillisecond);

void BM_ReadBinarySTL(benchmark::State& state) {
    // The 200 × 400 sphere has 160,000 triangles; the facets and the STL bytes are built once,
    // outside the timed loop.
    const Mesh m = sphere(200, 400, 50);
    std::vector<TFacet> facets;
    for (size_t t = 0; t < m.triangleCount(); ++t) {
        const auto c = *m.triangle(t);
        facets.push_back({toDouble(c[0]), toDouble(c[1]), toDouble(c[2])});
    }
    const std::string bytes = BinarySTLBytes(facets, "ball");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSTL(bytes));
    // Bytes processed is iterations × file size, so the report gives a read throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadBinarySTL)->Unit(benchmark::kMillisecond);

} // namespace
