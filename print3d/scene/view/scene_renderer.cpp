/*
 * Renders a scene each frame in two stages. First, collect walks the visible object tree into a
 * Frame of mesh draws, line batches and texts. Then render draws opaque meshes, lines and
 * transparent meshes in that order, and returns projected labels for the widget to paint. Mesh
 * vertex buffers are cached in fMeshes by object serial and rebuilt only when the geometry
 * revision changes; entries that a frame's collect does not reach are dropped right after it. All
 * lines of a frame share one dynamic buffer, uploaded once and drawn batch by batch.
 */
#include "print3d/scene/view/scene_renderer.h"

#include <algorithm>

namespace print3d {
namespace {

// Position and normal arrive interleaved as six floats, matching meshFor. The normal goes to world
// space through normalMatrix, and the fragment lighting uses the world position.
const char* kMeshVertex = R"(
attribute highp vec3 position;
attribute highp vec3 normal;
uniform highp mat4 mvp;
uniform highp mat3 normalMatrix;
uniform highp mat4 model;
varying highp vec3 worldNormal;
varying highp vec3 worldPosition;
void main() {
    worldNormal = normalMatrix * normal;
    worldPosition = (model * vec4(position, 1.0)).xyz;
    gl_Position = mvp * vec4(position, 1.0);
}
)";

// Two-sided lighting by a light at the eye, as a head lamp.
const char* kMeshFragment = R"(
uniform lowp vec4 frontColour;
uniform lowp vec4 backColour;
uniform lowp vec3 emission;
uniform highp vec3 eye;
varying highp vec3 worldNormal;
varying highp vec3 worldPosition;
void main() {
    highp vec3 n = normalize(worldNormal);
    lowp vec4 base = frontColour;
    if (!gl_FrontFacing) {
        n = -n;
        base = backColour;
    }
    highp vec3 toEye = normalize(eye - worldPosition);
    highp float diffuse = abs(dot(n, toEye));
    gl_FragColor = vec4(min(base.rgb * (0.25 + 0.75 * diffuse) + emission, vec3(1.0)), base.a);
}
)";

// Line points are already in world coordinates, so only the view-projection is applied.
const char* kLineVertex = R"(
attribute highp vec3 position;
uniform highp mat4 mvp;
void main() {
    gl_Position = mvp * vec4(position, 1.0);
}
)";

const char* kLineFragment = R"(
uniform lowp vec4 colour;
void main() {
    gl_FragColor = colour;
}
)";

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

TColor clamped(TColor c) {
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
}

QMatrix4x4 toQt(const Mat4& m) {
    const auto f = m.toFloats();
    return QMatrix4x4(f.data()).transposed(); // QMatrix4x4 takes rows
}

QColor toQColor(TColor c) {
    c = clamped(c);
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

} // namespace

// Per-frame draw lists built by collect and used by render. The GpuMesh pointers in MeshDraw stay
// valid because std::map never moves its nodes and only entries missed by this collect are erased.
struct TSceneRenderer::Frame {
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparent;
    std::vector<float> linePoints;
    std::vector<LineBatch> lineBatches;
    std::vector<const TSpaceText*> texts;

    void addLine(const std::vector<Vec3d>& points, TColor colour, float width, unsigned mode) {
        if (points.size() < 2) return;
        // first is the index of the batch's first vertex: after a 4-point strip at the start, the
        // next batch gets first = 4. Runs of fewer than two points draw nothing and are dropped.
        LineBatch batch{clamped(colour), width, mode, static_cast<int>(linePoints.size() / 3),
                        static_cast<int>(points.size())};
        for (const Vec3d& p : points) {
            linePoints.push_back(static_cast<float>(p.x));
            linePoints.push_back(static_cast<float>(p.y));
            linePoints.push_back(static_cast<float>(p.z));
        }
        lineBatches.push_back(batch);
    }
};

TSceneRenderer::TSceneRenderer() = default;
TSceneRenderer::~TSceneRenderer() = default;

bool TSceneRenderer::initialize() {
    initializeOpenGLFunctions();
    // Stops at the first shader that fails to compile or link; the line buffer is created only
    // when both programs are ready.
    fReady =
        fMeshProgram.addShaderFromSourceCode(QOpenGLShader::Vertex, kMeshVertex) &&
        fMeshProgram.addShaderFromSourceCode(QOpenGLShader::Fragment, kMeshFragment) && fMeshProgram.link() &&
        fLineProgram.addShaderFromSourceCode(QOpenGLShader::Vertex, kLineVertex) &&
        fLineProgram.addShaderFromSourceCode(QOpenGLShader::Fragment, kLineFragment) && fLineProgram.link();
    if (fReady) {
        fLineBuffer.create();
        fLineBuffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
    }
    return fReady;
}

void TSceneRenderer::release() {
    fMeshes.clear();
    fLineBuffer.destroy();
    fMeshProgram.removeAllShaders();
    fLineProgram.removeAllShaders();
    fReady = false;
}

TSceneRenderer::GpuMesh* TSceneRenderer::meshFor(const TSceneObject& object) {
    // operator[] creates an empty entry for a new serial, so a null buffer means nothing has been
    // uploaded yet.
    GpuMesh& gpu = fMeshes[object.serial()];
    // Marked live for render's sweep before the early return, so cached meshes survive as well.
    gpu.seen = true;
    if (gpu.buffer && gpu.revision == object.geometryRevision()) return &gpu;
    std::vector<float> data;
    object.forEachLocalTriangle([&](const Vec3d& a, const Vec3d& b, const Vec3d& c) {
        // Each triangle gets one flat normal from its corner order, repeated on all three of its
        // vertices.
        const Vec3d n = normalized(cross(b - a, c - a));
        for (const Vec3d* v : {&a, &b, &c})
            for (double x : {v->x, v->y, v->z, n.x, n.y, n.z})
                data.push_back(static_cast<float>(x));
    });
    if (!gpu.buffer) {
        gpu.buffer = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
        gpu.buffer->create();
    }
    gpu.buffer->bind();
    // allocate replaces the whole buffer contents, so a rebuilt mesh of any size fits.
    gpu.buffer->allocate(data.data(), static_cast<int>(data.size() * sizeof(float)));
    gpu.buffer->release();
    // At six floats per vertex, 10 triangles give 180 floats and 30 vertices; no triangles leave
    // vertexCount 0, and collect then skips the draw.
    gpu.vertexCount = static_cast<int>(data.size() / 6);
    gpu.revision = object.geometryRevision();
    return &gpu;
}

void TSceneRenderer::collect(const TSceneObject& object, Frame& frame) {
    // Returning before the children are visited hides the whole subtree, and the sweep in render
    // then frees its cached meshes.
    if (!object.visible) return;
    const Mat4 m = object.absoluteMatrix();
    auto transformed = [&](std::initializer_list<Vec3d> local) {
        std::vector<Vec3d> out;
        for (const Vec3d& p : local)
            out.push_back(m.transformPoint(p));
        return out;
    };
    switch (object.kind()) {
    case SceneObjectKind::FreeForm:
    case SceneObjectKind::Cube:
    case SceneObjectKind::HeightField: {
        GpuMesh* mesh = meshFor(object);
        if (mesh->vertexCount > 0) {
            // Only blending materials with alpha below one go to the transparent pass, which does
            // not write depth.
            const bool blend = object.material.transparentBlending && object.material.frontDiffuse.a < 1;
            (blend ? frame.transparent : frame.opaque).push_back({&object, m, mesh});
        }
        break;
    }
    case SceneObjectKind::Lines: {
        const auto& lines = static_cast<const TLines&>(object);
        std::vector<Vec3d> points;
        points.reserve(lines.nodes.size());
        for (const Vec3d& p : lines.nodes)
            points.push_back(m.transformPoint(p));
        frame.addLine(points, lines.lineColour, lines.lineWidth, GL_LINE_STRIP);
        break;
    }
    case SceneObjectKind::Grid: {
        const auto& grid = static_cast<const TXYZGrid&>(object);
        std::vector<Vec3d> segments;
        auto lines = [&](const TXYZGrid::Scale& along, const TXYZGrid::Scale& across, bool alongX) {
            // A step that is not positive (including NaN), or an empty range, draws no lines in
            // that direction.
            if (!(along.step > 0) || along.max < along.min) return;
            // Lines at whole steps from the origin, at most a few thousand.
            const double first = std::ceil(along.min / along.step - 1e-9) * along.step;
            // Caps each direction at 4000 lines, so a tiny step cannot flood the line buffer.
            for (int k = 0; k < 4000; ++k) {
                const double v = first + k * along.step;
                if (v > along.max + 1e-9) break;
                if (alongX) {
                    segments.push_back(m.transformPoint({v, across.min, 0}));
                    segments.push_back(m.transformPoint({v, across.max, 0}));
                } else {
                    segments.push_back(m.transformPoint({across.min, v, 0}));
                    segments.push_back(m.transformPoint({across.max, v, 0}));
                }
            }
        };
        lines(grid.x, grid.y, true);
        lines(grid.y, grid.x, false);
        frame.addLine(segments, grid.lineColour, 1, GL_LINES);
        break;
    }
    case SceneObjectKind::ArrowLine: {
        const auto& arrow = static_cast<const TArrowLine&>(object);
        const Vec3d d = normalized(arrow.direction);
        // tip is half the height along the direction, so the shaft runs from -tip to tip, centred
        // on the object's origin.
        const Vec3d tip = d * (arrow.height / 2);
        // Crosses with Z unless the direction lies nearly along Z (|d.z| of 0.9 or more), where
        // that cross product would shrink toward zero; then X is used.
        const Vec3d side = normalized(std::abs(d.z) < 0.9 ? cross(d, {0, 0, 1}) : cross(d, {1, 0, 0}));
        const Vec3d headBase = tip - d * arrow.topHeadHeight;
        frame.addLine(transformed({tip * -1, tip}), arrow.material.frontDiffuse, 2, GL_LINES);
        // The head is an open V: two barbs topHeadRadius to either side, topHeadHeight back from
        // the tip.
        frame.addLine(
            transformed({headBase + side * arrow.topHeadRadius, tip, headBase - side * arrow.topHeadRadius}),
            arrow.material.frontDiffuse, 2, GL_LINE_STRIP);
        break;
    }
    case SceneObjectKind::DummyCube: {
        const auto& cube = static_cast<const TDummyCube&>(object);
        if (cube.visibleAtRunTime) {
            const double h = cube.cubeSize / 2;
            std::vector<Vec3d> edges;
            // Each of the 8 corners links to the neighbour across each axis bit it lacks, which
            // gives each of the 12 edges exactly once; corner bits 1, 2 and 4 select +h in X, Y
            // and Z.
            for (int i = 0; i < 8; ++i)
                for (int bit : {1, 2, 4})
                    if (!(i & bit)) {
                        auto corner = [&](int c) {
                            return m.transformPoint({c & 1 ? h : -h, c & 2 ? h : -h, c & 4 ? h : -h});
                        };
                        edges.push_back(corner(i));
                        edges.push_back(corner(i | bit));
                    }
            frame.addLine(edges, colours::grey80, 1, GL_LINES);
        }
        if (cube.showAxes) {
            // The axes are 20 local units long, coloured red, green and blue for X, Y and Z.
            frame.addLine(transformed({{0, 0, 0}, {20, 0, 0}}), colours::red, 1, GL_LINES);
            frame.addLine(transformed({{0, 0, 0}, {0, 20, 0}}), colours::green, 1, GL_LINES);
            frame.addLine(transformed({{0, 0, 0}, {0, 0, 20}}), colours::blue, 1, GL_LINES);
        }
        break;
    }
    case SceneObjectKind::SpaceText:
        frame.texts.push_back(static_cast<const TSpaceText*>(&object));
        break;
    }
    for (const auto& child : object.children())
        collect(*child, frame);
}

void TSceneRenderer::drawMeshes(const std::vector<MeshDraw>& draws, const Mat4& viewProjection,
                                const Vec3d& eye) {
    if (draws.empty()) return;
    fMeshProgram.bind();
    fMeshProgram.setUniformValue("eye", QVector3D(eye.x, eye.y, eye.z));
    const int position = fMeshProgram.attributeLocation("position");
    const int normal = fMeshProgram.attributeLocation("normal");
    for (const MeshDraw& d : draws) {
        // The normal matrix is the transpose of the inverse of the model's upper 3x3, read
        // transposed through at(c, r). A singular model matrix falls back to a default Mat4.
        const Mat4 inverse = d.matrix.inverted().value_or(Mat4{});
        QMatrix3x3 normalMatrix;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                normalMatrix(r, c) = static_cast<float>(inverse.at(c, r));
        fMeshProgram.setUniformValue("mvp", toQt(viewProjection * d.matrix));
        fMeshProgram.setUniformValue("model", toQt(d.matrix));
        fMeshProgram.setUniformValue("normalMatrix", normalMatrix);
        const TMaterial& mat = d.object->material;
        const TColor front = clamped(mat.frontDiffuse), back = clamped(mat.backDiffuse),
                     em = clamped(mat.emission);
        fMeshProgram.setUniformValue("frontColour", QVector4D(front.r, front.g, front.b, front.a));
        fMeshProgram.setUniformValue("backColour", QVector4D(back.r, back.g, back.b, back.a));
        fMeshProgram.setUniformValue("emission", QVector3D(em.r, em.g, em.b));
        d.mesh->buffer->bind();
        fMeshProgram.enableAttributeArray(position);
        fMeshProgram.enableAttributeArray(normal);
        // The stride is 24 bytes, with the position at offset 0 and the normal at offset 12,
        // matching meshFor's layout.
        fMeshProgram.setAttributeBuffer(position, GL_FLOAT, 0, 3, 6 * sizeof(float));
        fMeshProgram.setAttributeBuffer(normal, GL_FLOAT, 3 * sizeof(float), 3, 6 * sizeof(float));
        glDrawArrays(GL_TRIANGLES, 0, d.mesh->vertexCount);
        fMeshProgram.disableAttributeArray(position);
        fMeshProgram.disableAttributeArray(normal);
        d.mesh->buffer->release();
    }
    fMeshProgram.release();
}

void TSceneRenderer::drawLines(const std::vector<float>& points, const std::vector<LineBatch>& batches,
                               const Mat4& viewProjection) {
    if (batches.empty()) return;
    fLineProgram.bind();
    fLineProgram.setUniformValue("mvp", toQt(viewProjection));
    fLineBuffer.bind();
    // One upload serves all batches; each draw then reads its own first..first+count range.
    fLineBuffer.allocate(points.data(), static_cast<int>(points.size() * sizeof(float)));
    const int position = fLineProgram.attributeLocation("position");
    fLineProgram.enableAttributeArray(position);
    fLineProgram.setAttributeBuffer(position, GL_FLOAT, 0, 3, 3 * sizeof(float));
    for (const LineBatch& b : batches) {
        fLineProgram.setUniformValue("colour", QVector4D(b.colour.r, b.colour.g, b.colour.b, b.colour.a));
        glLineWidth(b.width);
        glDrawArrays(b.mode, b.first, b.count);
    }
    // Restores the default width so the last batch's width does not carry over into later drawing.
    glLineWidth(1);
    fLineProgram.disableAttributeArray(position);
    fLineBuffer.release();
    fLineProgram.release();
}

std::vector<TOverlayText> TSceneRenderer::render(const TScene& scene, int width, int height, int logicalWidth,
                                                 int logicalHeight) {
    // The clear happens even when not ready, so a failed initialize still shows a black view.
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!fReady) return {};

    // Mark and sweep: collect sets seen on each mesh it reaches, and the erase frees the buffers
    // of objects removed or hidden since the last frame.
    for (auto& [serial, mesh] : fMeshes)
        mesh.seen = false;
    Frame frame;
    collect(scene.root(), frame);
    std::erase_if(fMeshes, [](const auto& entry) { return !entry.second.seen; });

    const TCameraRig& camera = scene.camera;
    // The projection uses the logical size so that projected text positions come out in widget
    // pixels, while the viewport uses device pixels.
    const Mat4 viewProjection = camera.projectionMatrix(logicalWidth, logicalHeight) * camera.viewMatrix();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // No culling: the fragment shader flips back faces and colours them with backColour.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    drawMeshes(frame.opaque, viewProjection, camera.render.position);
    drawLines(frame.linePoints, frame.lineBatches, viewProjection);
    glEnable(GL_BLEND);
    // The picture itself stays opaque: a see-through model must not let the
    // window behind the view show through where the view is composed.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Transparent meshes still test depth against the opaque ones but do not write it, so they
    // never hide one another; they are drawn in collect order.
    glDepthMask(GL_FALSE);
    drawMeshes(frame.transparent, viewProjection, camera.render.position);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    std::vector<TOverlayText> texts;
    const Vec3d up = normalized(camera.render.up);
    for (const TSpaceText* t : frame.texts) {
        const Vec3d at = t->absolutePosition();
        // Texts on the sides of a turning object show only while they face the viewer.
        if (t->parent() && t->parent()->kind() == SceneObjectKind::Cube) {
            const Vec3d outward = at - t->parent()->absolutePosition();
            // The label's offset from the cube centre serves as its outward direction; a label
            // whose side faces away or edge-on is skipped.
            if (dot(outward, camera.render.position - at) <= 0) continue;
        }
        const auto p = camera.project(at, logicalWidth, logicalHeight);
        const auto top = camera.project(at + up * t->textHeight, logicalWidth, logicalHeight);
        // A label is dropped if either of its points fails to project.
        if (!p || !top) continue;
        // The on-screen height is the projected length of textHeight along the camera's up,
        // clamped to 6..200 pixels; for example, 3 pixels becomes 6.
        const double pixels = std::clamp(std::abs(p->y - top->y), 6.0, 200.0);
        texts.push_back({QString::fromStdString(t->text), QPointF(p->x, p->y), pixels,
                         QString::fromStdString(t->fontFamily), t->bold, toQColor(t->material.frontDiffuse),
                         t->centred});
    }
    return texts;
}

} // namespace print3d
