/*
 * Spawns walkers one at a time in a cycle: update() takes the spawn flag down, makeWalker()
 * searches the markers, sorts them by distance and hands them to the new walker, and CoolDown()
 * raises the flag again. Only a completed spawn starts the cooldown, so an earlier return in
 * makeWalker() leaves the flag down and ends the cycle. The marker buffer and the distances are
 * sized in onFirstRun() and reused by each search.
 */
#include "animals/GetClosestPoints.h"

#include <algorithm>
#include <span>
#include <string>

#include "animals/MoveBetweenPoints.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace hunter {

GetClosestPoints::GetClosestPoints() { HUNTER_SEQUENCE(GetClosestPoints, CoolDown); }

void GetClosestPoints::onFirstRun() {
  index = 0;
  spawn = true;
  // A negative count becomes 0 here; cast straight to size_t it would ask for a huge buffer.
  const size_t size = ClosestObjcount > 0 ? static_cast<size_t>(ClosestObjcount) : 0;
  hitColliders.assign(size, nullptr);
  distances_.assign(size, 0.0f);
}

void GetClosestPoints::update() {
  if (index >= totalNavigators || !spawn) return;
  // Taken down before the checks, so the distance is tested once per cooldown, not once per frame.
  spawn = false;
  GameObject* c = center.get();
  // A centre out of range at this check ends the spawning for good.
  if (!c) return;
  const Vec3 centre = c->transform().position();
  if (glm::distance(centre, transform().position()) <= currentRadius) makeWalker(centre);
}

void GetClosestPoints::makeWalker(const Vec3& centre) {
  if (LayerMask < 0 || LayerMask >= layers::kCount) {
    logWarning("GetClosestPoints on '" + name() + "': LayerMask " + std::to_string(LayerMask) +
               " is not a layer number 0..31; no walker was made");
    return;
  }
  const int found = engine().service<PhysicsWorld>().overlapSphereNonAlloc(
      centre, 1.25f * currentRadius, std::span<Collider*>(hitColliders), layers::bit(LayerMask), true);
  if (found <= 0) return;  // no marker: idle for good
  const size_t n = static_cast<size_t>(found);
  for (size_t k = 0; k < n; ++k) distances_[k] = glm::distance(hitColliders[k]->transform().position(), centre);
  // Insertion sort: stable for equal distances and needs no memory of its own.
  for (size_t k = 1; k < n; ++k) {
    // Distances 5, 3, 4 become 3, 5, 4 and then 3, 4, 5; each collider moves with its distance so
    // that both arrays stay parallel.
    Collider* col = hitColliders[k];
    float d = distances_[k];
    size_t j = k;
    for (; j > 0 && distances_[j - 1] > d; --j) {
      hitColliders[j] = hitColliders[j - 1];
      distances_[j] = distances_[j - 1];
    }
    hitColliders[j] = col;
    distances_[j] = d;
  }

  if (index < 0 || static_cast<size_t>(index) >= MoveingObj.size() || !MoveingObj[static_cast<size_t>(index)]) {
    logWarning("GetClosestPoints on '" + name() + "': no walker template " + std::to_string(index) +
               " in MoveingObj; no walker was made");
    std::fill(hitColliders.begin(), hitColliders.end(), nullptr);
    return;
  }
  const GameObject& templ = *MoveingObj[static_cast<size_t>(index)].get();
  GameObject& walker = engine().instantiate(templ, hitColliders[0]->transform().position(), Quat(1, 0, 0, 0));
  NewNavigator = walker;
  MoveBetweenPoints* mover = walker.getComponent<MoveBetweenPoints>();
  if (!mover) mover = walker.getComponentInChildren<MoveBetweenPoints>(true);
  if (mover) {
    // The list should already hold a slot per marker; a shorter one is grown rather than overrun.
    if (mover->points.size() < n) mover->points.resize(n);
    // Slot 0 gets the nearest marker, where the walker was placed; slots from n on keep what the
    // template had.
    for (size_t k = 0; k < n; ++k) mover->points[k] = hitColliders[k]->gameObject();
  } else {
    logWarning("GetClosestPoints on '" + name() + "': walker template '" + templ.name() +
               "' carries no MoveBetweenPoints, so it got no waypoints");
  }
  std::fill(hitColliders.begin(), hitColliders.end(), nullptr);  // not kept past this call
  startSequence("CoolDown");
}

Sequence GetClosestPoints::CoolDown() {
  co_await waitSeconds(20);
  // The index counts the walkers made and picks the next template: with totalNavigators at 1, the
  // first cooldown ends at index 1 and update() makes no more.
  ++index;
  spawn = true;
}

}  // namespace hunter
