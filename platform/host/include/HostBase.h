#pragma once
// Counted-reference interfaces between the host and its plug-ins: GUIDs,
// QueryInterface, a holder, and a base that implements the counting.
#include <atomic>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = int32_t(0x80004001u);
constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002u);
constexpr HRESULT E_POINTER = int32_t(0x80004003u);
constexpr HRESULT E_FAIL = int32_t(0x80004005u);
constexpr HRESULT E_UNEXPECTED = int32_t(0x8000FFFFu);
inline bool Succeeded(HRESULT r) { return r >= 0; }

using WideString = std::u16string;

struct TGUID {
  uint32_t d1;
  uint16_t d2, d3;
  uint8_t d4[8];
  friend bool operator==(const TGUID&, const TGUID&) = default;
};

namespace host_detail {
constexpr uint32_t Hex(const char* s, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    char c = s[i];
    v = v * 16 + uint32_t(c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10);
  }
  return v;
}
}  // namespace host_detail

// "{4C11EF71-6297-4E2B-90D1-7F5F1A9E2ADE}" -> TGUID, at compile time.
constexpr TGUID MakeGUID(const char* s) {
  using host_detail::Hex;
  TGUID g{Hex(s + 1, 8), uint16_t(Hex(s + 10, 4)), uint16_t(Hex(s + 15, 4)), {}};
  g.d4[0] = uint8_t(Hex(s + 20, 2));
  g.d4[1] = uint8_t(Hex(s + 22, 2));
  for (int i = 0; i < 6; ++i) g.d4[2 + i] = uint8_t(Hex(s + 25 + 2 * i, 2));
  return g;
}

class IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(const TGUID& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  ~IInterface() = default;
};

// Holds one counted reference; releases it when it goes.
template <class T>
class TIntf {
public:
  TIntf() = default;
  TIntf(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }  // takes a new reference
  TIntf(const TIntf& o) : TIntf(o.p_) {}
  TIntf(TIntf&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  TIntf& operator=(TIntf o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~TIntf() {
    if (p_) p_->Release();
  }
  // Adopts a reference the caller already owns (an out value of a call).
  static TIntf Adopt(T* p) {
    TIntf r;
    r.p_ = p;
    return r;
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Empties the holder and answers the slot for an out argument.
  T** Put() {
    Reset();
    return &p_;
  }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // Hands the reference to the caller (for out arguments).
  T* Detach() { return std::exchange(p_, nullptr); }
  template <class U>
  TIntf<U> As() const {
    TIntf<U> r;
    if (p_) p_->QueryInterface(U::IID, reinterpret_cast<void**>(r.Put()));
    return r;
  }

private:
  T* p_ = nullptr;
};

// Writes a new reference into an out argument.
template <class T>
HRESULT ReturnIntf(T* value, T** out) {
  if (!out) return E_POINTER;
  *out = value;
  if (value) value->AddRef();
  return S_OK;
}

// Implements the counting and QueryInterface for the listed interfaces. With
// Counted false the counts do nothing and the owner frees the object.
template <bool Counted, class... Is>
class TInterfacedImpl : public Is... {
public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IInterface::IID) *out = static_cast<IInterface*>(static_cast<First*>(this));
    else ((iid == Is::IID && !*out ? void(*out = static_cast<Is*>(this)) : void()), ...);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return Counted ? ++refs_ : 1; }
  uint32_t Release() override {
    if (!Counted) return 1;
    uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  virtual ~TInterfacedImpl() = default;

private:
  using First = std::tuple_element_t<0, std::tuple<Is...>>;
  std::atomic<uint32_t> refs_{0};
};

template <class... Is>
using TInterfacedObject = TInterfacedImpl<true, Is...>;
template <class... Is>
using TInterfacedObjectNoRef = TInterfacedImpl<false, Is...>;
