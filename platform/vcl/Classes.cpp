/*
 * Implements object naming, component ownership, string lists and streams. Components form an
 * ownership tree through components_ and owner_, with a second, two-way web of links in notifies_;
 * a dying component first tells its linked peers, then frees what it owns, then leaves its owner.
 * TStrings builds its operations on a few storage calls of its subclass and funnels change reports
 * through Changed, which BeginUpdate and EndUpdate hold back and merge. TStringList supplies
 * vector storage and a binary search that relies on the lines being in CompareStrings order.
 * Streams offer raw Read, Write and Seek, and TStream adds the strict versions that throw when the
 * count falls short.
 */
#include "Classes.h"
#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <typeinfo>
#include "FormStreams.h"
#include "WinFileText.h"
#include "WinFileWriter.h"

std::string TObject::ClassName() const {
  int status = 0;
  // The demangled name is allocated with malloc, hence the free below, which accepts null too. If
  // demangling fails, the raw type name is used.
  char* name = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : typeid(*this).name();
  std::free(name);
  // Only the part after the last scope is kept, so a class TFoo in namespace ns answers "TFoo".
  size_t scope = out.rfind("::");
  return scope == std::string::npos ? out : out.substr(scope + 2);
}

void TPersistent::Assign(TPersistent* source) {
  // The source gets the first say through its AssignTo. Without a source, this object is passed to
  // its own AssignTo, which reads dest == this as "nil" and raises "Cannot assign a nil to a ...".
  if (source) source->AssignTo(this);
  else AssignTo(this);
}
void TPersistent::DefineProperties(TFiler*) {}

void TPersistent::AssignTo(TPersistent* dest) {
  std::string from = dest == this ? std::string("nil") : ClassName();
  throw EConvertError("Cannot assign a " + from + " to a " + dest->ClassName());
}

namespace {
bool IsValidIdent(const std::string& s) {
  // The cast to uint8_t matters: the ctype functions are undefined for negative char values.
  if (s.empty() || !(std::isalpha(uint8_t(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(uint8_t(c)) || c == '_'; });
}
template <class T>
void EraseFrom(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

namespace {
TInsertComponentHook& InsertComponentHook() {
  // A local static is built on first use, so the hook can be set or asked for even during static
  // initialisation. There is one slot: setting a hook replaces the one before.
  static TInsertComponentHook h;
  return h;
}
}  // namespace
void SetInsertComponentHook(TInsertComponentHook hook) { InsertComponentHook() = std::move(hook); }

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}
TComponent::~TComponent() {
  Destroying();
  while (!notifies_.empty()) {
    TComponent* c = notifies_.back();
    // Popped before the call, because the base Notification answers through
    // RemoveFreeNotification, which calls back into this object and must find the link already
    // gone.
    notifies_.pop_back();
    c->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}
int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& v = owner_->components_;
  return int(std::find(v.begin(), v.end(), this) - v.begin());
}
TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}
void TComponent::SetName(const std::string& name) {
  // An empty name is allowed and skips the clash check, as FindComponent answers null for it;
  // several unnamed components can share an owner. Changing only the case, "edit1" to "Edit1",
  // passes because the component found is this one.
  if (name == name_) return;
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError("'" + name + "' is not a valid component name");
  if (owner_) {
    TComponent* other = owner_->FindComponent(name);
    if (other && other != this) throw EComponentError("A component named " + name + " already exists");
  }
  name_ = name;
}
void TComponent::InsertComponent(TComponent* c) {
  if (c->owner_) c->owner_->RemoveComponent(c);
  // The clash has to be looked for before c joins the list; afterwards the search would find c
  // itself. A component inserted by its constructor has no name yet and passes.
  if (!c->name_.empty() && FindComponent(c->name_))
    throw EComponentError("A component named " + c->name_ + " already exists");
  components_.push_back(c);
  c->owner_ = this;
  if (state_ & csDesigning) c->SetDesigning(true);
  Notification(c, opInsert);
  if (InsertComponentHook()) InsertComponentHook()(this, c);
}
void TComponent::RemoveComponent(TComponent* c) {
  // The news goes out while c is still listed and still has its owner, so handlers can look at
  // both.
  Notification(c, opRemove);
  EraseFrom(components_, c);
  c->owner_ = nullptr;
}
void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    // Unlinking before the delete leaves c without an owner, so its destructor does not call
    // RemoveComponent a second time. The loop looks at the list afresh on each turn, since a
    // destructor may take other components out of it.
    RemoveComponent(c);
    delete c;
  }
}
void TComponent::Destroying() {
  // The flag also ends the recursion: a branch already marked is not walked again.
  if (state_ & csDestroying) return;
  state_ |= csDestroying;
  for (TComponent* c : components_) c->Destroying();
}
void TComponent::FreeNotification(TComponent* c) {
  state_ |= csFreeNotification;
  if (!c || (owner_ && c->owner_ == owner_)) return;  // the owner tells those already
  if (std::find(notifies_.begin(), notifies_.end(), c) != notifies_.end()) return;
  notifies_.push_back(c);
  // The link is made on both sides, so whichever ends first can tell the other. The peer calls
  // back here once, finds itself listed, and the exchange stops.
  c->FreeNotification(this);
}
void TComponent::RemoveFreeNotification(TComponent* c) {
  auto it = std::find(notifies_.begin(), notifies_.end(), c);
  if (it == notifies_.end()) return;
  // Erased before the peer is called, so that its call back finds nothing and returns.
  notifies_.erase(it);
  c->RemoveFreeNotification(this);
}
void TComponent::SetDesigning(bool designing) {
  if (designing) state_ |= csDesigning;
  else state_ &= ~csDesigning;
  for (TComponent* c : components_) c->SetDesigning(designing);
}
void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  if (root != this) return;
  for (TComponent* c : components_) proc(c);
}

namespace {
// Left and Top of the design position: the low and high word of DesignInfo.
void DefineDesignWord(TFiler* filer, TComponent* c, const char* name, int shift) {
  // The cast to int16_t brings back the sign: a stored word of 0xFFF8 is written as -8. With
  // DesignInfo 0x00200010, shift 0 gives Left 16 and shift 16 gives Top 32.
  auto word = [shift](const TComponent* x) { return int16_t(uint32_t(x->DesignInfo) >> shift); };
  const auto* ancestor = dynamic_cast<const TComponent*>(filer->Ancestor);
  filer->DefineProperty(
      name,
      [c, shift](TReader* r) {
        // The mask keeps the other word: shift 0 preserves the high half, shift 16 the low half.
        // Left and Top can therefore be read in either order.
        const uint32_t keep = uint32_t(c->DesignInfo) & (0xFFFF0000u >> shift);
        c->DesignInfo = int32_t(keep | (uint32_t(uint16_t(r->ReadInteger())) << shift));
      },
      [c, word](TWriter* w) { w->WriteInteger(word(c)); }, ancestor ? word(ancestor) != word(c) : word(c) != 0);
}
}  // namespace

void TComponent::DefineProperties(TFiler* filer) {
  DefineDesignWord(filer, this, "Left", 0);
  DefineDesignWord(filer, this, "Top", 16);
}

void TComponent::Notification(TComponent* c, TOperation operation) {
  // Drops the link to a component that is going, then passes the news down to the owned
  // components, leaving out c itself. An override that does not call this version cuts off both.
  if (operation == opRemove && c) RemoveFreeNotification(c);
  for (TComponent* owned : components_)
    if (owned != c) owned->Notification(c, operation);
}

int TStrings::AddObject(const std::string& s, TObject* object) {
  const int i = Count();
  InsertItem(i, s, object);
  return i;
}
void TStrings::InsertItem(int i, const std::string& s, TObject* object) {
  BeginUpdate();
  Insert(i, s);
  PutObject(i, object);
  EndUpdate();
}
void TStrings::Put(int i, const std::string& s) {
  // Fetched first, because Delete discards the object along with the line.
  TObject* object = GetObject(i);
  BeginUpdate();
  Delete(i);
  InsertItem(i, s, object);
  EndUpdate();
}
void TStrings::Exchange(int a, int b) {
  // Both lines and objects are copied before anything is written, since the first Put overwrites
  // what the second one needs.
  const std::string textA = Get(a), textB = Get(b);
  TObject *objectA = GetObject(a), *objectB = GetObject(b);
  BeginUpdate();
  Put(a, textB), PutObject(a, objectB);
  Put(b, textA), PutObject(b, objectA);
  EndUpdate();
}
void TStrings::Move(int from, int to) {
  if (from == to) return;
  const std::string text = Get(from);
  TObject* object = GetObject(from);
  BeginUpdate();
  Delete(from);
  // The target index counts after the deletion: moving 0 to 2 in A, B, C leaves B, C and inserts
  // at 2, giving B, C, A.
  InsertItem(to, text, object);
  EndUpdate();
}
int TStrings::CompareStrings(const std::string& a, const std::string& b) const { return CompareText(a, b); }
int TStrings::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}
int TStrings::IndexOfObject(TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}
std::string TStrings::Text() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) out += Get(i) + "\n";
  return out;
}
void TStrings::BeginUpdate() {
  // Brackets nest; only the outermost one reaches SetUpdateState, here and in EndUpdate.
  if (updateCount_++ == 0) SetUpdateState(true);
}
void TStrings::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ > 0) return;
  SetUpdateState(false);
  if (changedInUpdate_) {
    // Cleared before Changed runs, so an OnChange handler that edits the list in a new bracket
    // starts with a clean flag.
    changedInUpdate_ = false;
    Changed();
  }
}
void TStrings::Changed() {
  if (updateCount_ > 0) {
    changedInUpdate_ = true;
    return;
  }
  if (OnChange) OnChange(this);
}
void TStrings::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TStrings*>(source);
  // A source that is not a string list is left to the base class, which asks the source to do the
  // copying or raises EConvertError.
  if (!other) return TPersistent::Assign(source);
  // Clearing first would empty the source when a list is assigned to itself.
  if (other == this) return;
  BeginUpdate();
  Clear();
  for (int i = 0; i < other->Count(); ++i) AddObject(other->Strings(i), other->Objects(i));
  EndUpdate();
}

std::string TStrings::Names(int i) const {
  const std::string s = Get(i);
  // Only the first '=' separates: "a=b=c" has the name "a" and the value "b=c".
  size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}
std::string TStrings::ValueFromIndex(int i) const {
  const std::string s = Get(i);
  size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}
int TStrings::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareText(Names(i), name) == 0 && Get(i).find('=') != std::string::npos) return i;
  return -1;
}
std::string TStrings::Values(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}
void TStrings::SetValue(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  if (i < 0) {
    if (!value.empty()) Add(name + "=" + value);
  } else if (value.empty()) Delete(i);
  else Put(i, name + "=" + value);
}
void TStrings::SetText(const std::string& text) {
  BeginUpdate();
  Clear();
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      Add(line);
      line.clear();
      // CR LF counts as one line end. "a\r\nb\n\nc" gives a, b, an empty line and c.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else line += c;
  }
  // A last line without a line end still counts, while a final line end adds no empty line; what
  // Text writes therefore comes back with the same number of lines.
  if (!line.empty()) Add(line);
  EndUpdate();
}
bool TStrings::LoadFromFile(const std::string& path) {
  // Not through a file stream copied into a string stream: settings files
  // are read a dozen times a run (ReadFileText says what that saves).
  std::string text;
  // On failure the list keeps its old lines, because SetText has not run yet.
  if (!ReadFileText(path, text)) return false;
  SetText(text);
  return true;
}
bool TStrings::SaveToFile(const std::string& path) const { return WriteReplacingFile(path, Text()); }

int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
  if (CaseSensitive) return a < b ? -1 : a == b ? 0 : 1;
  return CompareText(a, b);
}
void TStringList::Put(int i, const std::string& s) {
  items_.at(size_t(i)).text = s;
  Changed();
}
void TStringList::PutObject(int i, TObject* object) {
  items_.at(size_t(i)).object = object;
  Changed();
}
int TStringList::AddObject(const std::string& s, TObject* object) {
  // An unsorted list appends and ignores Duplicates. In a sorted one Find replaces this index;
  // dupIgnore then answers the existing line's index and does not store the new object.
  int at = Count();
  if (Sorted && Find(s, at)) {
    if (Duplicates == TDuplicates::dupIgnore) return at;
    if (Duplicates == TDuplicates::dupError) throw EStringListError("String list does not allow duplicates");
  }
  InsertItem(at, s, object);
  return at;
}
void TStringList::InsertItem(int i, const std::string& s, TObject* object) {
  // Clamping turns index -1 into 0 and anything past the end into an append.
  items_.insert(items_.begin() + std::clamp(i, 0, Count()), {s, object});
  Changed();
}
void TStringList::Insert(int i, const std::string& s) { InsertItem(i, s, nullptr); }
void TStringList::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  items_.erase(items_.begin() + i);
  Changed();
}
void TStringList::Clear() {
  // Clearing an empty list reports no change.
  if (items_.empty()) return;
  items_.clear();
  Changed();
}
void TStringList::Exchange(int a, int b) {
  std::swap(items_.at(size_t(a)), items_.at(size_t(b)));
  Changed();
}
int TStringList::IndexOf(const std::string& s) const {
  if (Sorted) {
    int i;
    return Find(s, i) ? i : -1;
  }
  return TStrings::IndexOf(s);
}
// Sorted is a plain flag that sorts nothing when set, so existing lines need Sort before this
// search can be relied on.
bool TStringList::Find(const std::string& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(items_[size_t(mid)].text, s);
    if (c < 0) lo = mid + 1;
    else {
      // Going on to the left after a match finds the first of several equals. Looking for "b" in
      // a, b, b, c: mid 1 matches and hi becomes 0, mid 0 is smaller and lo becomes 1, the answer.
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}
void TStringList::Sort() {
  // Stable, so lines that compare equal, such as those differing only in case, keep their order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
  Changed();
}

int64_t TStream::Size() {
  // Measured by seeking to the end, so the position is noted first and restored after.
  int64_t pos = Seek(0, soCurrent);
  int64_t end = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return end;
}
void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EStreamError("Stream read error");
}
void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EStreamError("Stream write error");
}
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // Count 0 rewinds the source and copies it whole; any other count starts at the source's current
  // position.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // No bigger than the copy, and not zeroed first: a resource of a few KiB
  // costs no sixteen pages.
  const int64_t size = std::clamp<int64_t>(count, 1, 65536);
  const auto buf = std::make_unique_for_overwrite<uint8_t[]>(size_t(size));
  int64_t left = count;
  while (left > 0) {
    int64_t n = std::min<int64_t>(left, size);
    source.ReadBuffer(buf.get(), n);
    WriteBuffer(buf.get(), n);
    left -= n;
  }
  return count;
}

TFileStream::TFileStream(const std::string& path, unsigned mode) {
  // Compared whole and first: the low two bits of fmCreate are 0, so the mask below would take it
  // for reading.
  if (mode == fmCreate) {
    created_ = std::make_unique<TReplacingFile>(path);
    if (!created_->Stream()) throw EStreamError("Cannot create file \"" + path + "\". " + created_->Error());
    fd_ = fileno(created_->Stream());  // written raw: the stream's buffer stays empty
    return;
  }
  int flags = (mode & 3) == fmOpenWrite       ? O_WRONLY | O_NOFOLLOW
              : (mode & 3) == fmOpenReadWrite ? O_RDWR | O_NOFOLLOW
                                              : O_RDONLY;
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd_ < 0) throw EStreamError("Cannot open file \"" + path + "\". " + std::strerror(errno));
}
TFileStream::~TFileStream() {
  // With created_ set, fd_ is borrowed from its stream, so it is not closed here.
  if (created_) created_->Commit();
  else if (fd_ >= 0) ::close(fd_);
}
int64_t TFileStream::Read(void* b, int64_t n) {
  ssize_t r = ::read(fd_, b, size_t(n));
  // An error reads as 0 bytes, like the end of the file; ReadBuffer turns either into
  // EStreamError.
  return r < 0 ? 0 : r;
}
int64_t TFileStream::Write(const void* b, int64_t n) {
  ssize_t r = ::write(fd_, b, size_t(n));
  return r < 0 ? 0 : r;
}
int64_t TFileStream::Seek(int64_t off, TSeekOrigin o) {
  return ::lseek(fd_, off, o == soBeginning ? SEEK_SET : o == soCurrent ? SEEK_CUR : SEEK_END);
}

int64_t TMemoryStream::Read(void* b, int64_t n) {
  // Seek can leave the position past the end, where nothing is available.
  int64_t avail = std::max<int64_t>(0, int64_t(data_.size()) - pos_);
  n = std::min(n, avail);
  if (n > 0) std::memcpy(b, data_.data() + pos_, size_t(n));
  pos_ += n;
  return n;
}
int64_t TMemoryStream::Write(const void* b, int64_t n) {
  if (n <= 0) return 0;
  // Writing past the end grows the data and fills the gap with zeros: 4 bytes held, position 10
  // and 2 bytes written make 12, with bytes 4 to 9 zero.
  if (pos_ + n > int64_t(data_.size())) data_.resize(size_t(pos_ + n));
  std::memcpy(data_.data() + pos_, b, size_t(n));
  pos_ += n;
  return n;
}
int64_t TMemoryStream::Seek(int64_t off, TSeekOrigin o) {
  int64_t base = o == soBeginning ? 0 : o == soCurrent ? pos_ : int64_t(data_.size());
  pos_ = std::max<int64_t>(0, base + off);
  return pos_;
}
bool TMemoryStream::LoadFromFile(const std::string& path) {
  std::ifstream is(path, std::ios::binary);
  if (!is) return false;
  data_.assign(std::istreambuf_iterator<char>(is), {});
  pos_ = 0;
  return true;
}
bool TMemoryStream::SaveToFile(const std::string& path) const {
  return WriteReplacingFile(path, std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size()));
}
