/*
 * Reads and writes trees of components in a tagged binary format that opens with TPF0, and keeps
 * the process-wide tables that turn class, property and method names into code. On reading, a
 * component's properties come first and its children after them, each as a list with an end mark;
 * values go to setters found in the tables or to what the object declares in DefineProperties.
 * References to other components wait until the whole tree is there, and only then is Loaded
 * called. The writer lays out the same structure and marks components that an ancestor already
 * has, so that the reader looks them up instead of creating them.
 */
#include "FormStreams.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include "Forms.h"
#include "ResourceStreams.h"

namespace {
std::string Upper(std::string s) {
  // toupper is undefined for negative values, so a char above 0x7F has to pass through uint8_t
  // first.
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}
std::vector<TPropertyTable>& Tables() {
  // Built on the first call, so a registration made from another file's static initialiser finds
  // the standard tables already in place, whatever the order of initialisation.
  static std::vector<TPropertyTable> tables = [] {
    std::vector<TPropertyTable> all = StandardPropertyTables();
    for (TPropertyTable& t : PageMenuAndLinkPropertyTables()) all.push_back(std::move(t));
    return all;
  }();
  return tables;
}
std::vector<TMethodTable>& MethodTables() {
  static std::vector<TMethodTable> tables;
  return tables;
}
std::map<std::string, TComponentFactory>& Factories() {
  static std::map<std::string, TComponentFactory> factories = [] {
    std::map<std::string, TComponentFactory> standard;
    // Keys are stored in upper case; RegisterComponentClass and CreateComponentOfClass convert
    // names the same way, which makes class lookup ignore case.
    for (auto& [name, factory] : StandardComponentClasses()) standard[Upper(name)] = factory;
    for (auto& [name, factory] : PageAndMenuComponentClasses()) standard[Upper(name)] = factory;
    return standard;
  }();
  return factories;
}
TComponentReadHook& ComponentReadHook() {
  static TComponentReadHook hook;
  return hook;
}
TReadStringHook& StringHook() {
  static TReadStringHook hook;
  return hook;
}
[[noreturn]] void InvalidValue() { throw EReadError("Invalid property value"); }

// Encodes one code point as one to four bytes. For example 0x20AC falls in the three-byte range
// and gives E2 82 AC: the top 4 bits, then 6 and 6.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}
// Builds the value from bytes stored lowest first, then copies its bit pattern into T, so the same
// code serves integers and floating-point types. The copy takes the first bytes of v in memory,
// which are its low-order ones on a little-endian machine.
template <class T>
T Little(const uint8_t* b) {
  uint64_t v = 0;
  for (size_t i = sizeof(T); i-- > 0;) v = (v << 8) | b[i];
  T out;
  std::memcpy(&out, &v, sizeof(T));
  return out;
}
}  // namespace

// A new table goes to the end. That matters: FindPublishedProperty takes the first match, so a
// later table can add a property but not replace one, while FindGetter takes the last, so a later
// getter does replace an earlier one.
void RegisterPropertyTable(TPropertyTable table) { Tables().push_back(std::move(table)); }

// A table counts only if its test accepts the instance, so one instance can draw on several
// tables, such as those of its base classes. Returns null when none has the name.
const TPublishedProperty* FindPublishedProperty(TPersistent* instance, const std::string& name) {
  for (const TPropertyTable& table : Tables()) {
    if (!table.is(instance)) continue;
    for (const TPublishedProperty& p : table.properties)
      if (SameText(p.name, name)) return &p;
  }
  return nullptr;
}

// Visits each object-valued property once, by name without regard to case. The first table to
// offer the name decides.
void ForEachPublishedObject(TPersistent* instance,
                            const std::function<void(const std::string& name, TPersistent* object)>& visit) {
  std::vector<std::string> seen;
  for (const TPropertyTable& table : Tables()) {
    if (!table.is(instance)) continue;
    for (const TPublishedProperty& p : table.properties) {
      if (!p.object ||
          std::find_if(seen.begin(), seen.end(), [&](auto& n) { return SameText(n, p.name); }) != seen.end())
        continue;
      // Recorded before the object is fetched: a null object is not visited, and a later table
      // with the same name is not tried in its place.
      seen.push_back(p.name);
      if (TPersistent* object = p.object(instance)) visit(p.name, object);
    }
  }
}

namespace {
// The getter of a plain name that answers for the instance: the last table's.
const TPublishedGetter* FindGetter(TPersistent* instance, const std::string& name) {
  const TPublishedGetter* found = nullptr;
  for (const TPropertyTable& table : Tables()) {
    if (!table.is(instance)) continue;
    for (const TPublishedGetter& g : table.getters)
      if (SameText(g.name, name)) found = &g;
  }
  return found;
}
// The getter of a dotted path, with the object it reads.
const TPublishedGetter* FindGetterOnPath(TPersistent*& instance, const std::string& name) {
  // Each step replaces instance with the object held by the part before the dot, so for "A.B" the
  // caller ends up with the getter of B and the object A refers to. Since instance is a reference,
  // it may be changed, even to null, when the result is null.
  size_t dot = name.find('.');
  if (dot == std::string::npos) return FindGetter(instance, name);
  const TPublishedProperty* p = FindPublishedProperty(instance, name.substr(0, dot));
  if (!p || !p->object || !(instance = p->object(instance))) return nullptr;
  return FindGetterOnPath(instance, name.substr(dot + 1));
}
}  // namespace

// Leaves text as it was when there is no getter for the name.
bool PublishedPropertyText(TPersistent* instance, const std::string& name, std::string& text) {
  const TPublishedGetter* found = FindGetterOnPath(instance, name);
  if (found) text = found->text(instance);
  return found != nullptr;
}

void ForEachPublishedDefault(TPersistent* instance, const std::function<void(const TPublishedGetter& getter)>& visit) {
  std::vector<std::string> seen;
  for (const TPropertyTable& table : Tables()) {
    if (!table.is(instance)) continue;
    for (const TPublishedGetter& g : table.getters) {
      if (std::find_if(seen.begin(), seen.end(), [&](auto& n) { return SameText(n, g.name); }) != seen.end()) continue;
      seen.push_back(g.name);
      // The walk only supplies the names; the getter passed on is the last one registered for the
      // name. If that one has no default, the name is not visited, even when an earlier table gave
      // a default.
      const TPublishedGetter* used = FindGetter(instance, g.name);
      if (used->defaultText) visit(*used);
    }
  }
}

// Decides whether a property is worth saving. The rules apply in order: srNever refuses,
// storedWhen can refuse even an srAlways property, and what remains is stored unless its text
// equals the default. A property without a default counts as stored, an unknown name as not
// stored.
bool PublishedPropertyStored(TPersistent* instance, const std::string& name) {
  const TPublishedGetter* g = FindGetterOnPath(instance, name);
  if (!g || g->stored == TStoredRule::srNever) return false;
  if (g->storedWhen && !g->storedWhen(instance)) return false;
  return g->stored == TStoredRule::srAlways || !g->defaultText || g->text(instance) != g->defaultText;
}

void RegisterMethodTable(TMethodTable table) { MethodTables().push_back(std::move(table)); }

// Returns what bind makes for this root from the first matching method, or an empty any for a null
// root or an unknown name. Callers have to test for empty before casting.
std::any FindMethod(TComponent* root, const std::string& name) {
  if (!root) return {};
  for (const TMethodTable& table : MethodTables()) {
    if (!table.is(root)) continue;
    for (const TPublishedMethod& m : table.methods)
      if (SameText(m.name, name)) return m.bind(root);
  }
  return {};
}

// Registering a class name again replaces its factory, the standard ones included.
void RegisterComponentClass(const std::string& className, TComponentFactory factory) {
  Factories()[Upper(className)] = std::move(factory);
}

TComponent* CreateComponentOfClass(const std::string& className, TComponent* owner) {
  auto it = Factories().find(Upper(className));
  if (it == Factories().end()) throw EClassNotFound("Class " + className + " not found");
  return it->second(owner);
}

// There is one hook of each kind for the whole process. Setting one replaces the one before, and
// an empty hook restores plain reading.
void SetReadStringHook(TReadStringHook hook) { StringHook() = std::move(hook); }
void SetComponentReadHook(TComponentReadHook hook) { ComponentReadHook() = std::move(hook); }

TValueType TReader::ReadValue() {
  uint8_t b;
  Need(&b, 1);
  return TValueType(b);
}

// Looks at the next tag without consuming it, by reading it and stepping back one byte. The stream
// must therefore be able to seek.
TValueType TReader::NextValue() {
  TValueType t = ReadValue();
  stream_.Seek(-1, soCurrent);
  return t;
}

void TReader::ReadListBegin() {
  if (ReadValue() != vaList) InvalidValue();
}
void TReader::ReadListEnd() {
  if (ReadValue() != vaNull) InvalidValue();
}

void TReader::ReadSignature() {
  char sig[4];
  // Read is used here so that a stream shorter than four bytes fails with the same message as a
  // wrong signature.
  if (stream_.Read(sig, 4) != 4 || std::memcmp(sig, "TPF0", 4) != 0) throw EReadError("Invalid stream format");
}

// Reads a bare string: one length byte, then up to 255 bytes, with no type tag in front. Class
// names, property names and set members are stored this way.
std::string TReader::ReadStr() {
  uint8_t n;
  Need(&n, 1);
  std::string s(n, '\0');
  Need(s.data(), n);
  return s;
}

int64_t TReader::ReadInt64() {
  uint8_t b[8];
  switch (ReadValue()) {
    // The signed types extend the sign: a stored byte FF comes back as -1, not 255.
    case vaInt8: Need(b, 1); return int8_t(b[0]);
    case vaInt16: Need(b, 2); return Little<int16_t>(b);
    case vaInt32: Need(b, 4); return Little<int32_t>(b);
    case vaInt64: Need(b, 8); return Little<int64_t>(b);
    default: InvalidValue();
  }
}

int TReader::ReadInteger() {
  int64_t v = ReadInt64();
  if (v < INT32_MIN || v > INT32_MAX) InvalidValue();
  return int(v);
}

double TReader::ReadFloat() {
  uint8_t b[10];
  // Only peeks, because ReadInt64 consumes the tag itself. Whole numbers are accepted wherever a
  // float is expected.
  switch (NextValue()) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: return double(ReadInt64());
    default: break;
  }
  switch (ReadValue()) {
    case vaExtended: {
      // 80-bit: 64-bit mantissa with its integer bit, then sign and a 15-bit exponent.
      Need(b, 10);
      uint64_t mantissa = Little<uint64_t>(b);
      unsigned top = Little<uint16_t>(b + 8), exponent = top & 0x7FFF;
      // The mantissa is taken as an integer, hence the extra 63 taken off the exponent. For 1.0
      // the mantissa is 2^63 and the exponent 16383, so the result is 2^63 * 2^-63 = 1. Converting
      // to double rounds the 64-bit mantissa to 53 bits.
      double v = exponent == 0 && mantissa == 0 ? 0.0 : std::ldexp(double(mantissa), int(exponent) - 16383 - 63);
      return top & 0x8000 ? -v : v;
    }
    case vaDouble:
    case vaDate: Need(b, 8); return Little<double>(b);
    case vaSingle: Need(b, 4); return Little<float>(b);
    // Currency is a count of ten-thousandths: 12500 reads as 1.25.
    case vaCurrency: Need(b, 8); return double(Little<int64_t>(b)) / 10000.0;
    default: InvalidValue();
  }
}

bool TReader::ReadBoolean() {
  TValueType t = ReadValue();
  if (t != vaTrue && t != vaFalse) InvalidValue();
  return t == vaTrue;
}

// Reads any of the string forms. vaString has a one-byte length, the others a four-byte one. Wide
// strings are converted to UTF-8; the bytes of the other forms are returned as they are.
std::string TReader::ReadStringUnhooked() {
  uint8_t b[4];
  TValueType t = ReadValue();
  if (t == vaString) return ReadStr();
  if (t != vaLString && t != vaUTF8String && t != vaWString) InvalidValue();
  Need(b, 4);
  int32_t n = Little<int32_t>(b);
  if (n < 0) InvalidValue();
  if (t != vaWString) {
    std::string s(size_t(n), '\0');
    Need(s.data(), n);
    return s;
  }
  // For a wide string the length counts 16-bit units, so the data takes twice as many bytes.
  std::vector<uint8_t> units(size_t(n) * 2);
  Need(units.data(), int64_t(units.size()));
  std::string out;
  for (size_t i = 0; i < size_t(n); ++i) {
    uint32_t c = Little<uint16_t>(&units[2 * i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < size_t(n)) {
      uint32_t low = Little<uint16_t>(&units[2 * i + 2]);
      if (low >= 0xDC00 && low < 0xE000) {
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A high unit without a low one after it is passed on as it stands.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string TReader::ReadString() {
  if (!StringHook()) return ReadStringUnhooked();
  // The hook receives a function that reads the plain string. The value is still in the stream at
  // this point, so a hook must consume it exactly once, or everything after it is read from the
  // wrong place.
  return StringHook()(*this, [this] { return ReadStringUnhooked(); });
}

// Some identifiers are stored as a tag alone; they come back in the fixed spelling given here.
// This lets setters treat True or nil like any other identifier.
std::string TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default: InvalidValue();
  }
}

std::vector<std::string> TReader::ReadSet() {
  if (ReadValue() != vaSet) InvalidValue();
  std::vector<std::string> members;
  // An empty string ends the set, so no member can be empty.
  for (std::string m = ReadStr(); !m.empty(); m = ReadStr()) members.push_back(m);
  return members;
}

std::vector<uint8_t> TReader::ReadBinary() {
  uint8_t b[4];
  if (ReadValue() != vaBinary) InvalidValue();
  Need(b, 4);
  int32_t n = Little<int32_t>(b);
  if (n < 0) InvalidValue();
  std::vector<uint8_t> data(static_cast<size_t>(n));
  Need(data.data(), n);
  return data;
}

// Moves past one value of any type by reading and dropping it. The tag is only peeked at, since
// the methods called here consume it themselves. Strings go through the unhooked reader, so
// skipping one does not call the string hook.
void TReader::SkipValue() {
  uint8_t b[10];
  switch (NextValue()) {
    case vaList:
      ReadValue();
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      return;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: ReadInt64(); return;
    case vaExtended:
    case vaSingle:
    case vaCurrency:
    case vaDate:
    case vaDouble: ReadFloat(); return;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: ReadStringUnhooked(); return;
    case vaIdent:
    case vaFalse:
    case vaTrue:
    case vaNil:
    case vaNull: ReadIdent(); return;
    case vaBinary: ReadBinary(); return;
    case vaSet: ReadSet(); return;
    case vaCollection:
      ReadValue();
      while (!EndOfList()) {
        // An item may have an integer in front of its property list; anything other than vaList
        // here is taken to be that number.
        if (NextValue() != vaList) ReadInt64();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      return;
    default: Need(b, 1); InvalidValue();
  }
}

// Reads the items of a collection and adds each with addItem, which the caller has checked is set.
// Nothing here removes items already present, and a nil value leaves the collection as it is.
void TReader::ReadCollection(TPersistent* instance, const TPublishedProperty& property) {
  if (NextValue() == vaNil) {
    ReadValue();
    return;
  }
  if (ReadValue() != vaCollection) InvalidValue();
  while (!EndOfList()) {
    if (NextValue() != vaList) ReadInt64();  // the item's order: items come in it anyway
    ReadListBegin();
    TPersistent* item = property.addItem(instance);
    while (!EndOfList()) {
      // propName_ names the item's property while it is read, so that fixups and error messages
      // refer to it. On an exception it is not restored, and ReadProperty then reports the inner
      // name.
      std::string saved = propName_;
      propName_ = ReadStr();
      ReadPropValue(item, propName_);
      propName_ = saved;
    }
    ReadListEnd();
  }
  ReadListEnd();
}

// Resolves a property path one part at a time: for "A.B" it finds A, takes its object and calls
// itself with "B". Published properties come first; a name without a dot that is not published is
// then offered to DefineProperties.
void TReader::ReadPropValue(TPersistent* instance, const std::string& path) {
  size_t dot = path.find('.');
  std::string head = path.substr(0, dot);
  const TPublishedProperty* p = FindPublishedProperty(instance, head);
  if (!p && dot == std::string::npos && ReadDefinedProperty(instance, head)) return;
  if (!p) throw EReadError("Property " + head + " does not exist");
  if (dot != std::string::npos) {
    if (!p->object) throw EReadError("Property " + path + " does not exist");
    ReadPropValue(p->object(instance), path.substr(dot + 1));
  } else if (p->addItem) {
    // path may be a reference to propName_, which ReadCollection changes while it runs, so path
    // must not be relied on after this call.
    ReadCollection(instance, *p);
  } else if (p->read) {
    p->read(instance, *this);
  } else {
    throw EReadError("Property " + path + " does not exist");
  }
}

// Asks the instance to declare its own properties with this reader as the filer. defining_ holds
// the wanted name; DefineProperty or DefineBinaryProperty clears it on a match, so an empty name
// afterwards means the value was read.
bool TReader::ReadDefinedProperty(TPersistent* instance, const std::string& name) {
  defining_ = name;
  instance->DefineProperties(this);
  const bool read = defining_.empty();
  defining_.clear();
  return read;
}

void TReader::DefineProperty(const std::string& name, const TReaderProc& read, const TWriterProc&, bool) {
  if (defining_.empty() || !read || !SameText(name, defining_)) return;
  // Clearing the name first reports the match to ReadDefinedProperty and makes the remaining
  // declarations of the same DefineProperties call return at once.
  defining_.clear();
  read(this);
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& read, const TStreamProc&, bool) {
  if (defining_.empty() || !read || !SameText(name, defining_)) return;
  defining_.clear();
  // The whole value is read before the callback sees it, so the main stream stands just past the
  // data however much of it the callback uses.
  const std::vector<uint8_t> data = ReadBinary();
  TMemoryStream bytes;
  bytes.WriteBuffer(data.data(), int64_t(data.size()));
  // Writing left the position at the end; without this the callback would find nothing to read.
  bytes.SetPosition(0);
  read(&bytes);
}

// Reads one name and its value. Errors are given the component and property they arose in, so
// component_ must be set, as ReadComponentInto does.
void TReader::ReadProperty(TPersistent* instance) {
  propName_ = ReadStr();
  try {
    ReadPropValue(instance, propName_);
  } catch (const EReadError& e) {
    throw EReadError("Error reading " + component_->Name() + "." + propName_ + ": " + e.what());
  } catch (const EClassNotFound&) {
    // A missing class passes through with its own type and message, instead of being turned into a
    // read error by the handler below.
    throw;
  } catch (const Exception& e) {
    throw EReadError("Error reading " + component_->Name() + "." + propName_ + ": " + e.what());
  }
  propName_.clear();
}

// Reads the body of a component: the property list, then the list of children, each with its own
// end mark. component_ and parent_ are saved on the call stack because children come back here
// through ReadChild.
void TReader::ReadComponentInto(TComponent* component) {
  TComponent* saved = component_;
  component_ = component;
  while (!EndOfList()) ReadProperty(component);
  ReadListEnd();
  TComponent* outer = parent_;
  parent_ = component;
  while (!EndOfList()) ReadChild();
  ReadListEnd();
  parent_ = outer;
  // Runs after the component's properties and children are read but before references are
  // resolved, so the hook cannot count on those being set.
  if (ComponentReadHook()) ComponentReadHook()(*this, component);
  component_ = saved;
}

TComponent* TReader::ReadChild() {
  uint8_t flags = 0;
  // A byte of F0 or more is a prefix with flags in its low four bits; anything lower is already
  // the length of the class name. A class name must therefore be shorter than 240 bytes.
  if ((NextValue() & 0xF0) == 0xF0) {
    flags = uint8_t(ReadValue() & 0x0F);
    // The child position is read only to get past it; children keep the order of the stream.
    if (flags & ffChildPos) ReadInteger();
  }
  std::string className = ReadStr(), name = ReadStr();
  // An inherited entry adjusts a component that already exists under the current owner, so it is
  // looked up by name and never created.
  TComponent* child = flags & ffInherited ? owner_->FindComponent(name) : nullptr;
  if (flags & ffInherited && !child) throw EReadError("Ancestor for '" + name + "' not found");
  if (!child) {
    child = CreateComponentOfClass(className, owner_);
    if (!name.empty()) child->SetName(name);
  }
  child->BeginLoading();
  // The parent is set before the properties are read, so setters already run on a child that has
  // its parent.
  child->SetParentComponent(parent_);
  loaded_.push_back(child);
  if (flags & ffInline) {
    // A frame read its own definition as it was made: what the entry holds
    // adjusts the frame's components, and new children belong to the frame.
    TComponent* outer = owner_;
    owner_ = child;
    ReadComponentInto(child);
    owner_ = outer;
  } else ReadComponentInto(child);
  return child;
}

namespace {
// A second instance of a class read at run time beside the first, under the
// same owner (two frames of one class in a dialog), is named Name_1, Name_2, ...
std::string UniqueRootName(TComponent* root, const std::string& name) {
  TComponent* owner = root->Owner();
  auto taken = [&](const std::string& n) {
    TComponent* other = owner ? owner->FindComponent(n) : nullptr;
    // Finding the root itself under the name is no clash.
    return other && other != root;
  };
  if (!taken(name)) return name;
  int i = 1;
  while (taken(name + "_" + std::to_string(i))) ++i;
  return name + "_" + std::to_string(i);
}
}  // namespace

// Loads a whole tree into an existing root. The order matters: mark as loading, read everything,
// resolve references, then call Loaded. If reading or resolving throws, no Loaded is called.
void TReader::ReadRootComponent(TComponent* root) {
  if ((NextValue() & 0xF0) == 0xF0 && (uint8_t(ReadValue()) & ffChildPos)) ReadInteger();
  ReadStr();  // the class: root is already of it
  std::string name = ReadStr();
  root_ = owner_ = root;
  // A name the root already has is kept; the one in the stream is used only for an unnamed root.
  if (root->Name().empty() && !name.empty()) root->SetName(UniqueRootName(root, name));
  root->BeginLoading();
  loaded_.assign(1, root);
  ReadComponentInto(root);
  // Has to wait for the full tree, since a property may name a component that comes later in the
  // stream, and has to precede Loaded so that those methods find their references set.
  ResolveFixups();
  std::vector<TComponent*> loaded;
  loaded.swap(loaded_);
  // The root comes first and every parent before its children, the order in which ReadChild added
  // them.
  for (TComponent* c : loaded) c->Loaded();
  owner_ = nullptr;
}

// Puts off a reference by name. The place is recorded now because component_ and propName_ will
// have moved on by the time an error can be reported. set returns false to refuse the component it
// is given.
void TReader::AddFixup(const std::string& name, std::function<bool(TComponent*)> set) {
  fixups_.push_back({(component_ ? component_->Name() : std::string()) + "." + propName_, name, std::move(set)});
}

void TReader::ResolveFixups() {
  std::vector<TFixup> fixups;
  // Working on a local list keeps the loop valid if a setter adds another fixup.
  fixups.swap(fixups_);
  for (const TFixup& f : fixups) {
    // The root is compared by name separately, because FindComponent searches the components that
    // root owns.
    TComponent* target = SameText(f.name, root_->Name()) ? root_ : root_->FindComponent(f.name);
    if (!target) throw EReadError("Error reading " + f.where + ": Component '" + f.name + "' not found");
    if (!f.set(target)) throw EReadError("Error reading " + f.where + ": Invalid property value");
  }
}

void TWriter::WriteValue(TValueType type) {
  uint8_t b = type;
  Put(&b, 1);
}

void TWriter::WriteSignature() { Put("TPF0", 4); }

void TWriter::WriteStr(const std::string& s) {
  // The length has to fit in one byte, so anything past 255 bytes is cut off. WriteString chooses
  // the long form before that can happen to a value.
  uint8_t n = uint8_t(std::min<size_t>(s.size(), 255));
  Put(&n, 1);
  Put(s.data(), n);
}

// Writes the tag and then the lowest bytes of bits, low byte first; bytes may be at most 8.
// Negative numbers work because only their low bytes are kept: -2 in one byte is FE.
void TWriter::PutValue(TValueType kind, uint64_t bits, int bytes) {
  uint8_t b[8];
  for (int i = 0; i < bytes; ++i) b[i] = uint8_t(bits >> (8 * i));
  WriteValue(kind);
  Put(b, bytes);
}

void TWriter::WriteInteger(int64_t v) {
  // Picks the smallest signed size that holds the value: 127 takes one byte, 128 takes two (80
  // 00).
  int bytes = v >= INT8_MIN && v <= INT8_MAX     ? 1
              : v >= INT16_MIN && v <= INT16_MAX ? 2
              : v >= INT32_MIN && v <= INT32_MAX ? 4
                                                 : 8;
  PutValue(bytes == 1 ? vaInt8 : bytes == 2 ? vaInt16 : bytes == 4 ? vaInt32 : vaInt64, uint64_t(v), bytes);
}

void TWriter::WriteFloat(long double v) {
  // Sign, then the exponent biased by 16383, then the mantissa with its
  // integer bit; zero is all zero bits.
  uint8_t b[10] = {};
  // signbit, unlike a test for v < 0, also keeps the sign of negative zero.
  uint16_t top = std::signbit(v) ? 0x8000 : 0;
  v = std::fabs(v);
  if (v != 0) {
    int exponent = 0;
    long double fraction = std::frexp(v, &exponent);  // [0.5, 1)
    uint64_t mantissa = uint64_t(std::ldexp(fraction, 64));
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(mantissa >> (8 * i));
    // frexp gives a fraction from 0.5 up to 1, while the format counts from 1 up to 2, hence the
    // minus one. For 1.0 the fraction is 0.5 and the exponent 1, so the mantissa is 2^63 and the
    // stored exponent 16383.
    top |= uint16_t(exponent - 1 + 16383);
  }
  b[8] = uint8_t(top), b[9] = uint8_t(top >> 8);
  WriteValue(vaExtended);
  Put(b, 10);
}

void TWriter::WriteSingle(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutValue(vaSingle, bits, 4);
}

void TWriter::WriteCurrency(int64_t tenThousandths) { PutValue(vaCurrency, uint64_t(tenThousandths), 8); }

void TWriter::WriteDate(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutValue(vaDate, bits, 8);
}

void TWriter::WriteWideString(const std::u16string& s) {
  WriteValue(vaWString);
  uint8_t b[4];
  // The length counts 16-bit units, not bytes, so a surrogate pair counts as two;
  // ReadStringUnhooked doubles it to get the size.
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(s.size() >> (8 * i));
  Put(b, 4);
  for (char16_t c : s) {
    uint8_t unit[2] = {uint8_t(c), uint8_t(c >> 8)};
    Put(unit, 2);
  }
}

// Writes nothing without flags, so a plain component starts straight with its class name. The F in
// the high four bits is what ReadChild recognises, which leaves the low four for flags.
void TWriter::WritePrefix(uint8_t flags, int childPos) {
  if (!flags) return;
  uint8_t b = uint8_t(0xF0 | flags);
  Put(&b, 1);
  if (flags & ffChildPos) WriteInteger(childPos);
}

void TWriter::WriteString(const std::string& s) {
  if (s.size() <= 255) {
    WriteValue(vaString);
    WriteStr(s);
    return;
  }
  WriteValue(vaLString);
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(s.size() >> (8 * i));
  Put(b, 4);
  Put(s.data(), int64_t(s.size()));
}

void TWriter::WriteIdent(const std::string& ident) {
  static const struct {
    const char* word;
    TValueType type;
  } words[] = {{"False", vaFalse}, {"True", vaTrue}, {"nil", vaNil}, {"Null", vaNull}};
  for (const auto& w : words)
    if (SameText(ident, w.word)) return WriteValue(w.type);
  WriteValue(vaIdent);
  WriteStr(ident);
}

void TWriter::WriteSet(const std::vector<std::string>& members) {
  WriteValue(vaSet);
  for (const std::string& m : members) WriteStr(m);
  // The empty string marks the end of the set, so an empty member would end it early for the
  // reader.
  WriteStr("");
}

void TWriter::WriteBinary(const std::vector<uint8_t>& data) {
  WriteValue(vaBinary);
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(data.size() >> (8 * i));
  Put(b, 4);
  Put(data.data(), int64_t(data.size()));
}

// Writes a name followed by whatever the callback writes, as ReadProperty expects. Without data or
// a callback not even the name is written, since a name on its own would put the reader out of
// step.
void TWriter::DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc& write, bool hasData) {
  if (!hasData || !write) return;
  WritePropName(name);
  write(this);
}

void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&, const TStreamProc& write,
                                   bool hasData) {
  if (!hasData || !write) return;
  TMemoryStream bytes;
  // The callback fills a buffer first because the length goes in front of the data.
  write(&bytes);
  WritePropName(name);
  WriteBinary(std::vector<uint8_t>(bytes.Memory(), bytes.Memory() + bytes.Size()));
}

// Writes what the instance offers through DefineProperties. The end mark is needed even when it
// offers nothing, because the list of children follows.
void TWriter::WriteProperties(TPersistent* instance) {
  instance->DefineProperties(this);
  WriteListEnd();
}

// Writes one component and, through GetChildren, everything below it, in the order ReadChild takes
// it apart. The root is paired with the root ancestor, any other component with the one of the
// same name in that ancestor.
void TWriter::WriteComponent(TComponent* component) {
  TPersistent* const outer = Ancestor;
  TComponent* ancestor = component == root_ ? rootAncestor_
                         : rootAncestor_    ? rootAncestor_->FindComponent(component->Name())
                                            : nullptr;
  Ancestor = ancestor;
  component->BeginWriting();
  // Only a component with a counterpart in the ancestor is marked inherited; the root never is, as
  // the reader is handed it ready made.
  WritePrefix(ancestor && component != root_ ? ffInherited : 0);
  BeginComponent(component->ClassName(), component->Name());
  WriteProperties(component);
  component->GetChildren([this](TComponent* child) { WriteComponent(child); }, root_);
  // Closes the list of children; WriteProperties has already closed that of the properties.
  WriteListEnd();
  component->EndWriting();
  // Put back so that the next sibling and the rest of the parent do not see this component's
  // ancestor.
  Ancestor = outer;
}

// Writes a complete stream. With a null ancestor no component is marked inherited. The pointers
// are cleared at the end so that the writer keeps none to components that may be freed later.
void TWriter::WriteDescendent(TComponent* root, TComponent* ancestor) {
  root_ = root;
  rootAncestor_ = ancestor;
  WriteSignature();
  WriteComponent(root);
  root_ = rootAncestor_ = nullptr;
  Ancestor = nullptr;
}

namespace {
// Asks a class for its defined properties' names without reading or writing any.
class TDefinedNames : public TFiler {
public:
  explicit TDefinedNames(TStream& stream) : TFiler(stream) {}
  // The flag is true for a binary property.
  std::vector<std::pair<std::string, bool>> names;
  void DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc&, bool) override {
    names.emplace_back(name, false);
  }
  void DefineBinaryProperty(const std::string& name, const TStreamProc&, const TStreamProc&, bool) override {
    names.emplace_back(name, true);
  }
};
}  // namespace

// Lists names in the order they are declared. Whether the instance has data for them is ignored,
// so a property appears even when it would not be written now.
std::vector<std::pair<std::string, bool>> DefinedPropertyNames(TPersistent* instance) {
  // The filer needs a stream to be constructed, but nothing is read from it or written to it.
  TMemoryStream none;
  TDefinedNames filer(none);
  instance->DefineProperties(&filer);
  return filer.names;
}

void ReadComponentFromStream(TStream& stream, TComponent* root) {
  TReader reader(stream);
  reader.ReadSignature();
  reader.ReadRootComponent(root);
}

// Loads an instance from the RCDATA resource named after its class in upper case. Having no such
// resource is not an error: the result is false and nothing is read into the instance.
bool InitInheritedComponent(TComponent* instance, HMODULE module) {
  std::string name = Upper(instance->ClassName());
  if (!FindResourceA(module, name.c_str(), RT_RCDATA)) return false;
  TResourceStream stream(module, name, RT_RCDATA);
  ReadComponentFromStream(stream, instance);
  // OnCreate comes last, when the tree is read, references are set and each Loaded has run, so the
  // handler can use all the form's components.
  if (auto* form = dynamic_cast<TCustomForm*>(instance); form && form->OnCreate) form->OnCreate(form);
  return true;
}
