#include "shooting/CamLerp1.h"

#include <algorithm>

#include "platform/engine.h"
#include "shooting/CamLerp.h"

namespace hunter {

CamLerp1::CamLerp1() {
  HUNTER_OPERATION(CamLerp1, OnNext);
  HUNTER_OPERATION(CamLerp1, OnPrevious);
  HUNTER_OPERATION(CamLerp1, GetCount);
}

void CamLerp1::update() {
  t += engine().time().deltaTime() / time2reach;
  CamLerp::glide(transform(), parent, num, t);
}

void CamLerp1::OnNext() {
  t = 0;
  num += 1;
  GameObject* p = parent.get();
  const int count = p ? p->transform().childCount() : 0;
  // With no viewpoints at all the index stays at 0 rather than going negative.
  if (num >= count - 1) num = std::max(count - 1, 0);
}

void CamLerp1::OnPrevious() {
  t = 0;
  num -= 1;
  if (num <= 0) num = 0;
}

void CamLerp1::GetCount() { num = num + 1 > 2 ? 0 : num + 1; }

}  // namespace hunter
