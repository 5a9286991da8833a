/*
 * Turns a list of interface quads into batched GL triangles. Draw walks the list in order, looks
 * up each quad's picture in the atlas and appends four vertices to a shared batch, which Flush
 * sends and empties. The batch must be flushed before anything its quads depend on changes: the
 * scissor rectangle, or the atlas contents on a reset or growth. When rectangles are given, the
 * list is walked once for each, with drawing confined to it. Init must succeed first, since it
 * builds the program, atlas and buffers used here.
 */
#include "platform/render/UiPainter.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/EngineLog.h"

namespace vt {

namespace {

// Positions are pixels with y = 0 at the bottom, mapped to -1..1: on a screen 800 wide, x = 200
// becomes -0.5.
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// highp: a 2048-texel atlas needs more than mediump's precision to address single texels.
const char* kUiFs = R"(#version 300 es
precision highp float;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() {
  outColor = texture(uTex, vUv) * vColor;
}
)";

std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.f));
}

}  // namespace

UiPainter::~UiPainter() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiPainter::Init() {
  if (!program_.Build("ui", kUiVs, kUiFs)) return false;
  if (!atlas_.Init()) return false;
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  std::vector<std::uint16_t> idx;
  idx.reserve(kMaxQuads * 6);
  for (int q = 0; q < kMaxQuads; ++q) {
    // Each quad is two triangles over its four corners, so quad 3 uses 12, 13, 14 and 12, 14, 15.
    // The last index, 15999 * 4 + 3 = 63999, still fits 16 bits; raising kMaxQuads beyond 16384
    // would not.
    auto b = static_cast<std::uint16_t>(q * 4);
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<std::uint16_t>(b + k));
  }
  // The vertex array records this binding, so it must be bound already; Flush then gets the
  // indices by binding the vertex array alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<void*>(16));
  glBindVertexArray(0);
  return true;
}

// Sends the batch under the scissor in force now and empties it. Returns the calls made, 0 for an
// empty batch, so callers may flush freely and add up the result.
int UiPainter::Flush(int width, int height) {
  if (verts_.empty()) return 0;
  program_.Use();
  glUniform2f(program_.Uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
  glUniform1i(program_.Uniform("uTex"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_.texture());
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)),
               verts_.data(), GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(verts_.size() / 4 * 6), GL_UNSIGNED_SHORT,
                 nullptr);
  glBindVertexArray(0);
  verts_.clear();
  return 1;
}

int UiPainter::Draw(const UiDrawList& list, int width, int height, std::span<const UiRect> parts) {
  if (list.quads.empty()) return 0;
  atlas_.BeginFrame();
  int calls = 0;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: alpha 0.5 over 1 gives 0.5 +
  // 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The whole list once, or once for each rectangle with what lies in it.
  for (std::size_t part = 0; part < std::max<std::size_t>(1, parts.size()); ++part) {
    const UiRect* only = parts.empty() ? nullptr : &parts[part];
    auto scissor = [&](const UiRect* clipRect) {
      if (!clipRect && !only) {
        glDisable(GL_SCISSOR_TEST);
        return;
      }
      UiRect r = clipRect ? (only ? clipRect->Intersect(*only) : *clipRect) : *only;
      // Rounds outwards so partly covered pixels are kept: 10.4 to 20.2 becomes 10 to 21.
      // Rectangles that don't overlap can give a negative size, which glScissor refuses, hence the
      // clamp to zero below.
      int x0 = static_cast<int>(std::floor(r.min.x)), y0 = static_cast<int>(std::floor(r.min.y));
      int x1 = static_cast<int>(std::ceil(r.max.x)), y1 = static_cast<int>(std::ceil(r.max.y));
      glEnable(GL_SCISSOR_TEST);
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    };
    scissor(nullptr);
    // Not a valid index, so the first clipped quad sets its scissor; the flush before it finds an
    // empty batch.
    int clip = -2;
    for (const UiQuad& q : list.quads) {
      if (only) {
        // Quads wholly outside the rectangle would be scissored away anyway.
        const UiRect b = BoundsOf(q.v);
        if (b.max.x < only->min.x || b.min.x > only->max.x || b.max.y < only->min.y ||
            b.min.y > only->max.y)
          continue;
      }
      if (q.clip != clip) {
        // GL applies the scissor at the draw call, so quads batched under the old clip must go out
        // before it changes.
        calls += Flush(width, height);
        clip = q.clip;
        if (clip >= 0 && clip < static_cast<int>(list.clips.size()))
          scissor(&list.clips[static_cast<std::size_t>(clip)]);
        else
          scissor(nullptr);
      }
      TextureAtlas::Region region = atlas_.white();
      if (q.sprite) {
        if (!atlas_.Lookup(*q.sprite, region)) {
          // No room: what is batched is drawn, then the atlas starts over; if it already did in
          // this frame, the frame needs more room and it grows while it may.
          bool placed = false;
          // The first overflow in a frame resets the atlas; another in that frame, or a picture
          // too big even for an empty atlas, doubles it while it can. At the largest size it
          // resets again, costing extra calls. A picture that could never fit doesn't enter the
          // loop, so the atlas isn't wiped for it.
          while (!placed && (atlas_.CanGrow() || atlas_.FitsEmpty(*q.sprite))) {
            // Batched vertices point at places that the reset or growth is about to give away.
            calls += Flush(width, height);
            bool grow =
                atlas_.CanGrow() && (atlas_.IsResetThisFrame() || !atlas_.FitsEmpty(*q.sprite));
            if (grow)
              atlas_.Grow();
            else
              atlas_.Reset();
            placed = atlas_.Lookup(*q.sprite, region);
            if (!placed && !atlas_.CanGrow()) break;
          }
          if (!placed) continue;  // larger than the whole atlas: skipped
        }
      }
      // The index buffer covers only kMaxQuads quads.
      if (verts_.size() / 4 >= static_cast<std::size_t>(kMaxQuads)) calls += Flush(width, height);
      for (const UiVertex& v : q.v) {
        Vertex o;
        o.x = v.pos.x;
        o.y = v.pos.y;
        // Maps the quad's own 0..1 coordinates into the picture's region: 0.5 in a region from
        // 0.25 to 0.5 gives 0.375. The white region is a single point, so there the quad's
        // coordinates have no effect.
        o.u = region.uvMin.x + (region.uvMax.x - region.uvMin.x) * v.uv.x;
        o.v = region.uvMin.y + (region.uvMax.y - region.uvMin.y) * v.uv.y;
        o.r = ToByte(v.color.r);
        o.g = ToByte(v.color.g);
        o.b = ToByte(v.color.b);
        o.a = ToByte(v.color.a);
        verts_.push_back(o);
      }
    }
    // Must run before the next rectangle replaces the scissor. It also leaves no vertices waiting
    // between frames, which lets the atlas evict shelves from earlier ones.
    calls += Flush(width, height);
  }
  // Only the scissor test is switched off again; blending, depth and culling stay as set above.
  glDisable(GL_SCISSOR_TEST);
  return calls;
}

}  // namespace vt
