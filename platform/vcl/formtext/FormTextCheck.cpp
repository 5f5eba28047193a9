/*
 * Checks a parsed definition by building a throwaway component for each object and looking its
 * property names up on that instance. CheckFormText makes the root instance and hands it to a
 * TChecker, which checks the root's properties and then descends through the children, depth
 * first. Property values are not applied; only the kind of value is compared, for collections and
 * binary data. The first fault ends the walk as an EFormTextError with its line.
 */
#include "FormTextCheck.h"
#include <memory>
#include "FormStreams.h"
#include "Forms.h"
#include "Frames.h"

namespace {
// Instances of the classes named, made once each to ask the tables: a
// table answers for an instance, not for a class name.
class TChecker {
public:
  explicit TChecker(TComponent* root) : root_(root) {}

  void Properties(TPersistent* instance, const std::vector<TTextProperty>& properties, const std::string& owner) {
    for (const TTextProperty& p : properties) Property(instance, p, owner);
  }

  void Children(const TTextObject& o) {
    for (const TTextObject& child : o.children) {
      TComponent* c = nullptr;
      try {
        // The rethrow below leaves a catch block, and handlers of the same try would not see it.
        // The outer try is what turns it into a fault with a line.
        try {
          c = CreateComponentOfClass(child.className, root_);
        } catch (const EClassNotFound&) {
          // A frame class is checked with its own definition; inline here it is a frame.
          if (!(child.flags & ffInline)) throw;
          c = new TFrame(root_);
        }
        // Every child has root_ as its owner, however deep it is nested, so a name used twice
        // anywhere in the definition is refused here.
        if (!child.name.empty()) c->SetName(child.name);
      } catch (const EClassNotFound&) {
        throw EFormTextError(child.line, "unknown class " + child.className);
      } catch (const Exception& e) {
        throw EFormTextError(child.line, e.what());
      }
      Properties(c, child.properties, Describe(child));
      Children(child);
    }
  }

  static std::string Describe(const TTextObject& o) {
    return o.name.empty() ? o.className : o.name + " (" + o.className + ")";
  }

private:
  void Property(TPersistent* instance, const TTextProperty& p, const std::string& owner) {
    auto unknown = [&] { return EFormTextError(p.line, "unknown property " + p.name + " of " + owner); };
    TPersistent* target = instance;
    std::string path = p.name;
    // Each pass resolves one part before a dot. For "Font.Style", Font is found on the instance,
    // target moves to the font object and path shrinks to "Style"; p.name stays whole for the
    // messages.
    for (size_t dot; (dot = path.find('.')) != std::string::npos; path.erase(0, dot + 1)) {
      const TPublishedProperty* object = FindPublishedProperty(target, path.substr(0, dot));
      if (!object || !object->object) throw unknown();
      target = object->object(target);
    }
    const TPublishedProperty* property = FindPublishedProperty(target, path);
    // Defined properties belong to the component itself, so they are tried only while no dot has
    // moved target away from it.
    if (!property && target == instance && Defined(instance, p, owner)) return;
    if (!property) throw unknown();
    if (property->addItem) {
      // nil stands for an empty collection and has no items to check.
      if (p.value.kind == TTextValue::Ident && SameText(p.value.ident, "nil")) return;
      if (p.value.kind != TTextValue::Collection)
        throw EFormTextError(p.line, "property " + p.name + " of " + owner + " takes a collection < item ... end >");
      // An item is really added to the throwaway collection, because the item's properties too can
      // only be looked up on an instance.
      for (const TTextItem& item : p.value.items)
        Properties(property->addItem(target), item.properties, "an item of " + owner + "." + p.name);
    } else if (!property->read) {
      throw EFormTextError(p.line, "property " + p.name + " of " + owner + " is an object: set its own properties (" +
                                       p.name + ".Name = ...)");
    }
  }

  // A property the class defines itself has no table entry: its value is
  // whatever its read proc takes, raw data { ... } for a binary one.
  static bool Defined(TPersistent* instance, const TTextProperty& p, const std::string& owner) {
    for (const auto& [name, binary] : DefinedPropertyNames(instance)) {
      if (!SameText(name, p.name)) continue;
      if (binary && p.value.kind != TTextValue::Binary)
        throw EFormTextError(p.line, "property " + p.name + " of " + owner + " takes binary data { ... }");
      return true;
    }
    return false;
  }

  TComponent* root_;
};
}  // namespace

void CheckFormText(const TTextObject& root) {
  // Has to outlive the checker, which keeps the bare pointer as owner of all children.
  std::unique_ptr<TComponent> instance;
  try {
    instance.reset(CreateComponentOfClass(root.className, nullptr));
  } catch (const EClassNotFound&) {
    instance = std::make_unique<TForm>(nullptr);
  }
  TChecker checker(instance.get());
  checker.Properties(instance.get(), root.properties, TChecker::Describe(root));
  checker.Children(root);
}
