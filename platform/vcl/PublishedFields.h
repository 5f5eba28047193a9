#pragma once
// Table entries for published properties that hold plain values (flags,
// numbers, colours, texts, enumerations): one entry names the property once
// and gives both what a form definition sets and the text a script or test
// reads back, so that the two cannot drift apart.
#include <span>
#include <string>
#include <type_traits>
#include <vector>
#include "FormStreams.h"
#include "Graphics.h"
#include "SysUtils.h"

// An identifier of an enumeration as form definitions write it.
struct TPublishedIdent {
  const char* name;
  int value;
};
// The value of the identifier read (an integer is taken as it stands);
// EReadError "Invalid property value" for an identifier not in the list.
int ReadPublishedIdent(TReader& reader, std::span<const TPublishedIdent> idents);
// The identifier of a value; its decimal text when it has none.
std::string PublishedIdentText(int value, std::span<const TPublishedIdent> idents);
// A set of flags read as the identifiers of its members; EReadError for one
// not in the list. Its text: "[a, b]".
unsigned ReadPublishedSet(TReader& reader, std::span<const TPublishedIdent> idents);
std::string PublishedSetText(unsigned bits, std::span<const TPublishedIdent> idents);
// A colour as a number or a colour identifier (clBtnFace ...).
TColor ReadPublishedColor(TReader& reader);

struct TPublishedField {
  TPublishedProperty property;
  TPublishedGetter getter;
  // The text a fresh instance reads back, and how a writer stores the value.
  TPublishedField Default(const char* text) const {
    TPublishedField f = *this;
    f.getter.defaultText = text;
    return f;
  }
  TPublishedField Stored(TStoredRule rule) const {
    TPublishedField f = *this;
    f.getter.stored = rule;
    return f;
  }
  TPublishedField StoredWhen(bool (*condition)(TPersistent* instance)) const {
    TPublishedField f = *this;
    f.getter.storedWhen = condition;
    return f;
  }
};
// The table of a class: its fields, then properties and getters of other kinds.
TPropertyTable PublishedFieldTable(bool (*is)(TPersistent*), std::vector<TPublishedField> fields,
                                   std::vector<TPublishedProperty> properties = {},
                                   std::vector<TPublishedGetter> getters = {});

namespace published_fields {
// The class and value type of a getter or setter: a member function or a data member.
template <class M>
struct TAccessor;
template <class C, class T>
struct TAccessor<T C::*> {
  using Class = C;
  using Value = std::remove_cvref_t<T>;
};
template <class C, class R>
struct TAccessor<R (C::*)() const> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R>
struct TAccessor<R (C::*)()> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R, class A>
struct TAccessor<R (C::*)(A)> {
  using Class = C;
  using Value = std::remove_cvref_t<A>;
};

template <auto M>
typename TAccessor<decltype(M)>::Class* Target(TPersistent* p) {
  return dynamic_cast<typename TAccessor<decltype(M)>::Class*>(p);
}
template <auto Get>
auto Value(TPersistent* p) {
  if constexpr (std::is_member_function_pointer_v<decltype(Get)>) return (Target<Get>(p)->*Get)();
  else return Target<Get>(p)->*Get;
}
template <auto Set, class V>
void Assign(TPersistent* p, V v) {
  using T = typename TAccessor<decltype(Set)>::Value;
  if constexpr (std::is_member_function_pointer_v<decltype(Set)>) (Target<Set>(p)->*Set)(T(v));
  else Target<Set>(p)->*Set = T(v);
}
}  // namespace published_fields

// Get and Set are member functions or data members (the same data member for both).
template <auto Get, auto Set = Get>
TPublishedField BoolField(const char* name) {
  return {{name, [](TPersistent* p, TReader& r) { published_fields::Assign<Set>(p, r.ReadBoolean()); }},
          {name, [](TPersistent* p) -> std::string { return published_fields::Value<Get>(p) ? "True" : "False"; }}};
}
template <auto Get, auto Set = Get>
TPublishedField IntField(const char* name) {
  return {{name, [](TPersistent* p, TReader& r) { published_fields::Assign<Set>(p, r.ReadInteger()); }},
          {name, [](TPersistent* p) { return IntToStr(int(published_fields::Value<Get>(p))); }}};
}
template <auto Get, auto Set = Get>
TPublishedField ColorField(const char* name) {
  return {{name, [](TPersistent* p, TReader& r) { published_fields::Assign<Set>(p, ReadPublishedColor(r)); }},
          {name, [](TPersistent* p) { return ColorToString(TColor(published_fields::Value<Get>(p))); }}};
}
template <auto Get, auto Set = Get>
TPublishedField StringField(const char* name) {
  return {{name, [](TPersistent* p, TReader& r) { published_fields::Assign<Set>(p, r.ReadString()); }},
          {name, [](TPersistent* p) -> std::string { return published_fields::Value<Get>(p); }}};
}
// An enumeration, written as the identifiers of Idents (a TPublishedIdent array).
template <const auto& Idents, auto Get, auto Set = Get>
TPublishedField IdentField(const char* name) {
  return {{name, [](TPersistent* p, TReader& r) { published_fields::Assign<Set>(p, ReadPublishedIdent(r, Idents)); }},
          {name, [](TPersistent* p) { return PublishedIdentText(int(published_fields::Value<Get>(p)), Idents); }}};
}
// A set of flags, its members the identifiers of Idents (their values are the bits).
template <const auto& Idents, auto Get, auto Set = Get>
TPublishedField SetField(const char* name) {
  return {{name, [](TPersistent* p, TReader& r) { published_fields::Assign<Set>(p, ReadPublishedSet(r, Idents)); }},
          {name, [](TPersistent* p) { return PublishedSetText(unsigned(published_fields::Value<Get>(p)), Idents); }}};
}
// A property naming another component of the root, of class Ref (or nil): it
// is set when the root's reading ends, and reads back as the name (empty for nil).
template <class Ref, auto Get, auto Set = Get>
TPublishedField ComponentField(const char* name) {
  return {{name,
           [](TPersistent* p, TReader& r) {
             const std::string target = r.ReadIdent();
             if (SameText(target, "nil")) return published_fields::Assign<Set>(p, static_cast<Ref*>(nullptr));
             r.AddFixup(target, [p](TComponent* c) {
               auto* ref = dynamic_cast<Ref*>(c);
               if (ref) published_fields::Assign<Set>(p, ref);
               return ref != nullptr;
             });
           }},
          {name, [](TPersistent* p) -> std::string {
             const TComponent* ref = published_fields::Value<Get>(p);
             return ref ? ref->Name() : std::string();
           }}};
}
