#pragma once
// Small helpers for the mission behaviours' scene references: tables read without running past
// their end (a number with no entry is reported and skipped), and optional objects and labels
// that are switched or written only when the scene supplied them.
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/ref.h"
#include "platform/ui.h"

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

inline void setActive(const ObjectRef& object, bool active) {
  if (GameObject* g = object.get()) g->setActive(active);
}

inline void setAllActive(const std::vector<ObjectRef>& objects, bool active) {
  for (const ObjectRef& o : objects) setActive(o, active);
}

inline void setText(const Ref<Text>& label, std::string text) {
  if (Text* t = label.get()) t->text = std::move(text);
}

}  // namespace hunter
