/*
 * Turns scene colliders into a Recast/Detour navigation mesh and answers nearest-point and path
 * queries on it. Collider triangles and convex solids are gathered first, then hashed together
 * with the settings to name a cache file. A valid cache file goes straight to Detour, while
 * anything else runs through the Recast stages and is written back. Both routes end in
 * FromTileData, which makes the mesh, query and filter that the queries share. One mesh at a time
 * is current, and replacing it notifies the crowd before and after the swap. The mesh is a single
 * tile, so code that reads it back looks at tile 0.
 */
#include "engine/nav/NavMesh.h"

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavCrowd.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace tw {

namespace {

// Must be non-zero: a polygon passes the filter when its flags share a bit with the include mask,
// so one with flags 0 is never found or crossed.
constexpr uint16_t kWalkFlag = 1;
// Upper limit on the polygons of one route. A longer route is cut here, so its last polygon is not
// the goal's and CalculatePath reports it as Partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;
// How far from the mesh the ends of a path query may lie.
const float kPathExtents[3] = {2.f, 4.f, 2.f};

// Cache file layout: magic, format version, geometry hash, tile size, tile checksum, tile.
constexpr char kCacheMagic[4] = {'T', 'W', 'N', 'M'};
// Checked in the file header and also mixed into Hash, so raising it changes the file names too
// and files of the old layout are no longer looked up.
constexpr uint32_t kCacheVersion = 1;

// Hashes byte by byte and takes the running value as h, so several blocks can be chained by
// passing the last result in. A size of 0 returns h unchanged without reading data, which lets
// Hash pass empty vectors.
uint64_t Fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

// The ranges of cellSize and cellHeight start at 0.01 and not at 0 because Build divides by both
// when it converts metres to cells.
void NavMeshBuildSettings::Serialize(Archive& ar) {
    ar.Field("agentRadius", agentRadius, 0.f, 100.f);
    ar.Field("agentHeight", agentHeight, 0.01f, 100.f);
    ar.Field("agentClimb", agentClimb, 0.f, 100.f);
    ar.Field("agentMaxSlope", agentMaxSlope, 0.f, 90.f);
    ar.Field("cellSize", cellSize, 0.01f, 10.f);
    ar.Field("cellHeight", cellHeight, 0.01f, 10.f);
    ar.Field("minRegionArea", minRegionArea, 0.f, 1e6f);
    ar.Field("maxEdgeLength", maxEdgeLength, 0.f, 1e4f);
    ar.Field("maxSimplificationError", maxSimplificationError, 0.f, 100.f);
    ar.Field("detailSampleDistance", detailSampleDistance, 0.f, 100.f);
    ar.Field("detailSampleMaxError", detailSampleMaxError, 0.f, 100.f);
}

// Appends one mesh and shifts its indices past the vertices already present: with 4 vertices
// stored, the triangle 0, 1, 2 becomes 4, 5, 6. One walkable flag is added per three indices, so
// idx must hold whole triangles. Leftover indices would shift the triangles appended later and
// break the one-flag-per-triangle rule that Build checks.
void NavMeshGeometry::Append(const std::vector<glm::vec3>& v, const std::vector<int>& idx,
                             bool isWalkable) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), v.begin(), v.end());
    for (int i : idx) indices.push_back(base + i);
    walkable.insert(walkable.end(), idx.size() / 3, isWalkable ? 1 : 0);
}

// Projects the points onto the ground plane, takes their convex hull as the footprint and keeps
// the lowest and highest y as the vertical range. The result describes the solid exactly for an
// upright prism, and for other shapes it is the prism around them. Points that give no area, such
// as a vertical line, add no volume.
void NavMeshGeometry::AppendVolume(const std::vector<glm::vec3>& points, bool walkableTop) {
    if (points.size() < 3) return;
    NavMeshVolume vol;
    vol.walkableTop = walkableTop;
    vol.minY = vol.maxY = points[0].y;
    std::vector<glm::vec2> p;
    p.reserve(points.size());
    for (auto& q : points) {
        p.emplace_back(q.x, q.z);
        vol.minY = std::min(vol.minY, q.y);
        vol.maxY = std::max(vol.maxY, q.y);
    }
    // Monotone chain hull.
    std::sort(p.begin(), p.end(),
              [](auto& a, auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Positive when o, a, b turn left in the x/z pair, negative when they turn right, and zero
    // when they lie on one line or two of them coincide.
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Both passes of the hull write into this one buffer, and twice the point count is enough for
    // the lower and upper chains together.
    std::vector<glm::vec2> h(2 * p.size());
    size_t k = 0;
    // Lower chain, left to right. Popping on zero as well as on a right turn removes duplicates,
    // which are the normal case here: the eight corners of an upright box project to four pairs of
    // equal points, and four corners remain.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Upper chain, right to left. The limit t keeps the pops from eating into the finished lower
    // chain.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The upper chain ends on the point the lower one began with, so the last entry is dropped. A
    // box leaves k at 5 and a footprint of 4 corners.
    h.resize(k > 1 ? k - 1 : k);
    if (h.size() < 3) return;
    vol.footprint = std::move(h);
    volumes.push_back(std::move(vol));
}

// Collects world geometry from the active colliders. Triggers are skipped, and so is a
// non-walkable collider with a Rigidbody, since it may move after the mesh is built. A walkable
// collider is taken even when it has a Rigidbody.
NavMeshGeometry NavMeshGeometry::FromScene() {
    NavMeshGeometry g;
    std::vector<Collider*> colliders;
    World::Get().FindObjectsOfType<Collider>(colliders);
    std::vector<glm::vec3> v;
    std::vector<int> idx;
    for (Collider* c : colliders) {
        if (!c->isActiveAndEnabled() || c->isTrigger()) continue;
        if (!c->walkable() && c->GetComponent<Rigidbody>()) continue;
        // The two buffers are reused between colliders. They must be empty here because
        // AppendVolume treats all of v as the points of one solid.
        v.clear();
        idx.clear();
        c->AppendTriangles(v, idx);
        g.Append(v, idx, c->walkable());
        // A MeshCollider may be hollow or concave, like a room or a terrain, and its convex hull
        // would wipe out the floor inside it. It contributes its triangles alone.
        if (!dynamic_cast<MeshCollider*>(c)) g.AppendVolume(v, c->walkable());
    }
    return g;
}

// Sums the distances between neighbouring corners: (0,0,0), (3,0,4), (3,0,10) gives 5 + 6 = 11. No
// corner or a single one gives 0.
float NavMeshPath::LengthOf(const std::vector<glm::vec3>& corners) {
    float len = 0.f;
    for (size_t i = 1; i < corners.size(); ++i) len += glm::distance(corners[i - 1], corners[i]);
    return len;
}

// The query refers to the mesh, so it is freed first. Freeing the mesh also frees the tile bytes,
// which it owns through DT_TILE_FREE_DATA.
NavMeshData::~NavMeshData() {
    if (query_) dtFreeNavMeshQuery(query_);
    if (mesh_) dtFreeNavMesh(mesh_);
}

const dtQueryFilter& NavMeshData::filter() const {
    return *filter_;
}

// Covers whatever influences the built mesh. A new build setting or geometry field must be added
// here, or a change to it would go on loading the old cache file. Floats are hashed by their bits,
// so even a tiny change in a vertex gives another file.
uint64_t NavMeshData::Hash(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
    uint64_t h = Fnv(&kCacheVersion, sizeof kCacheVersion);
    const float fs[] = {s.agentRadius,
                        s.agentHeight,
                        s.agentClimb,
                        s.agentMaxSlope,
                        s.cellSize,
                        s.cellHeight,
                        s.minRegionArea,
                        s.maxEdgeLength,
                        s.maxSimplificationError,
                        s.detailSampleDistance,
                        s.detailSampleMaxError};
    h = Fnv(fs, sizeof fs, h);
    // The lengths go in before the contents, so the same bytes split differently between the
    // arrays do not hash alike.
    const uint64_t counts[] = {g.vertices.size(), g.indices.size(), g.walkable.size()};
    h = Fnv(counts, sizeof counts, h);
    h = Fnv(g.vertices.data(), g.vertices.size() * sizeof(glm::vec3), h);
    h = Fnv(g.indices.data(), g.indices.size() * sizeof(int), h);
    h = Fnv(g.walkable.data(), g.walkable.size(), h);
    for (const NavMeshVolume& v : g.volumes) {
        const float range[] = {v.minY, v.maxY, v.walkableTop ? 1.f : 0.f};
        h = Fnv(range, sizeof range, h);
        h = Fnv(v.footprint.data(), v.footprint.size() * sizeof(glm::vec2), h);
    }
    return h;
}

// The hash is padded to 16 hex digits, so 0xab gives navmesh-00000000000000ab.bin and the names
// all have the same length.
std::string NavMeshData::CachePath(const std::string& cacheDir, uint64_t hash) {
    return (std::filesystem::path(cacheDir) / fmt::format("navmesh-{:016x}.bin", hash)).string();
}

// Takes ownership of data, which must come from Detour's allocator, whether it succeeds or not.
// Callers must not touch or free the pointer afterwards.
std::unique_ptr<NavMeshData> NavMeshData::FromTileData(unsigned char* data, int size,
                                                       const NavMeshBuildSettings& settings,
                                                       std::string* error) {
    std::unique_ptr<NavMeshData> nav(new NavMeshData());
    nav->settings_ = settings;
    nav->mesh_ = dtAllocNavMesh();
    if (!nav->mesh_ || dtStatusFailed(nav->mesh_->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);  // not taken over on failure
        if (error) *error = "Detour could not read the navigation mesh data";
        return nullptr;
    }
    // From here on the mesh owns the data. A failure below just returns, and destroying nav frees
    // the mesh and the bytes with it. Calling dtFree here as well would free them twice.
    nav->query_ = dtAllocNavMeshQuery();
    // 4096 is the number of search nodes. A search that uses them up ends at the best polygon it
    // reached, and CalculatePath reports that as Partial.
    if (!nav->query_ || dtStatusFailed(nav->query_->init(nav->mesh_, 4096))) {
        if (error) *error = "Detour could not create a query";
        return nullptr;
    }
    nav->filter_ = std::make_unique<dtQueryFilter>();
    // Accepts a polygon with at least one flag set. Build gives kWalkFlag to walkable polygons and
    // 0 to others, so this leaves out the unwalkable ones.
    nav->filter_->setIncludeFlags(0xffff);
    nav->filter_->setExcludeFlags(0);
    return nav;
}

// Runs the Recast stages in their required order: height field, filters, compact field, solids
// cleared, erosion, regions, contours, polygons, detail mesh, Detour tile. Any stage can end the
// build through fail, and the Freer object then releases what was allocated so far.
std::unique_ptr<NavMeshData> NavMeshData::Build(const NavMeshGeometry& geo,
                                                const NavMeshBuildSettings& s, std::string* error) {
    auto fail = [&](std::string msg) -> std::unique_ptr<NavMeshData> {
        if (error) *error = std::move(msg);
        return nullptr;
    };
    const int nt = static_cast<int>(geo.triangleCount());
    const int nv = static_cast<int>(geo.vertices.size());
    if (geo.walkable.size() != static_cast<size_t>(nt))
        return fail("one walkable flag per triangle");
    // Checked before anything reads a vertex through an index, because the loops below and
    // Recast's rasteriser use the indices without further tests.
    for (int i : geo.indices)
        if (i < 0 || i >= nv) return fail("triangle index out of range");

    // Bounds: the walkable ground with room above it; obstacles outside are clipped away.
    glm::vec3 bmin(std::numeric_limits<float>::max()), bmax(-std::numeric_limits<float>::max());
    // Stays false when no triangle is marked walkable. The bounds would then still be inverted,
    // with the minimum above the maximum, and could not size a grid.
    bool any = false;
    for (int t = 0; t < nt; ++t) {
        if (!geo.walkable[t]) continue;
        for (int k = 0; k < 3; ++k) {
            const glm::vec3& p = geo.vertices[geo.indices[3 * t + k]];
            bmin = glm::min(bmin, p);
            bmax = glm::max(bmax, p);
        }
        any = true;
    }
    if (!any) return fail("no walkable geometry");
    // Two cells of margin at the sides keep edge triangles off the grid border. The top gets the
    // agent's height plus one metre, so a ceiling or beam low enough to block the agent over the
    // highest ground is still inside the grid.
    bmin -= glm::vec3(s.cellSize * 2.f, 1.f, s.cellSize * 2.f);
    bmax += glm::vec3(s.cellSize * 2.f, s.agentHeight + 1.f, s.cellSize * 2.f);

    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Sizes are rounded to the cautious side: height and radius up, climb down. With the default
    // settings, a height of 2 m is 20 cells, a climb of 0.4 m is 4 cells, and a radius of 0.5 m is
    // 2.5 cells, rounded up to 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    // Recast counts region sizes in cells, so square metres are divided by the area of one cell.
    // With cells of 0.2 m, 2 square metres are about 50 cells. Regions smaller than about 20
    // square metres are merged into neighbours where possible.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(20.f / (cfg.cs * cfg.cs));
    // Six is the most vertices Detour stores per polygon, and dtCreateNavMeshData refuses a mesh
    // with more.
    cfg.maxVertsPerPoly = 6;
    // Detail sampling closer than 0.9 cells is treated as off, which 0 means to Recast. Otherwise
    // the setting is turned from cells into metres: 6 cells of 0.2 m are 1.2 m.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcVcopy(cfg.bmin, &bmin.x);
    rcVcopy(cfg.bmax, &bmax.x);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Stops before a huge grid is allocated. The product is taken in 64 bits because two large int
    // sides could overflow. The limit is 67,108,864 cells, which at 0.2 m is a square about 1638 m
    // on a side.
    if (cfg.width <= 0 || cfg.height <= 0 ||
        static_cast<int64_t>(cfg.width) * cfg.height > 64ll * 1024 * 1024)
        return fail(
            fmt::format("navigation grid of {}x{} cells is out of range", cfg.width, cfg.height));

    // Holds the intermediate results and frees them on every way out of Build, the early returns
    // included. Recast's free functions accept null, so stages not reached yet need no test.
    struct Freer {
        rcHeightfield* hf = nullptr;
        rcCompactHeightfield* chf = nullptr;
        rcContourSet* cset = nullptr;
        rcPolyMesh* pmesh = nullptr;
        rcPolyMeshDetail* dmesh = nullptr;
        ~Freer() {
            rcFreeHeightField(hf);
            rcFreeCompactHeightfield(chf);
            rcFreeContourSet(cset);
            rcFreePolyMesh(pmesh);
            rcFreePolyMeshDetail(dmesh);
        }
    } m;

    m.hf = rcAllocHeightfield();
    if (!m.hf || !rcCreateHeightfield(&ctx, *m.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                      cfg.cs, cfg.ch))
        return fail("could not create the height field");

    // Ground is walkable up to the slope limit; everything else only blocks.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), RC_NULL_AREA);
    // The y part of a unit normal is the cosine of the slope, so comparing with a cosine avoids an
    // acos per triangle. At a limit of 45 degrees the threshold is about 0.707: a 30 degree slope
    // has 0.866 and passes, a 60 degree one has 0.5 and does not.
    const float walkThr = std::cos(s.agentMaxSlope / 180.f * 3.14159265f);
    for (int t = 0; t < nt; ++t) {
        if (!geo.walkable[t]) continue;
        const glm::vec3& a = geo.vertices[geo.indices[3 * t]];
        const glm::vec3& b = geo.vertices[geo.indices[3 * t + 1]];
        const glm::vec3& c = geo.vertices[geo.indices[3 * t + 2]];
        // The winding decides which side is up. Corners (0,0,0), (0,0,1), (1,0,0) give a normal of
        // +y and count as ground, while the reverse order gives -y and only blocks. A triangle
        // without area has length 0 and stays unwalkable, which also avoids a division by zero.
        glm::vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        if (len > 0.f && n.y / len > walkThr) areas[t] = RC_WALKABLE_AREA;
    }
    // Blocking triangles are rasterised too, with the null area, so that they take up space.
    // Taking the address of vertex 0 is valid because a walkable triangle was found above. Where
    // surfaces merge within the climb height, the walkable mark wins.
    if (!rcRasterizeTriangles(&ctx, &geo.vertices[0].x, nv, geo.indices.data(), areas.data(), nt,
                              *m.hf, cfg.walkableClimb))
        return fail("could not rasterise the triangles");

    // This filter can make spans walkable, such as a kerb within the climb height, so it runs
    // before the next two, which take walkability away at ledges and under low ceilings.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *m.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *m.hf);

    m.chf = rcAllocCompactHeightfield();
    if (!m.chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.hf, *m.chf))
        return fail("could not build the compact height field");
    // The compact field has its own data, so the large height field can go early to lower peak
    // memory. The pointer must be cleared, or Freer would free it again.
    rcFreeHeightField(m.hf);
    m.hf = nullptr;
    // Clear the floor inside solids before erosion, so agents keep their radius from them.
    std::vector<float> outline;
    for (const NavMeshVolume& vol : geo.volumes) {
        outline.clear();
        for (const glm::vec2& q : vol.footprint)
            outline.insert(outline.end(), {q.x, vol.minY, q.y});
        // A walkable solid is cleared to two cell heights below its top, so its top face stays
        // ground. With cells of 0.1 m, a box from 0 to 1 is cleared from 0 to 0.8. A walkable slab
        // 0.15 thick ends up with a top below its bottom and is skipped.
        const float top = vol.walkableTop ? vol.maxY - 2.f * cfg.ch : vol.maxY;
        if (top <= vol.minY) continue;
        rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(vol.footprint.size()), vol.minY,
                             top, RC_NULL_AREA, *m.chf);
    }
    // Erosion pulls the walkable area back from its edges by the agent's radius, so that Detour
    // can treat the agent as a point. The distance field comes after it because the region step
    // reads the distances of the eroded area.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *m.chf)) return fail("erosion failed");
    if (!rcBuildDistanceField(&ctx, *m.chf)) return fail("distance field failed");
    // The border size is 0 because the whole mesh is one tile and has no neighbours to match edges
    // with.
    if (!rcBuildRegions(&ctx, *m.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("regions failed");
    m.cset = rcAllocContourSet();
    if (!m.cset ||
        !rcBuildContours(&ctx, *m.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *m.cset))
        return fail("contours failed");
    m.pmesh = rcAllocPolyMesh();
    if (!m.pmesh || !rcBuildPolyMesh(&ctx, *m.cset, cfg.maxVertsPerPoly, *m.pmesh))
        return fail("polygon mesh failed");
    m.dmesh = rcAllocPolyMeshDetail();
    if (!m.dmesh || !rcBuildPolyMeshDetail(&ctx, *m.pmesh, *m.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *m.dmesh))
        return fail("detail mesh failed");
    // Ground can be walkable and still vanish through erosion or the minimum region size. Testing
    // here gives a clear message, where Detour would merely refuse to pack an empty mesh.
    if (m.pmesh->npolys == 0) return fail("the walkable ground is too small for the agent");

    // Detour's default filter rejects polygons without flags.
    for (int i = 0; i < m.pmesh->npolys; ++i)
        m.pmesh->flags[i] = m.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    // Zero-initialised, so the fields for off-mesh connections that are not set below mean there
    // are none. The agent sizes go in as metres here, unlike the cell counts in cfg.
    dtNavMeshCreateParams p{};
    p.verts = m.pmesh->verts;
    p.vertCount = m.pmesh->nverts;
    p.polys = m.pmesh->polys;
    p.polyAreas = m.pmesh->areas;
    p.polyFlags = m.pmesh->flags;
    p.polyCount = m.pmesh->npolys;
    p.nvp = m.pmesh->nvp;
    p.detailMeshes = m.dmesh->meshes;
    p.detailVerts = m.dmesh->verts;
    p.detailVertsCount = m.dmesh->nverts;
    p.detailTris = m.dmesh->tris;
    p.detailTriCount = m.dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    rcVcopy(p.bmin, m.pmesh->bmin);
    rcVcopy(p.bmax, m.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    // Detour allocates the packed tile, and FromTileData takes it over. The Recast meshes are
    // copied into it and can be freed on return.
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return fail("Detour could not pack the mesh");
    return FromTileData(data, size, s, error);
}

// Tries the cache first and falls back to Build. Trouble with the cache costs a warning and time
// but does not fail the call: the result is null only when Build itself fails.
std::unique_ptr<NavMeshData> NavMeshData::BuildCached(const NavMeshGeometry& geo,
                                                      const NavMeshBuildSettings& s,
                                                      const std::string& cacheDir,
                                                      bool* loadedFromCache, std::string* error) {
    if (loadedFromCache) *loadedFromCache = false;
    const uint64_t hash = Hash(geo, s);
    const std::string path = CachePath(cacheDir, hash);

    // A missing file is the normal first run and goes to Build without a warning.
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // 32 bytes without padding, read and written as raw memory. The struct on the writing side
        // below must keep the same fields in the same order.
        struct Header {
            char magic[4];
            uint32_t version;
            uint64_t hash;
            uint64_t size;
            uint64_t checksum;
        } h{};
        bool ok = bytes.size() >= sizeof h;
        if (ok) {
            std::memcpy(&h, bytes.data(), sizeof h);
            // The tests run left to right and stop at the first failure, so the checksum reads
            // only a length already matched against the file: a file of 1032 bytes must state a
            // size of 1000. Sizes from 2^31 up are refused because Detour takes the size as an
            // int.
            ok = std::memcmp(h.magic, kCacheMagic, 4) == 0 && h.version == kCacheVersion &&
                 h.hash == hash && h.size == bytes.size() - sizeof h && h.size > 0 &&
                 h.size < (1ull << 31) &&
                 Fnv(bytes.data() + sizeof h, static_cast<size_t>(h.size)) == h.checksum;
        }
        if (ok) {
            // Detour trusts the tile it is given, so only checked bytes reach it.
            auto* data =
                static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(h.size), DT_ALLOC_PERM));
            std::memcpy(data, bytes.data() + sizeof h, static_cast<size_t>(h.size));
            // A separate string keeps a failed load out of the caller's error, since the rebuild
            // that follows may well succeed.
            std::string err;
            if (auto nav = FromTileData(data, static_cast<int>(h.size), s, &err)) {
                if (loadedFromCache) *loadedFromCache = true;
                return nav;
            }
        }
        LogWarning("Navigation mesh cache {0} is damaged or stale; building again", path);
    }

    auto nav = Build(geo, s, error);
    if (!nav) return nullptr;
    // The cast selects the public const overload of getTile, as the non-const one is private in
    // Detour.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(nav->mesh_)->getTile(0);
    if (tile && tile->data && !cacheDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cacheDir, ec);
        const uint64_t size = static_cast<uint64_t>(tile->dataSize);
        struct {
            char magic[4];
            uint32_t version;
            uint64_t hash;
            uint64_t size;
            uint64_t checksum;
        } h{};
        std::memcpy(h.magic, kCacheMagic, 4);
        h.version = kCacheVersion;
        h.hash = hash;
        h.size = size;
        h.checksum = Fnv(tile->data, static_cast<size_t>(size));
        // Write to a side file and rename, so a crash never leaves half a cache behind.
        const std::string tmp = path + ".tmp";
        {
            // The inner block ends the stream's life, which flushes and closes the file before it
            // is renamed.
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(&h), sizeof h);
            out.write(reinterpret_cast<const char*>(tile->data),
                      static_cast<std::streamsize>(size));
            if (!out) LogWarning("Could not write the navigation mesh cache {0}", tmp);
        }
        std::filesystem::rename(tmp, path, ec);
        if (ec)
            LogWarning("Could not store the navigation mesh cache {0}: {1}", path, ec.message());
    }
    return nav;
}

// Looks in a box around the point, then narrows the result to a sphere. On failure hit is left in
// its default state.
bool NavMeshData::SamplePosition(const glm::vec3& point, float maxDistance, NavMeshHit& hit) const {
    hit = NavMeshHit{};
    // Written as a negated comparison so that NaN is refused along with negative distances.
    if (!(maxDistance >= 0.f)) return false;
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(&point.x, ext, filter_.get(), &ref, nearest)) ||
        !ref)
        return false;
    glm::vec3 p(nearest[0], nearest[1], nearest[2]);
    float d = glm::distance(p, point);
    // The box reaches further at its corners than maxDistance. With a limit of 2, a point offset
    // by 1.5 in both x and z lies in the box but is 2.12 away, so it is refused.
    if (d > maxDistance) return false;
    hit.position = p;
    hit.distance = d;
    hit.hit = true;
    return true;
}

// Works in two steps: findPath gives the chain of polygons from start to end, then
// findStraightPath pulls a line tight through that chain to give the corners. path is cleared
// first, so every failing return leaves it empty and Invalid.
bool NavMeshData::CalculatePath(const glm::vec3& from, const glm::vec3& to,
                                NavMeshPath& path) const {
    path.Clear();
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    query_->findNearestPoly(&from.x, kPathExtents, filter_.get(), &startRef, start);
    query_->findNearestPoly(&to.x, kPathExtents, filter_.get(), &endRef, end);
    // Detour leaves a reference at 0 when no polygon lies within kPathExtents, so this is the test
    // for an end off the mesh.
    if (!startRef || !endRef) return false;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int npolys = 0;
    dtStatus st = query_->findPath(startRef, endRef, start, end, filter_.get(), polys.data(),
                                   &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // The second test also catches a route cut off by the size of the polygon buffer, which Detour
    // marks with a different status detail than a partial result.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
    // When the route stops short, the goal moves to the point of the last polygon closest to the
    // real end, so the corners end on the mesh within the chain.
    float goal[3];
    dtVcopy(goal, end);
    if (polys[npolys - 1] != endRef)
        query_->closestPointOnPoly(polys[npolys - 1], end, goal, nullptr);
    std::vector<float> pts(kMaxCorners * 3);
    int ncorners = 0;
    st = query_->findStraightPath(start, goal, polys.data(), npolys, pts.data(), nullptr, nullptr,
                                  &ncorners, kMaxCorners);
    if (dtStatusFailed(st) || ncorners == 0) return false;
    path.corners.reserve(static_cast<size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i)
        path.corners.emplace_back(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
    path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return true;
}

int NavMeshData::polygonCount() const {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

// Adds to the two vectors without clearing them, and the new indices count from the vertices
// already there. Corners are not shared between triangles, so three vertices are added for each
// one.
void NavMeshData::GetTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
    if (!tile || !tile->header) return;
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPoly& poly = tile->polys[i];
        // Off-mesh connections are links between two points and have no surface or detail
        // triangles to read.
        if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
        const dtPolyDetail& pd = tile->detailMeshes[i];
        for (int j = 0; j < pd.triCount; ++j) {
            // Four bytes per detail triangle: three corner numbers and one of edge flags, which is
            // not needed here.
            const unsigned char* t = &tile->detailTris[(pd.triBase + j) * 4];
            for (int k = 0; k < 3; ++k) {
                // A corner number below the polygon's vertex count names one of its own vertices,
                // and a higher one names an extra detail vertex. With 4 polygon vertices, corner 5
                // is detail vertex vertBase + 1.
                const float* v =
                    t[k] < poly.vertCount
                        ? &tile->verts[poly.verts[t[k]] * 3]
                        : &tile->detailVerts[(pd.vertBase + t[k] - poly.vertCount) * 3];
                indices.push_back(static_cast<int>(vertices.size()));
                vertices.emplace_back(v[0], v[1], v[2]);
            }
        }
    }
}

// ---- the current mesh ----

namespace {
std::unique_ptr<NavMeshData>& CurrentMesh() {
    static auto* mesh = new std::unique_ptr<NavMeshData>();  // outlives agents torn down at exit
    return *mesh;
}
}  // namespace

NavMeshData* NavMesh::current() {
    return CurrentMesh().get();
}

// The order matters: the crowd is told while the old mesh still exists, the assignment then
// destroys that mesh, and the crowd gets the new pointer last, which is null after ReleaseCurrent.
void NavMesh::SetCurrent(std::unique_ptr<NavMeshData> mesh) {
    NavCrowd::Get().OnMeshChanging();
    CurrentMesh() = std::move(mesh);
    NavCrowd::Get().OnMeshChanged(CurrentMesh().get());
}

void NavMesh::ReleaseCurrent() {
    SetCurrent(nullptr);
}

// The current mesh is replaced after a successful build. On failure the error is logged and the
// old mesh stays in use.
bool NavMesh::BuildFromScene(const NavMeshBuildSettings& settings, std::string cacheDir,
                             bool* loadedFromCache) {
    if (cacheDir.empty()) cacheDir = std::string(TW_GENERATED_DIR) + "/navmesh";
    std::string error;
    auto mesh = NavMeshData::BuildCached(NavMeshGeometry::FromScene(), settings, cacheDir,
                                         loadedFromCache, &error);
    if (!mesh) {
        LogError("Navigation mesh not built: {0}", error);
        return false;
    }
    SetCurrent(std::move(mesh));
    return true;
}

// The hit is reset here too, because without a current mesh the inner call that would reset it is
// not made.
bool NavMesh::SamplePosition(const glm::vec3& point, float maxDistance, NavMeshHit& hit) {
    hit = NavMeshHit{};
    return current() && current()->SamplePosition(point, maxDistance, hit);
}

bool NavMesh::CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path) {
    path.Clear();
    return current() && current()->CalculatePath(from, to, path);
}

}  // namespace tw
