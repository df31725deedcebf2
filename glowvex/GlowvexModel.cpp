/*
 * Turns a scene file or a caller's arrays into one triangle mesh with an Embree scene over it.
 * load reads the file with Assimp, flattens its node tree into world space through Collector and
 * picks up cameras, up axis and animation length; fromMesh checks arrays that are handed in. Both
 * end in build, which fills in absent normals, measures the bounds and lets Embree read the
 * position and index arrays in place, so those must not be resized while the scene lives. ray then
 * prepares a query, and shadingNormal turns a triangle number with its u and v into a normal.
 */
#include "GlowvexModel.h"

#include "GlowvexDevice.h"

#include "core/UserFile.h"
#include "core/UserFileText.h"

#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// Bounds the recursion of Collector::visit and the climb in worldTransform, so a very deep tree
// ends in an error message instead of using up the stack.
constexpr unsigned kMaxNodeDepth = 256;

Imath::V3f vertexAt(const std::vector<float>& values, size_t index)
{
    return Imath::V3f(values[index * 3], values[index * 3 + 1], values[index * 3 + 2]);
}
// Largest ".mi" text read into memory.
constexpr size_t kMaxTextBytes = size_t(2) << 30;

// Passes Assimp's progress on to an atomic that another thread can poll. Assimp reports a
// fraction, stored here as a percentage: 0.25 becomes 25, and anything above 1 becomes 100. A
// negative value means the progress is unknown and leaves the last figure standing.
class ProgressRelay : public Assimp::ProgressHandler
{
public:
    explicit ProgressRelay(std::atomic<float>* target) : m_target(target) {}
    bool Update(float percentage) override
    {
        if (m_target && percentage >= 0.0f)
            m_target->store(std::min(percentage, 1.0f) * 100.0f);
        // Returning false would ask Assimp to cancel the import.
        return true;
    }

private:
    std::atomic<float>* m_target;
};

// Gives the extension in lower case without its dot, or an empty string. A dot before the last
// slash belongs to a directory: "/a.b/model" has none, while "x/Scene.MI" gives "mi".
std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot + 1);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// True when every line of the text starts with an OBJ statement (or is blank).
bool looksLikeObjText(const std::string& text)
{
    static const char* const kStatements[] = {"v",      "vt",     "vn",    "vp",    "f",
                                              "l",      "p",      "o",     "g",     "s",
                                              "usemtl", "mtllib", "curv",  "surf",  "cstype",
                                              "deg",    "parm",   "end",   "mg",    "bevel",
                                              "c_interp", "d_interp", "lod", "shadow_obj",
                                              "trace_obj"};
    // A zero byte marks binary data, which is turned down before its lines are looked at.
    if (text.find('\0') != std::string::npos)
        return false;
    // Known statements alone are not enough: a text of only comments or material lines, or an
    // empty one, has no "v" or "f" and is turned down.
    bool anyGeometry = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; its end is then the end of the text, and start moves
        // past it to finish the loop.
        if (end == std::string::npos)
            end = text.size();
        size_t i = start;
        while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            ++i;
        // Lines that begin with '#' or a backslash pass without a check of their first word.
        if (i < end && text[i] != '#' && text[i] != '\\') {
            size_t j = i;
            while (j < end && !std::isspace(static_cast<unsigned char>(text[j])))
                ++j;
            // The whole word is compared, not its beginning, so "v 0 0 0" passes and "verbose on"
            // does not.
            const std::string word = text.substr(i, j - i);
            if (std::find(std::begin(kStatements), std::end(kStatements), word) ==
                std::end(kStatements))
                return false;
            if (word == "v" || word == "f")
                anyGeometry = true;
        }
        start = end + 1;
    }
    return anyGeometry;
}

// Climbs from the node to the root, putting each parent's matrix on the left. Assimp's matrices
// act on column vectors, so the node's own transform applies first and the root's last, the same
// order in which visit multiplies on its way down.
aiMatrix4x4 worldTransform(const aiNode* node)
{
    aiMatrix4x4 m;
    unsigned depth = 0;
    for (; node && depth < kMaxNodeDepth; node = node->mParent, ++depth)
        m = node->mTransformation * m;
    return m;
}

// Walks the node tree and appends its meshes to one set of arrays. The references point into the
// model that load is filling; on failure error is set and load drops the half-filled model.
// normals grows in step with positions, so one index serves both.
struct Collector
{
    const aiScene* scene;
    std::vector<float>& positions;
    std::vector<float>& normals;
    std::vector<uint32_t>& triangles;
    std::string& error;

    bool visit(const aiNode* node, const aiMatrix4x4& parent, unsigned depth)
    {
        if (depth > kMaxNodeDepth) {
            error = "The model's node tree is too deep.";
            return false;
        }
        const aiMatrix4x4 world = parent * node->mTransformation;
        aiMatrix3x3 normalMatrix(world);
        // The inverse transpose keeps normals perpendicular under uneven scaling. With x scaled by
        // 2, the normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the surface
        // direction (1, -1, 0), which becomes (2, -1, 0).
        normalMatrix.Inverse().Transpose();
        // A mesh named by several nodes is added once for each, with that node's transform baked
        // into its vertices.
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            if (node->mMeshes[i] >= scene->mNumMeshes || !scene->mMeshes) {
                error = "The model names a mesh it does not have.";
                return false;
            }
            if (!addMesh(*scene->mMeshes[node->mMeshes[i]], world, normalMatrix))
                return false;
        }
        for (unsigned i = 0; i < node->mNumChildren; ++i) {
            if (!node->mChildren || !node->mChildren[i]) {
                error = "The model's node tree is broken.";
                return false;
            }
            if (!visit(node->mChildren[i], world, depth + 1))
                return false;
        }
        return true;
    }

    bool addMesh(const aiMesh& mesh, const aiMatrix4x4& world, const aiMatrix3x3& normalMatrix)
    {
        // load asks Assimp to sort by primitive type, so a mesh without the triangle bit holds
        // just points or lines and is skipped without an error.
        if (!(mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            return true;
        // Must be taken before this mesh's vertices are appended, as it turns the mesh's own
        // indices into indices of the joint arrays: with 100 vertices already there, face index 2
        // becomes 102.
        const size_t base = positions.size() / 3;
        if (!mesh.mVertices || base + mesh.mNumVertices > GlowvexModel::kMaxVertices) {
            error = "The model has too many vertices.";
            return false;
        }
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const aiVector3D p = world * mesh.mVertices[v];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                error = "The model has a vertex that is not a number.";
                return false;
            }
            positions.insert(positions.end(), {p.x, p.y, p.z});
            // A zero normal is the mark for "none": build replaces it with a face normal. Normals
            // that are not finite, as a matrix without an inverse produces, get the same mark
            // instead of failing the load.
            aiVector3D n = mesh.mNormals ? normalMatrix * mesh.mNormals[v] : aiVector3D(0, 0, 0);
            if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
                n = aiVector3D(0, 0, 0);
            normals.insert(normals.end(), {n.x, n.y, n.z});
        }
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            if (face.mNumIndices != 3 || !face.mIndices)
                continue;
            if (triangles.size() / 3 >= GlowvexModel::kMaxTriangles) {
                error = "The model has too many triangles.";
                return false;
            }
            for (unsigned k = 0; k < 3; ++k) {
                // Checked against this mesh's own count before the base is added; otherwise a bad
                // index could land on another mesh's vertex or past the end of the array.
                if (face.mIndices[k] >= mesh.mNumVertices) {
                    error = "The model has a face with a vertex index out of range.";
                    return false;
                }
                triangles.push_back(static_cast<uint32_t>(base + face.mIndices[k]));
            }
        }
        return true;
    }
};

// Converts the scene's cameras to the CD_ layout. Cameras that give no usable frame or a value
// that is not finite are left out, and the load goes on.
void readCameras(const aiScene& scene, std::vector<GlowvexModelCamera>& cameras)
{
    for (unsigned i = 0; i < scene.mNumCameras && scene.mCameras; ++i) {
        const aiCamera* camera = scene.mCameras[i];
        if (!camera)
            continue;
        // Assimp ties a camera to its node by name; the node's world transform places it. Without
        // such a node the camera's own values count as world space.
        const aiNode* node = scene.mRootNode ? scene.mRootNode->FindNode(camera->mName) : nullptr;
        const aiMatrix4x4 world = node ? worldTransform(node) : aiMatrix4x4();
        const aiMatrix3x3 rotation(world);
        const aiVector3D position = world * camera->mPosition;
        aiVector3D look = (rotation * camera->mLookAt).Normalize();
        aiVector3D up = (rotation * camera->mUp).Normalize();
        aiVector3D right = (look ^ up);
        // look and up are parallel, or one of them is zero, so no sideways axis can be had from
        // them.
        if (right.SquareLength() < 1e-12f)
            continue;
        right.Normalize();
        // up need not have been perpendicular to look; rebuilding it from the other two axes makes
        // the frame orthonormal.
        up = (right ^ look).Normalize();
        GlowvexModelCamera out;
        out.name = camera->mName.C_Str();
        // The rows are right, up, back and position. The third is the negated look because the
        // camera looks along its -Z: look (0, 0, -1) with up (0, 1, 0) gives the identity
        // rotation.
        const float m[16] = {right.x, right.y, right.z, 0, up.x, up.y, up.z, 0,
                             -look.x, -look.y, -look.z, 0, position.x, position.y, position.z, 1};
        std::memcpy(out.details, m, sizeof(m));
        // The angle is used as the one from the middle of the view to its side. The upper limit
        // stays below a quarter turn, about 1.571, where the tangent has no finite value.
        const float halfFov = std::clamp(camera->mHorizontalFOV, 0.01f, 1.5f);
        out.details[CD_APERTURE] = 36.0f; // film width
        out.details[CD_FILM_BACK_X] = 0.0f;
        out.details[CD_FILM_BACK_Y] = 0.0f;
        // Half the 36 mm film over the tangent of the half angle: at 45 degrees the tangent is 1
        // and the focal length 18 mm.
        out.details[CD_FOCAL_LENGTH] = 18.0f / std::tan(halfFov);
        out.details[CD_ASPECT] = camera->mAspect > 0.0f ? camera->mAspect : 16.0f / 9.0f;
        bool finite = true;
        for (float value : out.details)
            finite = finite && std::isfinite(value);
        if (finite)
            cameras.push_back(out);
    }
}

} // namespace

// The scene is released before the members are destroyed, since Embree reads the position and
// index arrays in place. A model whose build stopped early has no scene.
GlowvexModel::~GlowvexModel()
{
    if (m_scene)
        rtcReleaseScene(m_scene);
}

std::unique_ptr<GlowvexModel> GlowvexModel::load(RTCDevice device, const std::string& path,
                                                 std::atomic<float>* progress,
                                                 std::string& error)
{
    // A FIFO or a device would block the reader for ever.
    std::string refused;
    CUserFile file;
    const eUserFile verdict = file.Open(path, kMaxTextBytes, refused);
    if (verdict != eUserFile::Usable) {
        error = "Cannot open " + path + (verdict == eUserFile::Refused ? " (" + refused + ")" : "");
        return nullptr;
    }
    const std::string ext = lowerExtension(path);
    if (ext == "abc") {
        error = "No reader for this kind of scene file: " + path;
        return nullptr;
    }
    Assimp::Importer importer;
    // The importer takes ownership of the handler and deletes it.
    importer.SetProgressHandler(new ProgressRelay(progress));
    // addMesh relies on two of these: triangulation brings polygons in as faces of three indices,
    // and sorting puts points and lines in meshes of their own. Smooth normals are generated just
    // for meshes that come without any.
    const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                           aiProcess_GenSmoothNormals | aiProcess_SortByPType |
                           aiProcess_ValidateDataStructure;
    const aiScene* scene = nullptr;
    // An "mi" file is accepted only when its text reads as OBJ, and the "obj" hint then picks
    // Assimp's reader, which could not be found from the extension.
    if (ext == "mi") {
        std::string text;
        if (file.Size() == 0 || !ReadUserFileText(file, text, refused) || !looksLikeObjText(text)) {
            error = "Not a readable scene file: " + path;
            return nullptr;
        }
        scene = importer.ReadFileFromMemory(text.data(), text.size(), flags, "obj");
    } else {
        scene = importer.ReadFile(path, flags);
    }
    // The scene belongs to the importer and goes with it when load returns, so what the model
    // keeps is copied out below.
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        error = std::string("Cannot read ") + path + ": " + importer.GetErrorString();
        return nullptr;
    }

    std::unique_ptr<GlowvexModel> model(new GlowvexModel());
    Collector collector{scene, model->m_positions, model->m_normals, model->m_triangles, error};
    if (!collector.visit(scene->mRootNode, aiMatrix4x4(), 0))
        return nullptr;
    readCameras(*scene, model->m_cameras);
    int32_t upAxis = -1;
    // Values other than 1 and 2 are stored as 0; without the entry m_upAxis keeps its initial
    // value.
    if (scene->mMetaData && scene->mMetaData->Get("UpAxis", upAxis))
        model->m_upAxis = upAxis == 1 ? 1u : upAxis == 2 ? 2u : 0u;
    for (unsigned i = 0; i < scene->mNumAnimations && scene->mAnimations; ++i) {
        const aiAnimation* animation = scene->mAnimations[i];
        if (!animation)
            continue;
        // Durations are in ticks, and a rate of 0 means the file gave none. At the fallback of 25,
        // 50 ticks make 2 seconds; the longest animation sets m_timeEnd.
        const double ticks = animation->mTicksPerSecond > 0.0 ? animation->mTicksPerSecond : 25.0;
        const double end = animation->mDuration / ticks;
        if (std::isfinite(end))
            model->m_timeEnd = std::max(model->m_timeEnd, end);
    }
    if (!model->build(device, error))
        return nullptr;
    if (progress)
        progress->store(100.0f);
    return model;
}

std::unique_ptr<GlowvexModel> GlowvexModel::fromMesh(RTCDevice device, std::vector<float> positions,
                                                     std::vector<float> normals,
                                                     std::vector<uint32_t> triangles,
                                                     std::string& error)
{
    // The sizes and indices are checked before anything is moved, because build indexes the arrays
    // without checks of its own. An empty triangle list passes here and is refused by build.
    const size_t vertexCount = positions.size() / 3;
    if (positions.size() % 3 != 0 || triangles.size() % 3 != 0 || vertexCount > kMaxVertices ||
        triangles.size() / 3 > kMaxTriangles ||
        (!normals.empty() && normals.size() != positions.size())) {
        error = "Mesh sizes do not match.";
        return nullptr;
    }
    for (uint32_t index : triangles) {
        if (index >= vertexCount) {
            error = "Mesh index out of range.";
            return nullptr;
        }
    }
    std::unique_ptr<GlowvexModel> model(new GlowvexModel());
    model->m_positions = std::move(positions);
    // The size comes from m_positions because positions has just been moved from. The zeros tell
    // build to fill in face normals.
    model->m_normals = normals.empty() ? std::vector<float>(model->m_positions.size(), 0.0f)
                                       : std::move(normals);
    model->m_triangles = std::move(triangles);
    if (!model->build(device, error))
        return nullptr;
    return model;
}

// Shared last step of load and fromMesh: expects complete arrays with valid indices and as many
// normals as positions. On false the caller discards the model, and its destructor releases a
// scene made by then.
bool GlowvexModel::build(RTCDevice device, std::string& error)
{
    if (!device) {
        error = "The renderer has no device: " + GlowvexDevice::failure() + ".";
        return false;
    }
    if (m_triangles.empty()) {
        error = "The model has no triangles.";
        return false;
    }
    // Counted before the padding float is appended below, so the padding never passes for part of
    // a vertex.
    const size_t vertexCount = m_positions.size() / 3;
    // Faces without usable normals get their face normal.
    for (size_t t = 0; t < m_triangles.size(); t += 3) {
        const uint32_t* f = &m_triangles[t];
        const Imath::V3f a = vertexAt(m_positions, f[0]), b = vertexAt(m_positions, f[1]),
                         c = vertexAt(m_positions, f[2]);
        // Corners running counter-clockwise face the viewer: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives
        // (0, 0, 1). A vertex shared by several triangles keeps the first normal that is not zero;
        // a triangle without area gives zero and leaves the vertex to a later one.
        const Imath::V3f faceNormal = (b - a).cross(c - a);
        for (int k = 0; k < 3; ++k) {
            float* n = &m_normals[f[k] * 3];
            if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f) {
                n[0] = faceNormal.x;
                n[1] = faceNormal.y;
                n[2] = faceNormal.z;
            }
        }
    }
    m_bounds.makeEmpty();
    for (size_t v = 0; v < vertexCount; ++v)
        m_bounds.extendBy(vertexAt(m_positions, v));
    // Embree reads vertex buffers 16 bytes at a time.
    m_positions.push_back(0.0f);

    m_scene = rtcNewScene(device);
    if (!m_scene) {
        error = "The renderer could not create a scene.";
        return false;
    }
    // A ray through an edge or corner that triangles share meets one of them; in the fast mode
    // a few such rays slip through a closed model and see its far side.
    rtcSetSceneFlags(m_scene, RTC_SCENE_FLAG_ROBUST);
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    // Embree keeps this pointer and copies nothing, so the append above, which may move the array,
    // has to come first.
    rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                               m_positions.data(), 0, 3 * sizeof(float), vertexCount);
    rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                               m_triangles.data(), 0, 3 * sizeof(uint32_t),
                               m_triangles.size() / 3);
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(m_scene, geometry);
    // The scene holds its own reference once the geometry is attached, so this gives up only the
    // local one.
    rtcReleaseGeometry(geometry);
    rtcCommitScene(m_scene);
    // Embree keeps the first error of a thread until it is asked for, so one query after the
    // commit covers the calls above.
    if (rtcGetDeviceError(device) != RTC_ERROR_NONE) {
        error = "The renderer could not build the model.";
        return false;
    }
    return true;
}

// Value initialisation leaves the near distance at 0, and the far one is infinite, so the ray
// covers everything ahead of the origin. The full mask excludes no geometry, and a geomID that is
// still invalid after the query means a miss.
RTCRayHit GlowvexModel::ray(const Imath::V3f& origin, const Imath::V3f& direction)
{
    RTCRayHit rayHit{};
    rayHit.ray.org_x = origin.x;
    rayHit.ray.org_y = origin.y;
    rayHit.ray.org_z = origin.z;
    rayHit.ray.dir_x = direction.x;
    rayHit.ray.dir_y = direction.y;
    rayHit.ray.dir_z = direction.z;
    rayHit.ray.tfar = std::numeric_limits<float>::infinity();
    rayHit.ray.mask = 0xFFFFFFFFu;
    rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    return rayHit;
}

// Blends the corner normals with Embree's barycentrics, where u weighs the second corner and v the
// third: u = 0.25 and v = 0.5 give weights 0.25, 0.25 and 0.5.
Imath::V3f GlowvexModel::shadingNormal(unsigned triangle, float u, float v) const
{
    const uint32_t* f = &m_triangles[static_cast<size_t>(triangle) * 3];
    const Imath::V3f n0 = vertexAt(m_normals, f[0]), n1 = vertexAt(m_normals, f[1]),
                     n2 = vertexAt(m_normals, f[2]);
    const Imath::V3f n = n0 * (1.0f - u - v) + n1 * u + n2 * v;
    const float len = n.length();
    // Opposed corner normals can cancel out; a fixed direction then avoids a division by zero.
    return len > 0.0f ? n / len : Imath::V3f(0.0f, 0.0f, 1.0f);
}
