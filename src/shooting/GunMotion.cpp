#include "shooting/GunMotion.h"

#include <algorithm>
#include <cmath>

namespace hunter {

GunMotion::Pose GunMotion::firePose(float t, float recoil) {
  t = std::clamp(t, 0.0f, 1.0f);
  // A sharp kick over the first sixth of the clip, then an eased return.
  const float k = t < 0.16f ? t / 0.16f : std::pow(1.0f - (t - 0.16f) / 0.84f, 2.0f);
  Pose p;
  p.offset = Vec3(0, 0.012f, -0.07f) * (k * recoil);
  p.euler = Vec3(-7.0f * k * recoil, 0, 1.5f * k * recoil);  // the muzzle climbs, a little roll
  return p;
}

GunMotion::Pose GunMotion::reloadPose(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float s = std::sin(t * 3.14159265f);
  // The bolt is worked at the bottom of the dip: a short shake there.
  const float work = t > 0.35f && t < 0.65f ? std::sin((t - 0.35f) / 0.3f * 6.2831853f) : 0.0f;
  Pose p;
  p.offset = Vec3(-0.04f * s, -0.13f * s, -0.03f * s + 0.012f * work);
  p.euler = Vec3(12.0f * s, -6.0f * s, 28.0f * s + 3.0f * work);
  return p;
}

void GunMotion::onFirstRun() {
  if (GameObject* m = Model.get()) {
    restPosition_ = m->transform().localPosition();
    restRotation_ = m->transform().localRotation();
    restKnown_ = true;
  }
}

void GunMotion::onEnable() { applyZoomRange(); }

void GunMotion::applyZoomRange() {
  Slider* s = ZoomSlider.get();
  if (!s || (s->minValue() == zoomMin && s->maxValue() == zoomMax)) return;
  s->setRange(zoomMin, zoomMax);
  s->setValueWithoutNotify(std::clamp(s->value(), zoomMin, zoomMax));
}

void GunMotion::lateUpdate() {
  // The slider may be made after the gun, and the gun shown before the slider knew its range.
  applyZoomRange();
  GameObject* m = Model.get();
  if (!m || !restKnown_) return;
  Pose p;
  if (const LegacyAnimation* a = Anim.get()) {
    if (!reloadClip.empty() && a->isPlaying(reloadClip))
      p = reloadPose(a->normalizedTime(reloadClip));
    else if (!fireClip.empty() && a->isPlaying(fireClip))
      p = firePose(a->normalizedTime(fireClip), recoil);
  }
  m->transform().setLocalPosition(restPosition_ + p.offset);
  m->transform().setLocalRotation(restRotation_ * eulerToQuat(p.euler));
}

}  // namespace hunter
