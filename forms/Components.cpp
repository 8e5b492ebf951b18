/*
 * Keeps the ownership tree of components and builds it from a parsed form. A component registers
 * with its owner on construction and leaves it on destruction. ReadRoot works in stages:
 * ReadComponent creates and fills the components, noting them in FRead and their references in
 * FFixups, then the references are resolved, then Loaded runs. Classes must be registered before a
 * form that uses them is read.
 */
#include "forms/Components.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner) FOwner->Insert(this);
}

TComponent::~TComponent() {
  // Set here as well for a component deleted without Free. The children go while FComponents still
  // exists, since each one calls Remove on it.
  FState |= csDestroying;
  DestroyComponents();
  if (FOwner) FOwner->Remove(this);
}

void TComponent::Free() {
  FState |= csDestroying;
  BeforeDestruction();
  delete this;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) FComponents.back()->Free();  // each removes itself from the list
}

void TComponent::Remove(TComponent* component) {
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), component), FComponents.end());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (auto c : FComponents)
    if (c->FName == name) return c;
  return nullptr;
}

void TComponent::ReadProperty(const TFormProperty& property, TReader&) {
  throw EReadError("Unknown property " + property.Name + " of " + FName);
}

void TComponent::ReadChild(TComponent* child) { throw EReadError(FName + " cannot hold " + child->Name()); }

void TComponent::Loaded() { SetState(csLoading, false); }

const std::any* TComponent::FindMethod(std::string_view) const { return nullptr; }

void TComponent::BindField(std::string_view, TComponent*) {}

namespace {

// A local static is built on first use, so static initialisers elsewhere can register classes in
// whatever order they run.
std::map<std::string, TReader::TCreateComponent>& ClassRegistry() {
  static std::map<std::string, TReader::TCreateComponent> registry;
  return registry;
}

}  // namespace

void TReader::RegisterComponentClass(const std::string& className, TCreateComponent create) {
  ClassRegistry()[className] = std::move(create);
}

void TReader::ReadComponent(TComponent& component, const TFormObject& object) {
  component.SetState(csLoading, true);
  // Recorded before its children, which puts the root at index 0 as the rotation in ReadRoot
  // needs: root, A, A1, B becomes A, A1, B, root.
  FRead.push_back(&component);
  for (const auto& p : object.Properties) component.ReadProperty(p, *this);
  for (const auto& childObject : object.Children) {
    auto found = ClassRegistry().find(childObject.ClassName);
    if (found == ClassRegistry().end()) throw EReadError("Unknown class " + childObject.ClassName);
    // The root owns even deeply nested objects, so FindComponent on it reaches them; the nesting
    // itself is passed on only through ReadChild.
    TComponent* child = found->second(&FRoot);
    child->SetName(childObject.Name);
    FRoot.BindField(childObject.Name, child);
    if (&component != &FRoot) component.ReadChild(child);
    ReadComponent(*child, childObject);
  }
}

void TReader::ReadRoot(const TFormObject& object) {
  FRoot.SetName(object.Name);
  ReadComponent(FRoot, object);
  for (auto& [name, assign] : FFixups) {
    TComponent* target = FRoot.FindComponent(name);
    if (target == nullptr) throw EReadError("Unknown component " + name);
    assign(target);
  }
  // The root is read first but finishes loading last.
  std::rotate(FRead.begin(), FRead.begin() + 1, FRead.end());
  for (auto c : FRead) c->Loaded();
}

void TReader::Reference(const TFormProperty& p, std::function<void(TComponent*)> assign) {
  FFixups.emplace_back(IdentValue(p), std::move(assign));
}
