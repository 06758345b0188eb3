#include "shooting/CameraFaider.h"

namespace hunter {

CameraFaider::CameraFaider() {
  HUNTER_OPERATION(CameraFaider, FadeImg);
  HUNTER_OPERATION(CameraFaider, DisableFaider);
}

void CameraFaider::FadeImg() {
  if (GameObject* img = FaiderImg.get()) img->setActive(true);
  invoke("DisableFaider", DisactiveTime);
}

void CameraFaider::DisableFaider() {
  if (GameObject* img = FaiderImg.get()) img->setActive(false);
  // The picture is hidden now; later calls queued by repeated fades have nothing left to do.
  cancelInvoke("DisableFaider");
}

}  // namespace hunter
