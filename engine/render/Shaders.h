// GLSL sources of the renderer, in the subset shared by GLSL 3.30 core and ES 3.00
// (the version line comes from gl::ShaderPrefix()).
#pragma once

namespace tw::shaders {

// Instanced surface: per vertex position/normal/uv (0..2), per instance model matrix
// columns (3..6), colour (7) and uv rectangle (8). The renderer compiles it with the
// defines LIT (sun and ambient light), SHADOWS (the shadow-map lookup, with LIT),
// TEXTURED (the main texture; without it the colour alone), VERTEX_COLOR (a colour per
// vertex (9) times the instance colour) and BLENDED (a transparent surface: pixels
// without alpha are dropped).
//
// The sun term is worked out per vertex: the island and troops are flat-shaded low-poly
// meshes, so it is the same as per pixel there, and a software rasteriser (like many
// phone GPUs) pays for every instruction of the fragment shader at each pixel. Only the
// shadow lookup has to stay per pixel.
inline constexpr const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUVRect;
#ifdef VERTEX_COLOR
layout(location = 9) in vec4 aColor;
#endif
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uLightDirection;
uniform float uShadowBias;
out vec2 vSun;  // sun on the front face, on the back face
out vec2 vUV;
out vec4 vColor;
out vec3 vShadowCoord;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
#ifdef LIT
    // For rotation * scale, dividing by the squared axis scales gives the inverse-
    // transpose normal without a per-vertex matrix inverse.
    vec3 s2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz),
                   dot(iModel2.xyz, iModel2.xyz));
    vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
    float ndl = dot(n, -uLightDirection);
    vSun = vec2(max(ndl, 0.0), max(-ndl, 0.0));
#else
    vSun = vec2(0.0);
#endif
#ifdef TEXTURED
    vUV = aUV * iUVRect.zw + iUVRect.xy;
#else
    vUV = vec2(0.0);
#endif
#ifdef VERTEX_COLOR
    vColor = iColor * aColor;
#else
    vColor = iColor;
#endif
#ifdef SHADOWS
    // The light's projection is orthographic, so the map coordinate is linear across a
    // triangle and can be interpolated as it is.
    vec4 l = uLightViewProjection * world;
    vShadowCoord = l.xyz / l.w * 0.5 + 0.5;
    vShadowCoord.z -= uShadowBias;
#else
    vShadowCoord = vec3(0.0);
#endif
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kSurfaceFragment = R"(
in vec2 vSun;
in vec2 vUV;
in vec4 vColor;
in vec3 vShadowCoord;
uniform sampler2D uMainTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
layout(location = 0) out vec4 oColor;

#ifdef SHADOWS
float ShadowFactor() {
    vec3 p = vShadowCoord;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Linear filtering on a depth-compare texture already blends the four nearest
    // comparisons (soft 2x2 edge) in one fetch.
    return texture(uShadowMap, p);
}
#endif

void main() {
#ifdef TEXTURED
    vec4 c = texture(uMainTexture, vUV) * vColor;
#else
    vec4 c = vColor;
#endif
#ifdef BLENDED
    if (c.a < 0.004) discard;
#endif
#ifdef LIT
    float ndl = gl_FrontFacing ? vSun.x : vSun.y;
    float shadow = 1.0;
#ifdef SHADOWS
    if (ndl > 0.0) shadow = mix(1.0, ShadowFactor(), uShadowStrength);
#endif
    c.rgb *= uAmbient + uLightColor * (ndl * shadow);
#endif
    oColor = c;
}
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uLightViewProjection * (model * vec4(aPosition, 1.0));
}
)";

inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

}  // namespace tw::shaders
