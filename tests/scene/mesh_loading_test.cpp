/*
 * Tests the STL reader, the general mesh loader, model loading into a scene and scene export.
 * ReadSTL parses bytes in memory as binary or text and throws MeshFileError with a message saying
 * what is wrong. LoadMeshFile reads a file from disk, handing STL to that reader and other
 * extensions to the general importer. TScene::LoadModelFile adds a centred model only when loading
 * succeeds, and ConvertSceneToSTL writes the scene's triangles so they read back the same.
 */
#include "mesh_fixtures.h"
#include "print3d/scene/mesh_loader.h"
#include "print3d/scene/scene.h"
#include "print3d/scene/stl_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <sys/resource.h>

using namespace print3d;
using namespace scene_test;

namespace {

// Joins the facets of every mesh in order, since a loaded file can give one mesh per part.
std::vector<TFacet> facetsOf(const std::vector<Mesh>& meshes) {
    std::vector<TFacet> all;
    for (const Mesh& m : meshes) {
        auto f = scene_test::facetsOf(m);
        all.insert(all.end(), f.begin(), f.end());
    }
    return all;
}

// Compares facets corner by corner in the same order, with a tolerance that absorbs float
// rounding. When the counts differ, the ASSERT stops the check before any indexing.
void expectSameFacets(const std::vector<TFacet>& a, const std::vector<TFacet>& b, double tolerance = 1e-4) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t t = 0; t < a.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a[t][k].x, b[t][k].x, tolerance) << "triangle " << t;
            EXPECT_NEAR(a[t][k].y, b[t][k].y, tolerance) << "triangle " << t;
            EXPECT_NEAR(a[t][k].z, b[t][k].z, tolerance) << "triangle " << t;
        }
}

// The binary layout is an 80-byte header, a 4-byte count and 50 bytes per triangle, which the
// offsets and file sizes below rely on.
std::string binary(const Mesh& m, const std::string& name = "part") {
    return BinarySTLBytes(scene_test::facetsOf(m), name);
}

} // namespace

TEST(StlReader, ReadsGoodFilesOfBothKinds) {
    const Mesh hole = cubeWithHole();
    struct Case {
        const char* what;
        std::string bytes;
        size_t triangles;
    };
    // A binary header may start with "solid" like a text file; the size decides.
    std::string solidHeader = binary(cube());
    // The 27 characters overwrite the start of the header. The size still fits 12 triangles, so
    // the reader must take the file as binary.
    std::memcpy(solidHeader.data(), "solid binary made by a tool", 27);
    const Case cases[] = {
        {"binary cube", binary(cube()), 12},
        {"binary cube with hole", binary(hole), 32},
        {"binary with solid header", solidHeader, 12},
        {"text cube", asciiSTL(cube(), "cube"), 12},
        {"text whose name starts with solid", asciiSTL(hole, "solid_part facet"), 32},
        {"text in capitals",
         "SOLID X\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 0 0 0\nVERTEX 1 0 0\nVERTEX 0 1 0\n"
         "ENDLOOP\nENDFACET\nENDSOLID\n",
         1},
        {"two solids in one text file", asciiSTL(cube(), "a") + asciiSTL(cube(), "b"), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case states its triangle count. For example, the two text solids give 12 + 12 = 24.
        const Mesh m = ReadSTL(c.bytes);
        EXPECT_EQ(m.triangleCount(), c.triangles);
    }
    // Round trips through text and binary must give back the same coordinates, not just the same
    // count.
    expectSameFacets(scene_test::facetsOf(ReadSTL(asciiSTL(hole, "h"))), scene_test::facetsOf(hole));
    expectSameFacets(scene_test::facetsOf(ReadSTL(binary(hole))), scene_test::facetsOf(hole));
}

TEST(StlReader, RefusesBrokenFilesWithAClearMessage) {
    const std::string good = binary(cube());
    std::string nan = good;
    const float bad = std::numeric_limits<float>::quiet_NaN();
    // The offset skips 84 header and count bytes, then three 50-byte triangles, then the 12-byte
    // normal. That lands on the first x of the fourth triangle, which the message numbers from 1.
    std::memcpy(nan.data() + 84 + 50 * 3 + 12, &bad, 4); // triangle 4, first vertex x
    // Keeps only the 84 header bytes and claims 0xffffffff triangles, far more than the size can
    // hold.
    std::string hugeCount = good.substr(0, 84);
    const uint32_t n = 0xffffffff;
    std::memcpy(hugeCount.data() + 80, &n, 4);
    // Eighty-four zero bytes are a well-sized binary file whose count is 0.
    std::string zeroCount(84, '\0');
    const std::string text = asciiSTL(cube(), "c");

    struct Case {
        const char* what;
        std::string bytes;
        const char* message; // part of the error text
    };
    // Each message is a fragment that must occur in the error text.
    const Case cases[] = {
        {"empty", "", "empty"},
        {"shorter than a header", "abc", "too short"},
        {"truncated binary", good.substr(0, good.size() - 7), "truncated"},
        {"binary with extra bytes", good + "xy", "truncated"},
        {"count far beyond the size", hugeCount, "truncated"},
        {"binary without triangles", zeroCount, "no triangles"},
        {"NaN coordinate", nan, "Triangle 4"},
        {"truncated text", text.substr(0, text.size() / 2), "line"},
        {"text with a word for a number", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 zero 0\n",
         "line 4"},
        {"text with an infinite coordinate", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 1e999 0 0\n",
         "finite"},
        {"text with four corners",
         "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\n",
         "endloop"},
        {"text without facets", "solid nothing\nendsolid nothing\n", "no triangles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadSTL(c.bytes);
            // Reached only when a broken case loads without an error.
            ADD_FAILURE() << "loaded";
        } catch (const MeshFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(StlReader, DamagedCopiesNeverCrashOrLoadBadNumbers) {
    // Flipped bytes, cuts and splices of good files either load finite
    // triangles or fail with a MeshFileError.
    const std::string sources[] = {binary(cubeWithHole()), asciiSTL(cube(), "solid cube")};
    // A fixed seed makes every damaged copy the same on each run.
    std::mt19937 random(12345);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        // Rounds alternate between the binary holed cube and the text cube.
        std::string bytes = sources[round % 2];
        switch (random() % 4) {
        case 0: // flip a few bytes
            for (int k = 0; k < 1 + static_cast<int>(random() % 4); ++k)
                bytes[random() % bytes.size()] = static_cast<char>(random());
            break;
        case 1: // cut short
            // The cut can leave zero bytes, which gives the empty-file case.
            bytes.resize(random() % bytes.size());
            break;
        case 2: // a new triangle count
            if (bytes.size() >= 84) {
                // A count of 0 to 63 replaces the true 32, so the size rarely matches.
                const uint32_t n = random() % 64;
                std::memcpy(bytes.data() + 80, &n, 4);
            }
            break;
        default: // repeat a slice
            // Inserts a copy of 1 to 60 bytes at a random place, and substr stops the copy at the
            // end of the string.
            bytes.insert(random() % bytes.size(), bytes.substr(random() % bytes.size(), 1 + random() % 60));
            break;
        }
        try {
            const Mesh m = ReadSTL(bytes);
            ++loaded;
            // Every file that loads must hold triangles, and every position must be finite.
            ASSERT_GT(m.triangleCount(), 0u);
            for (const Vec3f& p : m.positions)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        } catch (const MeshFileError&) {
            ++refused;
        }
    }
    // Both outcomes must occur, so the damage neither spares every file nor breaks them all.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// The capital extension and a text name starting with solid test that the kind is found from the
// extension and the content.
TEST(MeshLoader, LoadsFilesByKind) {
    TempFolder dir;
    writeFile(dir / "cube.stl", binary(cube()));
    writeFile(dir / "HOLE.STL", asciiSTL(cubeWithHole(), "solidworks export"));
    // Two parts in one file through the general importer.
    writeFile(dir / "two.obj", "o first\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
                               "o second\nv 5 5 5\nv 6 5 5\nv 5 6 5\nv 6 6 5\nf 4 5 7 6\n");
    writeFile(dir / "tri.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                               "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                               "end_header\n0 0 0\n2 0 0\n0 2 0\n3 0 1 2\n");

    EXPECT_EQ(facetsOf(LoadMeshFile(dir / "cube.stl")).size(), 12u);
    EXPECT_EQ(facetsOf(LoadMeshFile(dir / "HOLE.STL")).size(), 32u);
    const auto two = LoadMeshFile(dir / "two.obj");
    // The first part gives one triangle and the second part's quad f 4 5 7 6 gives two.
    EXPECT_EQ(facetsOf(two).size(), 3u); // the quad of the second part is split
    Box3 box;
    for (const TFacet& f : facetsOf(two))
        for (const Vec3d& v : f)
            box.include(v);
    // The bounds run from (0,0,0) in the first part to (6,6,5) in the second, so both parts kept
    // their positions.
    EXPECT_EQ(box.min, (Vec3d{0, 0, 0}));
    EXPECT_EQ(box.max, (Vec3d{6, 6, 5}));
    EXPECT_EQ(facetsOf(LoadMeshFile(dir / "tri.ply")).size(), 1u);
}

TEST(MeshLoader, RefusesWhatItCannotLoad) {
    TempFolder dir;
    writeFile(dir / "empty.stl", "");
    writeFile(dir / "empty.obj", "");
    writeFile(dir / "lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n");
    writeFile(dir / "badindex.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n");
    writeFile(dir / "garbage.ply", "ply\nthis is not a mesh\n");
    writeFile(dir / "notes.txt", "hello");
    // A folder named like an STL file must fail like a bad file.
    std::filesystem::create_directories(dir / "folder.stl");
    // Tiny files that declare hundreds of millions of corners.
    writeFile(dir / "hostile.off", "OFF\n300000000 1 0\n0 0 0\n");
    writeFile(dir / "hostile.ply", "ply\nformat ascii 1.0\nelement vertex 300000000\nproperty float x\n"
                                   "property float y\nproperty float z\nend_header\n0 0 0\n");
    writeFile(dir / "hostile.ase", "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n*NODE_NAME \"a\"\n*MESH {\n"
                                   "*MESH_NUMVERTEX 300000000\n*MESH_NUMFACES 1\n*MESH_VERTEX_LIST {\n"
                                   "*MESH_VERTEX 0 0 0 0\n}\n}\n}\n");
    for (const char* name :
         {"empty.stl", "empty.obj", "lines.obj", "badindex.obj", "garbage.ply", "notes.txt", "missing.stl",
          "folder.stl", "hostile.off", "hostile.ply", "hostile.ase"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(LoadMeshFile(dir / name), MeshFileError);
    }
    // Those were read apart from this program, which never grew for them.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024 * 1024) << "kilobytes";
    // The importer's own reasons reach the user.
    try {
        LoadMeshFile(dir / "lines.obj");
    } catch (const MeshFileError& e) {
        // The message must name the file, and the text about needing more memory must not appear.
        EXPECT_NE(std::string(e.what()).find("lines.obj"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("more memory"), std::string::npos) << e.what();
    }
}

TEST(MeshLoader, FileFilterListsStlFirstAndOtherFormats) {
    const auto& ext = ReadableMeshExtensions();
    ASSERT_FALSE(ext.empty());
    EXPECT_EQ(ext.front(), "stl");
    EXPECT_NE(std::find(ext.begin(), ext.end(), "obj"), ext.end());
    // rfind with start 0 matches only at the front, so the filter must begin with the STL entry.
    EXPECT_EQ(MeshFileFilter().rfind("STL Files (*.stl);;", 0), 0u);
}

// The box spans 10 by 20 by 40. Centred, it runs from (-5,-10,-20) to (5,10,20).
TEST(SceneModels, LoadedModelIsCentredYellowAndNothingIsAddedOnError) {
    TempFolder dir;
    writeFile(dir / "cube.stl", binary(box({10, 20, 30}, {20, 40, 70})));
    writeFile(dir / "broken.stl", binary(cube()).substr(0, 100));
    TScene scene;
    TFreeForm* model = scene.LoadModelFile(dir / "cube.stl", "first");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name, "first");
    EXPECT_EQ(model->hint, (dir / "cube.stl").string());
    const Box3 b = model->absoluteBox();
    EXPECT_EQ(b.min, (Vec3d{-5, -10, -20}));
    EXPECT_EQ(b.max, (Vec3d{5, 10, 20}));
    EXPECT_EQ(model->material.frontDiffuse, withAlpha(colours::yellow, 0.9f));
    EXPECT_TRUE(model->material.transparentBlending);
    // The 100-byte file is a truncated binary. After the throw the scene still holds just the
    // first model.
    EXPECT_THROW(scene.LoadModelFile(dir / "broken.stl"), MeshFileError);
    EXPECT_EQ(scene.Models().size(), 1u);
}

// The holed cube's 32 triangles and the small cube's 12 give 44 facets.
TEST(SceneExport, WrittenSceneReloadsToTheSameTriangles) {
    TempFolder dir;
    TScene scene;
    // Two parts in the build container, one moved, turned and scaled.
    auto* a = scene.temp->add<TFreeForm>("a");
    a->setMeshes({cubeWithHole()});
    auto* b = scene.temp->add<TFreeForm>("b");
    b->setMeshes({cube(4)});
    b->position = {30, -5, 2};
    b->rotationDegrees = {0, 0, 90};
    b->scale = {2, 2, 2};
    const std::vector<TFacet> expected = SubtreeFacets(*scene.temp);
    ASSERT_EQ(expected.size(), 44u);

    const auto path = dir / "scene.stl";
    scene.ConvertSceneToSTL(path);
    // 84 + 50 × 44 = 2284 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 84u + 50u * 44u);
    const Mesh back = ReadSTLFile(path);
    expectSameFacets(scene_test::facetsOf(back), expected);
    // The moved part landed where the scene shows it.
    EXPECT_NEAR(expected[32][0].x, 30 + 0 * 2, 1e-9);
    EXPECT_NEAR(expected[32][0].y, -5 + 0, 1e-9);

    // The header names the file.
    std::ifstream in(path, std::ios::binary);
    char header[80];
    in.read(header, 80);
    EXPECT_EQ(std::string(header, 6), "Solid ");
    // An unknown extension is refused rather than written.
    EXPECT_THROW(scene.ConvertSceneToSTL(dir / "scene.xyz"), MeshFileError);
    // Other formats go through the general exporter and read back alike.
    for (const char* name : {"scene.obj", "scene.ply"}) {
        SCOPED_TRACE(name);
        scene.ConvertSceneToSTL(dir / name);
        // Reading back through LoadMeshFile must keep the triangle order for OBJ and PLY as well.
        expectSameFacets(facetsOf(LoadMeshFile(dir / name)), expected);
    }
    // A path in a folder that does not exist is reported as MeshFileError.
    EXPECT_THROW(scene.ConvertSceneToSTL(dir / "no" / "such" / "folder.stl"), MeshFileError);
}
