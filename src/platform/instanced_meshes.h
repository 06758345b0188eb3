#pragma once
// Many copies of one mesh drawn together: trees, rocks, grass tufts. Each copy (an instance) has
// its own placement and tint. The set as a whole is culled like a renderer (layer, view volume);
// the OpenGL backend then picks the instances a camera sees (selectInstances), thins vegetation
// with distance and draws the ones kept in one instanced draw. A set marked `impostor` is drawn
// beyond the quality preset's impostor distance as pictures of its mesh taken from around it
// (made once by the backend), with a short dithered crossfade where one gives way to the other.
//
// Instances do not move: a set is built once (a scene's scenery) and culled per camera each frame.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/camera.h"
#include "platform/maths.h"
#include "platform/object.h"
#include "platform/render_data.h"

namespace hunter {

struct MeshInstance {
  Mat4 model{1};               // world space; rotation and scale only (no shear)
  Color tint = colors::white;  // times the material's colour
  float blobShadow = 0;        // radius of a soft disc on the ground at the instance's origin; 0: none
};

class InstancedMeshes : public Clonable<InstancedMeshes> {
 public:
  InstancedMeshes() = default;
  InstancedMeshes(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
      : mesh(std::move(mesh)), material(std::move(material)) {}

  std::shared_ptr<const Mesh> mesh;  // unskinned; drawn as built under each instance's matrix
  std::shared_ptr<Material> material;  // its colour (and "_Heat") apply to every instance; null: white
  // Thinned like vegetation renderers: beyond kVegetationFullDensityRange only the preset's
  // vegetation share is kept, the same instances every frame.
  bool vegetation = true;
  // Grass: when above 0, the share kept falls with the distance from the camera and is none from
  // this many metres on (times the preset's vegetation density), so tufts thin out smoothly.
  float thinOutAt = 0;
  // Drawn as its impostor beyond the quality preset's impostor distance.
  bool impostor = false;

  void setInstances(std::vector<MeshInstance> instances);
  const std::vector<MeshInstance>& instances() const { return instances_; }
  // Per instance: its box in the world and a fixed value in 0..1 that thinning compares with.
  const std::vector<Bounds>& instanceBounds() const { return bounds_; }
  const std::vector<float>& instanceRanks() const { return ranks_; }
  // The box around every instance (a zero box when there are none).
  const Bounds& bounds() const { return all_; }

 private:
  std::vector<MeshInstance> instances_;
  std::vector<Bounds> bounds_;
  std::vector<float> ranks_;
  Bounds all_;
};

// Where the impostor band starts and how deep it is, for a quality preset's impostor distance:
// the mesh fades out and the impostor in between `start` and `start + width`.
struct ImpostorBand {
  float start = 1e9f;
  float width = 0;
};
ImpostorBand impostorBandFor(float impostorDistance);

// What a camera needs to pick instances.
struct InstanceView {
  Vec3 position{0};
  std::array<Plane, 6> planes{};
  float reach = 1e9f;  // metres: nothing farther is drawn
  float vegetationDensity = 1;
  ImpostorBand band;
  // A narrow view (a scope) shows things larger: the impostor band is measured in distances
  // scaled by tan(fov / 2) / tan(30 degrees), so a zoomed-in tree stays a mesh.
  float impostorDistanceScale = 1;
  bool orthographic = false;  // no impostors in an orthographic view
};

// The instances of a set one camera draws: as the mesh (`meshes`) or as the impostor
// (`impostors`), each with how much of it shows (1 whole; less in the crossfade band, where an
// instance is in both lists and the two shares add up to 1).
struct InstanceSelection {
  struct Pick {
    uint32_t index = 0;
    float share = 1;
  };
  std::vector<Pick> meshes;
  std::vector<Pick> impostors;
  void clear() {
    meshes.clear();
    impostors.clear();
  }
};
void selectInstances(const InstancedMeshes& set, const InstanceView& view, InstanceSelection& out);

}  // namespace hunter
