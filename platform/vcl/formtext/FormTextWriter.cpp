/*
 * Writes a definition tree depth first through a TWriter. For each object go out the prefix, the
 * class and name, the properties and then the children, and both of these lists are closed by an
 * end mark. The order of the calls is the format, so a missing or extra WriteListEnd would shift
 * the meaning of everything behind it.
 */
#include "FormTextWriter.h"
#include "FormStreams.h"

namespace {
// Declared ahead because the two functions call each other: a collection value contains property
// lists.
void WriteProperties(TWriter& w, const std::vector<TTextProperty>& properties);

void WriteValue(TWriter& w, const TTextValue& v) {
  switch (v.kind) {
    case TTextValue::Integer: w.WriteInteger(v.integer); return;
    case TTextValue::Float: w.WriteFloat(v.number); return;
    case TTextValue::Single: w.WriteSingle(float(v.number)); return;
    case TTextValue::Currency: w.WriteCurrency(v.integer); return;
    case TTextValue::Date: w.WriteDate(double(v.number)); return;
    case TTextValue::String: {
      std::string narrow;
      for (char16_t c : v.text) {
        // One character outside ASCII makes the whole string wide; what narrow has gathered is
        // dropped.
        if (c >= 0x80) return w.WriteWideString(v.text);
        narrow += char(c);
      }
      return w.WriteString(narrow);
    }
    case TTextValue::Ident: w.WriteIdent(v.ident); return;
    case TTextValue::Set: w.WriteSet(v.set); return;
    case TTextValue::List:
      w.WriteListBegin();
      for (const TTextValue& item : v.list) WriteValue(w, item);
      w.WriteListEnd();
      return;
    case TTextValue::Collection:
      w.WriteCollectionBegin();
      for (const TTextItem& item : v.items) {
        // WriteProperties closes the list opened here; the WriteListEnd after the loop closes the
        // collection.
        w.WriteListBegin();
        WriteProperties(w, item.properties);
      }
      w.WriteListEnd();
      return;
    case TTextValue::Binary: w.WriteBinary(v.binary); return;
  }
}

// The properties, then the end of their list.
void WriteProperties(TWriter& w, const std::vector<TTextProperty>& properties) {
  for (const TTextProperty& p : properties) {
    w.WritePropName(p.name);
    WriteValue(w, p.value);
  }
  w.WriteListEnd();
}

void WriteObject(TWriter& w, const TTextObject& o) {
  w.WritePrefix(o.flags, o.childPos);
  w.BeginComponent(o.className, o.name);
  WriteProperties(w, o.properties);
  for (const TTextObject& child : o.children) WriteObject(w, child);
  // Ends the children, and is needed even when there are none.
  w.WriteListEnd();
}
}  // namespace

void WriteFormBinary(const TTextObject& root, TStream& stream) {
  TWriter w(stream);
  w.WriteSignature();
  WriteObject(w, root);
}
