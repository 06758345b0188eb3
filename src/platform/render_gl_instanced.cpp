/*
 * Bakes pictures of a mesh from several sides into an atlas, then draws instanced sets partly as
 * real geometry and partly as cards showing those pictures. A frame runs prepare() once, which may
 * bake and so rebinds framebuffers, then select() and draw() in turn for each camera. select()
 * leaves its picks in batches_, and draw() turns each pick list into data_, streams it through the
 * one instance buffer and issues a single instanced call per list. The bake and the card shader
 * must agree on the view angles and axes, or the pictures would not match the cards' direction.
 * Everything here but select() and fill() needs the OpenGL context current.
 */
#include "platform/render_gl_instanced.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

namespace hunter::gl {
namespace {


// The mesh seen from one side, squeezed into its cell: x across the view, y up, depth along it.
constexpr const char* kBakeVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aColor;
uniform vec3 uCentre;
uniform vec3 uRight;
uniform vec3 uToward;  // from the mesh towards the viewer
uniform float uHalf;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vec3 p = aPosition - uCentre;
  gl_Position = vec4(dot(p, uRight) / uHalf, p.y / uHalf, -dot(p, uToward) / (2.0 * uHalf), 1.0);
  vNormal = aNormal;
  vColor = aColor;
}
)";

// Normals are stored as view parts mapped from -1..1 to 0..1: one pointing straight at the viewer
// becomes (0.5, 0.5), one pointing straight up (0.5, 1). Alpha 1 marks the texel as covered,
// against the 0 it was cleared to.
constexpr const char* kBakeFragment = R"(
uniform vec3 uRight;
in vec3 vNormal;
in vec4 vColor;
layout(location = 0) out vec4 outColor;
layout(location = 1) out vec4 outNormal;
void main() {
  // The normal across and up the view: what faces the viewer has its third part towards it.
  vec3 n = normalize(vNormal);
  outColor = vec4(vColor.rgb, 1.0);
  outNormal = vec4(dot(n, uRight) * 0.5 + 0.5, n.y * 0.5 + 0.5, 0.0, 1.0);
}
)";

// A card standing upright at the instance, facing the view of the atlas nearest to the camera's
// direction (so that the card and its picture turn together, in steps).
constexpr const char* kImpostorVertex = R"(
layout(location = 0) in vec3 aPosition;  // the card's corner: -0.5..0.5 across and up
layout(location = 6) in mat4 aInstanceModel;
layout(location = 10) in vec4 aInstanceTint;
layout(location = 11) in vec2 aInstanceHeatShare;
uniform mat4 uViewProj;
uniform vec3 uCentre;
uniform float uSide;
out vec2 vUv;
out vec4 vTint;
out float vHeat;
out float vShare;
out float vFog;
out vec3 vToEye;
flat out mat3 vBasis;  // the view's across, up and towards-the-viewer in the world
const float kTau = 6.2831853;
void main() {
  mat3 m3 = mat3(aInstanceModel);
  vec3 scale = vec3(length(m3[0]), length(m3[1]), length(m3[2]));
  mat3 rotation = mat3(m3[0] / scale.x, m3[1] / scale.y, m3[2] / scale.z);
  vec3 origin = (aInstanceModel * vec4(uCentre, 1.0)).xyz;
  vec3 local = transpose(rotation) * (uCameraPos - origin);
  float views = float(VIEWS);
  float k = mod(floor(atan(local.x, local.z) / kTau * views + 0.5), views);
  float a = k * kTau / views;
  vec3 right = rotation * vec3(-cos(a), 0.0, sin(a));
  vec3 world = origin + right * (aPosition.x * uSide * 0.5 * (scale.x + scale.z)) +
               vec3(0.0, aPosition.y * uSide * scale.y, 0.0);
  vUv = vec2((k + aPosition.x + 0.5) / views, aPosition.y + 0.5);
  vTint = aInstanceTint;
  vHeat = aInstanceHeatShare.x;
  vShare = aInstanceHeatShare.y;
  vFog = fogOf(world);
  vToEye = uCameraPos - world;
  vBasis = rotation * mat3(vec3(-cos(a), 0.0, sin(a)), vec3(0.0, 1.0, 0.0), vec3(sin(a), 0.0, cos(a)));
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The third part of the normal is rebuilt from the unit length, with max() guarding the root
// against filtered values slightly too long. vBasis then turns it into the world. The dither test
// keeps the complement of the mesh's pixels: at a share of 0.3, pixels whose dither value is under
// 0.7 are dropped. Heat goes out in alpha.
constexpr const char* kImpostorFragment = R"(
in vec2 vUv;
in vec4 vTint;
in float vHeat;
in float vShare;
in float vFog;
in vec3 vToEye;
flat in mat3 vBasis;
uniform sampler2D uColorAtlas;
uniform sampler2D uNormalAtlas;
out vec4 fragColor;
void main() {
  vec4 c = texture(uColorAtlas, vUv);
  if (c.a < 0.5) discard;
  // Fading in where the mesh fades out: the pixels the mesh does not keep.
  if (vShare < 1.0 && ditherAt(gl_FragCoord.xy) < 1.0 - vShare) discard;
  vec2 e = texture(uNormalAtlas, vUv).rg * 2.0 - 1.0;
  vec3 n = normalize(vBasis * vec3(e, sqrt(max(1.0 - dot(e, e), 0.0))));
  vec3 color = mix(uFogColor, c.rgb * vTint.rgb * lightOf(n) + vec3(rimOf(n, normalize(vToEye))), vFog);
  color = thermalOf(color, vHeat);
  fragColor = vec4(color, vHeat);
}
)";

// A unit square about the origin, which the card shader scales by uSide and the instance's own
// scale. Only the corner positions reach that shader; it works out the atlas coordinates from
// them.
MeshData cardShape() {
  MeshData m;
  for (const Vec2 c : {Vec2(-0.5f, -0.5f), Vec2(0.5f, -0.5f), Vec2(0.5f, 0.5f), Vec2(-0.5f, 0.5f)})
    m.addVertex({Vec3(c, 0), {0, 0, -1}, c + Vec2(0.5f)});
  m.addTriangle(0, 1, 2);
  m.addTriangle(0, 2, 3);
  return m;
}

// Colour with coverage, or a normal's two parts across and up the view (two bytes a texel).
GLuint atlasTexture(bool normals) {
  // Counted with the other texture uploads, though the pixels come from rendering and not from
  // memory.
  ++deviceUploads().texturesUploaded;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Storage only, 96 * 6 = 576 by 96 texels; the null pointer leaves the contents undefined until
  // atlas() clears and draws into them.
  glTexImage2D(GL_TEXTURE_2D, 0, normals ? GL_RG8 : GL_RGBA8, kImpostorCell * kImpostorViews, kImpostorCell, 0,
               normals ? GL_RG : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // This filter needs the smaller levels to exist, so the texture can be sampled only after
  // atlas() has generated them. At the last level allowed below, 4, a view is still 96 / 16 = 6
  // texels wide.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping protects just the outer edges of the strip; between neighbouring views nothing stops
  // the filter from reaching across.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Views sit side by side: smaller mip levels would blend neighbours.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 4);
  return id;
}

}  // namespace

ShaderSources impostorShader(const SceneUniforms& scene) {
  // VIEWS carries the atlas's view count into the shader, so changing kImpostorViews changes the
  // bake and the lookup together.
  const std::string defines = sceneDefines(scene) + "#define VIEWS " + std::to_string(kImpostorViews) + "\n";
  return {glsl({defines.c_str(), litCommonGlsl(), kImpostorVertex}),
          glsl({defines.c_str(), litCommonGlsl(), thermalCommonGlsl(), kDitherGlsl, kImpostorFragment})};
}

// The atlases hold bare texture names that nothing else frees, so they are deleted here by hand.
// The context must still be current.
InstancedDrawer::~InstancedDrawer() {
  for (auto& [key, a] : atlases_) {
    glDeleteTextures(1, &a.atlas.color);
    glDeleteTextures(1, &a.atlas.normal);
  }
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
  if (bakeFbo_) glDeleteFramebuffers(1, &bakeFbo_);
  if (bakeDepth_) glDeleteRenderbuffers(1, &bakeDepth_);
}

bool InstancedDrawer::init(std::string& error) {
  // On failure nothing else is created and ready_ stays false, which makes atlas() return null.
  if (!bake_.build(glsl({kBakeVertex}).c_str(), glsl({kBakeFragment}).c_str(), error)) return false;
  glGenBuffers(1, &instanceBuffer_);
  card_ = GpuMesh(cardShape());
  ready_ = true;
  return true;
}

// The returned pointer stays good until the entry is erased, which happens in a later call once
// the mesh is gone, since map nodes don't move. A bake leaves framebuffer 0 bound and the viewport
// on the last cell, so the caller must set both before drawing.
const ImpostorAtlas* InstancedDrawer::atlas(const std::shared_ptr<const Mesh>& mesh) {
  if (!ready_ || !mesh || mesh->indices.empty()) return nullptr;
  // Entries of destroyed meshes go first: this frees their textures, and a new mesh allocated at
  // an old address can't meet a stale entry. erase() hands back the next iterator, so the loop
  // advances only in the other branch.
  for (auto it = atlases_.begin(); it != atlases_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.atlas.color);
      glDeleteTextures(1, &it->second.atlas.normal);
      it = atlases_.erase(it);
    } else {
      ++it;
    }
  }
  // The key is a bare address, so the owner is compared too before the pictures are taken as this
  // mesh's.
  if (auto it = atlases_.find(mesh.get()); it != atlases_.end() && it->second.owner.lock() == mesh)
    return &it->second.atlas;

  ImpostorAtlas a;
  const Bounds b = mesh->bounds();
  // The extents count as half sizes. With extents 3, 6, 4 the footprint's diagonal is 2 * 5 = 10
  // and the height 12, so the side is 12 * 1.04 = 12.48; the extra 4% leaves a margin around the
  // outline.
  a.centre = b.center;
  // Wide enough for the mesh turned any way about its upright axis, and tall enough for it.
  a.side = std::max(2 * glm::length(Vec2(b.extents.x, b.extents.z)), 2 * b.extents.y) * 1.04f;
  a.color = atlasTexture(false);
  a.normal = atlasTexture(true);
  const int width = kImpostorCell * kImpostorViews, height = kImpostorCell;
  // One framebuffer and one depth buffer serve every bake, because all atlases have the same size.
  // Only the colour attachments are swapped.
  if (!bakeFbo_) {
    glGenFramebuffers(1, &bakeFbo_);
    glGenRenderbuffers(1, &bakeDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, bakeDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, bakeFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, a.color, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, a.normal, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, bakeDepth_);
  // Without this list only the first output would be written and the normal atlas would stay
  // empty.
  const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  glDrawBuffers(2, buffers);
  // Set in full because clears obey the scissor and the write masks, and whatever was drawn before
  // may have left them otherwise. With culling off, triangles are baked whichever way they are
  // wound.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, width, height);
  // Uncovered texels keep a foliage colour and an upward normal, so that filtering at the
  // outline blends towards something like the tree rather than black.
  const float clearColor[] = {0.16f, 0.24f, 0.11f, 0}, clearNormal[] = {0.5f, 1, 0, 0};
  // Cleared once for all cells, before the loop. The zero alpha is what the card shader later
  // discards, and the normal (0.5, 1) decodes to (0, 1), straight up.
  glClearBufferfv(GL_COLOR, 0, clearColor);
  glClearBufferfv(GL_COLOR, 1, clearNormal);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Uploaded just for this bake and local to the call.
  const GpuMesh drawn(*mesh);
  bake_.use();
  bake_.set("uCentre", a.centre);
  bake_.set("uHalf", a.side * 0.5f);
  // Each view fills its own cell. For k = 1 the angle is 60 degrees: the cell starts at x = 96,
  // uToward is (0.87, 0, 0.5) and uRight is (-0.5, 0, 0.87). The card shader repeats these
  // formulas, so change both together.
  for (int k = 0; k < kImpostorViews; ++k) {
    const float angle = 6.2831853f * static_cast<float>(k) / kImpostorViews;
    glViewport(k * kImpostorCell, 0, kImpostorCell, kImpostorCell);
    bake_.set("uToward", Vec3(std::sin(angle), 0, std::cos(angle)));
    bake_.set("uRight", Vec3(-std::cos(angle), 0, std::sin(angle)));
    drawn.draw();
  }
  // Must follow the last view, as the smaller levels are computed from what the full-size one
  // holds now.
  for (GLuint t : {a.color, a.normal}) {
    glBindTexture(GL_TEXTURE_2D, t);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Culling and the depth test are left in this fixed state, not restored to what they were
  // before.
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  // The entry keeps a weak pointer, so having an atlas does not keep its mesh alive.
  return &atlases_.insert_or_assign(mesh.get(), Atlas{mesh, a}).first->second.atlas;
}

// Goes by the sets alone, before any instance is picked, so an atlas may be baked for a mesh that
// shows no card this frame.
void InstancedDrawer::prepare(const FrameDescription& frame) {
  for (const CameraPass& pass : frame.cameras)
    for (const InstancedMeshes* set : pass.instanced)
      if (set->impostor) atlas(set->mesh);
}

// Replaces the previous camera's picks and shadows, so draw() and any use of shadows() must come
// before the next call. The batches keep plain pointers to the sets, which must outlive that draw.
void InstancedDrawer::select(const FrameDescription& frame, const CameraPass& pass) {
  used_ = 0;
  shadows_.clear();
  InstanceView view;
  view.position = pass.position;
  view.planes = calculateFrustumPlanes(pass.projection * pass.view);
  view.reach = pass.reach;
  view.vegetationDensity = frame.vegetationDensity;
  view.band = impostorBandFor(frame.impostorDistance);
  view.orthographic = pass.orthographic;
  // Equals 1 at a 60 degree field of view; at 30 degrees it is 0.268 / 0.577, about 0.46. The
  // clamp keeps the tangent away from zero and from its blow-up at 180 degrees.
  view.impostorDistanceScale =
      std::tan(glm::radians(std::clamp(pass.fieldOfView, 0.1f, 179.0f)) * 0.5f) / std::tan(glm::radians(30.0f));
  for (const InstancedMeshes* set : pass.instanced) {
    // Grows only when this camera has more sets than any before. The reference taken next is valid
    // just for this turn, since a later growth may move the batches.
    if (used_ == batches_.size()) batches_.emplace_back();
    Batch& b = batches_[used_++];
    b.set = set;
    selectInstances(*set, view, b.picked);
    if (!frame.shadows) continue;
    const auto& instances = set->instances();
    // The disc is placed at the matrix's fourth column, the instance's position; a blobShadow of
    // zero or less gives none.
    for (const InstanceSelection::Pick& p : b.picked.meshes)
      if (instances[p.index].blobShadow > 0)
        shadows_.push_back({Vec3(instances[p.index].model[3]), instances[p.index].blobShadow});
    // Those in the crossfade band are in both lists: their disc is already there.
    for (const InstanceSelection::Pick& p : b.picked.impostors)
      if (p.share >= 1 && instances[p.index].blobShadow > 0)
        shadows_.push_back({Vec3(instances[p.index].model[3]), instances[p.index].blobShadow});
  }
}

// Overwrites data_ with one entry per pick, in pick order, so it must be bound and drawn before
// the next fill.
void InstancedDrawer::fill(const Batch& batch, const std::vector<InstanceSelection::Pick>& picks) {
  const InstancedMeshes& set = *batch.set;
  const Material* m = set.material.get();
  const Color base = m ? m->color * m->getColor("_TintColor", colors::white) : colors::white;
  data_.clear();
  for (const InstanceSelection::Pick& p : picks) {
    const MeshInstance& i = set.instances()[p.index];
    // The whole colour, material times instance, travels with the instance, and heat is worked out
    // from that product. This is why draw() sets uColor to white.
    const Color tint = base * i.tint;
    data_.push_back({i.model, tint, Vec2(heatOf(m, tint), p.share)});
  }
}

// The attribute setup is stored in the given vertex array, so it is repeated for each mesh and for
// the card. Binding the vertex array first matters: otherwise the pointers would land in whichever
// one was bound.
void InstancedDrawer::bindInstances(GLuint vao, const std::vector<InstanceData>& data) {
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // Specifies the whole buffer anew, so a draw still using the previous contents is not disturbed.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(InstanceData)), data.data(),
               GL_STREAM_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  const auto at = [&](GLuint location, GLint size, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    // Advances the attribute once per instance instead of once per vertex.
    glVertexAttribDivisor(location, 1);
  };
  // A matrix attribute takes four locations, one per column: column 2 goes to location 8, 32 bytes
  // into the matrix.
  for (GLuint column = 0; column < 4; ++column)
    at(6 + column, 4, offsetof(InstanceData, model) + column * sizeof(Vec4));
  at(10, 4, offsetof(InstanceData, tint));
  at(11, 2, offsetof(InstanceData, heatShare));
}

void InstancedDrawer::draw(const SceneUniforms& scene, bool perPixel,
                           const std::function<const GpuMesh&(const std::shared_ptr<const Mesh>&)>& upload,
                           FrameDrawCounts* counts) {
  const auto count = [counts](std::string_view group, const GpuMesh& mesh, size_t instances) {
    // Widened before multiplying, so large sets don't overflow: 36 indices and 100 instances count
    // as 36 / 3 * 100 = 1200 triangles.
    const auto n = static_cast<int64_t>(instances);
    addDrawCounts(counts, group, {1, mesh.indexCount() / 3 * n, mesh.vertexCount() * n});
  };
  LitVariant variant;
  variant.instanced = true;
  variant.perPixel = perPixel;
  variant.rim = scene.rim;
  variant.fog = scene.fog;
  variant.thermal = scene.thermal;
  Program& lit = meshes_.get(variant.key(), [&] { return litShader(variant); });
  Program& impostor = impostors_.get(sceneKey(scene), [&] { return impostorShader(scene); });
  // Uniforms stay with their program, so the scene's values are set once per call, and only for a
  // program that really draws.
  bool litReady = false, impostorReady = false;
  for (size_t i = 0; i < used_; ++i) {
    const Batch& b = batches_[i];
    if (!b.picked.meshes.empty()) {
      const GpuMesh& mesh = upload(b.set->mesh);
      lit.use();
      if (!litReady) {
        applySceneUniforms(lit, scene);
        lit.set("uColor", colors::white);
        lit.set("uTransparent", false);
        litReady = true;
      }
      fill(b, b.picked.meshes);
      bindInstances(mesh.vertexArray(), data_);
      mesh.drawInstanced(static_cast<GLsizei>(data_.size()));
      if (counts) count(drawGroupOf(b.set->gameObject()), mesh, data_.size());
    }
    if (!b.picked.impostors.empty()) {
      // Made in prepare(): making one here would switch the framebuffer in the middle of a camera.
      const auto made = atlases_.find(b.set->mesh.get());
      // Skips just the cards; this set's meshes are already drawn. The owner check is the same
      // guard against a reused address as in atlas().
      if (made == atlases_.end() || made->second.owner.lock() != b.set->mesh) continue;
      const ImpostorAtlas* a = &made->second.atlas;
      impostor.use();
      if (!impostorReady) {
        applySceneUniforms(impostor, scene);
        impostor.set("uColorAtlas", 0);
        impostor.set("uNormalAtlas", 1);
        impostorReady = true;
      }
      impostor.set("uCentre", a->centre);
      impostor.set("uSide", a->side);
      // Normals go to unit 1 and colour to unit 0, matching the sampler values set above. Binding
      // colour last leaves unit 0 active.
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, a->normal);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, a->color);
      fill(b, b.picked.impostors);
      bindInstances(card_.vertexArray(), data_);
      // A card has no back, so it is drawn whichever way its corners wind on screen; culling is
      // switched on again for the next set's mesh.
      glDisable(GL_CULL_FACE);
      card_.drawInstanced(static_cast<GLsizei>(data_.size()));
      count("impostors", card_, data_.size());
      glEnable(GL_CULL_FACE);
    }
  }
  // Unbound so that later attribute or index buffer calls can't alter the last vertex array used.
  glBindVertexArray(0);
}

}  // namespace hunter::gl
