// Conversion of a large model into sorted slicing triangles.
#include "print3d/triangles/scene_to_triangles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// A wavy sheet of n x n quads folded into a tube, so the triangles span
// many heights and arrive in no particular Z order.
print3d::SceneModel tubeModel(int n) {
    print3d::SceneModel model;
    print3d::Mesh& mesh = model.meshes.emplace_back();
    std::mt19937 random(3);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float a = 6.2831853f * static_cast<float>(j) / static_cast<float>(n);
            mesh.positions.push_back({40 * std::cos(a), 40 * std::sin(a), 150.f * i / n + jitter(random)});
        }
    auto at = [n](int i, int j) { return static_cast<uint32_t>(i * (n + 1) + j); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
            mesh.indices.insert(mesh.indices.end(), {at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
        }
    model.scale = {1.5, 1.5, 1.5};
    model.rotationDegrees = {10, 20, 30};
    model.absolutePosition = {100, 80, 0};
    return model;
}

void BM_SceneToTriangles(benchmark::State& state) {
    const auto model = tubeModel(static_cast<int>(state.range(0)));
    lx::TVQTriangleArray tris;
    for (auto _ : state) {
        print3d::SceneToTriangles(model, tris, 1000, 25.4);
        benchmark::DoNotOptimize(tris.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tris.size()));
}
BENCHMARK(BM_SceneToTriangles)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace
