#pragma once
// Reading the play scene's per-mission tables without running past their end: a number with no
// entry is reported once and skipped.
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/ref.h"

namespace hunter {

template <class T>
T* tableAt(std::vector<T>& table, int index, const char* owner, const char* tableName) {
  if (index >= 0 && index < static_cast<int>(table.size())) return &table[static_cast<size_t>(index)];
  logWarning(std::string(owner) + ": '" + tableName + "' has no entry " + std::to_string(index) + " (it holds " +
             std::to_string(table.size()) + "); skipped");
  return nullptr;
}

inline GameObject* objectAt(std::vector<ObjectRef>& table, int index, const char* owner, const char* tableName) {
  ObjectRef* r = tableAt(table, index, owner, tableName);
  return r ? r->get() : nullptr;
}

inline void setAllActive(std::vector<ObjectRef>& objects, bool active);

}  // namespace hunter

#include "platform/object.h"

namespace hunter {
inline void setAllActive(std::vector<ObjectRef>& objects, bool active) {
  for (auto& o : objects)
    if (GameObject* g = o.get()) g->setActive(active);
}
}  // namespace hunter
