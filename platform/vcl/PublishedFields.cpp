/*
 * Converts published property values between form definitions and text, and assembles a class's
 * property table. The readers accept a number or a set of identifiers and throw EReadError for an
 * unknown name, while the text functions search the same identifier lists in the other direction.
 */
#include "PublishedFields.h"
#include <algorithm>

int ReadPublishedIdent(TReader& reader, std::span<const TPublishedIdent> idents) {
  if (reader.NextValue() != vaIdent) return reader.ReadInteger();
  const std::string ident = reader.ReadIdent();
  // Names are compared with their case, unlike a number, which skips this list altogether.
  for (const TPublishedIdent& i : idents)
    if (ident == i.name) return i.value;
  throw EReadError("Invalid property value");
}

std::string PublishedIdentText(int value, std::span<const TPublishedIdent> idents) {
  // The first entry wins where two identifiers share a value.
  for (const TPublishedIdent& i : idents)
    if (i.value == value) return i.name;
  return IntToStr(value);
}

unsigned ReadPublishedSet(TReader& reader, std::span<const TPublishedIdent> idents) {
  unsigned bits = 0;
  for (const std::string& member : reader.ReadSet()) {
    auto it = std::find_if(idents.begin(), idents.end(), [&](const TPublishedIdent& i) { return member == i.name; });
    if (it == idents.end()) throw EReadError("Invalid property value");
    bits |= unsigned(it->value);
  }
  return bits;
}

std::string PublishedSetText(unsigned bits, std::span<const TPublishedIdent> idents) {
  std::string text;
  // With a = 1, b = 2 and c = 4, bits 5 give "[a, c]"; 0 gives "[]".
  for (const TPublishedIdent& i : idents)
    if (bits & unsigned(i.value)) text += (text.empty() ? "" : ", ") + std::string(i.name);
  return "[" + text + "]";
}

TColor ReadPublishedColor(TReader& reader) {
  if (reader.NextValue() != vaIdent) return TColor(reader.ReadInteger());
  TColor color;
  if (!IdentToColor(reader.ReadIdent(), color)) throw EReadError("Invalid property value");
  return color;
}

TPropertyTable PublishedFieldTable(bool (*is)(TPersistent*), std::vector<TPublishedField> fields,
                                   std::vector<TPublishedProperty> properties, std::vector<TPublishedGetter> getters) {
  TPropertyTable table{is, {}, {}};
  // Each field adds to both lists in the same step, so its reader and getter stay paired ahead of
  // the extra entries.
  for (TPublishedField& f : fields) {
    table.properties.push_back(f.property);
    table.getters.push_back(f.getter);
  }
  table.properties.insert(table.properties.end(), properties.begin(), properties.end());
  table.getters.insert(table.getters.end(), getters.begin(), getters.end());
  return table;
}
