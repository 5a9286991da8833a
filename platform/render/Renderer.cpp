/*
 * Draws the scene and the interface with OpenGL ES 3 and redoes only what changed. Gather turns
 * cameras, mesh renderers and particles into sorted draw items plus a digest of the frame. Step
 * compares that digest with the last one and either keeps the picture or calls Submit, with
 * changed rectangles when only the interface differs. Submit runs the 3D pass, multisample
 * resolve, bloom, upscaling and interface in that order, each building on the result before it.
 * Gather must precede Submit because it fills the lists that Submit reads, and the GL objects need
 * the surface's context current, even when they are destroyed.
 */
#include "platform/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/GlProgram.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PngWriter.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/UiPainter.h"
#include "platform/widgets/TextCache.h"
#include "platform/widgets/UiDrawList.h"
#include "platform/widgets/UiScreen.h"
#include "platform/widgets/UiSystem.h"

namespace vt {

namespace {

// One source, two programs: LIT 1 for shaded objects, LIT 0 for emissive surfaces such as the
// tube, which cover most of the screen and must stay cheap on software rasterizers.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iPattern;
layout(location = 10) in vec4 iLine;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uFog;
#if LIT
out vec3 vWorld;
out vec3 vNormal;
#endif
out vec2 vCells;
out float vFog;
flat out vec4 vColor;
flat out vec4 vEmission;
flat out vec4 vPattern;
flat out vec4 vLine;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
#if LIT
  vWorld = w.xyz;
  // Rotation times scale: the inverse transpose is the same matrix with the scale divided twice.
  vec3 s2 = vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz));
  vNormal = mat3(m) * (aNormal / max(s2, vec3(1e-8)));
#endif
  vCells = vec2(iPattern.x > 0.0 ? aUv.x * iPattern.x : 0.5, iPattern.y > 0.0 ? aUv.y * iPattern.y : 0.5);
  float fogOn = step(2.0, iPattern.w) * uFog.z;
  vFog = fogOn * clamp((length(uCamPos - w.xyz) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
  vColor = iColor;
  vEmission = iEmission;
  vPattern = iPattern;
  vLine = iLine;
  gl_Position = uViewProj * w;
}
)";

// The lit variant turns the normal towards the viewer, so both sides of a surface shade correctly
// with culling off. Four squarings raise the highlight to the 16th power. For the lines, d is the
// distance to the nearest whole cell: a coordinate of 2.9 gives 0.1. An axis without lines is fed
// 0.5, the farthest point from a line. Additive surfaces fade to black in fog rather than to the
// fog colour, because adding that colour would brighten the distance.
const char* kMeshFs = R"(
precision highp float;
#if LIT
in vec3 vWorld;
in vec3 vNormal;
uniform vec3 uCamPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
in vec2 vCells;
in float vFog;
flat in vec4 vColor;
flat in vec4 vEmission;
flat in vec4 vPattern;
flat in vec4 vLine;
uniform vec3 uFogColor;
uniform float uAdditive;
out vec4 outColor;

void main() {
  vec3 col = vColor.rgb;
#if LIT
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCamPos - vWorld);
  float ndv = dot(n, v);
  if (ndv < 0.0) {
    n = -n;
    ndv = -ndv;
  }
  float diff = max(dot(n, -uLightDir), 0.0);
  col = col * (uAmbient * (0.65 + 0.35 * n.y) + uLightColor * diff);
  float r = 1.0 - ndv;
  col += mix(vColor.rgb, vec3(1.0), 0.3) * (r * r * vEmission.a);
  float s = max(dot(n, normalize(v - uLightDir)), 0.0);
  s *= s;
  s *= s;
  s *= s;
  s *= s;
  col += uLightColor * (s * 0.35);
#endif
  col += vEmission.rgb;
  if (vLine.a > 0.0) {
    vec2 d = abs(fract(vCells + 0.5) - 0.5);
    vec2 fw = max(fwidth(vCells), vec2(1e-4));
    vec2 core = vec2(1.0) - smoothstep(vec2(vPattern.z), vec2(vPattern.z) + fw * 1.5, d);
    vec2 halo = clamp(vec2(1.0) - d / (vPattern.z * 5.0 + fw), 0.0, 1.0);
    halo *= halo * 0.4;
    float line = max(max(core.x, core.y), max(halo.x, halo.y));
    col += vLine.rgb * (vLine.a * line);
  }
  if (uAdditive > 0.5) col *= 1.0 - vFog; else col = mix(col, uFogColor, vFog);
  outColor = vec4(col, vColor.a);
}
)";

// Stretches the shared quad along the camera's right and up vectors so that it faces the viewer.
// The corners lie at 0.5, so iPosSize.w is the full width, and vUv runs from -1 to 1.
const char* kSpriteVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iPosSize;
layout(location = 4) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec3 w = iPosSize.xyz + (uCamRight * aPos.x + uCamUp * aPos.y) * iPosSize.w;
  vWorld = w;
  vUv = aPos.xy * 2.0;
  vColor = iColor;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Brightness falls off as the cube of 1 - r2: halfway out, r2 is 0.25 and the factor about 0.42.
// The edge therefore fades to zero with no visible rim. Fog lowers alpha, which dims an additively
// blended sprite.
const char* kSpriteFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uCamPos;
uniform vec3 uFog;
out vec4 outColor;
void main() {
  float r2 = dot(vUv, vUv);
  if (r2 >= 1.0) discard;
  float f = 1.0 - r2;
  float a = f * f * f;
  if (uFog.z > 0.5) {
    float f = clamp((length(uCamPos - vWorld) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    a *= 1.0 - f;
  }
  outColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Makes one oversized triangle from the vertex number alone, so no vertex buffer is needed.
// Vertices 0, 1 and 2 get p = (0, 0), (2, 0) and (0, 2), which land at (-1, -1), (3, -1) and (-1,
// 3). The visible part has vUv from 0 to 1, and there is no diagonal seam as with two triangles.
const char* kFullscreenVs = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Averages four diagonal neighbours while shrinking, which calms flicker from single bright
// pixels. The factor k depends on the strongest channel and scales the whole colour, so the hue
// stays: with a threshold of 0.55, a peak of 0.775 gives k = 0.5.
const char* kBrightFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uTexel;
uniform float uThreshold;
out vec4 outColor;
void main() {
  vec3 c = texture(uTex, vUv + uTexel * vec2(-1.0, -1.0)).rgb + texture(uTex, vUv + uTexel * vec2(1.0, -1.0)).rgb +
           texture(uTex, vUv + uTexel * vec2(-1.0, 1.0)).rgb + texture(uTex, vUv + uTexel * vec2(1.0, 1.0)).rgb;
  c *= 0.25;
  float m = max(c.r, max(c.g, c.b));
  float k = clamp((m - uThreshold) / max(1.0 - uThreshold, 1e-3), 0.0, 1.0);
  outColor = vec4(c * k, 1.0);
}
)";

const char* kBlurFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uStep;
out vec4 outColor;
void main() {
  vec3 c = texture(uTex, vUv).rgb * 0.227;
  c += (texture(uTex, vUv + uStep * 1.385).rgb + texture(uTex, vUv - uStep * 1.385).rgb) * 0.316;
  c += (texture(uTex, vUv + uStep * 3.231).rgb + texture(uTex, vUv - uStep * 3.231).rgb) * 0.070;
  outColor = vec4(c, 1.0);
}
)";

// Adds the tight and the wide glow, the wide one at 0.8 strength. The result holds only the glow;
// the blend state set in Bloom adds it to the scene.
const char* kCompositeFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
uniform sampler2D uTex2;
uniform float uIntensity;
out vec4 outColor;
void main() {
  vec3 c = texture(uTex, vUv).rgb * uIntensity + texture(uTex2, vUv).rgb * uIntensity * 0.8;
  outColor = vec4(c, 1.0);
}
)";

// The uploaded copy of one Mesh, found by its id. A vbo of 0 means nothing has been uploaded yet,
// and version tells which state of the arrays the buffers hold.
struct GpuMesh {
  GLuint vbo = 0, ibo = 0;
  GLsizei count = 0;
  std::uint32_t version = 0;
  float radius = 1.f;  // bounding sphere around the mesh origin
};

// Eight groups of four floats, read by the mesh shader as attributes 3 to 10, each 16 bytes
// further on. Field order and size are part of that contract. The bytes are also digested
// directly, so padding would upset the comparison between frames.
struct Instance {
  float m[16];
  float color[4];
  float emission[4];
  float pattern[4];
  float line[4];
};
static_assert(sizeof(Instance) == 32 * sizeof(float), "instance layout");

// Fed to attributes 3 and 4 of the sprite shader and digested as raw bytes, so it too must stay
// free of padding.
struct SpriteInstance {
  float posSize[4];
  float color[4];
};

// The numeric order is the drawing order, since the item sort compares it first: opaque surfaces
// fill the depth buffer before the blended ones are tested against it.
enum Blend { kOpaque = 0, kAlpha = 1, kAdditive = 2 };

// Everything one draw needs from a mesh renderer, copied out, except for the mesh itself. That
// pointer is not owning, so the mesh must live until the items are submitted. Depth and queue
// serve only the sort.
struct Item {
  const Mesh* mesh;
  int blend;
  int queue;
  bool lit;
  float depth;
  Instance inst;
};

// Has no destructor, so whoever owns one must call Release while the context is current. A copy
// would name the same GL objects, which is why the helpers take it by reference.
struct RenderTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0;
  void Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    w = h = 0;
  }
};

// Replaces whatever the target held, so it also serves to resize. It leaves the new framebuffer
// and texture bound, and the caller has to bind what it wants next.
void MakeColorTarget(RenderTarget& t, int w, int h, bool withDepth) {
  t.Release();
  t.w = w;
  t.h = h;
  glGenTextures(1, &t.color);
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Linear filtering is what the blur's in-between offsets rely on. Clamping stops a glow at one
  // edge from wrapping round to the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  if (withDepth) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
}

void Copy(float* dst, const Color& c) {
  dst[0] = c.r;
  dst[1] = c.g;
  dst[2] = c.b;
  dst[3] = c.a;
}

}  // namespace

struct Renderer::Impl {
  GlProgram meshLit, meshUnlit, sprite, bright, blur, composite;
  bool software = false;
  UiPainter ui;
  GLuint vao = 0, emptyVao = 0, instanceVbo = 0, spriteVbo = 0;
  std::unordered_map<std::uint64_t, GpuMesh> meshes;
  RenderTarget scene;  // resolved 3D pass: colour texture + depth when not multisampled
  // The finished frame at full size when the 3D pass runs at a lower render scale (the
  // interface is drawn here at full resolution); unused at scale 1, where `scene` is the frame.
  RenderTarget frame;
  // These exist only while the 3D pass is multisampled. In the other cases msSamples is 0, and
  // `msSamples > 1` is the test used for choosing the target and for resolving it.
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  int msSamples = 0;
  // A and C end up holding the tight and the wide glow; B and D are scratch space for the blur
  // passes.
  RenderTarget bloomA, bloomB, bloomC, bloomD;  // quarter and eighth size
  std::vector<Instance> instances;
  UiDrawList uiList;
  int drawCalls = 0;

  // The caller must have made the context current. After a failed Init many handles are still
  // zero, and those are skipped or ignored by GL.
  ~Impl() {
    for (auto& [id, g] : meshes) {
      glDeleteBuffers(1, &g.vbo);
      glDeleteBuffers(1, &g.ibo);
    }
    scene.Release();
    frame.Release();
    bloomA.Release();
    bloomB.Release();
    bloomC.Release();
    bloomD.Release();
    ReleaseMsaa();
    if (vao) glDeleteVertexArrays(1, &vao);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (spriteVbo) glDeleteBuffers(1, &spriteVbo);
  }

  void ReleaseMsaa() {
    if (msFbo) glDeleteFramebuffers(1, &msFbo);
    if (msColor) glDeleteRenderbuffers(1, &msColor);
    if (msDepth) glDeleteRenderbuffers(1, &msDepth);
    msFbo = msColor = msDepth = 0;
  }

  // `w` x `h` is the frame; the 3D pass (and its bloom and multisampling) draws at `sw` x `sh`.
  void Resize(int w, int h, int sw, int sh, int samples) {
    // A separate frame exists only when the 3D pass has another size than the screen. Its presence
    // is the sign used later for scaling up and for choosing the output.
    if (sw != w || sh != h)
      MakeColorTarget(frame, w, h, false);
    else
      frame.Release();
    // From here on w and h mean the size of the 3D pass, no longer the size of the frame.
    w = sw;
    h = sh;
    MakeColorTarget(scene, w, h, true);
    // The lower limit of 1 keeps tiny windows from asking for empty textures. A pass of 540 x 960
    // gets glow targets of 135 x 240 and 67 x 120.
    int qw = std::max(1, w / 4), qh = std::max(1, h / 4);
    MakeColorTarget(bloomA, qw, qh, false);
    MakeColorTarget(bloomB, qw, qh, false);
    MakeColorTarget(bloomC, std::max(1, qw / 2), std::max(1, qh / 2), false);
    MakeColorTarget(bloomD, std::max(1, qw / 2), std::max(1, qh / 2), false);
    ReleaseMsaa();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for more samples than the driver supports is an error in GL, so the request is capped
    // first.
    msSamples = std::min(samples, static_cast<int>(maxSamples));
    if (msSamples > 1) {
      glGenRenderbuffers(1, &msColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, msSamples, GL_RGBA8, w, h);
      glGenRenderbuffers(1, &msDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, msSamples, GL_DEPTH_COMPONENT24, w, h);
      glGenFramebuffers(1, &msFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
      // If the driver refuses this combination, the renderer falls back to drawing straight into
      // the scene target without multisampling.
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ReleaseMsaa();
        msSamples = 0;
      }
    } else {
      msSamples = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Returns the GPU copy of a mesh, filling the buffers on first use and again when the version
  // differs. Edits to the arrays that leave the version alone are therefore not seen. Entries stay
  // in the map until the renderer goes, and the returned pointer survives later insertions because
  // unordered_map does not move its elements.
  GpuMesh* Upload(const Mesh& m) {
    GpuMesh& g = meshes[m.id];
    // The vbo test is needed as well: a new entry and a new mesh both have version 0, so comparing
    // versions alone would skip the first upload.
    if (g.vbo && g.version == m.version) return &g;
    if (!g.vbo) {
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    std::vector<float> data;
    data.reserve(m.positions.size() * 8);
    float r2 = 0.f;
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
      Vec3 p = m.positions[i];
      // Short normal or texture arrays are filled up with defaults, so a mesh with positions alone
      // still draws.
      Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
      Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.f);
      data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
      // Tracks the largest squared distance from the origin and takes one square root at the end.
      // For the unit box this gives 0.866, the distance to a corner.
      r2 = std::max(r2, glm::dot(p, p));
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4),
                 m.indices.data(), GL_STATIC_DRAW);
    g.count = static_cast<GLsizei>(m.indices.size());
    g.version = m.version;
    g.radius = std::sqrt(r2);
    return &g;
  }

  void BindMeshAttribs(const GpuMesh& g) {
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    for (GLuint a = 0; a < 3; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 0);
    }
    // A vertex is eight floats, 32 bytes: position at 0, normal at 12 and texture coordinates at
    // 24, in the order Upload writes them.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    // The index buffer binding belongs to the bound vertex array, so it has to be set again for
    // each mesh drawn through the shared one.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  }

  // Blended surfaces are still tested against depth but do not write it, so one transparent layer
  // cannot hide another drawn later. The additive mode leaves the alpha already in the target as
  // it is.
  void SetBlend(int blend) {
    if (blend == kOpaque) {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    } else if (blend == kAlpha) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    } else {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
    }
  }

  // Writes to whichever program is in use, so the caller must have called Use on p. The third
  // component is the on/off switch the shaders read.
  void FogUniforms(GlProgram& p) {
    glUniform3f(p.Uniform("uFog"), RenderSettings::fogStart, RenderSettings::fogEnd,
                RenderSettings::fog ? 1.f : 0.f);
  }

  // What one camera will draw this frame, gathered before any pixel is touched so that a frame
  // identical to the last one can be recognised and skipped.
  struct CameraPass {
    Mat4 vp{1.f};
    Vec3 camPos{0.f}, camRight{1, 0, 0}, camUp{0, 1, 0};
    bool clearColor = true;
    Color background;
    std::vector<Item> items;
    std::vector<SpriteInstance> sprites;
  };
  // Only the first passCount entries belong to this frame. Later ones may still hold items, with
  // mesh pointers, from a frame that had more cameras.
  std::vector<CameraPass> passes;  // capacity kept from frame to frame
  std::size_t passCount = 0;
  Color clearColor;
  // The last frame was drawn straight into the surface's framebuffer (GlSurface::KeepsFrame).
  bool direct = false;
  // Framebuffer 0 is the surface's own. Otherwise the finished picture is in the separate frame if
  // there is one, and in the scene target if not.
  unsigned output() const { return direct ? 0u : frame.fbo ? frame.fbo : scene.fbo; }
  // The interface of the last drawn frame, to find the part of the screen that changed.
  struct QuadKey {
    // The sprite is remembered by id and version rather than by pointer, so a picture whose
    // contents changed counts as a change even when its quad stays put.
    UiVertex v[4];
    std::uint64_t sprite;
    std::uint32_t version;
    int clip;
  };
  std::vector<QuadKey> lastQuads;
  std::vector<UiRect> damage;  // this frame's changed rectangles (capacity kept)
  std::vector<UiRect> lastClips;
  // Covers the 3D picture and the quality settings but not the interface. That is how Damage can
  // tell an interface-only change from a change in the scene.
  std::uint64_t sceneDigest = 0, lastSceneDigest = 0;

  // Runs at the end of each Submit, so later comparisons are made with what was last drawn, not
  // with what was last gathered.
  void KeepInterface() {
    lastQuads.resize(uiList.quads.size());
    for (std::size_t i = 0; i < uiList.quads.size(); ++i) {
      const UiQuad& q = uiList.quads[i];
      QuadKey& k = lastQuads[i];
      std::memcpy(k.v, q.v, sizeof k.v);
      k.sprite = q.sprite ? q.sprite->id : 0;
      k.version = q.sprite ? q.sprite->version : 0;
      k.clip = q.clip;
    }
    lastClips = uiList.clips;
    lastSceneDigest = sceneDigest;
  }

  // When only interface quads changed (same 3D picture, same quads in number and clipping),
  // the pixel rectangles covering them before and after: a few, so that two small changes far
  // apart (two shines on opposite ends of the screen) are not one large one. False when the
  // whole frame must go.
  static constexpr std::size_t kMaxDamage = 4;
  // Quads are compared by position in the list. One inserted or removed quad shifts the others, so
  // a different count already means a whole redraw.
  bool Damage(int w, int h, std::vector<UiRect>& out) const {
    out.clear();
    if (sceneDigest != lastSceneDigest || uiList.quads.size() != lastQuads.size() ||
        uiList.clips != lastClips)
      return false;
    const Vec2 size(static_cast<float>(w), static_cast<float>(h));
    auto area = [](const UiRect& r) { return r.empty() ? 0.f : r.width() * r.height(); };
    auto add = [&](const UiVertex(&v)[4], int clip) {
      UiRect b = BoundsOf(v);
      // A negative clip index, or one past the end of the list, leaves the quad's bounds uncut.
      if (clip >= 0 && clip < static_cast<int>(uiList.clips.size()))
        b = b.Intersect(uiList.clips[static_cast<std::size_t>(clip)]);
      if (b.empty()) return;
      // Whole pixels, one more on each side for filtering.
      b.min = glm::max(glm::floor(b.min) - Vec2(1.f), Vec2(0.f));
      // An extent from 10.3 to 20.2 becomes 9 to 22, held inside the screen.
      b.max = glm::min(glm::ceil(b.max) + Vec2(1.f), size);
      if (b.empty()) return;
      // Into a rectangle it touches or adds little to, else a rectangle of its own; past the
      // limit the two whose union wastes least become one.
      for (UiRect& r : out) {
        UiRect u = r.Union(b);
        // Two 10 x 10 rectangles side by side have a union of 200, equal to their sum, and merge.
        // With a gap of 5 the union is 250, and they stay apart.
        if (area(u) <= area(r) + area(b)) {
          r = u;
          return;
        }
      }
      out.push_back(b);
      while (out.size() > kMaxDamage) {
        // Tries each pair and joins the one whose union covers the fewest extra pixels. Since bj
        // is greater than bi, erasing bj leaves the merged rectangle at bi in place.
        std::size_t bi = 0, bj = 1;
        float best = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < out.size(); ++i)
          for (std::size_t j = i + 1; j < out.size(); ++j) {
            float waste = area(out[i].Union(out[j])) - area(out[i]) - area(out[j]);
            if (waste < best) best = waste, bi = i, bj = j;
          }
        out[bi] = out[bi].Union(out[bj]);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(bj));
      }
    };
    for (std::size_t i = 0; i < lastQuads.size(); ++i) {
      const UiQuad& q = uiList.quads[i];
      const QuadKey& k = lastQuads[i];
      std::uint64_t id = q.sprite ? q.sprite->id : 0;
      std::uint32_t version = q.sprite ? q.sprite->version : 0;
      // Vertices are compared byte by byte, so the smallest change in position, colour or texture
      // coordinate marks the quad as changed.
      if (id == k.sprite && version == k.version && q.clip == k.clip &&
          std::memcmp(q.v, k.v, sizeof k.v) == 0)
        continue;
      // The old place must be redrawn too, or a quad that moved would leave its former image
      // behind.
      add(k.v, k.clip);
      add(q.v, q.clip);
    }
    // Grown rectangles may now overlap: overlapping ones become one (each pixel drawn once).
    for (bool merged = true; merged;) {
      // A union can overlap a rectangle that was already checked, so the search starts over after
      // each merge. It ends because each merge leaves one rectangle fewer.
      merged = false;
      for (std::size_t i = 0; i < out.size() && !merged; ++i)
        for (std::size_t j = i + 1; j < out.size() && !merged; ++j)
          if (!out[i].Intersect(out[j]).empty()) {
            out[i] = out[i].Union(out[j]);
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
            merged = true;
          }
    }
    // A change of nearly everything is simply redrawn whole.
    float total = 0.f;
    for (const UiRect& r : out) total += area(r);
    // An empty list returns false, since an empty damage list means a whole frame to Submit. At
    // 540 x 960 the partial path ends at 466560 changed pixels.
    return !out.empty() && total < 0.9f * w * h;
  }

  // Fills one pass with what this camera can see. Meshes become items, while glowing materials and
  // particles both become sprites. The pass is reused from frame to frame, so its lists are
  // emptied first.
  void GatherCamera(Camera& cam, CameraPass& pass) {
    Mat4 vp = cam.viewProjectionMatrix();
    Vec3 camPos = cam.transform().position();
    Quat camRot = cam.transform().rotation();
    Vec3 camFwd = camRot * Vec3(0, 0, 1);
    Vec3 camRight = camRot * Vec3(1, 0, 0), camUp = camRot * Vec3(0, 1, 0);
    float cullDist = cam.farClipPlane;
    // With fog on, meshes wholly past the fog's end are left out: a far plane of 500 and a fog end
    // of 120 cull at 120. Particles are not tested against this distance.
    if (RenderSettings::fog) cullDist = std::min(cullDist, RenderSettings::fogEnd);
    pass.vp = vp;
    pass.camPos = camPos;
    pass.camRight = camRight;
    pass.camUp = camUp;
    pass.clearColor = cam.clearColor;
    pass.background = cam.backgroundColor;
    std::vector<Item>& items = pass.items;
    std::vector<SpriteInstance>& sprites = pass.sprites;
    items.clear();
    sprites.clear();
    for (MeshRenderer* mr : MeshRenderer::All()) {
      if (!mr->gameObject || !mr->mesh || !mr->material || !mr->isActiveAndEnabled()) continue;
      const Material& mat = *mr->material;
      bool additive = mat.additive;
      // An invisible surface is skipped here only if it has no glow, because its halo may still
      // have to be drawn. Alpha from 0.999 up counts as opaque.
      if ((additive || mat.color.a < 0.999f) && mat.color.a <= 0.001f && mat.glow <= 0.f) continue;
      // The upload comes before culling because the bounding radius is worked out from the
      // vertices.
      GpuMesh* g = Upload(*mr->mesh);
      if (!g || g->count == 0) continue;
      Mat4 m = mr->transform().localToWorldMatrix();
      Vec3 pos(m[3]);
      // The lengths of the first three columns are the axis scales, and the largest keeps the
      // sphere big enough under uneven scaling. A unit box scaled by (1, 2, 1) gets a radius of
      // 0.866 x 2 = 1.73.
      float scale =
          std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
      float radius = g->radius * scale;
      // Depth is measured along the view direction, not as a distance to the eye. Only the near
      // and far limits are tested, so objects off to the side are kept.
      float depth = glm::dot(pos - camPos, camFwd);
      if (depth + radius < cam.nearClipPlane || depth - radius > cullDist) continue;
      if (mat.glow > 0.f) {
        SpriteInstance s;
        Color gc = mat.glowColor;
        // Opaque materials give the halo its full alpha; blended and additive ones fade it
        // together with the surface.
        float a = gc.a * (additive || mat.color.a < 0.999f ? mat.color.a : 1.f);
        // A halo right in front of the lens would cover the screen: fade it out up close.
        a *= Mathf::Clamp01((depth - cam.nearClipPlane) / (2.f * mat.glow * scale + 1.f));
        s.posSize[0] = pos.x;
        s.posSize[1] = pos.y;
        s.posSize[2] = pos.z;
        s.posSize[3] = mat.glow * scale;
        s.color[0] = gc.r;
        s.color[1] = gc.g;
        s.color[2] = gc.b;
        s.color[3] = a;
        if (a > 0.001f) sprites.push_back(s);
      }
      // By now the halo is queued, so a surface that cannot be seen itself can be dropped.
      if ((additive || mat.color.a < 0.999f) && mat.color.a <= 0.001f) continue;
      if (additive && !mat.lit) {
        // An unlit additive layer adds (colour + emission + lines) x alpha: below half a step of an
        // 8-bit channel it changes no pixel, and a tube-sized layer costs a full screen of fill.
        float line = (mat.linesAround > 0 || mat.linesAlong > 0) ? mat.lineColor.a : 0.f;
        float peak = std::max({mat.color.r + mat.emission.r + mat.lineColor.r * line,
                               mat.color.g + mat.emission.g + mat.lineColor.g * line,
                               mat.color.b + mat.emission.b + mat.lineColor.b * line});
        // The limit is about 0.00196: a peak of 0.2 at alpha 0.005 adds only 0.001 and is skipped.
        if (peak * mat.color.a < 0.5f / 255.f) continue;
      }
      Item it;
      it.mesh = mr->mesh.get();
      it.blend = additive ? kAdditive : (mat.color.a < 0.999f ? kAlpha : kOpaque);
      it.queue = mat.renderQueue;
      it.lit = mat.lit;
      it.depth = depth;
      std::memcpy(it.inst.m, glm::value_ptr(m), sizeof it.inst.m);
      Copy(it.inst.color, mat.color);
      it.inst.emission[0] = mat.emission.r;
      it.inst.emission[1] = mat.emission.g;
      it.inst.emission[2] = mat.emission.b;
      // The fourth emission slot carries the rim strength, which the lit shader reads as
      // vEmission.a.
      it.inst.emission[3] = mat.rim;
      it.inst.pattern[0] = static_cast<float>(mat.linesAround);
      it.inst.pattern[1] = static_cast<float>(mat.linesAlong);
      it.inst.pattern[2] = mat.lineWidth;
      // Two flags in one float: lit adds 1 and fog adds 2. The vertex shader tests for 2 or more,
      // so 2 and 3 both have fog.
      it.inst.pattern[3] = (mat.lit ? 1.f : 0.f) + (mat.fog ? 2.f : 0.f);
      Copy(it.inst.line, mat.lineColor);
      // Zero alpha makes the shader skip the line drawing altogether.
      if (mat.linesAround <= 0 && mat.linesAlong <= 0) it.inst.line[3] = 0.f;
      items.push_back(it);
    }
    for (ParticleSystem* ps : ParticleSystem::All()) {
      if (!ps->gameObject || !ps->isActiveAndEnabled() || ps->particles().empty()) continue;
      // World-space particles already hold world positions. The others are moved along with the
      // object, here and not in the simulation.
      Mat4 m = ps->worldSpace ? Mat4(1.f) : ps->transform().localToWorldMatrix();
      for (const auto& p : ps->particles()) {
        Vec3 pos = ps->worldSpace ? p.position : Vec3(m * Vec4(p.position, 1.f));
        float life = Mathf::Clamp01(p.age / p.lifetime);
        // Size runs evenly from the start size to its multiple: 0.3 with an end factor of 0 is
        // 0.15 at half life.
        float size = p.size * (1.f + (ps->endSizeFactor - 1.f) * life);
        if (size <= 0.f) continue;
        Color c = ps->ColorAt(p);
        float pd = glm::dot(pos - camPos, camFwd);
        if (pd < cam.nearClipPlane) continue;
        // Fades particles that come close to the lens, where they would fill the screen. For a
        // size of 0.3 the fade stretches over 1.7 units.
        c.a *= Mathf::Clamp01((pd - cam.nearClipPlane) / (4.f * size + 0.5f));
        if (c.a <= 0.002f) continue;
        SpriteInstance s;
        s.posSize[0] = pos.x;
        s.posSize[1] = pos.y;
        s.posSize[2] = pos.z;
        s.posSize[3] = size;
        // Intensity scales the colour and leaves alpha to the fades, so values above 1 can
        // brighten a sprite.
        s.color[0] = c.r * ps->intensity;
        s.color[1] = c.g * ps->intensity;
        s.color[2] = c.b * ps->intensity;
        s.color[3] = c.a;
        sprites.push_back(s);
      }
    }

    // Opaque: by queue, program and mesh (one call per run), nearest first inside a run so the
    // depth test rejects hidden fragments early. Blended: back to front. Additive: by mesh.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.blend != b.blend) return a.blend < b.blend;
      // Transparent items are ordered by depth before the queue is looked at, because blending is
      // right only from back to front.
      if (a.blend == kAlpha) return a.depth > b.depth;
      if (a.queue != b.queue) return a.queue < b.queue;
      if (a.lit != b.lit) return a.lit > b.lit;
      // Sorting by id puts equal meshes next to each other, which is what lets one call draw them
      // all.
      if (a.mesh->id != b.mesh->id) return a.mesh->id < b.mesh->id;
      return a.depth < b.depth;
    });
  }

  // Draws one gathered pass into whichever framebuffer is bound, meshes first and sprites last.
  // The instances are uploaded once in sorted order, so a run of equal items is also a run in the
  // buffer. On return the depth mask is on and blending is off.
  void SubmitCamera(const CameraPass& pass, Renderer::Stats& st) {
    const Mat4& vp = pass.vp;
    const Vec3& camPos = pass.camPos;
    const Vec3& camRight = pass.camRight;
    const Vec3& camUp = pass.camUp;
    const std::vector<Item>& items = pass.items;
    const std::vector<SpriteInstance>& sprites = pass.sprites;
    instances.clear();
    instances.reserve(items.size());
    for (const Item& it : items) instances.push_back(it.inst);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao);
    if (!instances.empty()) {
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                   instances.data(), GL_STREAM_DRAW);
      // A zero light direction cannot be normalised and would spread NaN through the shading, so
      // it is replaced by light from straight above.
      Vec3 ld = glm::length(RenderSettings::lightDirection) > 0
                    ? glm::normalize(RenderSettings::lightDirection)
                    : Vec3(0, -1, 0);
      const Color& lc = RenderSettings::lightColor;
      const Color& ac = RenderSettings::ambientColor;
      const Color& fc = RenderSettings::fogColor;
      // Uniform values belong to a program, so both programs are set up before the loop switches
      // between them.
      for (GlProgram* p : {&meshLit, &meshUnlit}) {
        p->Use();
        glUniformMatrix4fv(p->Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3f(p->Uniform("uCamPos"), camPos.x, camPos.y, camPos.z);
        glUniform3f(p->Uniform("uLightDir"), ld.x, ld.y, ld.z);
        glUniform3f(p->Uniform("uLightColor"), lc.r, lc.g, lc.b);
        glUniform3f(p->Uniform("uAmbient"), ac.r, ac.g, ac.b);
        glUniform3f(p->Uniform("uFogColor"), fc.r, fc.g, fc.b);
        FogUniforms(*p);
      }
      GlProgram* current = nullptr;
      std::size_t i = 0;
      while (i < items.size()) {
        std::size_t j = i + 1;
        // Extends the run while mesh, blend mode and lighting agree: A, A, B gives one call with
        // two instances and one with a single instance. The queue need not agree, since instances
        // within a call are drawn in buffer order.
        while (j < items.size() && items[j].mesh == items[i].mesh &&
               items[j].blend == items[i].blend && items[j].lit == items[i].lit)
          ++j;
        GlProgram* p = items[i].lit ? &meshLit : &meshUnlit;
        if (p != current) {
          p->Use();
          current = p;
        }
        SetBlend(items[i].blend);
        glUniform1f(p->Uniform("uAdditive"), items[i].blend == kAdditive ? 1.f : 0.f);
        // The mesh was uploaded while gathering, so this is normally just a lookup.
        GpuMesh* g = Upload(*items[i].mesh);
        BindMeshAttribs(*g);
        // BindMeshAttribs left the mesh's vertices bound, and an attribute pointer takes the
        // buffer bound at that moment. Without this line the instance data would be read from the
        // mesh.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint a = 3; a <= 10; ++a) {
          glEnableVertexAttribArray(a);
          // A divisor of 1 advances these attributes once per instance instead of once per vertex.
          glVertexAttribDivisor(a, 1);
          // OpenGL ES 3.0 has no first-instance argument, so the start of the run goes into the
          // offset. An instance is 128 bytes: run start 2 and attribute 4 give 256 + 16 = 272.
          glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                reinterpret_cast<void*>(i * sizeof(Instance) + (a - 3) * 16));
        }
        glDrawElementsInstanced(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        ++drawCalls;
        ++st.meshBatches;
        i = j;
      }
      st.meshInstances += static_cast<int>(items.size());
      // The sprite draw uses the same vertex array, so the mesh instance attributes must not stay
      // enabled with their divisors.
      for (GLuint a = 3; a <= 10; ++a) {
        glVertexAttribDivisor(a, 0);
        glDisableVertexAttribArray(a);
      }
    }

    if (!sprites.empty()) {
      GpuMesh* q = Upload(*Mesh::SharedQuad());
      // Adding light gives the same sum in whatever order the sprites come, so they are not
      // sorted. They are still hidden by nearer opaque surfaces.
      SetBlend(kAdditive);
      sprite.Use();
      glUniformMatrix4fv(sprite.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
      glUniform3f(sprite.Uniform("uCamRight"), camRight.x, camRight.y, camRight.z);
      glUniform3f(sprite.Uniform("uCamUp"), camUp.x, camUp.y, camUp.z);
      glUniform3f(sprite.Uniform("uCamPos"), camPos.x, camPos.y, camPos.z);
      FogUniforms(sprite);
      BindMeshAttribs(*q);
      // The sprite shader reads only the quad's positions, so its normals and texture coordinates
      // are switched off.
      glDisableVertexAttribArray(1);
      glDisableVertexAttribArray(2);
      glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
      glBufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(sprites.size() * sizeof(SpriteInstance)), sprites.data(),
                   GL_STREAM_DRAW);
      for (GLuint a = 3; a <= 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance),
                              reinterpret_cast<void*>((a - 3) * 16));
      }
      glDrawElementsInstanced(GL_TRIANGLES, q->count, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(sprites.size()));
      ++drawCalls;
      st.sprites += static_cast<int>(sprites.size());
      for (GLuint a = 3; a <= 4; ++a) {
        glVertexAttribDivisor(a, 0);
        glDisableVertexAttribArray(a);
      }
    }
    glBindVertexArray(0);
    // glClear obeys the depth mask. Left off after a blended draw, it would turn the next depth
    // clear into a no-op.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // Covers the whole of dst with one triangle. Textures and uniforms must be set beforehand, and
  // dst must not be the texture being read. It changes the framebuffer and the viewport, so later
  // drawing has to set both again.
  void FullscreenPass(RenderTarget& dst, GlProgram& p) {
    glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
    glViewport(0, 0, dst.w, dst.h);
    p.Use();
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
  }

  // The result ends up in `a`, and the contents of `b` are lost. Blurring the two directions one
  // after the other takes 10 fetches per pixel instead of 25.
  void Blur(RenderTarget& a, RenderTarget& b) {
    // a -> b horizontally, b -> a vertically.
    blur.Use();
    glUniform1i(blur.Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, a.color);
    glUniform2f(blur.Uniform("uStep"), 1.f / a.w, 0.f);
    FullscreenPass(b, blur);
    glBindTexture(GL_TEXTURE_2D, b.color);
    glUniform2f(blur.Uniform("uStep"), 0.f, 1.f / b.h);
    FullscreenPass(a, blur);
  }

  // Adds a glow to the scene target, so it must run once per drawn 3D picture and before the
  // interface, which would otherwise glow as well. The w and h are the size of the 3D pass.
  void Bloom(int w, int h) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    bright.Use();
    glUniform1i(bright.Uniform("uTex"), 0);
    glUniform2f(bright.Uniform("uTexel"), 1.f / w, 1.f / h);
    glUniform1f(bright.Uniform("uThreshold"), RenderSettings::bloomThreshold);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene.color);
    FullscreenPass(bloomA, bright);
    Blur(bloomA, bloomB);
    // A wider, softer copy at half that size for the long neon haze.
    blur.Use();
    // The first blur step also shrinks the picture, reading bloomA at quarter size and writing
    // bloomD at eighth size. The vertical step puts the result in bloomC, and one more blur widens
    // it with bloomD as scratch.
    glBindTexture(GL_TEXTURE_2D, bloomA.color);
    glUniform2f(blur.Uniform("uStep"), 1.f / bloomA.w, 0.f);
    FullscreenPass(bloomD, blur);
    glBindTexture(GL_TEXTURE_2D, bloomD.color);
    glUniform2f(blur.Uniform("uStep"), 0.f, 1.f / bloomD.h);
    FullscreenPass(bloomC, blur);
    Blur(bloomC, bloomD);

    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
    glViewport(0, 0, w, h);
    glEnable(GL_BLEND);
    // Plain addition for colour, with the scene's alpha kept. Only the glow textures are read
    // here, so the scene is never read and written at once.
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    composite.Use();
    glUniform1i(composite.Uniform("uTex"), 0);
    glUniform1i(composite.Uniform("uTex2"), 1);
    glUniform1f(composite.Uniform("uIntensity"), RenderSettings::bloomIntensity);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, bloomA.color);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloomC.color);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    // Later texture binds act on the active unit, so unit 0 is selected again.
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
  }
};

Renderer::Renderer(GlSurface& surface) : impl_(std::make_unique<Impl>()), surface_(surface) {
  // The first renderer becomes the shared instance, and further ones leave it alone. No GL call is
  // made here; that waits for Init.
  if (!instance) instance = this;
}

Renderer::~Renderer() {
  // Another context may be current, and the deletes in Impl's destructor would then hit that
  // context's objects.
  surface_.MakeCurrent();
  impl_.reset();
  if (instance == this) instance = nullptr;
}

bool Renderer::Init(std::string* error) {
  surface_.MakeCurrent();
  Impl& d = *impl_;
  auto variant = [](const char* src, bool lit) {
    // A GLSL ES shader must start with its version line, so the mesh sources leave it out and it
    // is put in front together with the LIT switch.
    return std::string("#version 300 es\n#define LIT ") + (lit ? "1" : "0") + "\n" + src;
  };
  bool ok =
      d.meshLit.Build("mesh-lit", variant(kMeshVs, true).c_str(), variant(kMeshFs, true).c_str()) &&
      d.meshUnlit.Build("mesh-unlit", variant(kMeshVs, false).c_str(),
                        variant(kMeshFs, false).c_str()) &&
      d.sprite.Build("sprite", kSpriteVs, kSpriteFs) &&
      d.bright.Build("bloom-bright", kFullscreenVs, kBrightFs) &&
      d.blur.Build("bloom-blur", kFullscreenVs, kBlurFs) &&
      d.composite.Build("bloom-composite", kFullscreenVs, kCompositeFs) && d.ui.Init();
  if (!ok) {
    if (error) *error = "the renderer's shaders did not build (see the log)";
    return false;
  }
  const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string rn = rendererName ? rendererName : "";
  // A software rasterizer changes several defaults: no multisampling, no bloom unless forced, and
  // a render scale that adapts to the measured time.
  d.software = rn.find("llvmpipe") != std::string::npos ||
               rn.find("softpipe") != std::string::npos ||
               rn.find("SwiftShader") != std::string::npos;
  glGenVertexArrays(1, &d.vao);
  // Full-screen passes read no attributes. A vertex array of their own keeps them clear of
  // whatever the mesh drawing has enabled.
  glGenVertexArrays(1, &d.emptyVao);
  glGenBuffers(1, &d.instanceVbo);
  glGenBuffers(1, &d.spriteVbo);
  return true;
}

namespace {

// A 64-bit digest of everything a frame would draw: equal digests mean equal pictures.
class FrameDigest {
 public:
  // Takes eight bytes at a time, then the rest with its length in the top byte. Twelve bytes make
  // one full word and a tail of four bytes marked with a 4. Copying through memcpy avoids
  // unaligned reads.
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; n -= 8, p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      Mix(w);
    }
    std::uint64_t tail = 0;
    if (n) std::memcpy(&tail, p, n);
    Mix(tail ^ (static_cast<std::uint64_t>(n) << 56));
  }
  // Digests the object's bytes as they lie in memory, so a type with padding or pointers could
  // differ between equal frames.
  template <typename T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
  std::uint64_t value() const { return h_; }

 private:
  // Each step starts from the previous state, so the same values in another order give another
  // digest. Changes in drawing order are noticed this way.
  void Mix(std::uint64_t w) {
    h_ ^= w + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
    h_ *= 0xff51afd7ed558ccdull;
    h_ ^= h_ >> 33;
  }
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace

// Collects the whole frame without drawing it and returns its digest. The context is needed
// already, because gathering uploads meshes. The digest is taken twice: once for the 3D part, kept
// for Damage, and once more with the interface added.
std::uint64_t Renderer::Gather() {
  surface_.MakeCurrent();
  Impl& d = *impl_;
  int w = std::max(1, UiScreen::width()), h = std::max(1, UiScreen::height());
  FrameDigest dg;
  dg.Value(w);
  dg.Value(h);

  std::vector<Camera*> cams;
  for (Camera* c : Camera::All())
    if (c->gameObject && c->isActiveAndEnabled()) cams.push_back(c);
  // Cameras draw in order of depth, and a stable sort keeps equal ones in registry order from
  // frame to frame.
  std::stable_sort(cams.begin(), cams.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // The list only grows, so the passes keep their allocated item and sprite lists when the number
  // of cameras drops.
  if (d.passes.size() < cams.size()) d.passes.resize(cams.size());
  d.passCount = cams.size();
  d.clearColor = cams.empty() ? RenderSettings::fogColor : cams.front()->backgroundColor;
  dg.Value(d.clearColor);
  for (std::size_t i = 0; i < cams.size(); ++i) {
    Impl::CameraPass& pass = d.passes[i];
    d.GatherCamera(*cams[i], pass);
    dg.Value(pass.vp);
    dg.Value(pass.camPos);
    dg.Value(pass.camRight);
    dg.Value(pass.camUp);
    dg.Value(pass.clearColor);
    dg.Value(pass.background);
    for (const Item& it : pass.items) {
      // Id and version stand in for the vertex data, so a large mesh costs no more to digest than
      // a small one. Depth and queue are left out, as the order of the items already reflects
      // them.
      dg.Value(it.mesh->id);
      dg.Value(it.mesh->version);
      dg.Value(it.blend);
      dg.Value(it.lit);
      dg.Value(it.inst);
    }
    if (!pass.sprites.empty())
      dg.Bytes(pass.sprites.data(), pass.sprites.size() * sizeof(SpriteInstance));
  }
  // Without a camera, light, fog and bloom have no influence on the picture, so changing them does
  // not force a redraw.
  if (!cams.empty()) {
    dg.Value(RenderSettings::lightDirection);
    dg.Value(RenderSettings::lightColor);
    dg.Value(RenderSettings::ambientColor);
    dg.Value(RenderSettings::fogColor);
    dg.Value(RenderSettings::fog);
    dg.Value(RenderSettings::fogStart);
    dg.Value(RenderSettings::fogEnd);
    dg.Value(RenderSettings::bloom);
    dg.Value(RenderSettings::bloomThreshold);
    dg.Value(RenderSettings::bloomIntensity);
  }

  // Quality settings count as content, so changing one redraws a scene that is otherwise still.
  dg.Value(bloom);
  dg.Value(msaaSamples);
  dg.Value(renderScale);
  dg.Value(autoScale_);
  // Taken before the interface is added, so it stays the same when only the interface changes.
  d.sceneDigest = dg.value();

  UiSystem::BuildDrawList(d.uiList);
  for (const UiQuad& q : d.uiList.quads) {
    dg.Value(q.v);
    dg.Value(q.clip);
    if (q.sprite) {
      dg.Value(q.sprite->id);
      dg.Value(q.sprite->version);
    } else {
      // A quad without a sprite still adds a value, matching the id 0 that Damage uses for it.
      dg.Value(std::uint64_t{0});
    }
  }
  if (!d.uiList.clips.empty())
    dg.Bytes(d.uiList.clips.data(), d.uiList.clips.size() * sizeof(UiRect));
  return dg.value();
}

// Draws what Gather collected. An empty damage list means the whole frame; otherwise only those
// rectangles are redrawn and the rest of the target must still hold the last frame. With `direct`
// the interface goes straight into the surface's framebuffer.
void Renderer::Submit(std::span<const UiRect> damage, bool direct) {
  Impl& d = *impl_;
  int w = std::max(1, UiScreen::width()), h = std::max(1, UiScreen::height());
  // Without a camera there is no 3D pass to scale: the interface alone is drawn at full size.
  float scale = d.passCount == 0    ? 1.f
                : renderScale > 0.f ? std::clamp(renderScale, 0.25f, 1.f)
                                    : autoScale_;
  // A 540 x 960 frame at a scale of 0.75 gets a 3D pass of 405 x 720.
  int sw = std::max(1, static_cast<int>(std::lround(w * scale)));
  int sh = std::max(1, static_cast<int>(std::lround(h * scale)));
  if (w != width_ || h != height_ || sw != d.scene.w || sh != d.scene.h || !d.scene.fbo) {
    width_ = w;
    height_ = h;
    // A negative sample setting means automatic: 4 samples on a GPU and none on a software
    // rasterizer.
    d.Resize(w, h, sw, sh, msaaSamples >= 0 ? msaaSamples : (d.software ? 0 : 4));
  }
  stats = Stats{};
  d.drawCalls = 0;
  using Clock = std::chrono::steady_clock;
  auto mark = Clock::now();
  auto lap = [&](double& into) {
    if (!profile) return;
    // Drawing calls only queue work, so without waiting here the time would be charged to a later
    // stage. The wait itself costs speed, hence only when profiling.
    glFinish();
    auto now = Clock::now();
    into = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
  };

  d.direct = direct && d.passCount == 0;
  GLuint target = d.direct ? 0 : d.msSamples > 1 ? d.msFbo : d.scene.fbo;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, sw, sh);
  // A positive setting forces bloom on, 0 turns it off, and a negative one leaves it off on
  // software rasterizers. The scene's own setting must allow it too.
  bool bloomOn = bloom > 0 || (bloom < 0 && !d.software);
  bloomOn = bloomOn && RenderSettings::bloom && d.passCount > 0;
  // A part of the frame is redrawn only when the 3D picture is the same as last time (Damage
  // checks that). With a separate full-size frame the 3D pass's own picture is still intact and
  // is only copied up again under the changed part; drawn straight into the frame, the 3D pass
  // is redrawn there, which works only where nothing spreads pixels across the frame (bloom) or
  // keeps them elsewhere (multisampling).
  const bool keepScene = !damage.empty() && d.frame.fbo;
  // Emptying the list turns this into a whole redraw. The statistics then report it as not
  // partial, which tells Step to present everything.
  if (!damage.empty() && !keepScene && (bloomOn || d.msSamples > 1)) damage = {};
  auto scissor = [&](const UiRect& r) {
    glEnable(GL_SCISSOR_TEST);
    // The rectangles are passed on unchanged, so their origin is GL's lower left corner.
    glScissor(static_cast<int>(r.min.x), static_cast<int>(r.min.y), static_cast<int>(r.width()),
              static_cast<int>(r.height()));
  };
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);

  // The 3D pass: whole, or again under each changed rectangle.
  for (std::size_t part = 0; !keepScene && part < std::max<std::size_t>(1, damage.size()); ++part) {
    // Without damage the loop still runs once, with no scissor. With damage, the scissor limits
    // the clears as well as the drawing.
    if (!damage.empty()) scissor(damage[part]);
    const Color& bg = d.clearColor;
    glClearColor(bg.r, bg.g, bg.b, 1.f);
    glClearDepthf(1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (std::size_t i = 0; i < d.passCount; ++i) {
      const Impl::CameraPass& pass = d.passes[i];
      if (i > 0) {
        // A later camera either starts on its own background or clears only the depth, which lays
        // its picture over the earlier ones.
        if (pass.clearColor) {
          glClearColor(pass.background.r, pass.background.g, pass.background.b, 1.f);
          glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
          glClear(GL_DEPTH_BUFFER_BIT);
        }
      }
      d.SubmitCamera(pass, stats);
    }
    if (d.msSamples > 1) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, d.msFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.scene.fbo);
      // Resolves the samples into the scene texture. ES 3.0 demands identical rectangles for this,
      // so scaling has to be a separate blit.
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, d.scene.fbo);
    }
  }
  lap(stats.msScene);
  // A kept scene already contains its glow, and a second pass would add it again.
  if (bloomOn && !keepScene) d.Bloom(sw, sh);
  lap(stats.msBloom);

  if (d.frame.fbo) {
    // The 3D picture scaled up once; the interface then draws sharp at full size on top. A
    // partial frame copies it up under the changed part only (a blit obeys the scissor).
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.scene.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.frame.fbo);
    for (std::size_t part = 0; part < std::max<std::size_t>(1, damage.size()); ++part) {
      if (!damage.empty()) scissor(damage[part]);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      ++d.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, d.output());
  glViewport(0, 0, w, h);
  stats.uiQuads = static_cast<int>(d.uiList.quads.size());
  stats.uiDrawCalls = d.ui.Draw(d.uiList, w, h, damage);
  glDisable(GL_SCISSOR_TEST);
  d.KeepInterface();
  // Read after the list may have been emptied, so it says what was really drawn.
  stats.partial = !damage.empty();
  stats.partialRects = static_cast<int>(damage.size());
  d.drawCalls += stats.uiDrawCalls;
  lap(stats.msInterface);
  stats.drawCalls = d.drawCalls;
  stats.renderScale = d.frame.fbo ? scale : 1.f;
  drawn_ = true;
  // Software rasterizers only start on a flush; without a window nothing else would flush. Off
  // screen nothing else waits for the frame either, so a software rasterizer would queue frame
  // after frame, each with its own binned copy of the scene (about 60 MB of peak memory for
  // the run scene): the frame is finished here, as presenting it in a window would.
  if (!surface_.isWindow() && d.software)
    glFinish();
  else
    glFlush();
}

// Draws a whole frame unconditionally and does not present it. The digest is stored, so a later
// Step with nothing changed can keep this picture.
void Renderer::DrawFrame() {
  lastDigest_ = Gather();
  Submit({}, false);
  TextCache::EndFrame();
}

void Renderer::Step() {
  std::uint64_t digest = Gather();
  bool damaged = surface_.TakeDamage();
  // At least one frame must have been drawn, at the present size, before a matching digest can
  // mean that the old picture is still right.
  if (skipUnchanged && drawn_ && digest == lastDigest_ && width_ == UiScreen::width() &&
      height_ == UiScreen::height()) {
    // Nothing on screen changed: the last picture stands (shown again only if the window lost it).
    if (damaged && surface_.isWindow()) surface_.Present(impl_->output(), width_, height_);
    lastSkipped_ = true;
    ++framesSkipped;
    TextCache::EndFrame();
    return;
  }
  lastSkipped_ = false;
  lastDigest_ = digest;
  auto start = std::chrono::steady_clock::now();
  // An interface-only frame (the menu) goes straight into a window that keeps its pixels: one
  // pass of the software rasterizer fewer, and no copy of the changed parts.
  const int w = UiScreen::width(), h = UiScreen::height();
  const bool direct = impl_->passCount == 0 && surface_.KeepsFrame(w, h);
  std::vector<UiRect>& damage = impl_->damage;
  // A partial redraw relies on the pixels outside the rectangles. They are valid only if the last
  // frame had the same size and went to the same target.
  bool partial = drawn_ && width_ == w && height_ == h && direct == impl_->direct &&
                 impl_->Damage(width_, height_, damage);
  Submit(partial ? std::span<const UiRect>(damage) : std::span<const UiRect>(), direct);

  // A part redrawn is a part to show (Submit may still have drawn the whole frame).
  if (surface_.isWindow())
    surface_.Present(impl_->output(), width_, height_,
                     stats.partial ? std::span<const UiRect>(damage) : std::span<const UiRect>());
  TextCache::EndFrame();
  // Only whole frames with a 3D pass say what the 3D pass costs.
  if (renderScale <= 0.f && impl_->software && surface_.isWindow() && impl_->passCount > 0 &&
      !stats.partial) {
    // The time covers both Submit and presenting, as drawing may still be unfinished when Submit
    // returns.
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    AdaptScale(ms);
  }
}

void Renderer::AdaptScale(double ms) {
  // Averaged over a short window so one slow frame (a hitch elsewhere on the machine) does not
  // decide. The frame is over budget when drawing alone takes most of it; pixels cost about
  // the square of the scale, so it only steps back up when there is clearly room.
  constexpr int kWindow = 20;
  constexpr float kStep = 0.125f, kMin = 0.5f;
  costMs_ += ms;
  // Frames are only added up until the window is full, so the scale moves at most once in 20
  // measured frames.
  if (++costFrames_ < kWindow) return;
  double avg = costMs_ / costFrames_;
  costMs_ = 0.0;
  costFrames_ = 0;
  int fps = Time::targetFrameRate > 0 ? Time::targetFrameRate : 60;
  // At 60 fps the budget is 12.5 ms. The scale drops above that and rises only below 5.6 ms. The
  // gap stops it from swinging back and forth: going from 0.5 to 0.625 already means 1.56 times
  // the pixels.
  double budget = 1000.0 / fps * 0.75;
  if (avg > budget && autoScale_ > kMin)
    autoScale_ = std::max(kMin, autoScale_ - kStep);
  else if (avg < budget * 0.45 && autoScale_ < 1.f)
    autoScale_ = std::min(1.f, autoScale_ + kStep);
}

bool Renderer::softwareRasterizer() const { return impl_->software; }

// Draws a frame first if there is none yet. Rows come out bottom first, as GL stores them, and w
// and h are set even when the read fails.
bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) {
  if (!drawn_) DrawFrame();
  surface_.MakeCurrent();
  w = width_;
  h = height_;
  rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  // Only this read decides the answer: drop errors left over from earlier calls (a window that
  // is not mapped yet refuses its first presents, for instance).
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->output());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Blending leaves varying alpha in the target, so it is overwritten to make the picture fully
  // opaque.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

Color Renderer::PixelAt(int x, int y) {
  if (!drawn_) DrawFrame();
  surface_.MakeCurrent();
  // Points outside give alpha 0, while real pixels have alpha 1, so a caller can tell them apart.
  // Like the read below, y counts from the bottom.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color(0, 0, 0, 0);
  std::uint8_t p[4] = {0, 0, 0, 0};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->output());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1.f);
}

bool Renderer::Screenshot(const std::string& path, std::string* error) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    if (error) *error = "cannot read the frame back";
    return false;
  }
  // PNG rows run top to bottom; GL's run bottom to top.
  std::vector<std::uint8_t> flipped(rgba.size());
  std::size_t row = static_cast<std::size_t>(w) * 4;
  // Copies row y to row h - 1 - y, so with three rows the first and last swap and the middle one
  // stays.
  for (int y = 0; y < h; ++y)
    std::memcpy(&flipped[static_cast<std::size_t>(h - 1 - y) * row],
                &rgba[static_cast<std::size_t>(y) * row], row);
  return PngWriter::Write(path, w, h, flipped, error);
}

}  // namespace vt
