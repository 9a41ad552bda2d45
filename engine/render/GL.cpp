/*
 * Tracks the state of the OpenGL context and builds shader programs for it. OnContextCreated must
 * run before anything is compiled, because it records whether the context is ES and ShaderPrefix
 * picks the version line from that. Both context events raise the generation, so names made
 * earlier no longer match it.
 */
#include "engine/render/GL.h"

#include "engine/base/Log.h"

#include <vector>

namespace tw::gl {

namespace {
bool alive = false;
bool es = false;
uint32_t gen = 1;

unsigned Compile(const char* name, GLenum type, const std::string& src) {
    unsigned s = glCreateShader(type);
    std::string full = ShaderPrefix() + src;
    const char* text = full.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The extra zeroed byte keeps the text terminated even when the driver reports a log
        // length of 0.
        std::vector<char> log(size_t(len) + 1, '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        LogError("Shader {0} ({1}) does not compile: {2}", name,
                 type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

bool contextAlive() {
    return alive;
}
uint32_t generation() {
    return gen;
}
bool isES() {
    return es;
}

void OnContextCreated(bool isEs) {
    alive = true;
    es = isEs;
    ++gen;
}

void OnContextLost() {
    alive = false;
    ++gen;
}

std::string ShaderPrefix() {
    if (es)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
               "precision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

unsigned CompileProgram(const char* name, const std::string& vertex, const std::string& fragment) {
    unsigned vs = Compile(name, GL_VERTEX_SHADER, vertex);
    if (!vs) return 0;
    unsigned fs = Compile(name, GL_FRAGMENT_SHADER, fragment);
    // Zero means failure, so the vertex shader that did compile has to be freed here.
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion and go when the program does, so both the
    // success and the failure path below are covered.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len) + 1, '\0');
        glGetProgramInfoLog(p, len, nullptr, log.data());
        LogError("Shader {0} does not link: {1}", name, log.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace tw::gl
