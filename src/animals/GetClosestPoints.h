#pragma once
// Makes waypoint walkers whose waypoints are the path markers nearest to a centre: one every 20 s
// while the centre is within reach of the spawner, up to `totalNavigators`.
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class GetClosestPoints : public BehaviourOf<GetClosestPoints> {
 public:
  ObjectRef center;
  // The spawner acts only while the centre is this close; markers are searched in 1.25 times it.
  float currentRadius = 50;
  // A layer number 0..31, not a mask: only colliders on that layer are markers.
  int32_t LayerMask = 0;
  // Size of the marker buffer: the most markers a walker gets.
  int32_t ClosestObjcount = 8;
  std::vector<ObjectRef> MoveingObj;  // walker templates, used in order
  int32_t totalNavigators = 1;

  int32_t index = 0;
  bool spawn = true;
  ObjectRef NewNavigator;
  // The overlap results of the current search; the entries are only valid inside that call.
  std::vector<Collider*> hitColliders;

  GetClosestPoints();
  void onFirstRun() override;
  void update() override;

  Sequence CoolDown();

 private:
  void makeWalker(const Vec3& centre);
  std::vector<float> distances_;  // parallel to hitColliders, sized with it
};

}  // namespace hunter
