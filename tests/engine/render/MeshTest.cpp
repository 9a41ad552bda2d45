/*
 * Checks mesh geometry and mesh data: built-in primitives, meshes read from JSON, coarser shadow
 * meshes and per-vertex colours. Each PrimitiveCase drives one run of the parameterised test,
 * which compares bounds and then walks the index list three at a time. The winding rule is the
 * same for primitives and JSON triangles: the cross product of a triangle's edges points against
 * its normals. Tests that only read may use the shared meshes of GetPrimitive, while those that
 * edit one start from CreatePrimitive.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

struct PrimitiveCase {
    PrimitiveType type;
    glm::vec3 min, max;
    bool closed;  // a solid whose faces all point away from the interior point
    // Outward is judged from this point, so it must lie strictly inside the solid. A face whose
    // plane passes through it would give a dot product of zero and fail. The origin is the
    // default; Ramp passes a point moved down and towards +z instead.
    glm::vec3 interior{0.f};
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, HasTheDocumentedExtentsAndFrontFacesOutwards) {
    const PrimitiveCase& c = GetParam();
    auto mesh = Mesh::CreatePrimitive(c.type);
    ASSERT_GT(mesh->triangleCount(), 0u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(mesh->boundsMin()[k], c.min[k], 1e-4f)
            << PrimitiveTypeName(c.type) << " axis " << k;
        EXPECT_NEAR(mesh->boundsMax()[k], c.max[k], 1e-4f)
            << PrimitiveTypeName(c.type) << " axis " << k;
    }
    const auto& v = mesh->vertices();
    const auto& idx = mesh->indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
        ASSERT_LT(idx[t + 2], v.size());
        glm::vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, d = v[idx[t + 2]].position;
        glm::vec3 cross = glm::cross(b - a, d - a);
        // The length is twice the triangle's area, so zero means that corners coincide or lie on
        // one line. Such a triangle has no facing, and the sign tests below would mean nothing.
        ASSERT_GT(glm::length(cross), 0.f) << "degenerate triangle " << t / 3;
        // Summing the three corner normals gives an average direction even on smooth shapes, where
        // they differ. It needs no normalising because only the sign of the dot products is used.
        glm::vec3 n = v[idx[t]].normal + v[idx[t + 1]].normal + v[idx[t + 2]].normal;
        // The renderer's front-face rule in these left-handed axes.
        EXPECT_LT(glm::dot(cross, n), 0.f) << PrimitiveTypeName(c.type) << " triangle " << t / 3;
        if (c.closed) {
            glm::vec3 centroid = (a + b + d) / 3.f;
            // Together with the winding check this fixes both properties: winding and normals
            // could agree with each other and still both be inside out.
            EXPECT_GT(glm::dot(n, centroid - c.interior), 0.f)
                << PrimitiveTypeName(c.type) << " normal points inwards at triangle " << t / 3;
        }
    }
    for (const Vertex& x : v) EXPECT_NEAR(glm::length(x.normal), 1.f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    All, PrimitiveTest,
    ::testing::Values(
        PrimitiveCase{PrimitiveType::Box, glm::vec3(-0.5f), glm::vec3(0.5f), true},
        PrimitiveCase{PrimitiveType::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
        PrimitiveCase{PrimitiveType::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
        PrimitiveCase{PrimitiveType::Cylinder, glm::vec3(-0.5f), glm::vec3(0.5f), true},
        PrimitiveCase{PrimitiveType::Cone, glm::vec3(-0.5f), glm::vec3(0.5f), true},
        PrimitiveCase{PrimitiveType::Sphere, glm::vec3(-0.5f), glm::vec3(0.5f), true},
        PrimitiveCase{PrimitiveType::Capsule, {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true},
        PrimitiveCase{
            PrimitiveType::Ramp, glm::vec3(-0.5f), glm::vec3(0.5f), true, {0, -0.2f, 0.2f}}),
    [](const auto& info) { return std::string(PrimitiveTypeName(info.param.type)); });

TEST(PrimitiveNames, RoundTripAndUnknownNamesAreRefused) {
    // Relies on the enum running without gaps from 0 to Ramp as its last value. A type added after
    // Ramp is not covered until this bound moves.
    for (int k = 0; k <= int(PrimitiveType::Ramp); ++k) {
        PrimitiveType t;
        ASSERT_TRUE(ParsePrimitiveType(PrimitiveTypeName(PrimitiveType(k)), t));
        EXPECT_EQ(int(t), k);
    }
    PrimitiveType t = PrimitiveType::Box;
    // Names must match exactly, including case: a capital B is enough to be refused.
    EXPECT_FALSE(ParsePrimitiveType("Box", t));
    EXPECT_FALSE(ParsePrimitiveType("pyramid", t));
}

TEST(PrimitiveShared, GetPrimitiveReturnsOneSharedMesh) {
    EXPECT_EQ(Mesh::GetPrimitive(PrimitiveType::Sphere), Mesh::GetPrimitive(PrimitiveType::Sphere));
    EXPECT_NE(Mesh::GetPrimitive(PrimitiveType::Sphere), Mesh::GetPrimitive(PrimitiveType::Box));
}

TEST(MeshJson, ATriangleWithoutNormalsGetsAFlatFrontFacingNormal) {
    // Seen from +y (above), these run clockwise in x-z; the front faces up.
    Json j = Json::parse(R"({"positions": [0,0,0, 0,0,1, 1,0,0], "indices": [0,1,2]})");
    std::vector<SerialError> errors;
    auto mesh = Mesh::FromJson(j, "tri.mesh.json", &errors);
    ASSERT_TRUE(mesh) << (errors.empty() ? "" : errors[0].ToString());
    ASSERT_EQ(mesh->vertices().size(), 3u);
    for (const Vertex& v : mesh->vertices()) {
        // The edges here are (0, 0, 1) and (1, 0, 0), whose cross product is (0, 1, 0). This line
        // accepts either sign of y; the negative dot product below then settles it as (0, -1, 0).
        EXPECT_NEAR(std::abs(v.normal.y), 1.f, 1e-6f);
        glm::vec3 a = mesh->vertices()[0].position, b = mesh->vertices()[1].position,
                  c = mesh->vertices()[2].position;
        EXPECT_LT(glm::dot(glm::cross(b - a, c - a), v.normal), 0.f);
    }
}

TEST(MeshJson, FaultsNameTheFieldAndWhatWasExpected) {
    struct Case {
        const char* json;
        const char* path;
        const char* expect;
    };
    // Each input holds exactly one fault, because the loop demands exactly one error. In the
    // third, three positions allow indices 0 to 2, so the 3 at place 2 is reported as indices[2].
    const Case cases[] = {
        {R"({"indices": [0,1,2]})", "positions", "missing"},
        {R"({"positions": [0,0,0, 1,0], "indices": [0]})", "positions", "multiple of 3"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,3]})", "indices[2]", "0 to 2"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1]})", "indices", "whole triangles"},
        {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,1,0], "indices": [0,1,2]})",
         "normals", "one per position"},
        {R"({"positions": [0,"a",0], "indices": []})", "positions[1]", "number"},
    };
    for (const Case& c : cases) {
        std::vector<SerialError> errors;
        EXPECT_FALSE(Mesh::FromJson(Json::parse(c.json), "bad.mesh.json", &errors)) << c.json;
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_EQ(errors[0].file, "bad.mesh.json");
        EXPECT_EQ(errors[0].path, c.path) << c.json;
        // Only a fragment of the message is matched, so its wording may change as long as that
        // fragment stays.
        EXPECT_NE(errors[0].message.find(c.expect), std::string::npos) << errors[0].message;
    }
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST(PrimitiveShared, RoundPrimitivesCastShadowsWithACoarserMeshOfTheSameSize) {
    for (PrimitiveType t : {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
                            PrimitiveType::Cone}) {
        auto m = Mesh::GetPrimitive(t);
        Mesh* s = m->shadowMesh();
        ASSERT_NE(s, m.get()) << PrimitiveTypeName(t);
        EXPECT_LT(s->triangleCount(), m->triangleCount()) << PrimitiveTypeName(t);
        EXPECT_NEAR(s->boundsMax().y, m->boundsMax().y, 1e-5f);
        EXPECT_NEAR(s->boundsMin().y, m->boundsMin().y, 1e-5f);
    }
    auto box = Mesh::GetPrimitive(PrimitiveType::Box);
    EXPECT_EQ(box->shadowMesh(), box.get());
}

TEST(MeshColors, OnePerVertexOrNoneAndTheyFollowTheirVertices) {
    // Edits below would show up in later tests if they were made on the shared quad from
    // GetPrimitive.
    auto quad = Mesh::CreatePrimitive(PrimitiveType::Quad);
    ASSERT_EQ(quad->vertices().size(), 4u);
    EXPECT_FALSE(quad->hasColors());
    const std::vector<glm::vec4> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
    quad->SetColors(colors);
    ASSERT_TRUE(quad->hasColors());
    EXPECT_EQ(quad->colors(), colors);
    // One colour for four vertices is refused, and the four valid colours set before are dropped
    // too rather than kept.
    quad->SetColors({{1, 0, 0, 1}});  // not one per vertex
    EXPECT_FALSE(quad->hasColors());

    // Splitting the vertices for flat normals keeps each corner's colour.
    quad->SetColors(colors);
    // Positions and colours are recorded per corner, in index order, because MakeFlat may renumber
    // the vertices. Corner k stays comparable even when it refers to another vertex afterwards.
    std::vector<glm::vec3> before;
    for (uint32_t i : quad->indices()) before.push_back(quad->vertices()[i].position);
    std::vector<glm::vec4> beforeColors;
    for (uint32_t i : quad->indices()) beforeColors.push_back(colors[i]);
    quad->MakeFlat();
    ASSERT_EQ(quad->colors().size(), quad->vertices().size());
    for (size_t k = 0; k < quad->indices().size(); ++k) {
        uint32_t i = quad->indices()[k];
        EXPECT_EQ(quad->vertices()[i].position, before[k]);
        EXPECT_EQ(quad->colors()[i], beforeColors[k]);
    }
    // New vertex data drops the old colours.
    quad->SetData(quad->vertices(), quad->indices());
    // The vertex count did not change, so it is the SetData call itself that clears the colours,
    // not a size mismatch.
    EXPECT_FALSE(quad->hasColors());
}

}  // namespace
}  // namespace tw
