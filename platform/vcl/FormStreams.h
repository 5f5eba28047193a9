#pragma once
// Streamed component definitions: the binary form format, its reader and a
// small writer, and the published properties they set by name.
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "Classes.h"
#include "WinTypes.h"

enum TValueType : uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21
};

// Prefix flags of a component entry.
enum : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

class TReader;

// One published property: reads its value from the reader into the instance;
// a property holding an object answers it instead (its own properties follow
// as "Name.Sub"), and a collection adds one item per streamed item.
struct TPublishedProperty {
  const char* name;
  void (*read)(TPersistent* instance, TReader& reader);
  TPersistent* (*object)(TPersistent* instance) = nullptr;
  TPersistent* (*addItem)(TPersistent* instance) = nullptr;
};

// A published property's value as text, as scripts read it: numbers in
// decimal, booleans True/False, identifiers and component names as written.
// A writer stores a value that differs from its default (or every value, when
// there is no default), every value, or none.
enum class TStoredRule : uint8_t { srDefault, srAlways, srNever };
struct TPublishedGetter {
  const char* name;
  std::string (*text)(TPersistent* instance);
  const char* defaultText = nullptr;  // a fresh instance's text; nullptr when none is fixed
  TStoredRule stored = TStoredRule::srDefault;
  // When set, the value is stored only while this holds (another property
  // carries it otherwise), and then by the rule.
  bool (*storedWhen)(TPersistent* instance) = nullptr;
};

// The published properties of one class; `is` tells its instances. A lookup
// searches every table whose class the instance is.
struct TPropertyTable {
  bool (*is)(TPersistent* instance);
  std::vector<TPublishedProperty> properties;
  std::vector<TPublishedGetter> getters = {};
};
void RegisterPropertyTable(TPropertyTable table);
const TPublishedProperty* FindPublishedProperty(TPersistent* instance, const std::string& name);
// Each published object property of the instance (Font, Picture ...) once,
// with its current object (never null).
void ForEachPublishedObject(TPersistent* instance,
                            const std::function<void(const std::string& name, TPersistent* object)>& visit);
// The text of a published property; "Font.Name" reads through the object
// property. The last table that has a getter answers (a subclass's, as tables
// of subclasses follow their bases'); false when none has one.
bool PublishedPropertyText(TPersistent* instance, const std::string& name, std::string& text);
// Each getter of the instance's classes that has a default, once per name (the
// entry that PublishedPropertyText would use).
void ForEachPublishedDefault(TPersistent* instance, const std::function<void(const TPublishedGetter& getter)>& visit);
// Whether a writer stores the property's current value, by its stored rule;
// false for a name without a getter.
bool PublishedPropertyStored(TPersistent* instance, const std::string& name);

// The published methods of a form class, which the event properties of its
// definition name: each binds to the root being read. A lookup searches every
// table whose class the root is, ignoring case as method names do.
struct TPublishedMethod {
  const char* name;
  std::function<std::any(TComponent* root)> bind;  // the event bound to root, as its std::function
};
struct TMethodTable {
  bool (*is)(TPersistent* instance);
  std::vector<TPublishedMethod> methods;
};
void RegisterMethodTable(TMethodTable table);
// The named method bound to root, empty when root's classes publish none.
std::any FindMethod(TComponent* root, const std::string& name);

template <class T>
bool IsInstanceOf(TPersistent* instance) {
  return dynamic_cast<T*>(instance) != nullptr;
}
// A table entry for a member function of Form; it binds to events of its own
// signature (a TNotifyEvent handler takes TObject* sender, and so on).
template <class Form, class... Args>
TPublishedMethod PublishedMethod(const char* name, void (Form::*method)(Args...)) {
  return {name, [method](TComponent* root) -> std::any {
            Form* self = dynamic_cast<Form*>(root);
            return std::function<void(Args...)>(
                [self, method](Args... args) { (self->*method)(std::forward<Args>(args)...); });
          }};
}

// Classes a form stream may name, created with the owner being read.
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
void RegisterComponentClass(const std::string& className, TComponentFactory factory);
// EClassNotFound "Class X not found" when nobody registered it.
class EClassNotFound : public Exception {
  using Exception::Exception;
};
TComponent* CreateComponentOfClass(const std::string& className, TComponent* owner);
// The library's own controls, registered before any other.
std::vector<TPropertyTable> StandardPropertyTables();
std::vector<std::pair<std::string, TComponentFactory>> StandardComponentClasses();
// The page control, its sheets and the popup menu with its items, and the
// properties that name other components (FocusControl, PopupMenu, ActiveControl).
std::vector<TPropertyTable> PageMenuAndLinkPropertyTables();
std::vector<std::pair<std::string, TComponentFactory>> PageAndMenuComponentClasses();

// Runs around each string property value read; `read` reads it unhooked.
using TReadStringHook = std::function<std::string(TReader& reader, const std::function<std::string()>& read)>;
void SetReadStringHook(TReadStringHook hook);
// Runs after each component's properties and children are read.
using TComponentReadHook = std::function<void(TReader& reader, TComponent* component)>;
void SetComponentReadHook(TComponentReadHook hook);

class TWriter;

// What reading and writing share: the stream, the root and the ancestor, and
// the properties a class defines beyond its published ones. A defined
// property is read when the stream holds a value of its name that no
// published property takes, and written when hasData says it has a value.
class TFiler {
public:
  using TReaderProc = std::function<void(TReader* reader)>;
  using TWriterProc = std::function<void(TWriter* writer)>;
  using TStreamProc = std::function<void(TStream* stream)>;
  explicit TFiler(TStream& stream) : stream_(stream) {}
  virtual ~TFiler() = default;
  // A value of any kind the procs read and write through the filer.
  virtual void DefineProperty(const std::string& name, const TReaderProc& read, const TWriterProc& write,
                              bool hasData) = 0;
  // Raw data: a binary value whose bytes the procs read from and write to a stream.
  virtual void DefineBinaryProperty(const std::string& name, const TStreamProc& read, const TStreamProc& write,
                                    bool hasData) = 0;
  TComponent* Root() const { return root_; }
  // While writing: what the component being written inherits from (the
  // ancestor form's component of the same name), nil when nothing.
  TPersistent* Ancestor = nullptr;

protected:
  TStream& stream_;
  TComponent* root_ = nullptr;
};

class TReader : public TFiler {
public:
  explicit TReader(TStream& stream) : TFiler(stream) {}

  TValueType ReadValue();
  TValueType NextValue();
  bool EndOfList() { return NextValue() == vaNull; }
  void ReadListBegin();
  void ReadListEnd();
  void ReadSignature();   // EReadError "Invalid stream format" without it
  std::string ReadStr();  // a short string: length byte and bytes
  int64_t ReadInt64();
  int ReadInteger();
  double ReadFloat();
  bool ReadBoolean();
  // String values of every kind (short, long, wide as UTF-8); through the hook.
  std::string ReadString();
  std::string ReadIdent();  // identifiers, and false/true/nil/null as words
  std::vector<std::string> ReadSet();
  std::vector<uint8_t> ReadBinary();
  void SkipValue();
  // An event property's value: nil, or the name of a published method of the
  // root, which must take the event's arguments (EReadError "Invalid
  // property value" for a name without such a method).
  template <class Event>
  Event ReadMethod() {
    if (NextValue() == vaNil) {
      ReadValue();
      return nullptr;
    }
    std::any bound = FindMethod(root_, ReadIdent());
    if (const Event* event = std::any_cast<Event>(&bound)) return *event;
    throw EReadError("Invalid property value");
  }

  // Reads the root's definition into root (which must match the stream's
  // class), its children owned by root; Loaded runs on each at the end.
  void ReadRootComponent(TComponent* root);
  // A property naming another component of the root: set runs with it when
  // the root's reading ends, before Loaded, and answers false for a component
  // of the wrong class. A name the root owns no component of is a read error.
  void AddFixup(const std::string& name, std::function<bool(TComponent*)> set);
  // The component whose definitions own what is read (the root), nil outside one.
  TComponent* Owner() const { return owner_; }
  TComponent* Parent() const { return parent_; }
  // The component whose properties are being read, and the property's name.
  TComponent* Component() const { return component_; }
  const std::string& PropName() const { return propName_; }

private:
  void ReadComponentInto(TComponent* component);
  TComponent* ReadChild();
  void ReadProperty(TPersistent* instance);
  void ReadPropValue(TPersistent* instance, const std::string& path);
  void ReadCollection(TPersistent* instance, const TPublishedProperty& property);
  std::string ReadStringUnhooked();
  void Need(void* buffer, int64_t count) { stream_.ReadBuffer(buffer, count); }
  void DefineProperty(const std::string& name, const TReaderProc& read, const TWriterProc& write,
                      bool hasData) override;
  void DefineBinaryProperty(const std::string& name, const TStreamProc& read, const TStreamProc& write,
                            bool hasData) override;
  bool ReadDefinedProperty(TPersistent* instance, const std::string& name);
  TComponent *owner_ = nullptr, *parent_ = nullptr, *component_ = nullptr;
  std::string propName_;
  std::string defining_;  // the defined property looked for; cleared once read
  std::vector<TComponent*> loaded_;
  struct TFixup {
    std::string where, name;  // "Component.Property", the named component
    std::function<bool(TComponent*)> set;
  };
  void ResolveFixups();
  std::vector<TFixup> fixups_;
};

// Writes the same format; values are written in their smallest form.
// Components are written with their defined properties (published values
// come from text definitions, which the build converts).
class TWriter : public TFiler {
public:
  explicit TWriter(TStream& stream) : TFiler(stream) {}
  // Signature and root; with an ancestor (an inherited form's), each child
  // that the ancestor has too is written as inherited, and Ancestor is that
  // child while its properties are written.
  void WriteDescendent(TComponent* root, TComponent* ancestor);
  void WriteRootComponent(TComponent* root) { WriteDescendent(root, nullptr); }
  // A component entry: prefix, class, name, defined properties, children.
  void WriteComponent(TComponent* component);
  // The defined properties of instance, then the end of the list.
  void WriteProperties(TPersistent* instance);
  void DefineProperty(const std::string& name, const TReaderProc& read, const TWriterProc& write,
                      bool hasData) override;
  void DefineBinaryProperty(const std::string& name, const TStreamProc& read, const TStreamProc& write,
                            bool hasData) override;
  void WriteSignature();
  void WriteStr(const std::string& s);
  void WriteValue(TValueType type);
  void WriteInteger(int64_t value);
  void WriteFloat(long double value);  // extended: 64-bit mantissa, 15-bit exponent
  void WriteSingle(float value);
  void WriteCurrency(int64_t tenThousandths);
  void WriteDate(double value);
  void WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }
  void WriteString(const std::string& s);
  void WriteWideString(const std::u16string& s);
  void WriteIdent(const std::string& ident);
  void WriteSet(const std::vector<std::string>& members);
  void WriteBinary(const std::vector<uint8_t>& data);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  void WritePropName(const std::string& name) { WriteStr(name); }
  // A collection: items, each a list of properties, then WriteListEnd.
  void WriteCollectionBegin() { WriteValue(vaCollection); }
  // A component entry's prefix (ffInherited, ffChildPos, ffInline), written
  // before its class when any flag is set; childPos goes with ffChildPos.
  void WritePrefix(uint8_t flags, int childPos = 0);
  // A component entry: class and name, then its properties and children,
  // each ended by WriteListEnd.
  void BeginComponent(const std::string& className, const std::string& name) {
    WriteStr(className);
    WriteStr(name);
  }

private:
  void Put(const void* data, int64_t count) { stream_.WriteBuffer(data, count); }
  // A value of the kind, its low bytes little-endian.
  void PutValue(TValueType kind, uint64_t bits, int bytes);
  TComponent* rootAncestor_ = nullptr;
};

// Reads a module's form resource named after instance's class (upper case,
// RCDATA) into it, then runs a form's OnCreate (its construction ends with
// its definition); false when the module has none.
bool InitInheritedComponent(TComponent* instance, HMODULE module);
// Reads a whole definition (signature first) from a stream into root.
void ReadComponentFromStream(TStream& stream, TComponent* root);
// The names of the properties instance defines (whether or not they have
// data), each with whether it is raw binary data.
std::vector<std::pair<std::string, bool>> DefinedPropertyNames(TPersistent* instance);
