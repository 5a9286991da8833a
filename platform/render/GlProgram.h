// GlProgram: one compiled and linked GLSL ES 3.00 program with cached uniform locations.
// Compile errors go to the engine log with the shader's name. Needs: GLES 3, a current context.
#pragma once

#include <map>
#include <string>

namespace vt {

class GlProgram {
 public:
  GlProgram() = default;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();

  bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
  void Use() const;
  int Uniform(const char* name);
  unsigned id() const { return program_; }

 private:
  unsigned program_ = 0;
  std::string name_;
  std::map<std::string, int> uniforms_;
};

}  // namespace vt
