#pragma once

// Draws a TScene with OpenGL: lit two-sided meshes, lines for the table,
// the layer views and the boxes, and a list of texts for the caller to
// write over the picture.

#include "print3d/scene/scene.h"

#include <QColor>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPointF>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace print3d {

struct TOverlayText {
    QString text;
    QPointF position; // widget pixels
    double pixelHeight = 12;
    QString fontFamily;
    bool bold = false;
    QColor colour;
    bool centred = false;
};

class TSceneRenderer : protected QOpenGLFunctions {
public:
    TSceneRenderer();
    ~TSceneRenderer();

    // Needs a current context; returns false when the shaders do not build.
    bool initialize();
    // Draws into the bound framebuffer of width x height device pixels;
    // logical width and height give the texts' widget positions.
    std::vector<TOverlayText> render(const TScene& scene, int width, int height, int logicalWidth,
                                     int logicalHeight);
    // Frees the GPU objects; needs the same context current.
    void release();

private:
    struct GpuMesh {
        uint64_t revision = 0;
        std::unique_ptr<QOpenGLBuffer> buffer;
        int vertexCount = 0;
        bool seen = false;
    };
    struct LineBatch {
        TColor colour;
        float width = 1;
        unsigned mode = 0;
        int first = 0;
        int count = 0;
    };
    struct MeshDraw {
        const TSceneObject* object;
        Mat4 matrix;
        GpuMesh* mesh;
    };
    struct Frame;

    void collect(const TSceneObject& object, Frame& frame);
    GpuMesh* meshFor(const TSceneObject& object);
    void drawMeshes(const std::vector<MeshDraw>& draws, const Mat4& viewProjection, const Vec3d& eye);
    void drawLines(const std::vector<float>& points, const std::vector<LineBatch>& batches,
                   const Mat4& viewProjection);

    QOpenGLShaderProgram fMeshProgram;
    QOpenGLShaderProgram fLineProgram;
    QOpenGLBuffer fLineBuffer{QOpenGLBuffer::VertexBuffer};
    std::map<uint64_t, GpuMesh> fMeshes;
    bool fReady = false;
};

} // namespace print3d
