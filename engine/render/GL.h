// Shared OpenGL plumbing of the renderer: the loader include, the shader version
// prefix and the context generation that GPU objects check before deleting.
//
// Shaders are written once in the common subset of GLSL 3.30 core and GLSL ES 3.00;
// ShaderPrefix() gives the "#version" line and precision statements for the context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

namespace tw::gl {

// True once a context was made current and the renderer set itself up.
bool contextAlive();
// Bumped whenever a context is created or lost; GPU objects made under another
// generation are stale (their names belong to a dead context).
uint32_t generation();
void OnContextCreated(bool es);
void OnContextLost();
bool isES();

// "#version 330 core\n" or "#version 300 es\nprecision highp float;…".
std::string ShaderPrefix();

// Compiles and links a program from vertex and fragment sources (without the version
// line); 0 and a logged error with the compiler's message on failure.
unsigned CompileProgram(const char* name, const std::string& vertex, const std::string& fragment);

}  // namespace tw::gl
