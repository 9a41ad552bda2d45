// Navigation on Recast/Detour: building a navigation mesh from the walkable colliders of
// the loaded scenes (with a cache file keyed by a hash of the geometry and settings),
// nearest-point and path queries, and NavMeshAgent components steered by one shared
// DetourCrowd (they avoid each other and move and turn their objects).
// Needs: engine/core (objects, frame loop), engine/physics (colliders as mesh input),
// Recast, Detour, DetourCrowd.
//
// Units: metres, seconds, degrees for angles; y is up.
#pragma once

#include "engine/core/Archive.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace tw {

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;    // clearance kept from walls and drops
    float agentHeight = 2.f;     // free height needed above the ground
    float agentClimb = 0.4f;     // highest step walked up
    float agentMaxSlope = 45.f;  // degrees; steeper ground is not walkable
    float cellSize = 0.2f;       // horizontal voxel size
    float cellHeight = 0.1f;     // vertical voxel size
    float minRegionArea = 2.f;   // square metres; smaller islands of mesh are dropped
    float maxEdgeLength = 12.f;
    float maxSimplificationError = 1.3f;  // in cells
    float detailSampleDistance = 6.f;     // in cells
    float detailSampleMaxError = 1.f;     // in cell heights

    void Serialize(Archive& ar);
};

// A convex solid (box, sphere, capsule). Recast only sees surfaces, so the ground
// inside a solid standing on it would count as open floor; volumes clear it.
struct NavMeshVolume {
    std::vector<glm::vec2> footprint;  // convex outline in x and z, counter-clockwise
    float minY = 0.f, maxY = 0.f;
    bool walkableTop = false;  // its top face stays walkable
};

// Input triangles in world space; walkable[i] tells whether triangle i is ground
// (the rest only blocks).
struct NavMeshGeometry {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    std::vector<uint8_t> walkable;
    std::vector<NavMeshVolume> volumes;

    size_t triangleCount() const { return indices.size() / 3; }
    void Append(const std::vector<glm::vec3>& v, const std::vector<int>& idx, bool isWalkable);
    // The points' convex hull as a solid volume.
    void AppendVolume(const std::vector<glm::vec3>& points, bool walkableTop);
    // Every enabled solid collider of the loaded scenes: walkable ones as ground, those
    // without a Rigidbody as obstacles (bodies and agents move, so they are left out).
    static NavMeshGeometry FromScene();
};

struct NavMeshHit {
    glm::vec3 position{0.f};
    float distance = 0.f;
    bool hit = false;
};

enum class NavMeshPathStatus { Complete, Partial, Invalid };

struct NavMeshPath {
    std::vector<glm::vec3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    void Clear() {
        corners.clear();
        status = NavMeshPathStatus::Invalid;
    }
    // Length of the corner polyline.
    float Length() const { return LengthOf(corners); }
    static float LengthOf(const std::vector<glm::vec3>& corners);
};

// One built navigation mesh with its query object.
class NavMeshData {
public:
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Null (error in *error) when the geometry holds no walkable ground or Recast fails.
    static std::unique_ptr<NavMeshData> Build(const NavMeshGeometry& geometry,
                                              const NavMeshBuildSettings& settings,
                                              std::string* error = nullptr);
    // Like Build, but first tries cacheDir/"navmesh-<hash>.bin" and writes it after a
    // build. A damaged or mismatching cache file is rebuilt (with a warning).
    static std::unique_ptr<NavMeshData> BuildCached(const NavMeshGeometry& geometry,
                                                    const NavMeshBuildSettings& settings,
                                                    const std::string& cacheDir,
                                                    bool* loadedFromCache = nullptr,
                                                    std::string* error = nullptr);
    // Hash of the geometry and settings that names the cache file.
    static uint64_t Hash(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
    static std::string CachePath(const std::string& cacheDir, uint64_t hash);

    // Nearest mesh point within maxDistance of point.
    bool SamplePosition(const glm::vec3& point, float maxDistance, NavMeshHit& hit) const;
    // Corner points from the mesh points nearest to from and to. Partial when the goal
    // cannot be reached (the path ends at the nearest reachable point); false and
    // Invalid when either end is off the mesh.
    bool CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path) const;

    const NavMeshBuildSettings& settings() const { return settings_; }
    int polygonCount() const;
    // Every polygon as a triangle fan, world space (debug drawing).
    void GetTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const;

    dtNavMesh* detour() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter& filter() const;

private:
    NavMeshData() = default;
    static std::unique_ptr<NavMeshData> FromTileData(unsigned char* data, int size,
                                                     const NavMeshBuildSettings& settings,
                                                     std::string* error);
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    NavMeshBuildSettings settings_;
};

// The scene's current navigation mesh, used by the static queries and by every agent.
class NavMesh {
public:
    static NavMeshData* current();
    // Replaces the current mesh; agents are placed again on the new one.
    static void SetCurrent(std::unique_ptr<NavMeshData> mesh);
    static void ReleaseCurrent();
    // Builds from NavMeshGeometry::FromScene with the cache in cacheDir ("" for the
    // generated-files folder) and makes it current. False when nothing could be built.
    static bool BuildFromScene(const NavMeshBuildSettings& settings, std::string cacheDir = "",
                               bool* loadedFromCache = nullptr);

    // On the current mesh; false without one.
    static bool SamplePosition(const glm::vec3& point, float maxDistance, NavMeshHit& hit);
    static bool CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path);
};

}  // namespace tw
