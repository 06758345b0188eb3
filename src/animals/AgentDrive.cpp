#include "animals/AgentDrive.h"

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render_data.h"

namespace hunter::animal {

void DestinationRequest::go(NavMeshAgent* agent, const Vec3& target) {
  if (!agent || !agent->isActiveAndEnabled()) return;
  NavigationWorld* world = agent->engine().findService<NavigationWorld>();
  if (!world || !world->isBuilt()) return;
  if (asked_ && target == target_) {
    if (!accepted_) return;
    // Still ours: the agent holds (or is planning) the point we handed it.
    if ((agent->pathPending() || agent->hasPath()) && agent->destination() == onMesh_) return;
  }
  asked_ = true;
  target_ = target;
  accepted_ = agent->setDestination(target);
  if (accepted_)
    onMesh_ = agent->destination();
  else if (!agent->isOnNavMesh())
    asked_ = false;  // the agent itself is off the mesh, not the target: ask again next time
}

void makeKinematic(GameObject& object) {
  if (Rigidbody* body = object.getComponent<Rigidbody>())
    if (!body->isKinematic()) body->setIsKinematic(true);
}

void hideMarkers(GameObject& object) {
  if (OffscreenIndicator* indicator = object.getComponent<OffscreenIndicator>())
    if (indicator->enabled()) indicator->setEnabled(false);
  if (RadarMarker* marker = object.getComponent<RadarMarker>())
    if (marker->enabled()) marker->setEnabled(false);
}

}  // namespace hunter::animal
