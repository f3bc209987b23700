// Slices one large model through the print pipeline, as the PRINT button
// does, writes the job file and prints how long it took.
//
//   slicer_bench [mesh.stl|-] [parameter set] [output.tap|-] [size mm] [threads]
//
// With no mesh file (or "-") a sphere of about 70,000 facets is made. The
// model is scaled so its largest side is the given size (150 mm) and set on
// the table. Parameter sets come from the built-in parameter file; "Default"
// means 0.4 mm nozzle, 0.2 mm layers, three walls and mesh infill. With no
// output file (or "-") the job goes into a temporary folder that is removed
// afterwards. Threads 0 (the default) uses every core.

#include "fixtures/quiet_host.h"
#include "fixtures/slicer_fixtures.h"
#include "print3d/config/builtin_config_files.h"
#include "print3d/pipeline/print_pipeline.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Binary or text STL.
bool readStl(const std::string& path, print3d::Mesh& mesh) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() >= 84) {
        uint32_t count = 0;
        std::memcpy(&count, data.data() + 80, 4);
        if (data.size() == 84 + size_t(count) * 50) {
            for (uint32_t t = 0; t < count; ++t) {
                float f[12];
                std::memcpy(f, data.data() + 84 + size_t(t) * 50, 48);
                mesh.addTriangle({f[3], f[4], f[5]}, {f[6], f[7], f[8]}, {f[9], f[10], f[11]});
            }
            return true;
        }
    }
    std::istringstream text(data);
    std::string word;
    std::vector<print3d::Vec3f> corners;
    while (text >> word) {
        if (word != "vertex") continue;
        print3d::Vec3f p;
        text >> p.x >> p.y >> p.z;
        corners.push_back(p);
        if (corners.size() == 3) {
            mesh.addTriangle(corners[0], corners[1], corners[2]);
            corners.clear();
        }
    }
    return mesh.triangleCount() > 0;
}

// Largest side to size, lowest corner at (10, 10, 0).
void fitOnTable(print3d::Mesh& mesh, double size) {
    print3d::Vec3f lo = mesh.positions.front(), hi = lo;
    for (const auto& p : mesh.positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const double side = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    const double k = side > 0 ? size / side : 1;
    for (auto& p : mesh.positions)
        p = {float((p.x - lo.x) * k + 10), float((p.y - lo.y) * k + 10), float((p.z - lo.z) * k)};
}

// Notes when the pipeline's progress text moves on to another step, for
// the time each step takes.
struct TimingHost : slicer_fixtures::QuietHost {
    using QuietHost::QuietHost;
    struct Step {
        std::string name;
        std::chrono::steady_clock::time_point start;
        double peakMb; // peak memory so far when the step started
    };
    std::vector<Step> steps;
    void setProgressText(const std::string& text) override {
        const std::string step = text.substr(0, text.find(':'));
        if (steps.empty() || steps.back().name != step)
            steps.push_back({step, std::chrono::steady_clock::now(), peakMegabytes()});
    }
    static double peakMegabytes() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss / 1024.0;
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::string meshFile = argc > 1 ? argv[1] : "-";
    const std::string setName = argc > 2 ? argv[2] : "Default";
    const std::string outputArg = argc > 3 ? argv[3] : "-";
    const double size = argc > 4 ? std::atof(argv[4]) : 150.0;
    const int threads = argc > 5 ? std::atoi(argv[5]) : 0;
    if (!(size > 0)) {
        std::fprintf(stderr, "the size must be a number of millimetres above 0\n");
        return 1;
    }

    print3d::TablePart part;
    print3d::Mesh mesh;
    if (meshFile == "-") {
        mesh = slicer_fixtures::sphereMesh(0, 0, 1, 264, 133);
    } else if (!readStl(meshFile, mesh)) {
        std::fprintf(stderr, "cannot read %s\n", meshFile.c_str());
        return 1;
    }
    if (mesh.triangleCount() == 0 || mesh.positions.empty()) {
        std::fprintf(stderr, "%s holds no facets: nothing to slice\n", meshFile.c_str());
        return 1;
    }
    fitOnTable(mesh, size);
    part.model.meshes.push_back(std::move(mesh));
    part.hint = meshFile;

    slicer_fixtures::UserValues values;
    values.walls = 3;
    values.fillStyle = 2;
    values.fillDensity = 5;
    values.brim = 3;
    if (setName != "Default" &&
        !slicer_fixtures::valuesFromSet(std::string(*print3d::builtinConfigResource("configIni")), setName,
                                        values)) {
        std::fprintf(stderr, "no parameter set %s\n", setName.c_str());
        return 1;
    }
    const lx::TVQLXParameters pars = slicer_fixtures::userPars(values);

    // Scratch files (the post definition, and the job when no output file
    // is given) go into a folder of this run's own, removed at the end.
    namespace fs = std::filesystem;
    const fs::path scratch = fs::temp_directory_path() / ("slicer_bench_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    struct RemoveScratch {
        fs::path dir;
        ~RemoveScratch() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } removeScratch{scratch};
    const fs::path output = outputArg == "-" ? scratch / "slicer_bench.tap" : fs::path(outputArg);

    lx::TVQPostProcessor post;
    lx::CreatePost(post);
    slicer_fixtures::loadBuiltinPost(post, "Kavrel3D", scratch / "Posts.Cfg");

    TimingHost host("bench");
    print3d::TPrintPipeline pipeline(host, post);
    pipeline.setThreadCount(threads);
    const auto start = std::chrono::steady_clock::now();
    pipeline.DoPrintParts({part}, pars, output);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    host.steps.push_back({"", std::chrono::steady_clock::now(), TimingHost::peakMegabytes()});
    for (size_t k = 0; k + 1 < host.steps.size(); ++k)
        std::printf("  %-32s %.3f s, peak memory after it %.0f MB\n", host.steps[k].name.c_str(),
                    std::chrono::duration<double>(host.steps[k + 1].start - host.steps[k].start).count(),
                    host.steps[k + 1].peakMb);
    for (const auto& e : host.errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    size_t layers = 0;
    for (const auto& out : pipeline.printOutput())
        layers = std::max(layers, out.GPerimetersI.size());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::error_code sizeError;
    const auto bytes = fs::file_size(output, sizeError);
    std::printf("facets %zu, layers %zu, tool regions %zu, time %.3f s, peak memory %.0f MB, file %s (%s)\n",
                part.model.meshes.front().triangleCount(), layers, pipeline.toolRegionCount(), seconds,
                usage.ru_maxrss / 1024.0, outputArg == "-" ? "removed" : output.c_str(),
                sizeError ? "not written" : (std::to_string(bytes / 1024) + " KB").c_str());
    return host.errors.empty() ? 0 : 1;
}
