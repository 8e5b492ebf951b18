#pragma once
// Objects, owned components and their loading from a form stream. Portable: no window system here.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/FormStream.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TComponentStateItem : unsigned { csLoading = 1, csDesigning = 2, csDestroying = 4 };

class TReader;

// A component belongs to its owner, which destroys it; owned components are destroyed in the
// reverse order of their creation.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  int ComponentCount() const { return int(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(size_t(index)); }
  TComponent* FindComponent(std::string_view name) const;
  bool InState(TComponentStateItem item) const { return (FState & item) != 0; }

  // Applies one stored value. An unknown property raises EReadError.
  virtual void ReadProperty(const TFormProperty& property, TReader& reader);
  // Takes an object that the stream nests inside this one (a menu item inside its menu).
  virtual void ReadChild(TComponent* child);
  // Called once the whole stream has been read and references are resolved: loading is over.
  virtual void Loaded();
  // Called just before the component is deleted by its owner or by Free, while the whole object
  // still exists: the place for events that must see it intact.
  virtual void BeforeDestruction() {}

  // BeforeDestruction, then delete.
  void Free();
  // Frees the owned components, the last created first.
  void DestroyComponents();

  // The root of a stream names its event handlers and its component fields by the names stored.
  virtual const std::any* FindMethod(std::string_view name) const;
  virtual void BindField(std::string_view name, TComponent* component);

 protected:
  void SetState(TComponentStateItem item, bool on) { FState = on ? (FState | item) : (FState & ~unsigned(item)); }

 private:
  friend class TReader;
  void Insert(TComponent* component) { FComponents.push_back(component); }
  void Remove(TComponent* component);

  TComponent* FOwner;
  std::string FName;
  std::vector<TComponent*> FComponents;
  unsigned FState = 0;
};

// Reads a form stream into a root component that already exists: applies its values, creates the
// nested objects by class name (owned by the root), resolves references between components, and
// ends with Loaded on every component read, the root last.
class TReader {
 public:
  using TCreateComponent = std::function<TComponent*(TComponent* owner)>;

  static void RegisterComponentClass(const std::string& className, TCreateComponent create);
  // Inline on purpose: <windows.h> renames RegisterClass to RegisterClassA/W by a macro, and an
  // inline member links whatever a translation unit calls it.
  static void RegisterClass(const std::string& className, TCreateComponent create) {
    RegisterComponentClass(className, std::move(create));
  }
  template <class T>
  static void RegisterClass(const std::string& className) {
    RegisterComponentClass(className, [](TComponent* owner) -> TComponent* { return new T(owner); });
  }

  explicit TReader(TComponent& root) : FRoot(root) {}
  void ReadRoot(const TFormObject& object);

  // The root's handler named by an identifier value, as the event type that the property needs.
  template <class TEvent>
  TEvent Method(const TFormProperty& p) const {
    const std::any* method = FRoot.FindMethod(IdentValue(p));
    if (method == nullptr) throw EReadError("No handler " + IdentValue(p) + " for " + p.Name);
    if (auto event = std::any_cast<TEvent>(method)) return *event;
    throw EReadError("Handler " + IdentValue(p) + " does not fit " + p.Name);
  }

  // A reference to another component of the stream, assigned once every component exists.
  void Reference(const TFormProperty& p, std::function<void(TComponent*)> assign);

 private:
  void ReadComponent(TComponent& component, const TFormObject& object);

  TComponent& FRoot;
  std::vector<TComponent*> FRead;
  std::vector<std::pair<std::string, std::function<void(TComponent*)>>> FFixups;
};
