// A form holds what it can: the constructor of a form's class that sets a
// published property of one of its form's components to a constant (a value
// the definition could hold) fails here, and so does its constructor or build
// code binding a published event of one of them (the definition can name a
// published method instead). The few that stay in code are listed with why.
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "FormStreams.h"
#include "FormTextParser.h"
#include "Forms.h"
#include "LibraryFormClasses.h"

namespace fs = std::filesystem;

namespace {
// Settings that stay in code: form file, component, property.
struct TKeptInCode {
  const char* form;
  const char* component;
  const char* property;
};
// Each entry says why its setting cannot be the form's (none does at present).
const std::vector<TKeptInCode> kKeptInCode = {};

// Events bound in code: form file, component (the form's root by its own
// name), event.
struct TBoundInCode {
  const char* form;
  const char* component;
  const char* event;
};
// Each group says why it stays.
const std::vector<TBoundInCode> kBoundInCode = {
    // The implementation editor binds its handlers in its constructor; not moved
    // to its form yet (an entry goes as its binding moves).
    {"Form_ImplementationEditor.form", "ComboBox_Kind", "OnSelect"},
    {"Form_ImplementationEditor.form", "ListBox_SubKinds", "OnClick"},
    {"Form_ImplementationEditor.form", "Edit_ModelName", "OnChange"},
    {"Form_ImplementationEditor.form", "Edit_Filename", "OnChange"},
    {"Form_ImplementationEditor.form", "Edit_FullPath", "OnChange"},
    {"Form_ImplementationEditor.form", "ComboBox_SpicePrefix", "OnSelect"},
    {"Form_ImplementationEditor.form", "Editor_Netlist", "OnChange"},
    {"Form_ImplementationEditor.form", "TabSet_CommonInfo", "OnChange"},
    {"Form_ImplementationEditor.form", "Button_PreviousPart", "OnClick"},
    {"Form_ImplementationEditor.form", "Button_NextPart", "OnClick"},
    {"Form_ImplementationEditor.form", "CheckBox_ExcludePart", "OnClick"},
    {"Form_ImplementationEditor.form", "Button_BrowseModel", "OnClick"},
    {"Form_ImplementationEditor.form", "Button_CreateModel", "OnClick"},
    {"Form_ImplementationEditor.form", "Button_Choose", "OnClick"},
    {"Form_ImplementationEditor.form", "Button_OK", "OnClick"},
    {"Form_ImplementationEditor.form", "TabControl_Main", "OnChange"},
    {"Form_ImplementationEditor.form", "Button_CharacteristicCircuits", "OnClick"},
    {"Form_ImplementationEditor.form", "RadioButton_Any", "OnClick"},
    {"Form_ImplementationEditor.form", "RadioButton_InFile", "OnClick"},
    {"Form_ImplementationEditor.form", "RadioButton_FullPath", "OnClick"},
    {"Form_ImplementationEditor.form", "RadioButton_UseRavelin", "OnClick"},
    // The characteristic-circuits page likewise, not moved yet.
    {"SimPrefsForm_CharacteristicCircuits.form", "TreeList_NetlistPinMap", "OnResize"},
    {"SimPrefsForm_CharacteristicCircuits.form", "ComboBox_ProjectDeviceFunction", "OnSelect"},
    {"SimPrefsForm_CharacteristicCircuits.form", "ComboBox_SchematicFileName", "OnSelect"},
    {"SimPrefsForm_CharacteristicCircuits.form", "ComboBox_Designator", "OnSelect"},
    {"SimPrefsForm_CharacteristicCircuits.form", "Edit_ProjectFileName", "OnChange"},
    {"SimPrefsForm_CharacteristicCircuits.form", "Edit_Title", "OnChange"},
    {"SimPrefsForm_CharacteristicCircuits.form", "Edit_DeviceFunction", "OnChange"},
    // The simulator page's Auto Detect button likewise, not moved yet.
    {"SimPrefsForm_SIMetrix.form", "Button_AutoDetect", "OnClick"},
    // The probe dialog is a reader's fixture: its grip's handler is a lambda of
    // the test's own, which no published method stands for.
    {"ProbeDialog.form", "Panel_Grip", "OnMouseDown"},
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void CollectComponents(const TTextObject& o, std::map<std::string, std::string>& classes) {
  for (const TTextObject& child : o.children) {
    if (!child.name.empty()) classes[child.name] = child.className;
    CollectComponents(child, classes);
  }
}

// From `at` on, past one balanced group opening there ("(...)" or "{...}").
size_t PastGroup(const std::string& t, size_t at) {
  const char open = t[at], close = open == '(' ? ')' : '}';
  for (int depth = 0; at < t.size(); ++at) {
    if (t[at] == open) ++depth;
    else if (t[at] == close && --depth == 0) return at + 1;
  }
  return t.size();
}
size_t SkipSpace(const std::string& t, size_t at) {
  while (at < t.size() && std::isspace(static_cast<unsigned char>(t[at]))) ++at;
  return at;
}

// The body of the function whose parameter list opens at `open`, past its
// member initializers; empty for a declaration.
std::string BodyAfter(const std::string& t, size_t open) {
  size_t at = SkipSpace(t, PastGroup(t, open));
  if (at < t.size() && t[at] == ':') {
    do {
      at = SkipSpace(t, at + 1);
      while (at < t.size() && (std::isalnum(static_cast<unsigned char>(t[at])) || std::strchr("_:<>", t[at]))) ++at;
      if (at >= t.size() || (t[at] != '(' && t[at] != '{')) return {};
      at = SkipSpace(t, PastGroup(t, at));
    } while (at < t.size() && t[at] == ',');
  }
  if (at >= t.size() || t[at] != '{') return {};
  return t.substr(at, PastGroup(t, at) - at);
}

// The constructors of the class in the units beside the form and one level up
// (a test's fixture forms lie in a folder of their own).
std::vector<std::pair<std::string, std::string>> ConstructorBodies(const fs::path& form, const std::string& cls) {
  std::vector<std::pair<std::string, std::string>> bodies;
  const std::regex signature("(?:\\b" + cls + "::" + cls + "|\\bexplicit\\s+" + cls + "|\\n\\s*" + cls + ")\\s*\\(");
  for (const fs::path& dir : {form.parent_path(), form.parent_path().parent_path()}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      static std::map<fs::path, std::string> texts;
      auto [cached, fresh] = texts.try_emplace(entry.path());
      if (fresh) cached->second = ReadFile(entry.path());
      const std::string& text = cached->second;
      if (text.find(cls) == std::string::npos) continue;
      for (std::sregex_iterator m(text.begin(), text.end(), signature), end; m != end; ++m) {
        std::string body = BodyAfter(text, size_t(m->position() + m->length() - 1));
        if (!body.empty()) bodies.emplace_back(entry.path().filename().string(), std::move(body));
      }
    }
  }
  return bodies;
}

// A constant a form could write: a flag, a number, a string, an identifier
// of the class library's kind (alClient, clWindow, bsNone) or a set of them.
const std::string kConstant =
    "(?:true|false|-?\\d+|\"(?:[^\"\\\\]|\\\\.)*\"|(?:\\w+::)?[a-z]{1,4}[A-Z]\\w*"
    "(?:\\s*\\|\\s*(?:\\w+::)?[a-z]{1,4}[A-Z]\\w*)*)";

// Whether instance publishes what the statement sets: Obj.Prop, Prop, or
// (for Obj()->Add and Obj()->Set) the object property Obj itself.
bool Publishes(TPersistent* instance, const std::string& object, const std::string& property) {
  if (!object.empty()) {
    const TPublishedProperty* o = FindPublishedProperty(instance, object);
    if (!o || !o->object) return false;
    if (property.empty()) return true;
    instance = o->object(instance);
  }
  const TPublishedProperty* p = FindPublishedProperty(instance, property);
  return p && p->read;
}

// A component looked up by name where it is used ("Find<TPanel>(this, "Panel")->...")
// is written as its name.
std::string Unlooked(const std::string& body) {
  static const std::regex lookup("\\b\\w+(?:<[^;()]*?>)?\\(\\s*this\\s*,\\s*\"(\\w+)\"\\s*\\)");
  return std::regex_replace(body, lookup, "$1");
}

// A statement run for each of a braced list ("for (auto* c : {a_, b_}) c->...;",
// "for (const char* t : {"One", "Two"}) tabs_->Tabs()->Add(t);")
// is written out once for each, after the body.
std::string Unrolled(const std::string& body) {
  static const std::regex loop(
      "for\\s*\\(\\s*(?:const\\s+)?[\\w:<>]+\\s*[*&]?\\s*(\\w+)\\s*:\\s*\\{([^{}]*)\\}\\s*\\)\\s*([^;{}]*;)");
  std::string out = body;
  for (std::sregex_iterator m(body.begin(), body.end(), loop), end; m != end; ++m) {
    const std::regex variable("\\b" + (*m)[1].str() + "\\b");
    std::stringstream items((*m)[2].str());
    for (std::string item; std::getline(items, item, ',');) {
      const size_t first = item.find_first_not_of(" \t\n"), last = item.find_last_not_of(" \t\n");
      if (first != std::string::npos)
        out += "\n" + std::regex_replace((*m)[3].str(), variable, item.substr(first, last - first + 1));
    }
  }
  return out;
}

// The bodies of the class's build code: its member functions named Build...
// or Bind..., in the same units as its constructors.
std::vector<std::pair<std::string, std::string>> BuildBodies(const fs::path& form, const std::string& cls) {
  std::vector<std::pair<std::string, std::string>> bodies;
  const std::regex signature("\\b" + cls + "::(?:Build|Bind)\\w*\\s*\\(");
  for (const fs::path& dir : {form.parent_path(), form.parent_path().parent_path()})
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() != ".cpp") continue;
      const std::string text = ReadFile(entry.path());
      if (text.find(cls + "::") == std::string::npos) continue;
      for (std::sregex_iterator m(text.begin(), text.end(), signature), end; m != end; ++m) {
        std::string body = BodyAfter(text, size_t(m->position() + m->length() - 1));
        if (!body.empty()) bodies.emplace_back(entry.path().filename().string(), std::move(body));
      }
    }
  return bodies;
}

struct TCodeSetting {
  std::string form, unit, component, property, value;
};

// Every setting the constructors of the form's class make that the form could hold.
std::vector<TCodeSetting> CodeSettings(const fs::path& form, TComponent* owner,
                                       std::map<std::string, TComponent*>& instances) {
  const std::string text = ReadFile(form);
  // A definition kept in the binary format is a reader's fixture, not a form of the system.
  if (text.rfind("TPF0", 0) == 0) return {};
  const TTextObject root = ParseFormText(text);
  std::map<std::string, std::string> classes;
  CollectComponents(root, classes);
  std::vector<TCodeSetting> found;
  for (const auto& [unit, body] : ConstructorBodies(form, root.className)) {
    // The names the code reaches a component by: its own, and a variable
    // bound to it by name ("pages_ = DialogControl<...>(this, "Pages")").
    std::map<std::string, std::string> aliases;
    for (const auto& entry : classes) aliases[entry.first] = entry.first;
    static const std::regex binding("(\\w+)\\s*=\\s*[^;=]*?\"(\\w+)\"");
    for (std::sregex_iterator m(body.begin(), body.end(), binding), end; m != end; ++m)
      if (classes.count((*m)[2])) aliases[(*m)[1]] = (*m)[2];
    const std::string code = Unrolled(Unlooked(body));
    static const std::regex setting(
        "\\b(\\w+)\\s*->\\s*(?:(\\w+)\\(\\)\\s*->\\s*)?(\\w+)\\s*(?:\\(\\s*(?:[^;()]*,\\s*)?(" + kConstant +
        ")\\s*\\)|=\\s*(" + kConstant + ")\\s*;)");
    for (std::sregex_iterator m(code.begin(), code.end(), setting), end; m != end; ++m) {
      const auto alias = aliases.find((*m)[1]);
      if (alias == aliases.end()) continue;
      const std::string& component = alias->second;
      const std::string object = (*m)[2], member = (*m)[3];
      const bool call = (*m)[4].matched;
      std::string property;
      if (!call) property = member;
      else if (member.rfind("Set", 0) == 0 && member.size() > 3) property = member.substr(3);
      else if (object.empty() || (member != "Add" && member != "Set")) continue;
      const std::string& cls = classes[component];
      if (!instances.count(cls)) {
        try {
          instances[cls] = CreateComponentOfClass(cls, owner);
        } catch (const EClassNotFound&) {
          instances[cls] = nullptr;  // a class of another library: its tables are not here
        }
      }
      if (!instances[cls] || !Publishes(instances[cls], object, property)) continue;
      const std::string path = object.empty() ? property : property.empty() ? object : object + "." + property;
      found.push_back({form.filename().string(), unit, component, path, call ? (*m)[4].str() : (*m)[5].str()});
    }
  }
  return found;
}

struct TCodeBinding {
  std::string form, unit, component, event;
};

// Every published event of the form's components (its root's included) that
// the constructors or the build code of the form's class bind.
std::vector<TCodeBinding> CodeBindings(const fs::path& form, TComponent* owner,
                                       std::map<std::string, TComponent*>& instances) {
  const std::string text = ReadFile(form);
  if (text.rfind("TPF0", 0) == 0) return {};
  const TTextObject root = ParseFormText(text);
  std::map<std::string, std::string> classes;
  CollectComponents(root, classes);
  auto bodies = ConstructorBodies(form, root.className);
  for (auto& b : BuildBodies(form, root.className)) bodies.push_back(std::move(b));
  std::vector<TCodeBinding> found;
  for (const auto& [unit, body] : bodies) {
    std::map<std::string, std::string> aliases;
    for (const auto& entry : classes) aliases[entry.first] = entry.first;
    static const std::regex binding("(\\w+)\\s*=\\s*[^;=]*?\"(\\w+)\"");
    for (std::sregex_iterator m(body.begin(), body.end(), binding), end; m != end; ++m)
      if (classes.count((*m)[2])) aliases[(*m)[1]] = (*m)[2];
    // A dialog's own lookup ("FormControl<TXPEdit>("Name")->...") is written as the name too.
    static const std::regex ownLookup("\\b\\w+<[^;()]*?>\\(\\s*\"(\\w+)\"\\s*\\)");
    const std::string code = Unrolled(std::regex_replace(Unlooked(body), ownLookup, "$1"));
    // "Obj->OnX = ...", or the root's own "OnX = ..." ("this->OnX = ...").
    static const std::regex event("(?:\\b(\\w+)\\s*->\\s*|([;{}]\\s*))(On[A-Z]\\w*)\\s*=[^=]");
    for (std::sregex_iterator m(code.begin(), code.end(), event), end; m != end; ++m) {
      const bool own = (*m)[2].matched || (*m)[1] == "this";
      std::string component, cls;
      if (own) {
        component = root.name;
        cls = "TForm";  // the root's events are a form's
      } else {
        const auto alias = aliases.find((*m)[1]);
        if (alias == aliases.end()) continue;
        component = alias->second;
        cls = classes[component];
      }
      if (!instances.count(cls)) {
        try {
          instances[cls] = cls == "TForm" ? new TForm(owner) : CreateComponentOfClass(cls, owner);
        } catch (const EClassNotFound&) {
          instances[cls] = nullptr;
        }
      }
      if (!instances[cls] || !Publishes(instances[cls], "", (*m)[3])) continue;
      found.push_back({form.filename().string(), unit, component, (*m)[3]});
    }
  }
  return found;
}

bool Bound(const TCodeBinding& b, std::vector<int>& used) {
  for (size_t i = 0; i < kBoundInCode.size(); ++i) {
    const TBoundInCode& k = kBoundInCode[i];
    if (b.form == k.form && b.component == k.component && b.event == k.event) return ++used[i], true;
  }
  return false;
}

// Whether the setting stays in code; `used` counts the list's entries met.
bool Kept(const TCodeSetting& s, std::vector<int>& used) {
  for (size_t i = 0; i < kKeptInCode.size(); ++i) {
    const TKeptInCode& k = kKeptInCode[i];
    if (s.form == k.form && s.component == k.component && s.property == k.property) return ++used[i], true;
  }
  return false;
}
// Every text form definition of the tree, build folders left out.
std::vector<fs::path> FormFiles(const fs::path& root) {
  std::vector<fs::path> forms;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.rfind("build", 0) == 0 || name.front() == '.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->path().extension() == ".form") forms.push_back(it->path());
  }
  return forms;
}
}  // namespace

TEST(FormSettings, NoFormLeavesToCodeAConstantItCouldHold) {
  controls_test::RegisterLibraryFormClasses();
  TForm owner(nullptr);
  std::map<std::string, TComponent*> instances;
  int forms = 0;
  std::vector<int> used(kKeptInCode.size());
  const fs::path root = SUITE_SOURCE_DIR;
  for (const fs::path& form : FormFiles(root)) {
    ++forms;
    SCOPED_TRACE(fs::relative(form, root).string());
    for (const TCodeSetting& s : CodeSettings(form, &owner, instances))
      EXPECT_TRUE(Kept(s, used)) << s.unit << " sets " << s.component << "." << s.property << " to " << s.value
                                 << "; the form can hold it";
  }
  EXPECT_GT(forms, 40);
  // An entry nothing sets any more goes from the list.
  for (size_t i = 0; i < kKeptInCode.size(); ++i)
    EXPECT_GT(used[i], 0) << kKeptInCode[i].form << " " << kKeptInCode[i].component << "." << kKeptInCode[i].property;
}

TEST(FormSettings, NoFormLeavesToCodeAnEventItCouldName) {
  controls_test::RegisterLibraryFormClasses();
  TForm owner(nullptr);
  std::map<std::string, TComponent*> instances;
  int forms = 0;
  std::vector<int> used(kBoundInCode.size());
  const fs::path root = SUITE_SOURCE_DIR;
  for (const fs::path& form : FormFiles(root)) {
    ++forms;
    SCOPED_TRACE(fs::relative(form, root).string());
    for (const TCodeBinding& b : CodeBindings(form, &owner, instances))
      EXPECT_TRUE(Bound(b, used)) << b.unit << " binds " << b.component << "." << b.event
                                  << "; the form can name a published method";
  }
  EXPECT_GT(forms, 40);
  for (size_t i = 0; i < kBoundInCode.size(); ++i)
    EXPECT_GT(used[i], 0) << kBoundInCode[i].form << " " << kBoundInCode[i].component << "." << kBoundInCode[i].event;
}
