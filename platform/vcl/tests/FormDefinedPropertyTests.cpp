// Properties a class defines itself in form streams: raw binary data and
// values of its own, written when they have data (against the writer's
// ancestor) and read back by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ExtCtrls.h"
#include "FormStreams.h"
#include "Forms.h"

namespace form_defined_property_tests {
namespace {
using Bytes = std::vector<uint8_t>;

// Samples as raw data, Level as an integer of its own; each written only
// where it differs from the ancestor's, as an inherited form's writer needs.
class TRawDataProbe : public TComponent {
public:
  using TComponent::TComponent;
  Bytes samples;
  int level = 0;
  TPersistent* seenAncestor = nullptr;

  void DefineProperties(TFiler* filer) override {
    TComponent::DefineProperties(filer);
    seenAncestor = filer->Ancestor;
    const auto* ancestor = dynamic_cast<TRawDataProbe*>(filer->Ancestor);
    filer->DefineBinaryProperty(
        "Samples",
        [this](TStream* s) {
          samples.resize(size_t(s->Size()));
          s->ReadBuffer(samples.data(), int64_t(samples.size()));
        },
        [this](TStream* s) { s->WriteBuffer(samples.data(), int64_t(samples.size())); },
        ancestor ? ancestor->samples != samples : !samples.empty());
    filer->DefineProperty(
        "Level", [this](TReader* r) { level = r->ReadInteger(); }, [this](TWriter* w) { w->WriteInteger(level); },
        ancestor ? ancestor->level != level : level != 0);
  }
};
const bool kRegistered = [] {
  RegisterComponentClass("TRawDataProbe", [](TComponent* owner) -> TComponent* { return new TRawDataProbe(owner); });
  return true;
}();

Bytes Written(TComponent* root, TComponent* ancestor = nullptr) {
  TMemoryStream stream;
  TWriter(stream).WriteDescendent(root, ancestor);
  return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

bool Contains(const Bytes& all, const std::string& text) {
  const Bytes wanted(text.begin(), text.end());
  return std::search(all.begin(), all.end(), wanted.begin(), wanted.end()) != all.end();
}

TRawDataProbe* ReadBack(const Bytes& bytes, TComponent* into) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  stream.SetPosition(0);
  ReadComponentFromStream(stream, into);
  return dynamic_cast<TRawDataProbe*>(into->FindComponent("Probe"));
}
}  // namespace

TEST(FormDefinedProperties, RawDataAndOwnValuesRoundTrip) {
  ASSERT_TRUE(kRegistered);
  TForm form(nullptr);
  form.SetName("Holder");
  auto* probe = new TRawDataProbe(&form);
  probe->SetName("Probe");
  probe->samples = {0, 1, 0xFE, 0xFF, 0x0A};
  probe->level = -300;
  probe->DesignInfo = 12 << 16 | 8;
  const Bytes bytes = Written(&form);
  // Samples as a binary value: kind, 32-bit length, the bytes.
  const Bytes samples{7, 'S', 'a', 'm', 'p', 'l', 'e', 's', vaBinary, 5, 0, 0, 0, 0, 1, 0xFE, 0xFF, 0x0A};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), samples.begin(), samples.end()), bytes.end());

  TForm other(nullptr);
  TRawDataProbe* read = ReadBack(bytes, &other);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->samples, probe->samples);
  EXPECT_EQ(read->level, -300);
  EXPECT_EQ(read->DesignInfo, 12 << 16 | 8) << "Left and Top of a non-visual component";

  // Nothing to write: neither property appears.
  probe->samples.clear(), probe->level = 0;
  const Bytes empty = Written(&form);
  EXPECT_FALSE(Contains(empty, "Samples") || Contains(empty, "Level"));
}

TEST(FormDefinedProperties, TheWriterOffersTheAncestorsComponent) {
  TForm ancestor(nullptr), form(nullptr);
  ancestor.SetName("Holder"), form.SetName("Holder");
  auto* inherited = new TRawDataProbe(&ancestor);
  auto* probe = new TRawDataProbe(&form);
  inherited->SetName("Probe"), probe->SetName("Probe");
  inherited->samples = probe->samples = {7, 7};
  probe->level = 2;

  // Equal samples are inherited, the level that differs is written; the
  // entry is marked inherited.
  const Bytes bytes = Written(&form, &ancestor);
  EXPECT_EQ(probe->seenAncestor, inherited);
  EXPECT_FALSE(Contains(bytes, "Samples"));
  EXPECT_TRUE(Contains(bytes, "Level"));
  // Appended piece by piece: g++ 12 warns falsely on the chained form.
  std::string entry{char(0xF0 | ffInherited), char(13)};
  entry.append("TRawDataProbe").push_back(char(5));
  entry.append("Probe");
  EXPECT_TRUE(Contains(bytes, entry));
  EXPECT_EQ(probe->seenAncestor, inherited);

  // Without an ancestor the writer offers none.
  EXPECT_TRUE(Contains(Written(&form), "Samples"));
  EXPECT_EQ(probe->seenAncestor, nullptr);
}

TEST(FormDefinedProperties, ReadErrorsNameTheProperty) {
  TForm form(nullptr);
  auto read = [&](const std::function<void(TWriter&)>& value) {
    TMemoryStream stream;
    TWriter w(stream);
    w.WriteSignature();
    w.BeginComponent("TForm", "Holder");
    w.WriteListEnd();
    w.BeginComponent("TRawDataProbe", "Probe");
    value(w);
    w.WriteListEnd(), w.WriteListEnd(), w.WriteListEnd();
    stream.SetPosition(0);
    TForm into(nullptr);
    try {
      ReadComponentFromStream(stream, &into);
    } catch (const EReadError& e) {
      return std::string(e.what());
    }
    return std::string("read");
  };
  EXPECT_EQ(read([](TWriter& w) { w.WritePropName("Samples"), w.WriteInteger(3); }),
            "Error reading Probe.Samples: Invalid property value");
  EXPECT_EQ(read([](TWriter& w) { w.WritePropName("Noise"), w.WriteBinary({1}); }),
            "Error reading Probe.Noise: Property Noise does not exist");
  EXPECT_EQ(read([](TWriter& w) { w.WritePropName("level"), w.WriteInteger(3); }), "read") << "names ignore case";
}
}  // namespace form_defined_property_tests
