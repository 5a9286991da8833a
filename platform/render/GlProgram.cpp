/*
 * Compiles a vertex and a fragment shader, links them into a program and looks up uniforms by
 * name. Build must succeed before Use or Uniform mean anything. The object owns the GL program, so
 * its destructor needs the context to be current.
 */
#include "platform/render/GlProgram.h"

#include <GLES3/gl3.h>

#include <vector>

#include "platform/engine/EngineLog.h"

namespace vt {

namespace {
// Returns 0 on failure, after logging the driver's message and deleting the shader.
GLuint Compile(GLenum type, const char* src, const std::string& name) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte is kept, so an empty log still reads as a terminated string.
    std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    EngineLog("Renderer: shader \"" + name + "\" (" +
              (type == GL_VERTEX_SHADER ? "vertex" : "fragment") + ") failed: " + log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GlProgram::~GlProgram() {
  if (program_) glDeleteProgram(program_);
}

bool GlProgram::Build(const std::string& name, const char* vs, const char* fs) {
  name_ = name;
  GLuint v = Compile(GL_VERTEX_SHADER, vs, name), f = Compile(GL_FRAGMENT_SHADER, fs, name);
  // Both stages are compiled before this check, so errors in both reach the log in one run.
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, v);
  glAttachShader(program_, f);
  glLinkProgram(program_);
  // GL only marks attached shaders for deletion, so they live as long as the program needs them.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    EngineLog("Renderer: program \"" + name + "\" failed to link: " + log);
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  return true;
}

void GlProgram::Use() const { glUseProgram(program_); }

int GlProgram::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  int loc = glGetUniformLocation(program_, name);
  // A missing uniform's -1 is cached too, and GL ignores writes to that location.
  uniforms_[name] = loc;
  return loc;
}

}  // namespace vt
