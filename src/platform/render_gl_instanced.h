#pragma once
// Inside the OpenGL backend: sets of instanced meshes (trees, rocks, grass).
//  - Does: pick the instances each camera sees (selectInstances), draw each set's mesh once for
//    all of them with a per-instance matrix, tint, heat and crossfade share, and draw the far
//    ones of a set marked `impostor` as cards showing pictures of its mesh (an atlas per mesh of
//    kImpostorViews views around it, colour and normals, made once when first needed and lit
//    when drawn like the mesh); collect the blob shadows of the instances picked.
//  - Does not: decide which sets a camera sees (render.cpp), or own the lit shaders' sources
//    (render_gl.cpp).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/instanced_meshes.h"
#include "platform/render.h"
#include "platform/render_gl_internal.h"
#include "platform/render_gl_program.h"

namespace hunter::gl {

inline constexpr int kImpostorViews = 6;
inline constexpr int kImpostorCell = 96;  // pixels of one view, square

// The pictures of one mesh: colour with coverage in alpha, and its normals as their parts across
// and up each view (0..1; the part towards the viewer follows, as only what faces it is seen),
// one view per cell along the atlas's width. View k looks at the mesh from the
// direction (sin a, 0, cos a), a = k * 360 / kImpostorViews degrees, over a square of `side`
// about `centre` (both in the mesh's units).
struct ImpostorAtlas {
  GLuint color = 0, normal = 0;
  Vec3 centre{0};
  float side = 1;
};

// The impostor cards' shader for the scene's rim, fog and thermal view.
ShaderSources impostorShader(const SceneUniforms& scene);

class InstancedDrawer {
 public:
  InstancedDrawer() = default;
  ~InstancedDrawer();
  InstancedDrawer(const InstancedDrawer&) = delete;
  InstancedDrawer& operator=(const InstancedDrawer&) = delete;

  bool init(std::string& error);
  // Makes the atlases of the impostor meshes the frame's cameras may show (binds framebuffers).
  void prepare(const FrameDescription& frame);
  // Picks what the camera of `pass` sees of its sets.
  void select(const FrameDescription& frame, const CameraPass& pass);
  // Draws what select() picked, into the bound target with its depth test. Counted into `counts`
  // when given: the meshes under their set's drawGroupOf, the impostor cards as "impostors".
  void draw(const SceneUniforms& scene, bool perPixel,
            const std::function<const GpuMesh&(const std::shared_ptr<const Mesh>&)>& upload,
            FrameDrawCounts* counts = nullptr);
  // Of the instances picked.
  const std::vector<BlobShadow>& shadows() const { return shadows_; }
  // The atlas of a mesh, made if need be; null before init().
  const ImpostorAtlas* atlas(const std::shared_ptr<const Mesh>& mesh);

  // The per-instance data, as the shaders read it (locations 6-11).
  struct InstanceData {
    Mat4 model;
    Vec4 tint;
    Vec2 heatShare;
  };

 private:
  struct Batch {
    const InstancedMeshes* set = nullptr;
    InstanceSelection picked;
  };
  struct Atlas {
    std::weak_ptr<const Mesh> owner;
    ImpostorAtlas atlas;
  };
  void bindInstances(GLuint vao, const std::vector<InstanceData>& data);
  void fill(const Batch& batch, const std::vector<InstanceSelection::Pick>& picks);

  // The lit and impostor programs per variant (lighting per pixel or not, rim, fog, thermal view).
  ProgramSet meshes_, impostors_;
  Program bake_;
  GLuint instanceBuffer_ = 0;
  GpuMesh card_;
  std::vector<Batch> batches_;
  size_t used_ = 0;  // batches_ in use this camera (kept allocated between cameras)
  std::vector<InstanceData> data_;
  std::vector<BlobShadow> shadows_;
  std::map<const Mesh*, Atlas> atlases_;
  GLuint bakeFbo_ = 0, bakeDepth_ = 0;
  bool ready_ = false;
};

}  // namespace hunter::gl
