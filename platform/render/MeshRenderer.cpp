/*
 * Keeps a process-wide list of live mesh renderers: both constructors add the object, the
 * destructor removes it, and the frame renderer walks the list to find what to draw.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace vt {

namespace {
std::vector<MeshRenderer*>& Registry() {
  static std::vector<MeshRenderer*> r;
  return r;
}
}  // namespace

MeshRenderer::MeshRenderer() { Registry().push_back(this); }

MeshRenderer::MeshRenderer(MeshPtr m, MaterialPtr mat)
    : mesh(std::move(m)), material(std::move(mat)) {
  Registry().push_back(this);
}

MeshRenderer::~MeshRenderer() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<MeshRenderer*>& MeshRenderer::All() { return Registry(); }

}  // namespace vt
