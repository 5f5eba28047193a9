// The form wizards' whole road: halvard loads the runner plug-in, which runs a
// wizard library as the front end does, and a script written from the table
// below drives its pages with the host's verbs, snaps each page and
// finishes; the saved model file and the printed result are checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "FormWizardTables.h"
#include "HostRunFixture.h"

namespace fs = std::filesystem;

namespace form_wizard_script_tests {
namespace {

struct TScriptWizard {
  const char* module;
  const char* window;  // the dialog's class
  const char* typedName;
  const char* name;  // as the wizard keeps it
  std::vector<std::pair<const char*, const char*>> fields;
  std::vector<const char*> modelLines;  // between "+(" and "+)"
  const char* lastLine;                 // the legend's last line, in the code page
  int pages;
};

const std::vector<TScriptWizard>& ScriptWizards() {
  static const std::vector<TScriptWizard> wizards = {
      {"Sallow",
       "TTLLWizardDialog",
       "TL1",
       "TL1",
       {{"R", "0,2"}, {"L", "9.13e-9"}, {"LEN", "1"}},
       {"+               R = 0.2", "+               L = 9.13e-9", "+             LEN = 1"},
       "*             LEN: Length of line",
       7},
      {"Fennic",
       "TSwitchWizardDialog",
       "SW 01",
       "SW01",
       {{"VT", "0,5"}, {"RON", "1"}},
       {"+         VT = 0.5", "+        RON = 1"},
       "*        RON: On resistance........(Unit: Ohms)",
       6},
      {"Gorrel",
       "TCurrentWizardDialog",
       "W1",
       "W1",
       {{"IT", "1m"}},
       {"+         IT = 1m"},
       "*         IT: Threshold current....(Unit: Amps)",
       6},
      {"Kibble",
       "TCapacitorWizardDialog",
       "C1",
       "C1",
       {{"CJ", "5e-5"}},
       {"+          CJ = 5e-5"},
       "*         CJ: Junction bottom capacitance......(Unit: F/meter/meter)",
       6},
      {"Lantry",
       "TResistorWizardDialog",
       "R1",
       "R1",
       {{"TNOM", "50"}},
       {"+        TNOM = 50"},
       "*       TNOM: Parameter measurement temperature.....(Unit: \xB0"
       "C)",
       6},
      {"Pobble",
       "TURCWizardDialog",
       "U1",
       "U1",
       {{"K", "1,2"}},
       {"+         K = 1.2"},
       "*         K: Propagation Constant",
       6},
  };
  return wizards;
}

// One line a named component of a snapshot: its screen rectangle and state.
struct TSnapEntry {
  std::string name;
  long left = 0, top = 0, right = 0, bottom = 0;
  bool visible = false;
};
std::vector<TSnapEntry> ReadSnapEntries(const fs::path& file) {
  std::vector<TSnapEntry> entries;
  std::ifstream is(file);
  for (std::string line; std::getline(is, line);) {
    std::istringstream s(line);
    std::string className, rect, visible;
    TSnapEntry e;
    s >> e.name >> className >> rect >> visible;
    std::sscanf(rect.c_str(), "%ld,%ld,%ld,%ld", &e.left, &e.top, &e.right, &e.bottom);
    e.visible = visible == "visible";
    entries.push_back(e);
  }
  return entries;
}

std::vector<std::string> ReadLines(const fs::path& file, bool& crlf) {
  std::vector<std::string> lines;
  std::ifstream is(file, std::ios::binary);
  crlf = true;
  for (std::string line; std::getline(is, line);) {
    if (line.empty() || line.back() != '\r') crlf = false;
    else line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

RunResult RunWizardScript(const fs::path& dir, const std::string& script, const std::string& answer) {
  std::ofstream(dir / "wizard.script") << script;
  return RunHost(HALVARD_PATH, dir,
                 "--plugin " + std::string(WIZARD_RUNNER_PATH) + " --answer \"Client:RunCommonDialog:" + answer +
                     "\" --script " + (dir / "wizard.script").string());
}

}  // namespace

TEST(FormWizardScript, EachWizardRunsDirectlyToItsModelFileAndResultText) {
  for (const TScriptWizard& w : ScriptWizards()) {
    SCOPED_TRACE(w.module);
    const fs::path dir = FreshTestFolder(std::string("formwizard_") + w.module);
    const std::string win = w.window;
    std::ostringstream s;
    s << "run WizardRunner:Run Module=" << w.module << "|Mode=0\n";
    s << "snap " << win << " page0.png\n";
    s << "click " << win << "/WizardNext\n";
    s << "expect " << win << "/XPPageControl1.ActivePage P2\n";
    s << "type " << w.typedName << "\n";
    s << "snap " << win << " page2.png\n";
    s << "click " << win << "/WizardNext\n";
    if (std::string(w.typedName) != w.name) {
      // Leaving the box cleans the name; its message takes the click.
      s << "expect-box information Cannot use illegal character \" \" in the model name. The illegal character has "
           "been removed.\n";
      s << "click " << win << "/WizardNext\n";
    }
    s << "expect " << win << "/ModelNameEdit.Text " << w.name << "\n";
    s << "expect " << win << "/XPPageControl1.ActivePage P3\n";
    for (auto& [keyword, value] : w.fields) {
      s << "click " << win << "/" << keyword << "_Edit\n";
      s << "type " << value << "\n";
    }
    s << "snap " << win << " page3.png\n";
    for (int page = 4; page < w.pages; ++page) {
      s << "click " << win << "/WizardNext\n";
      s << "snap " << win << " page" << page << ".png\n";
    }
    s << "expect " << win << "/XPPageControl1.ActivePage P" << w.pages - 1 << "\n";
    s << "click " << win << "/WizardFinish\n";
    s << "echo finished\n";
    const RunResult r = RunWizardScript(dir, s.str(), "Result=True|Path=" + (dir / w.name).string());
    EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
    const std::string model = (dir / (std::string(w.name) + ".MDL")).string();
    EXPECT_NE(r.out.find("Result=|Name=" + std::string(w.name) + "|,|Description=|,|FileLocation=" + model + "|\n"),
              std::string::npos)
        << r.out;
    bool crlf = false;
    const std::vector<std::string> lines = ReadLines(model, crlf);
    EXPECT_TRUE(crlf);
    auto open = std::find(lines.begin(), lines.end(), "+(");
    ASSERT_NE(open, lines.end());
    ASSERT_NE(open, lines.begin());
    EXPECT_EQ(*(open - 1), ".MODEL " + std::string(w.name) + FindFormWizard(w.module)->TypeWord);
    std::vector<std::string> between(open + 1, std::find(open, lines.end(), "+)"));
    EXPECT_EQ(between, std::vector<std::string>(w.modelLines.begin(), w.modelLines.end()));
    EXPECT_EQ(lines.back(), w.lastLine);
    for (int page = 0; page < w.pages; ++page) {
      if (page == 1) continue;
      const fs::path snap = dir / ("page" + std::to_string(page) + ".png.txt");
      ASSERT_TRUE(fs::exists(snap)) << snap;
      const std::vector<TSnapEntry> entries = ReadSnapEntries(snap);
      ASSERT_FALSE(entries.empty());
      // Every control shown lies inside the page host: below the caption
      // band where there is one, above the button bar, within the width.
      const TSnapEntry* host = nullptr;
      for (const TSnapEntry& e : entries)
        if (e.name == "XPPageControl1") host = &e;
      ASSERT_NE(host, nullptr);
      for (const TSnapEntry& e : entries) {
        const bool pagePart = e.name.rfind("Label_", 0) == 0 || e.name.rfind("Head_", 0) == 0 ||
                              e.name.find("_Edit") != std::string::npos || e.name == "PreviewModel";
        if (!e.visible || !pagePart) continue;
        SCOPED_TRACE(snap.filename().string() + " " + e.name);
        EXPECT_GE(e.left, host->left);
        EXPECT_GE(e.top, host->top);
        EXPECT_LE(e.right, host->right);
        EXPECT_LE(e.bottom, host->bottom);
      }
    }
  }
}

TEST(FormWizardScript, ADirectRunStepsOverPageOneAndRefusesAResultThatWouldNotFit) {
  const fs::path dir = FreshTestFolder("formwizard_direct");
  const std::string script = R"(run WizardRunner:Run Module=Gorrel|Mode=0
click TCurrentWizardDialog/WizardNext
expect TCurrentWizardDialog/XPPageControl1.ActivePage P2
click TCurrentWizardDialog/WizardBack
expect TCurrentWizardDialog/XPPageControl1.ActivePage P0
click TCurrentWizardDialog/WizardNext
click TCurrentWizardDialog/WizardNext
expect-box information Enter a model name.
expect TCurrentWizardDialog/XPPageControl1.ActivePage P2
type W1
click TCurrentWizardDialog/WizardNext
click TCurrentWizardDialog/WizardNext
click TCurrentWizardDialog/WizardNext
expect TCurrentWizardDialog/XPPageControl1.ActivePage P5
click TCurrentWizardDialog/WizardFinish
expect-box error The model's name, description and file path are too long to be handed back (985 bytes at most).
expect TCurrentWizardDialog/XPPageControl1.ActivePage P5
confirm yes
click TCurrentWizardDialog/WizardCancel
echo closed
)";
  const std::string longPath = (dir / std::string(1100, 'x')).string();
  const RunResult r = RunWizardScript(dir, script, "Result=True|Path=" + longPath);
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
  EXPECT_NE(r.out.find("Result=\nclosed"), std::string::npos) << r.out;
}

TEST(FormWizardScript, FromTheChooserCancelAnsweredNoStaysAndBackHandsTheChooserBack) {
  const fs::path dir = FreshTestFolder("formwizard_chooser");
  const std::string script = R"(run WizardRunner:Run Module=Fennic|Mode=1
expect TSwitchWizardDialog/XPPageControl1.ActivePage P1
expect TSwitchWizardDialog/rbCreateNewComponent.Checked True
snap TSwitchWizardDialog page1.png
confirm no
click TSwitchWizardDialog/WizardCancel
expect-box confirmation Are you sure you want to quit?
expect TSwitchWizardDialog/XPPageControl1.ActivePage P1
click TSwitchWizardDialog/WizardBack
echo back
)";
  const RunResult r = RunWizardScript(dir, script, "Result=False");
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
  EXPECT_NE(r.out.find("Result=\nback"), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(dir / "page1.png.txt"));
  for (const TSnapEntry& e : ReadSnapEntries(dir / "page1.png.txt"))
    if (e.name == "SchLibEdit" || e.name == "CompNameEdit" || e.name == "Label_ExistingExplanation") {
      EXPECT_FALSE(e.visible) << e.name;
    }
}

}  // namespace form_wizard_script_tests
